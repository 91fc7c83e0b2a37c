/*
 * Maps each factory-constant number to its key and kind through a fixed table, then reads that
 * key's value from the "VTAK" section of the file TKonst holds. Numbers run from 1 to kKonstCount
 * and Def checks them before any lookup, so each accessor throws std::out_of_range for a bad
 * number before it touches the file.
 */
#include "config/VTAKonst.h"

#include <array>
#include <stdexcept>

namespace {

// IsBool only describes the constant; GetBool and GetInt read any valid number whatever its kind.
struct TKonstDef {
  const char* Key;
  bool IsBool;
};

constexpr std::array<TKonstDef, kKonstCount> kKonst{{
    {"DEF_REPORT_LANG", false},      {"DEF_REPORT_IN_COLOR", true}, {"DEF_REPORT_TALLY", true},
    {"DEF_TP_QUOTE", true},          {"DEF_TP_LOGO", true},         {"DEF_TP_NAMEY", false},
    {"DEF_TP_INCHES", true},         {"DEF_TP_CP", true},           {"DEF_DCOLOR", false},
    {"DEF_ICOLOR", false},           {"DEF_SCOLOR", false},         {"DEF_CCOLOR", false},
    {"DEF_WHEEL_INTRO", true},       {"DEF_WHEEL_GRAPHICAL", true}, {"DEF_WHEEL_COLOR", true},
    {"DEF_WHEEL_NUMBERS", true},     {"DEF_WHEEL_GRAPHS", true},    {"DEF_WHEEL_LETTERS", true},
    {"DEF_WHEEL_NAMES", true},       {"DEF_WHEEL_HABTEXT", true},   {"DEF_BFI_TITLEPAGE", true},
    {"DEF_BFI_INTROPAGE", true},     {"DEF_BFI_COLOR", true},       {"DEF_BFI_NATURALCOLOR", false},
    {"DEF_BFI_ADAPTEDCOLOR", false}, {"DEF_ORB_GRAPHTYPE", false},  {"DEF_ORB_PLOTPOINTS", true},
    {"DEF_ORB_GRAPHIII", true},      {"DEF_ORB_COLOR", true},       {"DEF_ORB_COLORLABELS", true},
    {"DEF_DES_COLOR", true},         {"DEF_DES_SHADED", true},      {"DEF_RHO_GRAPHCOLOR", true},
    {"DEF_RHO_WHEELCOLOR", true},    {"DEF_LANG_SCREEN", false},    {"DEF_TEK_DETAILED", true},
    {"DEF_ALLOW_PDF", true},         {"DEF_ALLOW_IE", true},        {"DEF_ALLOW_WDX", true},
    {"DEF_PAGES_UP", false},         {"DEF_SEPARATE_JOBS", true},   {"DEF_USEASSIGNEDTAG", true},
    {"DEF_NOTRESEARCH", true},
}};

const TKonstDef& Def(int no) {
  if (no < 1 || no > kKonstCount) {
    throw std::out_of_range("no factory constant number " + std::to_string(no));
  }
  // Numbers are 1-based, so constant 43 reads kKonst[42], "DEF_NOTRESEARCH".
  return kKonst[static_cast<std::size_t>(no - 1)];
}

constexpr std::string_view kSection = "VTAK";

}  // namespace

TKonst::TKonst(std::string fileName) : file_(std::move(fileName), CfgSections::kSaveExplicitly) {}

std::string_view TKonst::KeyName(int no) {
  return Def(no).Key;
}

bool TKonst::IsBool(int no) {
  return Def(no).IsBool;
}

bool TKonst::GetBool(int no) const {
  return file_.ReadBool(kSection, Def(no).Key, true);
}

int TKonst::GetInt(int no) const {
  return file_.ReadInteger(kSection, Def(no).Key, 0);
}

std::string TKonst::DiscOverride(std::string_view languageCode) const {
  std::string key = "DEF_DISC_Override";
  // The comparison is case-sensitive: "GR" reads "DEF_DISC_OverrideGR", and "us" reads
  // "DEF_DISC_Overrideus" rather than the plain key.
  if (!languageCode.empty() && languageCode != "US" && languageCode != "UK") key += languageCode;
  return file_.ReadString(kSection, key, "");
}
