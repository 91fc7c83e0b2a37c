/*
 * Implements the programs and record new verbs. programs prints the catalogue as a JSON array
 * through WritePrograms. record new parses its options into TNewOptions and checks each against
 * the program's instrument set in the order the wizard's pages ask. It fills a TWizRespondent and
 * a TInstrumentBlock, enters each questionnaire's answers or direct scores into the block's
 * holders, and builds the image with ComposeNewRecord before writing it to -o. Every input fault
 * is an EUsage and exits 2, and nothing is written until every check has passed.
 */
#include "app/cli/ProgramCommands.h"

#include <charconv>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/cli/CliSupport.h"
#include "app/cli/JsonWriter.h"
#include "config/Startup.h"
#include "platform/AtomicFile.h"
#include "platform/CodePage.h"
#include "platform/PathResolver.h"
#include "records/CrcU.h"
#include "records/Progs.h"
#include "records/ScoreBlock.h"
#include "records/ScoreTEK.h"
#include "records/VtaRec.h"
#include "records/WizFlow.h"
#include "report/JobFile.h"

namespace cli {

namespace {

// ---------------------------------------------------------------------------
// programs

int Programs(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // Only --all is accepted, any number of times. Anything else prints one message and exits 2
  // before any settings are built.
  bool all = false;
  for (const std::string& arg : args) {
    if (arg != "--all") {
      PrintError(err, "programs takes [--all], not '" + arg + "'");
      return kExitUsage;
    }
    all = true;
  }
  // The settings get CatalogueHooks' loaders, as record new's do, so both verbs read the same
  // catalogue.
  TSettings settings(CliSource(), CatalogueHooks());
  TJsonWriter json(out);
  WritePrograms(json, settings, all);
  json.Finish();
  return kExitOk;
}

// ---------------------------------------------------------------------------
// record new: the command line

struct TNewOptions {
  // Holds each value option at most once. --include is kept apart because it takes no value.
  std::map<std::string, std::string> Values;  // option -> value
  bool Include = false;

  // Returns null when the option was not given, so callers can tell an absent option from an empty
  // value.
  const std::string* Get(const std::string& name) const {
    const auto it = Values.find(name);
    return it == Values.end() ? nullptr : &it->second;
  }
};

constexpr std::string_view kValueOptions[] = {"--program",
                                              "--first",
                                              "--last",
                                              "--sex",
                                              "--company",
                                              "--position",
                                              "--answers",
                                              "--scores",
                                              "--subject",
                                              "--education",
                                              "--role",
                                              "--categories",
                                              "--company-no",
                                              "--dept-no",
                                              "--codes",
                                              "--seeds",
                                              "-o",
                                              "--compare",
                                              "--compare-first",
                                              "--compare-last",
                                              "--compare-company",
                                              "--compare-position",
                                              "--compare-sex",
                                              "--compare-scores"};

// The word after a value option is always taken as its value, even when it starts with a dash:
// "--first --last" sets the first name to "--last". A repeated option, an unknown one, or one at
// the end with no value is an EUsage.
TNewOptions ParseNewOptions(const std::vector<std::string>& args) {
  TNewOptions options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--include") {
      options.Include = true;
      continue;
    }
    bool known = false;
    for (std::string_view name : kValueOptions) known = known || arg == name;
    if (!known) throw EUsage("record new: unknown option '" + arg + "'");
    if (i + 1 >= args.size()) throw EUsage("record new: " + arg + " needs a value");
    if (!options.Values.emplace(arg, args[i + 1]).second) {
      throw EUsage("record new: " + arg + " given twice");
    }
    ++i;
  }
  return options;
}

// Only blanks and tabs are trimmed: "  Ann\t" gives "Ann", and an all-blank text gives "".
std::string Trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return "";
  const std::size_t last = text.find_last_not_of(" \t");
  return std::string(text.substr(first, last - first + 1));
}

// A whole number in decimal: digits with an optional leading minus, nothing
// else (no blanks, no plus sign, no fraction, no trailing text).
std::optional<long long> ParseNumber(std::string_view text) {
  // from_chars takes a leading minus but neither a plus nor blanks, and the end check refuses
  // trailing text. "-5" gives -5, while "+5", " 5", "5x" and "1.5" give nullopt; an out-of-range
  // value fails through ec.
  long long value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

// A number option or list element of record new: a script that writes " 1"
// or "1.5" has a fault worth seeing, so only ParseNumber's form is taken.
int NumberIn(std::string_view text, long long min, long long max, const std::string& what) {
  // For example, NumberIn("40000", 1, 32767, "--program") fails with "--program: '40000' is not a
  // number 1..32767". The cast to int is exact, since every range used in this file lies within
  // int.
  const std::optional<long long> value = ParseNumber(text);
  if (!value || *value < min || *value > max) {
    throw EUsage(what + ": '" + std::string(text) + "' is not a number " + std::to_string(min) +
                 ".." + std::to_string(max));
  }
  return static_cast<int>(*value);
}

// Empty parts are kept: "1,,2" gives three parts and "" gives one empty part. Each empty part then
// fails the number check instead of vanishing.
std::vector<std::string> Split(std::string_view text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = text.find(separator, start);
    parts.emplace_back(text.substr(start, at == std::string_view::npos ? at : at - start));
    if (at == std::string_view::npos) break;
    start = at + 1;
  }
  return parts;
}

// Blank-separated words (runs of blanks and tabs count once).
std::vector<std::string> Words(std::string_view text) {
  // Unlike Trim, line breaks also separate words here, so answers may be spread over lines. "1,2
  // 3,4" gives two words.
  std::vector<std::string> words;
  std::string word;
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      if (!word.empty()) words.push_back(std::move(word));
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

// The first control character of UTF-8 `text` (C0, DEL or C1), as "U+000A".
std::optional<std::string> FirstControlCharacter(std::string_view text) {
  // C1 controls are recognised in their UTF-8 form, 0xC2 followed by 0x80..0x9F, so 0xC2 0x85
  // shows as "U+0085" and a newline shows as "U+000A". 0x100 serves as the no-match mark because
  // every code found is below it.
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    unsigned code = 0x100;  // none
    if (byte < 0x20 || byte == 0x7F) {
      code = byte;
    } else if (byte == 0xC2 && i + 1 < text.size()) {
      const auto next = static_cast<unsigned char>(text[i + 1]);
      if (next >= 0x80 && next < 0xA0) code = next;
    }
    if (code != 0x100) {
      static constexpr char kHex[] = "0123456789ABCDEF";
      std::string shown = "U+00";
      shown += kHex[code >> 4];
      shown += kHex[code & 15];
      return shown;
    }
  }
  return std::nullopt;
}

// A one-line text field: UTF-8 from the command line, trimmed, in the ANSI
// code page, at most `capacity` characters (the field's length on the name
// page). A control character anywhere (even one trimming would drop) is
// refused: the wizard's one-line fields cannot hold one, and a stored line
// break or terminal escape would break every listing of the database.
std::string AnsiField(const TNewOptions& options, const std::string& option, std::size_t capacity,
                      std::string_view what) {
  // An option not given yields an empty field; callers that need a value test for empty
  // afterwards.
  const std::string* value = options.Get(option);
  if (!value) return "";
  // The control check runs on the untrimmed value, so a trailing tab is refused even though Trim
  // would drop it.
  if (const std::optional<std::string> control = FirstControlCharacter(*value)) {
    throw EUsage(option + ": a control character (" + *control + ") cannot be stored in " +
                 std::string(what));
  }
  // \x01 replaces characters the code page lacks. Controls were refused above, so any \x01 in the
  // result can only be such a replacement.
  const std::string ansi = platform::TCodePage::Ansi().FromUtf8(Trim(*value), '\x01');
  if (ansi.find('\x01') != std::string::npos) {
    throw EUsage(option + ": a character the program's code page cannot hold");
  }
  // The limit is checked on the converted text, not on the UTF-8 as typed.
  if (ansi.size() > capacity) {
    throw EUsage(option + ": longer than " + std::to_string(capacity) + " characters");
  }
  return ansi;
}

// A classification box (--company-no, --dept-no) as the name page takes it,
// checked before the record is made: a number outside the field's 16-bit range
// is refused, never wrapped. Unlike the page, which counts anything else as 0,
// the command refuses text that is no number, since a script that passes one
// has a fault worth seeing.
std::string Classification(const TNewOptions& options, const std::string& option) {
  const std::string* value = options.Get(option);
  if (!value) return "";
  // The trimmed text, not a number, is returned and stored. A leading '+' is stripped only for the
  // ParseNumber test, so "+12" passes it. An empty text skips that test and is left to
  // ClassificationNumber.
  const std::string typed = Trim(*value);
  if ((!typed.empty() && !ParseNumber(typed.front() == '+' ? typed.substr(1) : typed)) ||
      !ClassificationNumber(typed)) {
    throw EUsage(option + ": '" + *value + "' is not a number -32768..32767");
  }
  return typed;
}

// ---------------------------------------------------------------------------
// record new: answers and scores

std::string ItemName(const std::string& questionnaire, int item) {
  // Used in messages: for code "X" and item 3 it gives "X item 3".
  return questionnaire + " item " + std::to_string(item);
}

// One questionnaire's answer text into its holder.
void EnterAnswers(const std::string& code, TScoreBase& holder, std::string_view text) {
  // One blank-separated word per item, and the number of words must equal ItemCount exactly.
  const std::vector<std::string> items = Words(text);
  const int count = holder.ItemCount();
  if (static_cast<int>(items.size()) != count) {
    throw EUsage(code + ": " + std::to_string(items.size()) + " items given, " +
                 std::to_string(count) + " expected");
  }
  // The questionnaire with code kORB is answered as most,least pairs of words 1..4 that must
  // differ, such as "2,4". Every other questionnaire is answered by ranking each of its positions,
  // such as "2,4,1,3" for four positions.
  const bool mostLeast = code == QCode::kORB;
  const int positions = holder.PositionCount();
  for (int item = 1; item <= count; ++item) {
    const std::vector<std::string> numbers = Split(items[static_cast<std::size_t>(item - 1)], ',');
    const int expected = mostLeast ? 2 : positions;
    if (static_cast<int>(numbers.size()) != expected) {
      throw EUsage(ItemName(code, item) + ": " + std::to_string(expected) +
                   (mostLeast ? " numbers (most,least)" : " ranks") + " expected");
    }
    std::vector<int> values;
    for (const std::string& n : numbers) {
      values.push_back(NumberIn(n, 1, mostLeast ? 4 : positions, ItemName(code, item)));
    }
    if (mostLeast) {
      if (values[0] == values[1]) {
        throw EUsage(ItemName(code, item) + ": the same word cannot be most and least");
      }
    } else {
      // Indexed 1..positions, so index 0 is unused. There are as many values as positions, each in
      // 1..positions, so no repeat means every rank is used exactly once: "2,4,1,3" passes, while
      // "2,2,1,3" fails on rank 2.
      std::vector<bool> used(static_cast<std::size_t>(positions) + 1, false);
      for (int v : values) {
        if (used[static_cast<std::size_t>(v)]) {
          throw EUsage(ItemName(code, item) + ": rank " + std::to_string(v) + " given twice");
        }
        used[static_cast<std::size_t>(v)] = true;
      }
    }
    for (int p = 1; p <= expected; ++p) {
      // SetAnswer, ItemComplete and AllComplete are the holder's own checks. They run after the
      // format checks above, so a refusal here points at a value the holder itself rejects.
      if (!holder.SetAnswer(item, p, values[static_cast<std::size_t>(p - 1)])) {
        throw EUsage(ItemName(code, item) + ": answer refused");
      }
    }
    if (!holder.ItemComplete(item)) throw EUsage(ItemName(code, item) + ": incomplete");
  }
  if (!holder.AllComplete()) throw EUsage(code + ": the answers are incomplete");
}

void EnterScores(const std::string& code, TScoreBase& holder, std::string_view text) {
  // The text is trimmed and then split on commas, so blanks may surround the list but not the
  // numbers. " 1,2 " passes, while "1, 2" fails on " 2".
  const std::vector<std::string> numbers = Split(Trim(text), ',');
  const int count = holder.DirectCount();
  if (static_cast<int>(numbers.size()) != count) {
    throw EUsage(code + ": " + std::to_string(numbers.size()) + " scores given, " +
                 std::to_string(count) + " expected");
  }
  // Every score is set before CheckDirect, which judges them together and names the first box at
  // fault.
  for (int n = 1; n <= count; ++n) {
    const int value = NumberIn(numbers[static_cast<std::size_t>(n - 1)], 0, 255,
                               code + " score " + std::to_string(n));
    holder.SetDirect(n, value);
  }
  if (const std::optional<TDirectProblem> problem = holder.CheckDirect()) {
    throw EUsage(code + " score " + std::to_string(problem->Box) + ": " + problem->Detail);
  }
}

// The parts of --answers or --scores, one per questionnaire ("a / b / c").
std::vector<std::string> Parts(const std::string& text, std::size_t expected,
                               const std::string& option) {
  // Only " / " with blanks on both sides separates, so "a/b" stays one part; each part is trimmed.
  // For example, "x / y / z" with three questionnaires gives x, y and z.
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = text.find(" / ", start);
    parts.push_back(Trim(text.substr(start, at == std::string::npos ? at : at - start)));
    if (at == std::string::npos) break;
    start = at + 3;
  }
  if (parts.size() != expected) {
    throw EUsage(option + ": " + std::to_string(expected) + " parts separated by ' / ' expected, " +
                 std::to_string(parts.size()) + " given");
  }
  return parts;
}

// An environment compared with a person or a second environment (set 3,
// form kinds 3..9): the compared person's names, sex and scores, checked as
// the questionnaire's direct scores are, written beside the environment.
void WriteCompared(const TNewOptions& options, int kind, TRecImage& image) {
  // Kinds 5, 6, 8 and 9 compare with a person, given as eight DISC counts checked by an ORB
  // holder. Kinds 3, 4 and 7 compare with an environment, given as four totals checked by a HAB
  // holder. The stored values are read back from the holder after its checks, not from the text.
  const bool counts = kind == 5 || kind == 6 || kind == 8 || kind == 9;
  const std::string* scores = options.Get("--compare-scores");
  if (!scores) {
    throw EUsage(std::string("--compare-scores: ") +
                 (counts ? "the 8 DISC counts (most D,I,S,C, least D,I,S,C)"
                         : "the 4 environment totals (D,I,S,C)") +
                 " of the compared " + (counts ? "person" : "environment") + " are required");
  }
  if (counts) {
    TScoreORBInst holder;
    EnterScores("--compare-scores: ORB", holder, *scores);
    const TORBScores values = holder.Scores();
    // The most counts go to the four bytes at kComparedCounts, and the least counts to the four
    // after them.
    for (std::size_t f = 0; f < 4; ++f) {
      image.SetU8(BlockOffset::kComparedCounts + f, values.Most[f]);
      image.SetU8(BlockOffset::kComparedCounts + 4 + f, values.Least[f]);
    }
  } else {
    TScoreHABInst holder;
    EnterScores("--compare-scores: HAB", holder, *scores);
    const THABTotals totals = holder.Scores();
    for (std::size_t f = 0; f < 4; ++f) image.SetU8(BlockOffset::kComparedTotals + f, totals[f]);
  }
  const struct {
    const char* Option;
    std::size_t Offset, Capacity;
    const char* What;
  } texts[] = {{"--compare-first", BlockOffset::kComparedFirstName, 15, "a name"},
               {"--compare-last", BlockOffset::kComparedLastName, 20, "a name"},
               {"--compare-company", BlockOffset::kComparedCompany, 35, "a company name"},
               {"--compare-position", BlockOffset::kComparedPosition, 35, "a position"}};
  // Each compared text passes AnsiField's checks with its fixed capacity and is written even when
  // empty.
  for (const auto& t : texts) {
    image.SetText(t.Offset, t.Capacity, AnsiField(options, t.Option, t.Capacity, t.What));
  }
  // Optional, unlike the respondent's own sex; M is stored as 1 and F as 0.
  if (const std::string* sex = options.Get("--compare-sex")) {
    if (*sex != "M" && *sex != "F") {
      throw EUsage("--compare-sex: '" + *sex + "' is neither M nor F");
    }
    image.SetU8(BlockOffset::kComparedSex, *sex == "M" ? 1 : 0);
  }
}

// ---------------------------------------------------------------------------
// record new

int RecordNew(const std::vector<std::string>& args, std::ostream&, std::ostream& err) {
  // Only EUsage is caught, printed and turned into exit 2; any other exception leaves RecordNew.
  try {
    const TNewOptions options = ParseNewOptions(args);
    const std::string* programText = options.Get("--program");
    const std::string* output = options.Get("-o");
    if (!programText) throw EUsage("record new: --program is required");
    if (!output) throw EUsage("record new: -o FILE is required");
    // -o is checked right after parsing, before the catalogue is loaded.
    CheckOutputFile("-o", *output);
    const int progNo = NumberIn(*programText, 1, 32767, "--program");
    std::optional<std::vector<int16_t>> seeds;
    if (const std::string* text = options.Get("--seeds")) {
      const std::vector<std::string> values = Split(*text, ',');
      // Exactly kSeedCount numbers are needed, each 0..32767, so the int16_t cast keeps the value.
      if (values.size() != static_cast<std::size_t>(kSeedCount)) {
        throw EUsage("--seeds: " + std::to_string(kSeedCount) + " numbers expected, " +
                     std::to_string(values.size()) + " given");
      }
      seeds.emplace();
      for (const std::string& v : values) {
        seeds->push_back(static_cast<int16_t>(NumberIn(v, 0, 32767, "--seeds")));
      }
    }
    const std::string* answers = options.Get("--answers");
    const std::string* scores = options.Get("--scores");
    // True when both are given or neither.
    if ((answers == nullptr) == (scores == nullptr)) {
      throw EUsage("record new: give either --answers or --scores");
    }

    TSettings settings(CliSource(), CatalogueHooks());
    const TProgList* list = RegisteredProgramList(settings);
    // The program must be in the list the wizard offers (IndexOf not negative), not merely loaded.
    if (!list || list->IndexOf(progNo) < 0) {
      throw EUsage("--program: program " + std::to_string(progNo) +
                   " is not in the catalogue the wizard offers");
    }
    const TProgInfo& program = list->Item(list->IndexOf(progNo));
    const int set = program.InstrumentSet;
    if (!IsEnterableSet(set)) {
      throw EUsage("--program: program " + std::to_string(progNo) + " (instrument set " +
                   std::to_string(set) + ") is read and reported, never entered");
    }
    const bool respond = answers != nullptr;
    // Sets 4 and 14 take answers only, so --scores is refused for them.
    if (!respond && (set == 4 || set == 14)) {
      throw EUsage("--scores: the questionnaire of instrument set " + std::to_string(set) +
                   " is always answered (use --answers)");
    }
    // Refuses an option given for a set other than the one it belongs to, for example --subject
    // with set 4.
    auto onlyFor = [&](const char* option, int forSet) {
      if (options.Get(option) && set != forSet) {
        throw EUsage(std::string(option) + ": only for instrument set " + std::to_string(forSet));
      }
    };
    onlyFor("--subject", 3);
    onlyFor("--compare", 3);
    std::optional<int> compareKind;
    if (const std::string* k = options.Get("--compare")) {
      // --compare replaces --subject. Without --compare every compare detail option is refused,
      // whatever the set.
      if (options.Get("--subject")) throw EUsage("--compare: in place of --subject, not with it");
      compareKind = NumberIn(*k, 3, 9, "--compare");
    } else {
      for (const char* option : {"--compare-first", "--compare-last", "--compare-company",
                                 "--compare-position", "--compare-sex", "--compare-scores"}) {
        if (options.Get(option)) throw EUsage(std::string(option) + ": only with --compare");
      }
    }
    onlyFor("--education", 5);
    onlyFor("--role", 7);
    onlyFor("--categories", 4);

    // The sales-situation key of the program.
    std::unique_ptr<TTEKKey> key;
    // Only set 4 loads the key; for other sets key stays null and the block gets nullptr. A
    // damaged key file is reported as a usage error naming the file.
    if (set == 4) {
      key = TTEKKey::FromFile(
          platform::ResolvePath(settings.Config().ProgramDir(), "System\\TEKKEY.DAT"), progNo);
      if (const std::optional<std::string> damage = TEKKeyDamage(*key)) {
        throw EUsage("System/TEKKEY.DAT: " + *damage);
      }
    }
    TInstrumentBlock block(set, key.get());

    // The name page, in the wizard's order.
    int16_t subject = 0;
    // For set 3 with --compare, the compare kind (3..9) itself is stored as the HAB subject.
    if (set == 3 && compareKind) {
      subject = static_cast<int16_t>(*compareKind);
      block.HABSubject = subject;
    } else if (set == 3) {
      const std::string* s = options.Get("--subject");
      if (!s) throw EUsage("--subject: job or person is required for instrument set 3");
      if (*s == "job") {
        subject = kHABSubjectJob;
      } else if (*s == "person") {
        subject = kHABSubjectPerson;
      } else {
        throw EUsage("--subject: '" + *s + "' is neither job nor person");
      }
      block.HABSubject = subject;
    }
    // A job, and an environment compared with another, carry no names of their own.
    const bool namesEnabled = set != 3 || subject == kHABSubjectPerson;
    if (!namesEnabled && (options.Get("--first") || options.Get("--last"))) {
      throw EUsage(compareKind ? "--first/--last: a compared environment has no names of its "
                                 "own (--compare-first/--compare-last name the compared person)"
                               : "--first/--last: a job is entered without names (--subject job)");
    }
    TWizRespondent input;
    // Each field is checked against its record capacity; an option not given leaves its field
    // empty.
    input.FirstName = AnsiField(options, "--first", RecCapacity::kFirstName, "a name");
    input.LastName = AnsiField(options, "--last", RecCapacity::kLastName, "a name");
    input.Company = AnsiField(options, "--company", RecCapacity::kCompany, "a company name");
    input.Position = AnsiField(options, "--position", RecCapacity::kPosition, "a position");
    input.SearchCodes =
        AnsiField(options, "--codes", RecCapacity::kSearchCodes, "the search codes");
    // The first name is required whenever names are enabled; the last name may stay empty.
    if (namesEnabled && input.FirstName.empty()) throw EUsage("--first: the first name is empty");
    if (set == 3 && input.Position.empty()) {
      throw EUsage("--position: the position is required for instrument set 3");
    }
    if (set == 7) {
      const std::string* role = options.Get("--role");
      if (!role) throw EUsage("--role: parent or young-adult is required for instrument set 7");
      if (*role != "parent" && *role != "young-adult") {
        throw EUsage("--role: '" + *role + "' is neither parent nor young-adult");
      }
    }
    if (set == 5) {
      const std::string* education = options.Get("--education");
      // At least one box is needed, each numbered 1..3. EducationCodeOf turns the ticked boxes
      // into one code and refuses a box given twice: "1,3" passes and "1,1" fails.
      if (!education) throw EUsage("--education: tick at least one box (1, 2, 3)");
      std::vector<int> boxes;
      for (const std::string& b : Split(*education, ',')) {
        boxes.push_back(NumberIn(b, 1, 3, "--education"));
      }
      const std::optional<uint8_t> code = TInstrumentBlock::EducationCodeOf(boxes);
      if (!code) throw EUsage("--education: a box given twice");
      block.EducationCode = *code;
    }
    const std::string* sex = options.Get("--sex");
    // Set 3 never asks for sex and refuses --sex; every other set requires exactly M or F.
    if (set == 3) {
      if (sex) throw EUsage("--sex: not asked for instrument set 3");
    } else {
      if (!sex) throw EUsage("--sex: M or F is required");
      if (*sex != "M" && *sex != "F") throw EUsage("--sex: '" + *sex + "' is neither M nor F");
      input.Male = *sex == "M";
    }
    input.CompanyNo = Classification(options, "--company-no");
    input.DeptNo = Classification(options, "--dept-no");
    // Categories are optional for set 4. When given there must be four indexes, each 0..15, in the
    // order years, income, product/services, compensation.
    if (set == 4) {
      const std::string* c = options.Get("--categories");
      if (c) {
        const std::vector<std::string> values = Split(*c, ',');
        if (values.size() != 4) throw EUsage("--categories: four indexes a,b,c,d expected");
        block.Categories.YearsOfExperience =
            static_cast<uint8_t>(NumberIn(values[0], 0, 15, "--categories"));
        block.Categories.GrossIncome =
            static_cast<uint8_t>(NumberIn(values[1], 0, 15, "--categories"));
        block.Categories.ProductServices =
            static_cast<uint8_t>(NumberIn(values[2], 0, 15, "--categories"));
        block.Categories.CompensationStructure =
            static_cast<uint8_t>(NumberIn(values[3], 0, 15, "--categories"));
      }
    }

    // The questionnaires, in the set's order.
    const std::vector<std::string> codes = block.Questionnaires();
    const std::vector<TScoreBase*> holders = block.Holders();
    const std::string& text = respond ? *answers : *scores;
    const std::string option = respond ? "--answers" : "--scores";
    const std::vector<std::string> parts = Parts(text, codes.size(), option);
    for (std::size_t q = 0; q < codes.size(); ++q) {
      std::string code = codes[q];
      // In set 5 the first questionnaire is required, while the second and third (HAB present and
      // HAB ideal) may be "-". A "-" marks that one as not selected and skips its entry. The code
      // is renamed so messages say which of the two is meant. In every other set "-" is refused.
      if (set == 5 && q > 0) {
        const bool selected = parts[q] != "-";
        (q == 1 ? block.HABPresentSelected : block.HABIdealSelected) = selected;
        if (!selected) continue;
        code = q == 1 ? "HAB present" : "HAB ideal";
      } else if (parts[q] == "-") {
        throw EUsage(option + ": " + code + " cannot be left out");
      }
      if (respond) {
        EnterAnswers(code, *holders[q], parts[q]);
      } else {
        EnterScores(code, *holders[q], parts[q]);
      }
    }
    // An inconsistent AXIO profile only gives a warning on stderr; the record is still written.
    if (set == 14) {
      for (int p = 1; p <= kAxioProfiles; ++p) {
        if (!block.AXIO()->ProfileConsistent(p)) {
          PrintError(err, "warning: AXIO profile " + std::to_string(p) + " is inconsistent");
        }
      }
    }

    // The record itself is made by the wizard's recipe, so both build the same
    // image from the same answers. No user is logged in here: the creator is (0, 0).
    input.IncludeInStatistics = options.Include;
    // The options' tag SN and RN are passed to ComposeNewRecord with the respondent input. A
    // nullopt result means the set has no record layout.
    const TTagId tag = settings.Options().Tag();
    std::optional<TRecImage> image = ComposeNewRecord(
        static_cast<int16_t>(progNo), block, respond, input,
        {static_cast<uint32_t>(tag.SN), static_cast<uint32_t>(tag.RN)}, std::nullopt);
    if (!image)
      throw EUsage("--program: instrument set " + std::to_string(set) + " has no record layout");
    // The compared data is written into the image after ComposeNewRecord has built it.
    if (compareKind) WriteCompared(options, *compareKind, *image);
    // Fixed seeds make the statements a report picks the same on every build.
    if (seeds) {
      // The seeds replace those in the composed image, so the image is sealed again with
      // CrcU::SealRecord after the change. Without --seeds the image stays as composed.
      for (int i = 0; i < kSeedCount; ++i) image->SetSeed(i, (*seeds)[static_cast<std::size_t>(i)]);
      CrcU::SealRecord(*image);
    }
    // Nothing reaches -o before this line, so any refusal above leaves the file as it was.
    platform::WriteFileAtomic(*output, image->ToBytes());
    return kExitOk;
  } catch (const EUsage& e) {
    PrintError(err, e.what());
    return kExitUsage;
  }
}

// Lists programs and record new, each with its usage line, help text and handler.
constexpr TCommand kCommands[] = {
    {"programs", "[--all]",
     "the report programs the wizard lists (--all: every loaded one), as JSON", 0, &Programs, 1},
    {"record new", "--program N --first A --last B [options] -o FILE",
     "a new sealed respondent image, checked as the wizard checks it\n"
     "      --sex M|F  --company C  --position P  --codes C  --company-no N  --dept-no N\n"
     "      --include                  count the record in group statistics\n"
     "      --seeds N,...              the 30 statement seeds (0..32767) instead of fresh ones\n"
     "      --answers TEXT             items separated by blanks: ORB items most,least;\n"
     "                                 ranked items the rank of each position (2,4,1,3);\n"
     "                                 questionnaires of a set separated by ' / ' in the\n"
     "                                 set's order (set 5: ORB / present / ideal, '-' for\n"
     "                                 one not selected)\n"
     "      --scores TEXT              direct scores, comma-separated, ' / ' between\n"
     "                                 questionnaires (not for sets 4 and 14)\n"
     "      --subject job|person       set 3 (no --sex; a job has no names)\n"
     "      --compare K                set 3, in place of --subject: an environment\n"
     "                                 compared (kind 3..9; no names of its own) with\n"
     "      --compare-first A  --compare-last B  --compare-company C\n"
     "      --compare-position P  --compare-sex M|F   the compared person or position\n"
     "      --compare-scores TEXT      kinds 5, 6, 8, 9: 8 DISC counts (most D,I,S,C,\n"
     "                                 least D,I,S,C); kinds 3, 4, 7: 4 environment totals\n"
     "      --education 1,3            set 5: the ticked boxes\n"
     "      --role parent|young-adult  set 7\n"
     "      --categories a,b,c,d       set 4: years, income, product/services,\n"
     "                                 compensation (0 = Unknown, at most 15)\n"
     "      numbers are whole decimal numbers (digits, an optional minus, no blanks);\n"
     "      names and other texts hold no control characters (line breaks, tabs, escapes)",
     0, &RecordNew, 64},
};

}  // namespace

// Supplies the start-up hooks that load and seed the program list and load the career list.
// programs and record new both build their TSettings with them.
TStartupHooks CatalogueHooks() {
  TStartupHooks hooks;
  hooks.LoadPrograms = &LoadProgramList;
  hooks.SeedPrograms = &SeedProgramsOf;
  hooks.LoadCareers = &report::LoadCareerList;
  return hooks;
}

// Without --all, the registered list's Count/Item view is shown (the programs the wizard lists);
// with --all, every program Loaded returns. A missing list gives "[]". Arrays are never multiline,
// so the whole list prints on one line. Each program is an inline object of number, name,
// short_name, instrument_set and list_code, with the names passed through Utf8.
void WritePrograms(TJsonWriter& json, TSettings& settings, bool all) {
  const TProgList* list = RegisteredProgramList(settings);
  std::vector<const TProgInfo*> shown;
  if (list) {
    if (all) {
      for (const TProgList::TProgPtr& program : list->Loaded()) shown.push_back(program.get());
    } else {
      for (int i = 0; i < list->Count(); ++i) shown.push_back(&list->Item(i));
    }
  }
  json.BeginArray();
  for (const TProgInfo* program : shown) {
    json.BeginObject(/*inlineLayout=*/true);
    json.Key("number");
    json.Number(static_cast<int32_t>(program->Number));
    json.Key("name");
    json.String(Utf8(program->Name));
    json.Key("short_name");
    json.String(Utf8(program->ShortName));
    json.Key("instrument_set");
    json.Number(static_cast<int32_t>(program->InstrumentSet));
    json.Key("list_code");
    json.Number(static_cast<int32_t>(program->ListCode));
    json.EndObject();
  }
  json.EndArray();
}

// The span views the static kCommands array, so it stays valid for the whole run.
std::span<const TCommand> ProgramCommands() {
  return kCommands;
}

}  // namespace cli
