/*
 * Compiles report source text into the report's code-page text plus a section index, and turns
 * compiled bytes back into source text. CompileReportSource first runs TExpander, which reads
 * files through the given reader, splices "%%include" files in and drops "%%" comments, giving
 * lines tagged with file and line. TCompiler then walks those lines through a state machine of
 * company line, body, section options and statement blocks, encoding each with TEncoder and adding
 * every problem to the shared error vector. Finish runs only when no error was recorded.
 * ToSourceText reverses the token encoding, and LockReportText compresses finished text.
 */
#include "report/RptSource.h"

#include <cstdio>
#include <filesystem>
#include <set>

#include "config/LangTable.h"
#include "interchange/Compress.h"
#include "platform/AtomicFile.h"
#include "platform/CodePage.h"
#include "platform/OsError.h"

namespace report {

namespace {

// Limits: 16 MiB per source file read, 1024 encoded bytes per line, 150 options per section, 120
// statements per block (9 for TWASTERS sections) and 32 open include levels.
constexpr std::size_t kMaxSourceBytes = std::size_t{16} << 20;
constexpr std::size_t kMaxLineBytes = 1024;
constexpr std::size_t kMaxOptions = 150;
constexpr std::size_t kMaxStatements = 120;
constexpr std::size_t kMaxWasterStatements = 9;
constexpr int kMaxIncludeDepth = 32;

// Single bytes written for the tokens {He}, {Name's}, {Name}, an {a/b} alternatives run (the byte
// both opens and closes it) and {copy}. Plain rejects control characters from the source, so
// encoded text can hold these bytes only through tokens.
constexpr char kPronoun = '\x14';
constexpr char kNamePossessive = '\x16';
constexpr char kName = '\x17';
constexpr char kAlternatives = '\x18';
constexpr char kCopyright = '\x1F';

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// Strips only spaces and tabs from both ends; other whitespace such as '\r' is kept.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// ASCII-only tests, unlike <cctype>, which depends on the locale and cannot take negative char
// values.
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
bool IsUpper(char c) {
  return c >= 'A' && c <= 'Z';
}
bool IsLower(char c) {
  return c >= 'a' && c <= 'z';
}

// Formats with at least four upper-case hex digits, e.g. 0x7F gives "U+007F".
std::string CodePointName(char32_t u) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(u));
  return buffer;
}

// One line of a source after includes are resolved and comments dropped.
struct TSourceLine {
  // The path as passed to Expand (included paths are joined onto the including file's folder);
  // Line is 1-based within that file.
  std::string File;
  int Line = 0;
  std::string Text;  // UTF-8, without its line end
};

// Reads `path` and splices included files into `lines`.
class TExpander {
 public:
  // Both references are kept, so the reader and the error vector must outlive the expander.
  TExpander(const TSourceReader& read, std::vector<TSourceError>& errors)
      : read_(read), errors_(errors) {}

  void Expand(const std::string& path, std::vector<TSourceLine>& lines, const std::string& fromFile,
              int fromLine) {
    // Only files currently open are compared, by canonical identity, so nested self-inclusion is
    // caught even through "..", while including one file twice in sequence is allowed.
    const std::string identity = Identity(path);
    for (const std::string& open : stack_) {
      if (open == identity) {
        errors_.push_back({fromFile, fromLine, "\"" + path + "\" includes itself"});
        return;
      }
    }
    // The top-level file counts as one level, so at most 32 files are open at once.
    if (stack_.size() >= kMaxIncludeDepth) {
      errors_.push_back({fromFile, fromLine, "includes nested more than 32 deep"});
      return;
    }
    const std::optional<std::string> content = read_(path);
    if (!content) {
      if (fromFile.empty()) {
        errors_.push_back({path, 0, "cannot be read"});
      } else {
        errors_.push_back({fromFile, fromLine, "cannot read the included file \"" + path + "\""});
      }
      return;
    }
    stack_.push_back(identity);
    std::string_view rest = *content;
    // A leading UTF-8 byte order mark is dropped; line numbering is unaffected.
    if (rest.substr(0, 3) == "\xEF\xBB\xBF") rest.remove_prefix(3);
    int number = 0;
    while (!rest.empty()) {
      // Splitting on '\n' and dropping one trailing '\r' gives the same lines for CRLF and LF
      // files. A final line end yields no extra empty line because the loop stops once rest is
      // empty, and an empty file yields no lines.
      const std::size_t end = rest.find('\n');
      std::string_view text = rest.substr(0, end);
      rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
      if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
      ++number;
      Directive(path, number, text, lines);
    }
    stack_.pop_back();
  }

 private:
  void Directive(const std::string& path, int number, std::string_view text,
                 std::vector<TSourceLine>& lines) {
    // Only lines starting "%%" are directives; everything else, empty lines included, is kept as
    // text.
    if (text.substr(0, 2) != "%%") {
      lines.push_back({path, number, std::string(text)});
      return;
    }
    std::string_view rest = text.substr(2);
    // "%%" alone or followed by a blank is a comment and leaves no line behind, not even an empty
    // one.
    if (rest.empty() || IsBlank(rest.front())) return;  // a comment
    std::size_t wordEnd = 0;
    while (wordEnd < rest.size() && !IsBlank(rest[wordEnd])) ++wordEnd;
    const std::string_view word = rest.substr(0, wordEnd);
    const std::string_view argument = Trim(rest.substr(wordEnd));
    // These are passed on in normalised form so TCompiler can match the exact text; anything after
    // the word is reported and dropped.
    if (word == "statements" || word == "end") {
      if (!argument.empty()) {
        errors_.push_back({path, number, "%%" + std::string(word) + " takes nothing after it"});
      }
      lines.push_back({path, number, "%%" + std::string(word)});
    } else if (word == "include") {
      if (argument.empty()) {
        errors_.push_back({path, number, "%%include needs a file name"});
        return;
      }
      // Relative names resolve against the including file's folder, e.g. "%%include parts/a.txt"
      // in "src/main.txt" reads "src/parts/a.txt". An absolute argument replaces the base, as
      // std::filesystem's operator/ does.
      const std::filesystem::path base = std::filesystem::path(path).parent_path();
      const std::string included = (base / std::filesystem::path(std::string(argument))).string();
      Expand(included, lines, path, number);
    } else {
      errors_.push_back({path, number, "unknown directive \"%%" + std::string(word) + "\""});
    }
  }

  // weakly_canonical resolves links and ".." for the existing part of the path. When it fails,
  // lexical normalisation still gives the cycle check a key.
  static std::string Identity(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(path, ec);
    return ec ? std::filesystem::path(path).lexically_normal().string() : canonical.string();
  }

  const TSourceReader& read_;
  std::vector<TSourceError>& errors_;
  std::vector<std::string> stack_;
};

// Decodes one UTF-8 character at `i`; false for a malformed sequence.
bool NextCodePoint(std::string_view s, std::size_t& i, char32_t& u) {
  // Lead bytes C0, C1 and F5..FF, and continuation bytes in lead position, are rejected outright.
  // Example: "é" as C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
  const unsigned char c = static_cast<unsigned char>(s[i]);
  std::size_t extra = 0;
  if (c < 0x80) {
    u = c;
  } else if (c >= 0xC2 && c <= 0xDF) {
    u = c & 0x1F;
    extra = 1;
  } else if (c >= 0xE0 && c <= 0xEF) {
    u = c & 0x0F;
    extra = 2;
  } else if (c >= 0xF0 && c <= 0xF4) {
    u = c & 0x07;
    extra = 3;
  } else {
    return false;
  }
  if (extra > 0 && i + extra >= s.size()) return false;
  for (std::size_t k = 1; k <= extra; ++k) {
    const unsigned char t = static_cast<unsigned char>(s[i + k]);
    if ((t & 0xC0) != 0x80) return false;
    u = (u << 6) | (t & 0x3F);
  }
  // Overlong three- and four-byte forms, values past U+10FFFF and surrogate halves are malformed;
  // two-byte overlongs are already excluded by refusing C0 and C1.
  if ((extra == 2 && u < 0x800) || (extra == 3 && (u < 0x10000 || u > 0x10FFFF)) ||
      (u >= 0xD800 && u <= 0xDFFF)) {
    return false;
  }
  // i advances only on success, so after a failure the caller's position still points at the bad
  // byte.
  i += 1 + extra;
  return true;
}

// Turns source text (UTF-8 with tokens) into code-page bytes. The start of
// `text` counts as the start of a word.
class TEncoder {
 public:
  // The code page is held by reference and must outlive the encoder.
  explicit TEncoder(const platform::TCodePage& page) : page_(page) {}

  // The bytes, or nullopt with `error` set.
  std::optional<std::string> Encode(std::string_view text, std::string& error) const {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
      const char c = text[i];
      // "{{" and "}}" give literal braces; any other "{" starts a token that runs to the next "}".
      if (c == '{') {
        if (i + 1 < text.size() && text[i + 1] == '{') {
          out += '{';
          i += 2;
          continue;
        }
        const std::size_t close = text.find('}', i + 1);
        if (close == std::string_view::npos) {
          error = "a \"{\" without its \"}\" (write \"{{\" for a brace)";
          return std::nullopt;
        }
        const std::string_view name = text.substr(i + 1, close - i - 1);
        // A token starts a word at the text's start or after a space or tab, so "x {Name}" is
        // accepted but "x{Name}" is not; only the pronoun and name tokens need this.
        const bool wordStart = i == 0 || IsBlank(text[i - 1]);
        char code = 0;
        if (name == "He") code = kPronoun;
        if (name == "Name") code = kName;
        if (name == "Name's") code = kNamePossessive;
        if (code != 0) {
          if (!wordStart) {
            error = "the token {" + std::string(name) + "} must start a word";
            return std::nullopt;
          }
          out += code;
        } else if (name == "copy") {
          out += kCopyright;
        } else if (name.find('/') != std::string_view::npos && name.find('{') == name.npos) {
          std::string inner;
          if (!Plain(name, inner, error)) return std::nullopt;
          out += kAlternatives;
          out += inner;
          out += kAlternatives;
        } else {
          error = "unknown token \"{" + std::string(name) + "}\"";
          return std::nullopt;
        }
        i = close + 1;
        continue;
      }
      if (c == '}') {
        if (i + 1 < text.size() && text[i + 1] == '}') {
          out += '}';
          i += 2;
          continue;
        }
        error = "a \"}\" without its \"{\" (write \"}}\" for a brace)";
        return std::nullopt;
      }
      // Text outside tokens goes to Plain one character at a time. Utf8Length estimates the length
      // from the lead byte, capped at the text's end, and Plain rejects a malformed slice, so i
      // always advances by at least one byte.
      const std::size_t start = i;
      std::string piece;
      if (!Plain(text.substr(start, Utf8Length(text, start)), piece, error)) return std::nullopt;
      out += piece;
      i = start + Utf8Length(text, start);
    }
    return out;
  }

 private:
  static std::size_t Utf8Length(std::string_view text, std::size_t i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    std::size_t n = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    return std::min(n, text.size() - i);
  }

  // Text without tokens into code-page bytes.
  bool Plain(std::string_view text, std::string& out, std::string& error) const {
    // Tab is the only control character allowed, and each character must map to a single byte of
    // the page.
    std::size_t i = 0;
    while (i < text.size()) {
      char32_t u = 0;
      if (!NextCodePoint(text, i, u)) {
        error = "not valid UTF-8";
        return false;
      }
      if ((u < 0x20 && u != '\t') || u == 0x7F) {
        error = "a control character (" + CodePointName(u) + ")";
        return false;
      }
      // '\0' is the fallback, so a zero result means the page has no byte for the character;
      // U+0000 itself was already rejected as a control character.
      const char byte = page_.FromUnicode(u, '\0');
      if (byte == '\0') {
        error = "the character " + CodePointName(u) + " is not in code page " +
                std::to_string(page_.Number());
        return false;
      }
      out += byte;
    }
    return true;
  }

  const platform::TCodePage& page_;
};

// Searches for "ensure" anywhere in the bytes, inside longer words such as "ensured" too, folding
// only ASCII upper case.
bool ContainsEnsure(std::string_view bytes) {
  static constexpr std::string_view kWord = "ensure";
  if (bytes.size() < kWord.size()) return false;
  for (std::size_t i = 0; i + kWord.size() <= bytes.size(); ++i) {
    bool same = true;
    for (std::size_t k = 0; k < kWord.size() && same; ++k) {
      char c = bytes[i + k];
      if (IsUpper(c)) c = static_cast<char>(c - 'A' + 'a');
      same = c == kWord[k];
    }
    if (same) return true;
  }
  return false;
}

// A SECTIONHEADER part the header printer would misread, or "".
std::string HeaderPartProblem(std::string_view part) {
  // Per the message, two leading digits would be read as a font slot, e.g. "12 Month".
  if (part.size() >= 2 && IsDigit(part[0]) && IsDigit(part[1])) {
    return "a SECTIONHEADER part starting with two digits (the first is read as its font slot)";
  }
  // A trailing two-character "/x" suffix is set aside first, so "Sales-R/B" passes while "Sales-R
  // Ltd" is reported; "-TM" is tried only when no "-R" is found.
  if (part.size() >= 2 && part[part.size() - 2] == '/') part.remove_suffix(2);
  std::size_t sign = part.find("-R");
  std::size_t length = 2;
  if (sign == std::string_view::npos) {
    sign = part.find("-TM");
    length = 3;
  }
  if (sign != std::string_view::npos && !Trim(part.substr(sign + length)).empty()) {
    return "text after \"" + std::string(part.substr(sign, length)) +
           "\" in a SECTIONHEADER part (the line is cut at the sign)";
  }
  return "";
}

// Company covers only the first line, Body the text between sections, Options the lines from a "+"
// marker to its "]" line, and Statements the lines from %%statements to %%end.
enum class TState { Company, Body, Options, Statements };

// MarkerLine is where CloseOptions later writes "+KEY" over the "+" placeholder. Source points
// into the expanded lines, which must stay alive while the compiler runs. Options counts the
// section's accepted option lines.
struct TOpenSection {
  std::size_t MarkerLine = 0;  // index into the output lines
  const TSourceLine* Source = nullptr;
  std::string Title;
  std::string Key;
  std::string Type;
  bool HasKey = false;
  std::size_t Options = 0;
};

// Codes and Texts are parallel, one entry per accepted statement line.
struct TStatementBlock {
  const TSourceLine* Source = nullptr;
  std::vector<std::string> Codes;
  std::vector<std::string> Texts;
};

class TCompiler {
 public:
  // The US "ensure" check applies only when the language's file extension is ".US".
  TCompiler(int language, std::vector<TSourceError>& errors)
      : encoder_(LanguageCodePageObject(language)),
        us_(LanguageFileExt(language) == ".US"),
        errors_(errors) {}

  // After the last line, an unfinished state is reported: options left open (with a separate
  // message when the marker is the very last line), an unclosed statement block, or a source with
  // no line other than %%statements or %%end.
  void Run(const std::vector<TSourceLine>& lines) {
    for (const TSourceLine& line : lines) Line(line);
    if (state_ == TState::Options) {
      // The pointer comparison works because section_.Source points at an element of `lines`.
      if (&lines.back() == section_.Source) {
        Error(*section_.Source, "a section marker as the last line");
      } else {
        Error(*section_.Source, "the section's options are not closed by a \"]\" line");
      }
    }
    if (state_ == TState::Statements) {
      Error(*block_.Source, "%%statements without %%end");
    }
    if (state_ == TState::Company && !lines.empty()) {
      Error(lines.back(), "no company line");
    }
  }

  // The report text and index; only meaningful when no error was found.
  void Finish(TCompiledSource& result) {
    // Each section's Offset is the byte position in Text where its "+KEY" line starts. markers_
    // and sections_ are filled together in CloseOptions and markers only grow, so one forward pass
    // matches them. Example: a company line "Acme" plus CRLF, then a marker, gives Offset 6. Each
    // index line reads KEY="Title",offset followed by CRLF.
    std::size_t next = 0;
    for (std::size_t i = 0; i < output_.size(); ++i) {
      while (next < sections_.size() && markers_[next] == i) {
        sections_[next].Offset = static_cast<uint32_t>(result.Text.size());
        ++next;
      }
      result.Text += output_[i];
      result.Text += "\r\n";
    }
    for (const TSourceSection& s : sections_) {
      result.Index += s.Key + "=\"" + s.Title + "\"," + std::to_string(s.Offset) + "\r\n";
    }
    result.Sections = sections_;
  }

 private:
  void Error(const TSourceLine& at, std::string message) {
    errors_.push_back({at.File, at.Line, std::move(message)});
  }

  // Records the encoder's message against the line and returns nullopt, so callers simply write
  // nothing for that line.
  std::optional<std::string> Encode(const TSourceLine& at, std::string_view text) {
    std::string error;
    std::optional<std::string> bytes = encoder_.Encode(text, error);
    if (!bytes) Error(at, error);
    return bytes;
  }

  // Checks of every written line except markers and options.
  void Emit(const TSourceLine& at, const std::string& bytes) {
    // A text line beginning with "[" or "|" must be that single character; anything longer would
    // be read as a block start.
    if (!bytes.empty() && (bytes[0] == '[' || bytes[0] == '|') && bytes.size() > 1) {
      Error(at, std::string("a line starting \"") + bytes[0] +
                    "\" must hold nothing else (it is read as a block start)");
    }
    Put(at, bytes);
  }

  // Lines that fail a check are still appended, so output_ indices stay in step with markers; any
  // recorded error keeps Finish from running anyway.
  void Put(const TSourceLine& at, const std::string& bytes) {
    if (bytes.size() > kMaxLineBytes) {
      Error(at, "a line of " + std::to_string(bytes.size()) + " bytes (at most 1024)");
    }
    if (us_ && ContainsEnsure(bytes)) {
      Error(at, "\"ensure\" in a US text prints as \"insure\" in British English");
    }
    output_.push_back(bytes);
  }

  void Line(const TSourceLine& line) {
    const std::string_view text = line.Text;
    // These directives are matched before the state switch, so they act in any state. %%statements
    // needs the body after at least one closed section's options.
    if (text == "%%statements") {
      if (state_ != TState::Body || sections_.empty()) {
        Error(line, state_ == TState::Statements ? "%%statements inside a statement block"
                                                 : "%%statements outside a section body");
        return;
      }
      block_ = TStatementBlock{&line, {}, {}};
      state_ = TState::Statements;
      return;
    }
    if (text == "%%end") {
      if (state_ != TState::Statements) {
        Error(line, "%%end without %%statements");
        return;
      }
      CloseBlock();
      state_ = TState::Body;
      return;
    }
    switch (state_) {
      // The first line is always the company line and is written as text, whatever it holds; one
      // starting "+" is reported rather than opened as a section.
      case TState::Company:
        if (!text.empty() && text[0] == '+') {
          Error(line, "the first line is the company line, not a section");
        }
        if (auto bytes = Encode(line, text)) Emit(line, *bytes);
        state_ = TState::Body;
        return;
      case TState::Body:
        if (!text.empty() && text[0] == '+') {
          OpenSection(line);
          return;
        }
        if (auto bytes = Encode(line, text)) Emit(line, *bytes);
        return;
      case TState::Options:
        // The "]" line closes the options and is written out itself through Put, which skips
        // Emit's block-start check.
        if (!text.empty() && text[0] == ']') {
          CloseOptions();
          if (auto bytes = Encode(line, text)) Put(line, *bytes);
          state_ = TState::Body;
          return;
        }
        // A new marker before "]" is reported against the open section, which is still closed, so
        // its key is recorded, before the new one opens.
        if (!text.empty() && text[0] == '+') {
          Error(*section_.Source, "the section's options are not closed by a \"]\" line");
          CloseOptions();
          OpenSection(line);
          return;
        }
        Option(line);
        return;
      case TState::Statements:
        Statement(line);
        return;
    }
  }

  void OpenSection(const TSourceLine& line) {
    section_ = TOpenSection{};
    section_.Source = &line;
    section_.MarkerLine = output_.size();
    // The title is the marker's text after "+", trimmed. ',' and '"' are refused because the index
    // writes the title between quotes followed by a comma.
    const std::string_view title = Trim(std::string_view(line.Text).substr(1));
    if (title.empty()) {
      Error(line, "a section without a title");
    } else if (title.find_first_of(",\"") != std::string_view::npos) {
      Error(line, "a title holding \",\" or '\"'");
    } else if (auto bytes = Encode(line, title)) {
      if (us_ && ContainsEnsure(*bytes)) {
        Error(line, "\"ensure\" in a US text prints as \"insure\" in British English");
      }
      section_.Title = *bytes;
    }
    // The placeholder reserves the marker's position in output_ before any option line is written
    // after it.
    output_.push_back("+");  // the key is filled in when the options are read
    state_ = TState::Options;
  }

  void Option(const TSourceLine& line) {
    const std::string_view text = line.Text;
    if (Trim(text).empty()) {
      Error(line, "an empty line among the section's options");
      return;
    }
    const std::size_t equals = text.find('=');
    const std::string_view key = text.substr(0, equals);
    if (equals == std::string_view::npos || key.empty()) {
      Error(line, "an option line that is not KEY=VALUE");
      return;
    }
    // Keys hold only A-Z, 0-9 and _; lower case gets its own message.
    for (char c : key) {
      if (IsLower(c)) {
        Error(line, "the option key \"" + std::string(key) + "\" holds a lower-case letter");
        return;
      }
    }
    for (char c : key) {
      if (!IsUpper(c) && !IsDigit(c) && c != '_') {
        Error(line, "an option line that is not KEY=VALUE (keys are A-Z, 0-9 and _)");
        return;
      }
    }
    // The pre-increment test reports only the 151st option, not every one after it.
    if (++section_.Options == kMaxOptions + 1) {
      Error(line, "more than 150 options in the section");
    }
    const std::string_view value = text.substr(equals + 1);
    // Unlike option keys, a SECTIONKEY may hold lower case. Duplicates are checked without regard
    // to case against the keys of earlier sections and against an earlier SECTIONKEY in this
    // section; the last one given is kept.
    if (key == "SECTIONKEY") {
      const std::string_view name = Trim(value);
      bool good = !name.empty();
      for (char c : name) good = good && (IsUpper(c) || IsLower(c) || IsDigit(c) || c == '_');
      if (!good) {
        Error(line, "a SECTIONKEY of letters, digits and _ is needed");
      } else if (section_.HasKey ||
                 std::any_of(keys_.begin(), keys_.end(), [&](const std::string& k) {
                   return platform::TCodePage::Ansi().SameText(k, name);
                 })) {
        Error(line, "the SECTIONKEY " + std::string(name) + " is used twice");
      }
      section_.HasKey = true;
      section_.Key = name;
      keys_.insert(std::string(name));
    }
    // The last SECTIONTYPE given is kept; CloseBlock compares it exactly with "TWASTERS".
    if (key == "SECTIONTYPE") section_.Type = Trim(value);
    // The value is split at '|' and each part is checked; the first problem stops the loop, so one
    // header line reports at most one problem.
    if (key == "SECTIONHEADER") {
      std::string_view rest = value;
      while (true) {
        const std::size_t bar = rest.find('|');
        const std::string problem = HeaderPartProblem(rest.substr(0, bar));
        if (!problem.empty()) {
          Error(line, problem);
          break;
        }
        if (bar == std::string_view::npos) break;
        rest.remove_prefix(bar + 1);
      }
    }
    // The value is stored untrimmed after "KEY=". Put is used instead of Emit because an option
    // line starts with its key.
    if (auto bytes = Encode(line, value)) Put(line, std::string(key) + "=" + *bytes);
  }

  // A missing key or type is reported, but the section is still recorded so that later lines keep
  // compiling.
  void CloseOptions() {
    if (!section_.HasKey) Error(*section_.Source, "a section without SECTIONKEY");
    if (section_.Type.empty()) Error(*section_.Source, "a section without SECTIONTYPE");
    output_[section_.MarkerLine] = "+" + section_.Key;
    markers_.push_back(section_.MarkerLine);
    sections_.push_back({section_.Key, section_.Type, section_.Title, 0});
  }

  // blockLines_ counts every line in the block, rejected ones too, so a block of only bad lines is
  // not also reported as empty.
  void Statement(const TSourceLine& line) {
    ++blockLines_;
    const std::string_view text = line.Text;
    const std::size_t bar = text.find('|');
    if (bar == std::string_view::npos) {
      Error(line, "a statement line without \"|\" (write CODES | statement)");
      return;
    }
    // Codes come before the bar and may be empty, e.g. "1A | Text" gives codes "1A" and statement
    // "Text".
    const std::string_view codes = Trim(text.substr(0, bar));
    const std::string_view statement = Trim(text.substr(bar + 1));
    for (char c : codes) {
      if (!(c >= '1' && c <= '8') && !(c >= 'A' && c <= 'Y')) {
        Error(line, "the code \"" + std::string(1, c) + "\" is not one of 1-8 and A-Y");
        return;
      }
    }
    if (statement.empty()) {
      Error(line, "an empty statement");
      return;
    }
    auto bytes = Encode(line, statement);
    if (!bytes) return;
    if ((*bytes)[0] == '[' || (*bytes)[0] == '|') {
      Error(line, "a statement must not start with \"[\" or \"|\"");
    }
    block_.Codes.emplace_back(codes);
    block_.Texts.push_back(*bytes);
    // The source line of each accepted statement is kept so CloseBlock can report length and US
    // errors at the right place.
    statementLines_.push_back(&line);
  }

  void CloseBlock() {
    // section_ is the most recently opened section, so its type decides whether the block takes 9
    // or 120 statements.
    const std::size_t limit = section_.Type == "TWASTERS" ? kMaxWasterStatements : kMaxStatements;
    const std::size_t n = block_.Texts.size();
    if (blockLines_ == 0) {
      Error(*block_.Source, "an empty statement block");
    } else if (n > limit) {
      Error(*block_.Source, std::to_string(n) + " statements in a block (at most " +
                                std::to_string(limit) + (limit == 9 ? " in TWASTERS)" : ")"));
    }
    // The block is written as "[", the count, each statement's codes line, then the texts in the
    // same order; e.g. "1A | X" and "B | Y" give "[", "2", "1A", "B", "X", "Y". Codes lines skip
    // Put's checks.
    output_.push_back("[");
    output_.push_back(std::to_string(n));
    for (const std::string& c : block_.Codes) output_.push_back(c);
    for (std::size_t i = 0; i < n; ++i) Put(*statementLines_[i], block_.Texts[i]);
    statementLines_.clear();
    blockLines_ = 0;
  }

  TEncoder encoder_;
  bool us_;
  std::vector<TSourceError>& errors_;
  TState state_ = TState::Company;
  TOpenSection section_;
  TStatementBlock block_;
  std::vector<const TSourceLine*> statementLines_;
  std::size_t blockLines_ = 0;
  std::set<std::string> keys_;
  std::vector<std::string> output_;
  std::vector<std::size_t> markers_;
  std::vector<TSourceSection> sections_;
};

}  // namespace

// Only the part after the last '/' is used. It must end in ".txt" and have a non-empty base before
// its final dot; e.g. "src/Intro.ARF.txt" gives Base "Intro", Female and Ext "AR", if the language
// tables accept "AR".
std::optional<TSourceName> ParseSourceName(std::string_view fileName) {
  const std::size_t slash = fileName.find_last_of('/');
  if (slash != std::string_view::npos) fileName.remove_prefix(slash + 1);
  constexpr std::string_view kTxt = ".txt";
  if (fileName.size() <= kTxt.size() || fileName.substr(fileName.size() - kTxt.size()) != kTxt) {
    return std::nullopt;
  }
  fileName.remove_suffix(kTxt.size());
  const std::size_t dot = fileName.find_last_of('.');
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  TSourceName name;
  name.Base = fileName.substr(0, dot);
  for (char c : name.Base) {
    if (!IsUpper(c) && !IsLower(c) && !IsDigit(c) && c != '_' && c != '-') return std::nullopt;
  }
  std::string_view ext = fileName.substr(dot + 1);
  if (ext == "ARF") {
    name.Female = true;
    ext = "AR";
  }
  const int language = InternalLanguageIndex(ext);
  // The language must map back to exactly this extension; otherwise the name is refused.
  if (language < 0 || LanguageFileExt(language) != "." + std::string(ext)) return std::nullopt;
  name.Ext = ext;
  name.Language = language;
  return name;
}

std::string TSourceError::Text() const {
  if (Line <= 0) return File + ": " + Message;
  return File + ":" + std::to_string(Line) + ": " + Message;
}

std::optional<std::string> ReadSourceFromDisk(const std::string& path) {
  try {
    // An EOSError becomes nullopt, which TExpander reports as an unreadable file.
    return platform::ReadWholeFile(path, kMaxSourceBytes);
  } catch (const platform::EOSError&) {
    return std::nullopt;  // a folder, a device, unreadable or too large
  }
}

TCompiledSource CompileReportSource(const std::string& path, int language,
                                    const TSourceReader& read) {
  TCompiledSource result;
  const int codePage = LanguageCodePage(language);
  // Per the message, sources in the double-byte code pages 932 and 936 are refused before any
  // reading.
  if (codePage == 932 || codePage == 936) {
    result.Errors.push_back(
        {path, 0, "sources in double-byte code pages (NP, CH) cannot be compiled yet"});
    return result;
  }
  std::vector<TSourceLine> lines;
  TExpander(read, result.Errors).Expand(path, lines, "", 0);
  // An empty source is reported only when expansion gave no error, because a failed read also
  // leaves no lines.
  if (result.Errors.empty() && lines.empty()) {
    result.Errors.push_back({path, 0, "an empty source (the first line is the company line)"});
  }
  TCompiler compiler(language, result.Errors);
  // The compiler runs even after expansion errors, so one pass finds more problems. Finish runs
  // only when no error exists at all, so otherwise Text, Index and Sections stay empty.
  if (!lines.empty()) compiler.Run(lines);
  if (result.Errors.empty()) compiler.Finish(result);
  return result;
}

// Reverses TEncoder: token bytes and braces become their spelled-out forms, and each run of other
// bytes is converted in one piece by ToUtf8; e.g. the pronoun byte followed by " said" gives "{He}
// said".
std::string ToSourceText(std::string_view bytes, int language) {
  const platform::TCodePage& page = LanguageCodePageObject(language);
  std::string out;
  std::size_t plainStart = 0;
  auto flushPlain = [&](std::size_t end) {
    out += page.ToUtf8(bytes.substr(plainStart, end - plainStart));
  };
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    std::string_view token;
    switch (bytes[i]) {
      case kPronoun:
        token = "{He}";
        break;
      case kName:
        token = "{Name}";
        break;
      case kNamePossessive:
        token = "{Name's}";
        break;
      case kCopyright:
        token = "{copy}";
        break;
      case '{':
        token = "{{";
        break;
      case '}':
        token = "}}";
        break;
      default:
        break;
    }
    // An alternatives byte pairs with the next one, and the bytes between them are decoded inside
    // braces, e.g. marker, "he/she", marker gives "{he/she}".
    if (bytes[i] == kAlternatives) {
      const std::size_t close = bytes.find(kAlternatives, i + 1);
      if (close == std::string_view::npos) continue;  // an unclosed run: the byte stays
      flushPlain(i);
      out += '{' + page.ToUtf8(bytes.substr(i + 1, close - i - 1)) + '}';
      i = close;
      plainStart = i + 1;
      continue;
    }
    if (token.empty()) continue;
    flushPlain(i);
    out += token;
    plainStart = i + 1;
  }
  flushPlain(bytes.size());
  return out;
}

// Compresses the text with LH5 under the report-text key to give the locked form.
std::string LockReportText(std::string_view plainText) {
  Compress::TCompress compress;
  compress.Key = Compress::kReportTextKey;
  std::string locked;
  compress.Compress(plainText, locked, Compress::TMethod::Lh5);
  return locked;
}

}  // namespace report
