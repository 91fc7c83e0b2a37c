/*
 * Maps questionnaire codes to the layout of their item files and reads those files as numbered
 * strings. TInstrumentFactory::Make looks up the code, chooses the file for its language or the
 * "US" file, and builds a TInstrument. TInstrument turns a header number or an item and part into
 * a line index, then resolves that line's gender groups with the alternative currently set.
 */
#include "records/Instrmnt.h"

#include <array>
#include <stdexcept>

#include "platform/PathResolver.h"

namespace {

// Fields in order: code, file code, items, strings per item, header strings, positions per item.
constexpr std::array<TQuestionnaireInfo, 7> kQuestionnaires = {{
    {"ORB", "ORB", 24, 4, 0, 4},
    {"ORB4", "ORB", 24, 4, 0, 4},
    {"RHO", "RHO", 12, 7, 0, 6},
    {"HAB", "HAB", 14, 4, 2, 4},
    {"TEK", "TEK", 54, 5, 0, 4},
    {"GAM1", "GAM1", 12, 4, 0, 4},
    {"AXIO", "AXIO", 4, 19, 0, 18},
}};

}  // namespace

const TQuestionnaireInfo* QuestionnaireInfo(std::string_view code) {
  for (const TQuestionnaireInfo& info : kQuestionnaires) {
    if (info.Code == code) return &info;
  }
  return nullptr;
}

std::string ResolveGenderAlternatives(std::string_view text, int index) {
  std::string out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t open = text.find(kGenderGroupMark, pos);
    if (open == std::string_view::npos) {
      out.append(text.substr(pos));
      break;
    }
    out.append(text.substr(pos, open - pos));
    const std::size_t close = text.find(kGenderGroupMark, open + 1);
    if (close == std::string_view::npos) {
      // For an unclosed group, the text after the opening byte 24 is kept but that byte itself is
      // dropped.
      out.append(text.substr(open + 1));
      break;
    }
    const std::string_view group = text.substr(open + 1, close - open - 1);
    std::size_t start = 0;
    // A negative index, or fewer slashes than the index, drops the whole group. Example: for a
    // group holding "Sir/Madam", index 1 gives "Madam" and index 2 gives nothing.
    bool found = index >= 0;
    for (int skipped = 0; found && skipped < index; ++skipped) {
      const std::size_t slash = group.find('/', start);
      if (slash == std::string_view::npos) {
        found = false;
      } else {
        start = slash + 1;
      }
    }
    if (found) {
      const std::size_t end = group.find('/', start);
      // With no later slash, end stays npos and substr takes the rest of the group.
      out.append(group.substr(start, end == std::string_view::npos ? end : end - start));
    }
    pos = close + 1;
  }
  return out;
}

TInstrument::TInstrument(std::string systemDir, std::string code, std::string_view language,
                         int stringsPerItem, int headerCount)
    : systemDir_(std::move(systemDir)),
      code_(std::move(code)),
      stringsPerItem_(stringsPerItem),
      headerCount_(headerCount),
      bundle_(std::make_unique<TSLIndexedStringBundle>("")) {
  SwitchLanguage(language);
}

bool TInstrument::SwitchLanguage(std::string_view language) {
  language_ = std::string(language);
  const std::optional<std::string> path =
      platform::FindExisting(systemDir_, code_ + "." + language_);
  // The old bundle is replaced even when no file is found, so strings from the previous language
  // never linger.
  bundle_ = std::make_unique<TSLIndexedStringBundle>(path ? *path : "");
  return bundle_->Count() > 0;
}

std::string TInstrument::Line(long long index) const {
  if (index < 0 || index >= bundle_->Count()) return "";
  return ResolveGenderAlternatives(bundle_->Get(static_cast<int>(index)), alternative_);
}

std::string TInstrument::Header(int n) const {
  if (n < 1 || n > headerCount_) return "";
  return Line(n - 1);
}

std::string TInstrument::Item(int item, int part) const {
  if (item < 1 || part < 1 || part > stringsPerItem_) return "";
  return Line((static_cast<long long>(item) - 1) * stringsPerItem_ + headerCount_ + part - 1);
}

int TInstrument::ItemCount() const {
  if (stringsPerItem_ <= 0) return 0;
  // A trailing partial item is not counted: 4 strings per item, 2 headers and 61 lines give 14
  // items.
  const int items = (bundle_->Count() - headerCount_) / stringsPerItem_;
  return items > 0 ? items : 0;
}

TInstrumentFactory::TInstrumentFactory(std::string programDir, std::string language)
    : programDir_(std::move(programDir)), language_(std::move(language)) {}

std::unique_ptr<TInstrument> TInstrumentFactory::Make(std::string_view questionnaire) const {
  const TQuestionnaireInfo* info = QuestionnaireInfo(questionnaire);
  if (!info) {
    throw std::invalid_argument("no questionnaire '" + std::string(questionnaire) + "'");
  }
  const std::string systemDir = platform::ResolvePath(programDir_, "System");
  const std::string code(info->FileCode);
  const bool exists = platform::FindExisting(systemDir, code + "." + language_).has_value();
  return std::make_unique<TInstrument>(systemDir, code, exists ? language_ : std::string("US"),
                                       info->StringsPerItem, info->HeaderStrings);
}
