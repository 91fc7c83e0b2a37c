#pragma once
// Item files of the questionnaires: plain text, one string per line, named
// "System\\<code>.<language>" ("ORB.US"), the header strings first and then
// each item's strings in order. A string may hold gender alternatives: byte 24
// opens a group, '/' separates its alternatives and the next byte 24 closes
// it. TInstrument hands out the strings with the groups resolved for the
// respondent (alternative 0 for a man, 1 for a woman); TInstrumentFactory
// finds the file for a language and falls back to "US".

#include <memory>
#include <string>
#include <string_view>

#include "config/StrBundl.h"

// The shape of one questionnaire's item file.
struct TQuestionnaireInfo {
  std::string_view Code;      // "ORB", "ORB4", ...
  std::string_view FileCode;  // the item file it reads ("ORB4" reads "ORB")
  int Items = 0;              // items asked (TEK: at most this many frames)
  int StringsPerItem = 0;
  int HeaderStrings = 0;
  int PositionsPerItem = 0;  // words, statements or answers per item
};

// The description of a questionnaire code (exact, upper case), or nullptr.
const TQuestionnaireInfo* QuestionnaireInfo(std::string_view code);

// `text` with each gender group replaced by its alternative `index` (0-based):
// a group with fewer alternatives yields nothing; an opening byte 24 without a
// closing one leaves the rest of the text as it stands.
std::string ResolveGenderAlternatives(std::string_view text, int index);

inline constexpr char kGenderGroupMark = '\x18';

class TInstrument {
 public:
  // `systemDir`: the real path of the installation's System folder; `code`: the
  // item file's questionnaire code; the file "<code>.<language>" is read (no
  // fall-back here: see TInstrumentFactory). A missing file gives no strings.
  TInstrument(std::string systemDir, std::string code, std::string_view language,
              int stringsPerItem, int headerCount);

  // Header string n (1-based); "" outside 1..header count or beyond the file.
  std::string Header(int n) const;
  // String `part` (1-based) of item `item` (1-based); "" when the part is
  // outside 1..strings per item, the item below 1, or the line beyond the file.
  std::string Item(int item, int part) const;
  // (lines - header count) div strings per item; never below 0.
  int ItemCount() const;
  // Loads the same questionnaire's file for another language instead; true
  // when that file has at least one line.
  bool SwitchLanguage(std::string_view language);

  // 0: first alternative (a male respondent); 1: second (a female respondent).
  int Alternative() const { return alternative_; }
  void SetAlternative(int index) { alternative_ = index; }
  // Sets the alternative from the record's Sex byte (1 = male).
  void SetMale(bool male) { alternative_ = male ? 0 : 1; }

  const std::string& Code() const { return code_; }
  const std::string& Language() const { return language_; }
  int StringsPerItem() const { return stringsPerItem_; }
  int HeaderCount() const { return headerCount_; }
  int LineCount() const { return bundle_->Count(); }

 private:
  std::string Line(long long index) const;

  std::string systemDir_;
  std::string code_;
  std::string language_;
  int stringsPerItem_;
  int headerCount_;
  int alternative_ = 0;
  std::unique_ptr<TSLIndexedStringBundle> bundle_;
};

class TInstrumentFactory {
 public:
  // `programDir`: the installation folder; the item files are in its
  // "System\\" folder. `language`: the print language's code ("US", "GR").
  TInstrumentFactory(std::string programDir, std::string language);

  // The instrument of a questionnaire code (ORB4 reads the ORB file): the file
  // for the language when it exists, otherwise the "US" file, otherwise no
  // strings at all. Throws std::invalid_argument for an unknown code.
  std::unique_ptr<TInstrument> Make(std::string_view questionnaire) const;

  const std::string& Language() const { return language_; }

 private:
  std::string programDir_;
  std::string language_;
};
