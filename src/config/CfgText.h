#pragma once
// The text layer under every configuration file: bytes in the ANSI code page,
// split into lines, written back with CR LF after every line.

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace CfgText {

using TLines = std::vector<std::string>;

// Raised when a configuration file refuses an operation that would lose
// content. Failures of the operating system itself are platform::EOSError.
class EConfigFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Lines end at CR LF, at a lone CR and at a lone LF; a NUL ends the text. A
// final line end does not start another line, so "a\r\n" is one line.
TLines SplitLines(std::string_view text);

// Every line followed by CR LF, the last one included. Stored files depend on
// this exact form.
std::string JoinLines(const TLines& lines);

// The file's lines; no lines when it does not exist. Throws platform::EOSError
// when it exists but cannot be read.
TLines ReadLines(const std::string& path);

// Replaces the whole file with `lines` through a temporary file and a rename, so
// a reader never sees part of a write. Throws platform::EOSError.
void WriteLines(const std::string& path, const TLines& lines);

// Runs `save` for an object that is being destroyed: an error cannot be thrown
// from there, so it goes to platform::ReportBackgroundError, naming `path`.
void SaveReportingErrors(const std::string& path, const std::function<void()>& save) noexcept;

// Reads files as the configuration classes do (an unreadable file gives no
// lines and is not reported) but remembers the failure, so that the content in
// memory, which lacks what could not be read, never replaces the file.
class TReadGuard {
 public:
  TLines Read(const std::string& path);
  // The content in memory no longer depends on a failed read.
  void Forget() { error_.clear(); }
  // Throws EConfigFileError when the last Read failed.
  void CheckSave(const std::string& path) const;

 private:
  std::string error_;
};

}  // namespace CfgText
