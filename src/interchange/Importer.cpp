/*
 * Turns the lines of an import text into new record images and stores them. ReadImport decides
 * once whether the whole text is UTF-8. It then converts each non-empty line as needed and reads
 * the format's fields in order with TLineReader into a map keyed by field number. BuildRecord
 * checks that map and composes the record from it. Any EBadLine raised on the way becomes that
 * line's problem, and reading goes on with the next line. StoreImport inserts a batch's records
 * and relies on Lines running parallel to Records; if one insert fails, it takes out what it
 * stored.
 */
#include "interchange/Importer.h"

#include <array>
#include <cstdio>
#include <map>
#include <optional>
#include <string>

#include "platform/Clock.h"
#include "platform/CodePage.h"
#include "records/CrcU.h"
#include "records/Progs.h"
#include "records/ScoreBlock.h"
#include "records/WizFlow.h"
#include "store/VtaDB.h"

namespace impexp {

namespace {

// The one failure a line can have: ReadImport catches only this type and turns its text into the
// line's problem, so any other exception leaves ReadImport.
class EBadLine : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Relies on FieldInfo giving an entry for every field number passed here.
std::string FieldLabel(int number) {
  return std::string(FieldInfo(number)->Name);
}

// Reads one line field by field, as the layout wrote it.
class TLineReader {
 public:
  TLineReader(std::string_view line, TLayout layout) : line_(line), layout_(layout) {}

  // In the Tab and Comma layouts, a separator must come before every field but the first, even an
  // empty one, so a line that is too short fails at Expect. A field that meets a separator or the
  // line's end at once gives a value with Available false. Number shapes read Count times Parts
  // numbers, so Count 3 and Parts 2 read six.
  TFieldValue Read(const TFieldInfo& info, bool first) {
    if (layout_ == TLayout::Fixed) return ReadFixed(info);
    if (!first) Expect(FieldSeparator(), info, "a separator before");
    TFieldValue v;
    if (AtFieldEnd()) return v;  // the single empty value
    v.Available = true;
    switch (info.Shape) {
      case TFieldShape::Text:
      case TFieldShape::Letter:
        v.Text = ReadText(info);
        return v;
      case TFieldShape::Numbers:
      case TFieldShape::Seeds:
      case TFieldShape::Answers:
        // For Answers with Parts 2 in the Tab layout, i = 1 and 3 expect a tab and i = 2 a comma,
        // so the numbers 1 2 3 4 appear as 1, tab, 2, comma, 3, tab, 4.
        for (int i = 0; i < info.Count * info.Parts; ++i) {
          if (i > 0) Expect(InnerSeparator(info, i), info, "another number in");
          v.Numbers.push_back(ReadNumber(NumberToken(), info));
        }
        return v;
    }
    return v;
  }

  // Called once after every field is read; any character left over means the line holds more than
  // the format's fields, and up to 20 of them are quoted.
  void End() const {
    if (pos_ != line_.size())
      throw EBadLine("more on the line than the format's fields: \"" +
                     std::string(line_.substr(pos_, 20)) + "\"");
  }

 private:
  char FieldSeparator() const { return layout_ == TLayout::Tab ? '\t' : ','; }
  char InnerSeparator(const TFieldInfo& info, int i) const {
    switch (info.Shape) {
      case TFieldShape::Seeds:
        return ',';
      case TFieldShape::Answers:
        return i % info.Parts == 0 ? ',' : FieldSeparator();
      default:
        return FieldSeparator();
    }
  }
  bool AtFieldEnd() const { return pos_ == line_.size() || line_[pos_] == FieldSeparator(); }

  void Expect(char c, const TFieldInfo& info, const char* what) {
    if (pos_ >= line_.size() || line_[pos_] != c)
      throw EBadLine(std::string("expected ") + what + " " + FieldLabel(info.Number) +
                     (pos_ >= line_.size() ? " (the line ends early)" : ""));
    ++pos_;
  }

  // Stops at a comma or a tab whatever the layout, so a number never takes in a separator; the
  // separator itself is left for Expect.
  std::string_view NumberToken() {
    const std::size_t start = pos_;
    while (pos_ < line_.size() && line_[pos_] != ',' && line_[pos_] != '\t') ++pos_;
    return line_.substr(start, pos_ - start);
  }

  // Only the Comma layout knows quoting: a field starting with a quote runs to the next lone
  // quote, and a doubled quote stands for one, so "a""b" gives a"b; the field must end right after
  // the closing quote. Other text runs to the layout's separator, so in the Tab layout a comma
  // stays in the text.
  std::string ReadText(const TFieldInfo& info) {
    std::string text;
    if (layout_ == TLayout::Comma && line_[pos_] == '"') {
      ++pos_;
      while (true) {
        if (pos_ >= line_.size())
          throw EBadLine(FieldLabel(info.Number) + ": a quoted text without its closing quote");
        const char c = line_[pos_++];
        if (c != '"') {
          text += c;
          continue;
        }
        if (pos_ < line_.size() && line_[pos_] == '"') {
          text += '"';
          ++pos_;
          continue;
        }
        break;
      }
      if (!AtFieldEnd()) throw EBadLine(FieldLabel(info.Number) + ": text after the closing quote");
      return text;
    }
    while (!AtFieldEnd()) text += line_[pos_++];
    return text;
  }

  // Trims spaces at both ends and accepts one leading minus; a plus sign, an inner space or a lone
  // minus fails. At most 12 digits keeps n far below the int64_t limit, so " -42 " gives -42 and
  // 13 digits fail.
  static int64_t ReadNumber(std::string_view token, const TFieldInfo& info) {
    while (!token.empty() && token.front() == ' ') token.remove_prefix(1);
    while (!token.empty() && token.back() == ' ') token.remove_suffix(1);
    bool negative = false;
    if (!token.empty() && token.front() == '-') {
      negative = true;
      token.remove_prefix(1);
    }
    if (token.empty() || token.size() > 12 ||
        token.find_first_not_of("0123456789") != std::string_view::npos)
      throw EBadLine(FieldLabel(info.Number) + ": \"" + std::string(token) + "\" is not a number");
    int64_t n = 0;
    for (char c : token) n = n * 10 + (c - '0');
    return negative ? -n : n;
  }

  std::string_view Take(std::size_t width, const TFieldInfo& info) {
    if (line_.size() - pos_ < width)
      throw EBadLine("the line ends inside " + FieldLabel(info.Number));
    const std::string_view s = line_.substr(pos_, width);
    pos_ += width;
    return s;
  }

  // The Fixed layout has no separators: each field takes FixedWidth characters, and a field of
  // only spaces is skipped whole as not available. Text takes Width characters without trailing
  // spaces. Number shapes take Count times Parts slots of Width characters, and only the HAB
  // responses have a comma before every item after the first.
  TFieldValue ReadFixed(const TFieldInfo& info) {
    TFieldValue v;
    const auto total = static_cast<std::size_t>(FixedWidth(info.Number));
    const std::size_t remaining = line_.size() - pos_;
    if (remaining < total) throw EBadLine("the line ends inside " + FieldLabel(info.Number));
    if (line_.substr(pos_, total).find_first_not_of(' ') == std::string_view::npos) {
      pos_ += total;
      return v;
    }
    v.Available = true;
    const auto width = static_cast<std::size_t>(info.Width);
    switch (info.Shape) {
      case TFieldShape::Text:
      case TFieldShape::Letter: {
        std::string_view s = Take(width, info);
        while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
        v.Text = std::string(s);
        return v;
      }
      case TFieldShape::Numbers:
      case TFieldShape::Seeds:
      case TFieldShape::Answers:
        for (int i = 0; i < info.Count * info.Parts; ++i) {
          if (info.Number == Field::kHABResponses && i > 0 && i % info.Parts == 0) {
            if (Take(1, info) != ",") throw EBadLine(FieldLabel(info.Number) + ": expected \",\"");
          }
          v.Numbers.push_back(ReadNumber(Take(width, info), info));
        }
        return v;
    }
    return v;
  }

  std::string_view line_;
  TLayout layout_;
  std::size_t pos_ = 0;
};

using TValues = std::map<int, TFieldValue>;

// Gives null both for a field the format lacks and for one left empty on the line, so callers
// treat the two alike.
const TFieldValue* Given(const TValues& values, int field) {
  const auto it = values.find(field);
  return it != values.end() && it->second.Available ? &it->second : nullptr;
}

int64_t InRange(int64_t n, int64_t lo, int64_t hi, int field) {
  if (n < lo || n > hi)
    throw EBadLine(FieldLabel(field) + ": " + std::to_string(n) + " is outside " +
                   std::to_string(lo) + " to " + std::to_string(hi));
  return n;
}

// An absent field gives empty text; text longer than the catalogue's Capacity fails the line and
// is not cut.
std::string CheckedText(const TValues& values, int field) {
  const TFieldValue* v = Given(values, field);
  if (!v) return {};
  const std::size_t capacity = static_cast<std::size_t>(FieldInfo(field)->Capacity);
  if (v->Text.size() > capacity)
    throw EBadLine(FieldLabel(field) + " is longer than " + std::to_string(capacity) +
                   " characters");
  return v->Text;
}

// The set whose fields these are (0: any set).
int SetOfField(int field) {
  switch (field) {
    case Field::kORBResponses:
    case Field::kORBScores:
      return 1;
    case Field::kRHOResponses:
    case Field::kRHOScores:
      return 2;
    case Field::kHABResponses:
    case Field::kHABScores:
      return 3;
    default:
      return 0;
  }
}

bool Importable(int set) {
  return set >= 1 && set <= 3 && IsEnterableSet(set);
}

// n is indexed without bounds checks, so its length must match the block's items and positions.
// Set 1 takes two numbers per item, most then least, each 1 to 4 and different: 3 then 1 stores
// position 1 as 3 and position 2 as 1.
void LoadAnswers(TInstrumentBlock& block, int set, const std::vector<int64_t>& n) {
  const int field = set == 1   ? Field::kORBResponses
                    : set == 2 ? Field::kRHOResponses
                               : Field::kHABResponses;
  auto bad = [&](int item) {
    return EBadLine(FieldLabel(field) + ": answer " + std::to_string(item) + " is not complete");
  };
  std::size_t k = 0;
  if (set == 1) {
    TScoreORBInst& orb = *block.ORB();
    for (int item = 1; item <= kORBItems; ++item, k += 2) {
      const int64_t most = n[k], least = n[k + 1];
      if (most < 1 || most > 4 || least < 1 || least > 4 || most == least) throw bad(item);
      orb.SetAnswer(item, 1, static_cast<int>(most));
      orb.SetAnswer(item, 2, static_cast<int>(least));
    }
    if (!orb.AllComplete()) throw EBadLine(FieldLabel(field) + ": the answers are not complete");
    return;
  }
  // Sets 2 and 3 take PositionCount numbers per item, each from 1 to PositionCount. Each position
  // is read back and compared with the number given, so any value the holder did not keep as given
  // fails the item.
  TScoreBase& holder = set == 2 ? static_cast<TScoreBase&>(*block.RHO()) : *block.HAB();
  const int parts = holder.PositionCount();
  for (int item = 1; item <= holder.ItemCount(); ++item) {
    for (int p = 1; p <= parts; ++p, ++k) {
      if (n[k] < 1 || n[k] > parts) throw bad(item);
      holder.SetAnswer(item, p, static_cast<int>(n[k]));
    }
    for (int p = 1; p <= parts; ++p) {
      // k points past the item's last number: with 4 parts, p = 1 reads n[k - 4], the item's
      // first.
      const auto expected = n[k - static_cast<std::size_t>(parts - p + 1)];
      if (holder.GetAnswer(item, p) != expected) throw bad(item);
    }
    if (!holder.ItemComplete(item)) throw bad(item);
  }
}

// Bytes widened to int64_t so they compare directly with the numbers read for the scores field.
std::vector<int64_t> ComputedScores(TInstrumentBlock& block, int set) {
  std::vector<int64_t> out;
  if (set == 1) {
    for (uint8_t b : block.ORB()->Scores().Pack()) out.push_back(b);
  } else if (set == 2) {
    for (uint8_t b : block.RHO()->Scores()) out.push_back(b);
  } else {
    for (uint8_t b : block.HAB()->Scores()) out.push_back(b);
  }
  return out;
}

// With Records 1 a ProgNo may appear but must equal the format's program; otherwise every line
// needs one. The program must fit 1 to 32767, since it is passed on as int16_t, and it must be
// installed with an importable set. No field of another set may carry a value.
TRecImage BuildRecord(const TValues& values, const TImportSettings& settings,
                      const TProgList& programs) {
  int64_t prog = settings.Program;
  if (const TFieldValue* p = Given(values, Field::kProgNo)) {
    if (settings.Records == 1 && p->Numbers[0] != settings.Program)
      throw EBadLine("ProgNo " + std::to_string(p->Numbers[0]) + " is not the format's program " +
                     std::to_string(settings.Program));
    prog = p->Numbers[0];
  } else if (settings.Records != 1) {
    throw EBadLine("no ProgNo on the line");
  }
  InRange(prog, 1, 32767, Field::kProgNo);
  if (!programs.Find(static_cast<int>(prog)))
    throw EBadLine("program " + std::to_string(prog) + " is not installed");
  const int set = programs.InstrumentSetOf(static_cast<int>(prog));
  if (!Importable(set))
    throw EBadLine("program " + std::to_string(prog) + " (instrument set " + std::to_string(set) +
                   ") takes no imported answers or scores");
  for (const auto& [field, v] : values) {
    const int own = SetOfField(field);
    if (v.Available && own != 0 && own != set)
      throw EBadLine(FieldLabel(field) + " belongs to instrument set " + std::to_string(own) +
                     ", program " + std::to_string(prog) + " has set " + std::to_string(set));
  }

  TWizRespondent who;
  who.FirstName = CheckedText(values, Field::kFirstName);
  who.LastName = CheckedText(values, Field::kLastName);
  who.Company = CheckedText(values, Field::kCompany);
  who.Position = CheckedText(values, Field::kPosition);
  who.SearchCodes = CheckedText(values, Field::kSearchCodes);
  // Sex takes M or F in either case, and SexNo takes 1 for male and 0 for female; when both are
  // given they must agree, and when neither is given the respondent is stored as not male.
  std::optional<bool> male;
  if (const TFieldValue* s = Given(values, Field::kSex)) {
    if (s->Text == "M" || s->Text == "m")
      male = true;
    else if (s->Text == "F" || s->Text == "f")
      male = false;
    else
      throw EBadLine("Sex: \"" + s->Text + "\" is neither M nor F");
  }
  if (const TFieldValue* s = Given(values, Field::kSexNo)) {
    const bool m = InRange(s->Numbers[0], 0, 1, Field::kSexNo) == 1;
    if (male && *male != m) throw EBadLine("Sex and SexNo disagree");
    male = m;
  }
  who.Male = male.value_or(false);
  if (const TFieldValue* c = Given(values, Field::kCompanyNo))
    who.CompanyNo = std::to_string(InRange(c->Numbers[0], -32768, 32767, Field::kCompanyNo));
  if (const TFieldValue* d = Given(values, Field::kDeptNo))
    who.DeptNo = std::to_string(InRange(d->Numbers[0], -32768, 32767, Field::kDeptNo));

  TInstrumentBlock block(set);
  const int answersField = set == 1   ? Field::kORBResponses
                           : set == 2 ? Field::kRHOResponses
                                      : Field::kHABResponses;
  const int scoresField = set == 1   ? Field::kORBScores
                          : set == 2 ? Field::kRHOScores
                                     : Field::kHABScores;
  const TFieldValue* answers = Given(values, answersField);
  const TFieldValue* scores = Given(values, scoresField);
  if (!answers && !scores)
    throw EBadLine("neither " + FieldLabel(answersField) + " nor " + FieldLabel(scoresField));
  // Answers win over scores: they are scored, and any given scores must equal the computed ones in
  // count and order. Scores given alone are set directly, each 0 to 255 at its 1-based position,
  // and CheckDirect must then report no problem.
  if (answers) {
    LoadAnswers(block, set, answers->Numbers);
    if (scores && ComputedScores(block, set) != scores->Numbers)
      throw EBadLine(FieldLabel(scoresField) + " disagree with the scores of " +
                     FieldLabel(answersField));
  } else {
    TScoreBase& holder = set == 1   ? static_cast<TScoreBase&>(*block.ORB())
                         : set == 2 ? static_cast<TScoreBase&>(*block.RHO())
                                    : *block.HAB();
    for (std::size_t i = 0; i < scores->Numbers.size(); ++i) {
      const auto value = InRange(scores->Numbers[i], 0, 255, scoresField);
      holder.SetDirect(static_cast<int>(i + 1), static_cast<int>(value));
    }
    if (const auto problem = holder.CheckDirect())
      throw EBadLine(FieldLabel(scoresField) + ": " + problem->Detail);
  }
  // For set 3 the subject is the job only when both names are empty.
  if (set == 3)
    block.HABSubject =
        who.FirstName.empty() && who.LastName.empty() ? kHABSubjectJob : kHABSubjectPerson;

  std::optional<TRecImage> image =
      ComposeNewRecord(static_cast<int16_t>(prog), block, answers != nullptr, who, settings.Tag,
                       settings.LoggedInUser);
  if (!image) throw EBadLine("the record cannot be made");
  if (const TFieldValue* d = Given(values, Field::kDateTime)) {
    // Day numbers from 1899-12-30 up to the last one a date-time value holds.
    TStamp stamp{static_cast<int32_t>(InRange(d->Numbers[0], 693594, 3652059, Field::kDateTime)),
                 static_cast<int32_t>(InRange(d->Numbers[1], 0, 86399, Field::kDateTime))};
    // Sealed again because the image changed after ComposeNewRecord made it.
    image->SetDateTime(stamp);
    CrcU::SealRecord(*image);
  }
  return *image;
}

// The next code point of well-formed UTF-8 at `pos` (advanced past it), or
// nullopt when the bytes there are not UTF-8.
std::optional<char32_t> NextUtf8(std::string_view text, std::size_t& pos) {
  const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
  const unsigned char lead = byte(pos);
  if (lead < 0x80) {
    ++pos;
    return lead;
  }
  int more = 0;
  char32_t u = 0;
  // C0 and C1 are not leads, since they could only begin overlong two-byte forms.
  if (lead >= 0xC2 && lead <= 0xDF) {
    more = 1;
    u = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    more = 2;
    u = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    more = 3;
    u = lead & 0x07u;
  } else {
    return std::nullopt;
  }
  // The last continuation byte sits at pos + more, which must still lie inside the text.
  if (pos + static_cast<std::size_t>(more) >= text.size()) return std::nullopt;
  for (int k = 1; k <= more; ++k) {
    const unsigned char c = byte(pos + static_cast<std::size_t>(k));
    if ((c & 0xC0u) != 0x80u) return std::nullopt;
    // Each continuation byte adds six bits: C3 A9 gives 3 shifted left by 6, or-ed with 0x29,
    // which is U+00E9.
    u = (u << 6) | (c & 0x3Fu);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
  static constexpr char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
  // E0 80 80, for example, decodes to 0, which is below kLeast[2] = 0x800, so it is rejected.
  if (u < kLeast[more] || (u >= 0xD800 && u <= 0xDFFF) || u > 0x10FFFF) return std::nullopt;
  pos += static_cast<std::size_t>(more) + 1;
  return u;
}

// A file saved as UTF-8 (it starts with the byte-order mark, or it holds
// characters of more than one byte and nothing that is not UTF-8): read as
// Windows-1252 its accented letters would be stored garbled.
bool IsUtf8File(std::string_view text) {
  // Text of ASCII bytes only returns false, since it reads the same either way; one sequence that
  // is not UTF-8 makes the whole text be read as single bytes.
  if (text.starts_with("\xEF\xBB\xBF")) return true;
  bool multiByte = false;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t at = pos;
    if (!NextUtf8(text, pos)) return false;
    multiByte = multiByte || pos - at > 1;
  }
  return multiByte;
}

// A line of a UTF-8 file in the code page of the records; a character the
// code page has no letter for is the line's fault.
std::string LineFromUtf8(std::string_view line) {
  const platform::TCodePage& ansi = platform::TCodePage::Ansi();
  std::string out;
  out.reserve(line.size());
  for (std::size_t pos = 0; pos < line.size();) {
    const std::optional<char32_t> next = NextUtf8(line, pos);
    if (!next) throw EBadLine("bytes that are not UTF-8 in a UTF-8 file");
    const char32_t u = *next;
    // The fallback is NUL, so a NUL result for any code point other than U+0000 means the code
    // page has no byte for it.
    const char c = ansi.FromUnicode(u, '\0');
    if (c == '\0' && u != 0) {
      char code[16];
      std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(u));
      throw EBadLine(std::string("the character ") + code + " has no Windows-1252 form");
    }
    out += c;
  }
  return out;
}

}  // namespace

// An empty string means the settings are usable. With Records 1 the program is checked here once;
// otherwise BuildRecord checks each line's ProgNo, so here only the field must be present.
std::string CheckImportSettings(const TImportSettings& settings, const TProgList& programs) {
  if (settings.Fields.Empty()) return "no fields";
  // Any nonzero result is taken as the number of a field the mask does not offer.
  if (const int n = settings.Fields.FirstNotOffered(FieldMask(false, false)))
    return "field " + std::to_string(n) + " (" + FieldLabel(n) + ") cannot be imported";
  if (settings.Records == 1) {
    if (!programs.Find(settings.Program))
      return "program " + std::to_string(settings.Program) + " is not installed";
    const int set = programs.InstrumentSetOf(settings.Program);
    if (!Importable(set))
      return "program " + std::to_string(settings.Program) + " (instrument set " +
             std::to_string(set) + ") takes no imported answers or scores";
  } else if (!settings.Fields.Contains(Field::kProgNo)) {
    return "the records' own programs need the field ProgNo";
  }
  return {};
}

TImportBatch ReadImport(std::string_view text, const TImportSettings& settings,
                        const TProgList& programs) {
  TImportBatch batch;
  // Decided on the whole text before the byte-order mark is removed, so IsUtf8File still sees the
  // mark.
  const bool utf8 = IsUtf8File(text);
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  int lineNo = 0;
  // Empty lines are skipped but still counted, so lineNo stays equal to the file's line. Each bad
  // line adds a problem and reading continues, so Problems lists every bad line.
  while (!text.empty()) {
    const std::size_t lf = text.find('\n');
    std::string_view line = text.substr(0, lf);
    text.remove_prefix(lf == std::string_view::npos ? text.size() : lf + 1);
    ++lineNo;
    // Only a single CR just before the LF counts as the line's end; any other CR fails the line
    // below.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    try {
      if (line.find('\r') != std::string_view::npos)
        throw EBadLine("a carriage return inside the line");
      if (line.find('\0') != std::string_view::npos) throw EBadLine("a NUL character on the line");
      // converted is declared before reader because reader keeps a view into it.
      const std::string converted = utf8 ? LineFromUtf8(line) : std::string();
      TLineReader reader(utf8 ? std::string_view(converted) : line, settings.Layout);
      TValues values;
      bool first = true;
      // Fields are read in the order of settings.Fields.Numbers(), which is the order they must
      // have on the line.
      for (int field : settings.Fields.Numbers()) {
        values[field] = reader.Read(*FieldInfo(field), first);
        first = false;
      }
      reader.End();
      batch.Records.push_back(BuildRecord(values, settings, programs));
      batch.Lines.push_back(lineNo);
    } catch (const EBadLine& e) {
      batch.Problems.push_back({lineNo, e.what()});
    }
  }
  return batch;
}

// Every insert runs between one BeginBatch and EndBatch, and EndBatch is also reached when an
// exception leaves the loop. An insert that throws or returns false ends the import. Its reason is
// the exception's text, else LastErrorText, else the text of LastError. The positions already
// stored are deleted newest first, and EImportStore carries batch.Lines[i]. progress gets the
// 1-based count after each stored record.
std::vector<TRecID> StoreImport(store::TVtaDB& db, const TImportBatch& batch,
                                const TImportProgress& progress) {
  std::vector<TRecID> ids;
  std::vector<int32_t> stored;
  const auto total = static_cast<int32_t>(batch.Records.size());
  db.BeginBatch();
  try {
    for (std::size_t i = 0; i < batch.Records.size(); ++i) {
      // RecID is read from this copy after InsertImage.
      TRecImage image = batch.Records[i];
      int32_t position = 0;
      bool inserted = false;
      std::string reason;
      try {
        inserted = db.InsertImage(position, image);
      } catch (const std::exception& e) {
        reason = e.what();
      }
      if (!inserted) {
        if (reason.empty())
          reason = db.LastErrorText().empty() ? db.ErrorText(db.LastError()) : db.LastErrorText();
        // Half an import would be stored twice by the next attempt.
        for (auto it = stored.rbegin(); it != stored.rend(); ++it) db.Delete(*it);
        throw EImportStore(batch.Lines[i], reason);
      }
      stored.push_back(position);
      ids.push_back(image.RecID());
      if (progress) progress(static_cast<int32_t>(i + 1), total);
    }
  } catch (...) {
    db.EndBatch();
    throw;
  }
  db.EndBatch();
  return ids;
}

}  // namespace impexp
