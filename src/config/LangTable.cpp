/*
 * Holds a fixed table of 23 language rows and answers lookups on it, by index or by code. The
 * column accessors go through At, so an index outside 0..22 gives "", 0 or false instead of
 * reading past the table. Right-to-left is chosen by index (kArabic), and so are the separator and
 * bullet (the rows at kJapanese and kChinese). The code page comes from the Charset column and
 * becomes a converter with an ANSI fallback.
 */
#include "config/LangTable.h"

#include <array>
#include <stdexcept>

namespace {

// One row: InternalLanguageIndex matches Code, and LanguageIndex translates ExternalCode back to
// it (DE to GR, ES to SP, IE to UK, ESP to ES). FileExt carries its dot, and Charset picks the
// code page in LanguageCodePage.
struct TLanguage {
  const char* Code;
  const char* NativeName;
  const char* FileExt;
  const char* ExternalCode;
  const char* EnglishName;
  const char* DateFormat;
  int Charset;
};

// Native names are Windows-1252 bytes; stored files and windows depend on them.
constexpr std::array<TLanguage, kLanguageCount> kLanguages{{
    {"US", "English", ".US", "US", "ENGLISH (US)", "m-d-yyyy", 0},
    {"NL", "Nederlands", ".NL", "NL", "DUTCH", "d-m-yyyy", 0},
    {"SV", "Svenska", ".SV", "SV", "SWEDISH", "d-m-yyyy", 0},
    {"SU", "Suomi", ".SU", "SU", "FINNISH", "d.m.yyyy", 0},
    {"GR", "Deutsch", ".GR", "DE", "GERMAN", "d.m.yyyy", 0},
    {"FR",
     "Fran\xE7"
     "ais",
     ".FR", "FR", "FRENCH", "d/m/yyyy", 0},
    {"IT", "Italiano", ".IT", "IT", "ITALIAN", "d/m/yyyy", 0},
    {"SP", "Espa\xF1ol-Am\xE8ricas", ".SP", "ES", "SPANISH-AMERICAS", "d/m/yyyy", 0},
    {"FC",
     "Fran\xE7"
     "ais (Canadian)",
     ".FC", "FC", "FRENCH (CANADIAN)", "d-m-yyyy", 0},
    {"PL", "Polski", ".PL", "PL", "POLISH", "yyyy-m-d", 238},
    {"YU",
     "Sloven\x9A"
     "cina",
     ".YU", "YU", "SLOVENIAN", "yyyy.m.d", 238},
    {"PO", "Portugu\xEAs", ".PO", "PO", "PORTUGUESE", "d-m-yyyy", 0},
    {"UK", "English (Intl)", ".US", "IE", "ENGLISH (INTL)", "d/m/yyyy", 0},
    {"NO", "Norska", ".NO", "NO", "NORWEGIAN", "d.m.yyyy", 0},
    {"DK", "Danska", ".DK", "DK", "DANISH", "d-m-yyyy", 0},
    {"AR", "Arabic", ".AR", "AR", "ARABIC", "d/m/yyyy", 178},
    {"TK",
     "T\xFCrk\xE7"
     "e",
     ".TK", "TK", "TURKISH", "d.m.yyyy", 162},
    {"NP", "Japanese", ".NP", "NP", "JAPANESE", "yyyy-m-d", 128},
    {"CH", "Chinese", ".CH", "CH", "CHINESE", "yyyy-m-d", 134},
    {"HU", "Magyar", ".HU", "HU", "HUNGARIAN", "yyyy.m.d", 238},
    {"ES",
     "Espa\xF1ol-Espa\xF1"
     "a",
     ".ES", "ESP", "SPANISH-SPAIN", "d/m/yyyy", 0},
    {"BR", "Portugu\xEAs-Brazil", ".BR", "BR", "PORTUGUESE-BRAZIL", "d-m-yyyy", 0},
    {"HR", "Hrvatski", ".HR", "HR", "HRVATSKI", "yyyy.m.d", 238},
}};

// The one bounds check for the column accessors; its nullptr is what turns an out-of-range index
// into their empty results.
const TLanguage* At(int index) {
  if (index < 0 || index >= kLanguageCount) return nullptr;
  return &kLanguages[static_cast<std::size_t>(index)];
}

// Row positions of "NP" and "CH" in kLanguages; they must be changed if rows move.
constexpr int kJapanese = 17;
constexpr int kChinese = 18;

}  // namespace

// The chain is else-if, so a code is translated at most once: "ESP" becomes "ES" and finds
// Spanish-Spain (20), while a plain "ES" becomes "SP" (7).
int LanguageIndex(std::string_view code) {
  if (code == "IE") {
    code = "UK";
  } else if (code == "ES") {
    code = "SP";
  } else if (code == "ESP") {
    code = "ES";
  } else if (code == "DE") {
    code = "GR";
  }
  return InternalLanguageIndex(code);
}

int InternalLanguageIndex(std::string_view code) {
  for (int i = 0; i < kLanguageCount; ++i) {
    if (code == kLanguages[static_cast<std::size_t>(i)].Code) return i;
  }
  return -1;
}

std::string LanguageCode(int index) {
  const TLanguage* l = At(index);
  return l ? l->Code : "";
}
std::string LanguageNativeName(int index) {
  const TLanguage* l = At(index);
  return l ? l->NativeName : "";
}
std::string LanguageEnglishName(int index) {
  const TLanguage* l = At(index);
  return l ? l->EnglishName : "";
}
std::string LanguageExternalCode(int index) {
  const TLanguage* l = At(index);
  return l ? l->ExternalCode : "";
}
std::string LanguageDateFormat(int index) {
  const TLanguage* l = At(index);
  return l ? l->DateFormat : "";
}
int LanguageCharset(int index) {
  const TLanguage* l = At(index);
  return l ? l->Charset : 0;
}
bool LanguageRightToLeft(int index) {
  return index == kArabic;
}
std::string LanguageSeparator(int index) {
  if (!At(index)) return "";
  return index == kJapanese || index == kChinese ? "" : " ";
}
std::string LanguageBullet(int index) {
  if (!At(index)) return "";
  return index == kJapanese || index == kChinese ? "*" : "\x95";
}
std::string LanguageFileExt(int index) {
  const TLanguage* l = At(index);
  return l ? l->FileExt : "";
}
// The index is not checked, so every index other than kArabic, valid or not, gives "".
std::string LanguageFileSuffix(int index, bool flag) {
  return index == kArabic && !flag ? "F" : "";
}
// Charsets not listed, including the 0 of most rows and the 0 that LanguageCharset gives for a bad
// index, map to 1252.
int LanguageCodePage(int index) {
  switch (LanguageCharset(index)) {
    case 238:
      return 1250;
    case 162:
      return 1254;
    case 178:
      return 1256;
    case 128:
      return 932;
    case 134:
      return 936;
    default:
      return 1252;
  }
}

const platform::TCodePage& LanguageCodePageObject(int index) {
  // An out-of-range index never reaches Get; a code page that Get rejects with
  // std::invalid_argument also gets the ANSI converter, while other exceptions pass through.
  if (index < 0 || index >= kLanguageCount) return platform::TCodePage::Ansi();
  try {
    return platform::TCodePage::Get(LanguageCodePage(index));
  } catch (const std::invalid_argument&) {
    return platform::TCodePage::Ansi();
  }
}
