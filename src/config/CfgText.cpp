/*
 * Turns file bytes into lines and back. SplitLines and JoinLines define the stored text form,
 * ReadLines and WriteLines wrap whole-file platform reads and atomic writes, SaveReportingErrors
 * lets destructors save without throwing, and TReadGuard records a failed read so that a later
 * CheckSave refuses to overwrite that file.
 */
#include "config/CfgText.h"

#include "platform/AtomicFile.h"
#include "platform/ErrorSink.h"

namespace CfgText {

TLines SplitLines(std::string_view text) {
  text = text.substr(0, text.find('\0'));
  TLines lines;
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) {
      lines.emplace_back(text.substr(pos));
      break;
    }
    lines.emplace_back(text.substr(pos, end - pos));
    pos = end + 1;
    // A CR followed by LF counts as one line end. Example: "a\r\rb\n" gives "a", then "" for the
    // lone CR, then "b", and the final LF starts no line.
    if (text[end] == '\r' && pos < text.size() && text[pos] == '\n') ++pos;
  }
  return lines;
}

std::string JoinLines(const TLines& lines) {
  std::string text;
  for (const std::string& line : lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

TLines ReadLines(const std::string& path) {
  // Settings and text files are small; a device or runaway file in their place
  // is refused instead of read without end.
  constexpr std::size_t kMaxConfigBytes = std::size_t{64} << 20;
  // At most 64 MiB is read, and no content gives no lines.
  const std::optional<std::string> content = platform::ReadWholeFile(path, kMaxConfigBytes);
  return content ? SplitLines(*content) : TLines();
}

void WriteLines(const std::string& path, const TLines& lines) {
  platform::WriteFileAtomic(path, JoinLines(lines));
}

void SaveReportingErrors(const std::string& path, const std::function<void()>& save) noexcept {
  std::string error;
  try {
    save();
    return;
  } catch (const std::exception& e) {
    error = e.what();
  } catch (...) {
    error = "unknown error";
  }
  try {
    platform::ReportBackgroundError("Configuration file " + path + " was not saved: " + error);
  } catch (...) {
    // Nothing is left to tell; a destructor must not throw.
  }
}

TLines TReadGuard::Read(const std::string& path) {
  try {
    TLines lines = ReadLines(path);
    // A successful read clears any earlier failure.
    error_.clear();
    return lines;
  } catch (const std::exception& e) {
    error_ = e.what();
  } catch (...) {
    error_ = "unknown error";
  }
  // A failed read yields no lines, as a missing file would; only error_ tells the two apart.
  return {};
}

void TReadGuard::CheckSave(const std::string& path) const {
  if (error_.empty()) return;
  throw EConfigFileError(path + " could not be read, and saving would lose its content (" +
                         error_ + ")");
}

}  // namespace CfgText
