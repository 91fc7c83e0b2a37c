#pragma once
// Personalisation of report text: the respondent's name, pronoun and possessive
// put in where the text carries a marker, and US spelling turned into British
// for UK English reports (language 12).
//
// Markers, meaningful only as the first byte of a word:
//   0x14  subject pronoun ("He"/"She"), replaced by the word of the language
//   0x16  the respondent's name in possessive form
//   0x17  the respondent's name
// Japanese (17) and Chinese (18) have no pronoun: their texts carry "@" where
// the name goes.
//
// All texts are byte strings in the code page of the report language (1250 for
// Hungarian, 932/936 for Japanese/Chinese, see config/LangTable.h). Case is
// decided by that code page's own tables, never by the C locale. No routine
// here fails: a word without the marker it is asked about comes back unchanged.

#include <string>
#include <string_view>

namespace report {

inline constexpr char kPronounMarker = '\x14';
inline constexpr char kPossessiveMarker = '\x16';
inline constexpr char kNameMarker = '\x17';
// What an empty first name prints as, so that a missing name shows on the page.
inline constexpr std::string_view kBlankFirstName = "BLANKFIRSTNAME";
inline constexpr std::size_t kFirstNameLength = 15;
inline constexpr std::size_t kLastNameLength = 20;

// One per report, filled for each respondent before a report is composed.
struct TNameContext {
  bool CompanyLine = false;  // carried for report assembly; not used here
  bool Male = true;
  std::string FirstName;  // at most kFirstNameLength bytes
  std::string LastName;   // at most kLastNameLength bytes
  int Language = 0;       // report language index (config/LangTable.h)
};

// A context with the names cut to their stored widths.
TNameContext MakeNameContext(bool male, std::string_view firstName, std::string_view lastName,
                             int language);

// One word with its marker resolved; for language 12 also in British spelling.
// An empty word, or one whose first byte is no marker, changes only by the
// spelling rule.
std::string PersonaliseWord(std::string_view word, const TNameContext& names);

// Splits `text` at blanks, tabs and line feeds (never inside a 0x18 run of
// alternatives), personalises every word and joins them with one blank each
// (with none for Japanese and Chinese); no trailing blank. For headings and
// option texts.
std::string PersonaliseString(std::string_view text, const TNameContext& names);
// The same, but every word is followed by one blank, the last one included
// (Japanese and Chinese again without blanks); for the paragraph printer.
std::string PersonaliseParagraph(std::string_view text, const TNameContext& names);

// US to British spelling of one word (code page 1252). The first rule that
// matches is applied and no other; the case of the word's first letter (or of
// the whole word when its first two letters are capitals) is kept. Words such
// as "laboratory", "humorous" and "fulfilling" are kept as they are, and
// contractions ("don't" -> "do not") are expanded only at the start of a word
// or after opening quotes and brackets, so "unit's" stays.
std::string ConvertToUK(std::string_view word);
// ConvertToUK on every word of `text` (split as PersonaliseString does), joined
// with single blanks. For texts of a UK report that bypass PersonaliseWord.
std::string ConvertStringToUK(std::string_view text);

// Resolves the placeholders "#1" (primary name), "#1s" (its possessive), "#2"
// and "#2s" (secondary name) in a short text. Any other "#" stays as it is, and
// an inserted name is never searched again (a name holding "#1" stays).
// Without primary names the primary placeholders take the secondary names.
// A name is the first name alone unless `fullName` is set or the language is
// German (4); Hungarian (19) always uses FullName.
std::string InsertNames(std::string_view text, std::string_view primaryFirst,
                        std::string_view primaryLast, int language, bool fullName,
                        std::string_view secondaryFirst = {}, std::string_view secondaryLast = {});

// The display form of a full name: "first last", or for Hungarian "last first"
// (the last-name field alone when it already ends with the first name). The
// blank is left out when either part is empty.
std::string FullName(std::string_view first, std::string_view last, int language);

}  // namespace report
