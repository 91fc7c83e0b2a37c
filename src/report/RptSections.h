#pragma once
// The behavioural sections made of chosen statements: general
// characteristics (a paragraph of statements per block), the statement lists
// and the time wasters. Each is called with the section's options read and
// the report text at the start of the section's body; a reader failure
// (EInOutError) propagates.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace report {

class TQorReportBase;

// "GENCHAR": NOOFPARS paragraphs, each of the first MAXSTATESi statements
// chosen from the next block of graph II's first style part.
void PrintGenChar(TQorReportBase& report);

// "BULLETBPS" (graph II, both style numbers merged), "BULLETRPS" (graph I,
// both merged) and "BULLETBP" (graph II, first style number).
void PrintStatementListSection(TQorReportBase& report, std::string_view sectionType);

// "TWASTERS": up to 6 time wasters chosen among the first 9 of graph II's
// first style part.
void PrintTimeWasters(TQorReportBase& report);

// One time waster as the report text holds it.
struct TWasterType {
  std::string Title;
  std::string Description;
  std::string Description2;  // "" when the record's third line is "]"
  std::string Subheading1;
  std::vector<std::string> Statements1;  // at most kMaxWasterStatements
  std::string Subheading2;
  std::vector<std::string> Statements2;
};
inline constexpr size_t kMaxWasterStatements = 6;
// Only this many time wasters of a block are read and may be chosen.
inline constexpr int32_t kMaxWasters = 9;
inline constexpr int32_t kMaxShownWasters = 6;

// GENCHAR's name rule for the k-th statement (1-based) of a paragraph: the
// name stays in statements 1, 5, 9...; the others take the pronoun, or in
// languages 6, 9 and 19 lose the name and start with a capital.
std::string GenCharStatement(std::string_view statement, int k, int language);

}  // namespace report
