/*
 * Builds outgoing mail and hands it to desktop tools. SendMail first runs xdg-email through
 * RunProgram, passing the message as command-line options. When that does not exit with 0, it
 * writes MailMessageText's MIME rendering with WriteFileAtomic, beside the first attachment or in
 * the current folder, and asks OpenWithDesktop to open it. The message text is assembled from
 * small helpers for base64 lines, encoded header words, quoted file names and CRLF bodies.
 * MakeMailFolder and RemoveAtExit handle temporary attachment folders through a mutex-guarded list
 * that one atexit handler empties.
 */
#include "platform/Mail.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <optional>
#include <sstream>

#include "platform/AtomicFile.h"
#include "platform/OsError.h"

// Passed to posix_spawnp so the child gets this process's current environment.
extern char** environ;

namespace platform {

namespace {

// Every header and body line of the message ends with this pair, as the mail format requires.
constexpr char kCrLf[] = "\r\n";

// Encodes three input bytes into four base64 digits, padding a short last group with '='. Lines
// are broken after 76 output characters, which is 19 groups or 57 input bytes, so 57 bytes give
// exactly one full line plus CRLF. Empty input gives an empty string with no line break.
std::string Base64Lines(const std::string& data) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // Only a capacity hint: four characters per three bytes, two for each line break, and a little
  // slack for padding and the final break.
  out.reserve(data.size() / 3 * 4 + data.size() / 57 * 2 + 8);
  std::size_t column = 0;
  for (std::size_t i = 0; i < data.size(); i += 3) {
    const std::size_t n = std::min<std::size_t>(3, data.size() - i);
    // The cast through unsigned char keeps bytes of 0x80 and above from sign-extending into the
    // upper bits of v.
    uint32_t v = static_cast<uint32_t>(static_cast<unsigned char>(data[i])) << 16;
    if (n > 1) v |= static_cast<uint32_t>(static_cast<unsigned char>(data[i + 1])) << 8;
    if (n > 2) v |= static_cast<uint32_t>(static_cast<unsigned char>(data[i + 2]));
    out += kDigits[(v >> 18) & 63];
    out += kDigits[(v >> 12) & 63];
    // With one byte left, both of the last two digits are '='; with two bytes left, only the
    // fourth is.
    out += n > 1 ? kDigits[(v >> 6) & 63] : '=';
    out += n > 2 ? kDigits[v & 63] : '=';
    column += 4;
    // 76 characters a line, as MIME asks.
    if (column == 76) {
      out += kCrLf;
      column = 0;
    }
  }
  // Closes a partial last line; a full last line already got its break above.
  if (column != 0) out += kCrLf;
  return out;
}

// The mail date format in UTC, without the process locale.
std::string MailDate() {
  static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // gmtime_r gives UTC without touching shared state, and names come from the fixed tables, so the
  // output looks like "Day, DD Mon YYYY HH:MM:SS +0000" whatever the locale. The modulo keeps the
  // table indexes in range.
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  ::gmtime_r(&now, &t);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s, %02d %s %04d %02d:%02d:%02d +0000", kDays[t.tm_wday % 7],
                t.tm_mday, kMonths[t.tm_mon % 12], t.tm_year + 1900, t.tm_hour, t.tm_min, t.tm_sec);
  return buf;
}

// Text containing CR or LF counts as not plain here, so it is never placed raw on a header line;
// empty text counts as plain.
bool IsAscii(const std::string& text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80 || c == '\r' || c == '\n') return false;
  }
  return true;
}

// A header value: as it stands when plain ASCII, else an encoded word.
std::string HeaderText(const std::string& text) {
  if (IsAscii(text)) return text;
  // The whole value becomes a single encoded word: the line breaks Base64Lines inserts are
  // stripped, so a long name yields one long token.
  std::string b64 = Base64Lines(text);
  std::string flat;
  for (const char c : b64) {
    if (c != '\r' && c != '\n') flat += c;
  }
  return "=?UTF-8?B?" + flat + "?=";
}

// Each address is encoded on its own and the results are joined with ", "; an empty list gives an
// empty string.
std::string AddressList(const std::vector<std::string>& addresses) {
  std::string out;
  for (const std::string& a : addresses) {
    if (!out.empty()) out += ", ";
    out += HeaderText(a);
  }
  return out;
}

// Wraps the name in double quotes and puts a backslash before each '"' and '\', so a"b becomes
// "a\"b".
std::string QuotedName(const std::string& name) {
  std::string out = "\"";
  for (const char c : name) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::string ReadWhole(const std::string& path) {
  // ReadWholeFile's empty result is reported as an EOSError with ENOENT naming the path. This is
  // how MailMessageText comes to throw for an unreadable attachment.
  std::optional<std::string> data = ReadWholeFile(path);
  if (!data) ThrowOSError(ENOENT, path);
  return *std::move(data);
}

// Bodies in CRLF lines.
std::string CrLfText(const std::string& text) {
  // Inserts a CR before each LF not already preceded by one in the input, then makes sure
  // non-empty text ends with a line break. For example "a\nb" becomes "a\r\nb\r\n", and an empty
  // body stays empty.
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
    out += text[i];
  }
  if (!out.empty() && out.back() != '\n') out += kCrLf;
  return out;
}

// Guards gFolders in both RemoveAtExit and RemoveFolders.
std::mutex gFoldersMutex;
// Allocated on the first RemoveAtExit call; while it is null, the exit handler has not been
// registered.
std::vector<std::string>* gFolders = nullptr;

// The atexit handler removes each registered folder recursively and ignores errors through the
// error_code overload. It then frees the list and resets the pointer, so a second call finds
// nothing to do.
void RemoveFolders() {
  const std::lock_guard<std::mutex> lock(gFoldersMutex);
  if (gFolders == nullptr) return;
  for (const std::string& folder : *gFolders) {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
  delete gFolders;
  gFolders = nullptr;
}

}  // namespace

int RunProgram(const std::vector<std::string>& argv) {
  // An empty argv has no program to run and is reported as a start failure.
  if (argv.empty()) return -1;
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  // The char pointers point into the caller's strings, which stay alive for the whole call; the
  // trailing nullptr ends the list as exec requires.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // What the program prints goes to our standard error: our standard output
  // belongs to our own callers (the command line's lines).
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
  pid_t pid = 0;
  // posix_spawnp looks args[0] up on PATH. A nonzero return means no child was started, so there
  // is nothing to wait for.
  const int spawned = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  ::posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  // A wait interrupted by a signal is retried; any other wait failure is reported as -1.
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  // A child ended by a signal has no exit code and is reported as -1.
  if (!WIFEXITED(status)) return -1;
  const int code = WEXITSTATUS(status);
  // The shell's "command not found" from a wrapper that could not exec.
  return code == 127 ? -1 : code;
}

std::string MailMessageText(const TMailMessage& message) {
  // The boundary is made from the current second and the process id, so one message uses a single
  // boundary for all of its parts.
  const std::string boundary = "=_vantora_" + std::to_string(std::time(nullptr)) + "_" +
                               std::to_string(::getpid()) + "_part";
  std::string text;
  text += "Date: " + MailDate() + kCrLf;
  if (!message.FromAddress.empty()) {
    // The display name, when present, is encoded and precedes the angle-bracketed address; the
    // address itself goes in unchanged.
    text += "From: " + (message.FromName.empty() ? "" : HeaderText(message.FromName) + " ") + "<" +
            message.FromAddress + ">" + kCrLf;
  }
  if (!message.To.empty()) text += "To: " + AddressList(message.To) + kCrLf;
  if (!message.Cc.empty()) text += "Cc: " + AddressList(message.Cc) + kCrLf;
  if (!message.Bcc.empty()) text += "Bcc: " + AddressList(message.Bcc) + kCrLf;
  text += "Subject: " + HeaderText(message.Subject) + kCrLf;
  // Mail programs open such a file as a draft to edit and send.
  text += std::string("X-Unsent: 1") + kCrLf;
  text += std::string("MIME-Version: 1.0") + kCrLf;
  text += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"" + kCrLf;
  // This empty line ends the top-level headers. Each part below repeats the pattern: boundary
  // line, part headers, empty line, content.
  text += kCrLf;
  text += "--" + boundary + kCrLf;
  text += std::string("Content-Type: text/plain; charset=UTF-8") + kCrLf;
  text += std::string("Content-Transfer-Encoding: 8bit") + kCrLf;
  text += kCrLf;
  // The body is always the first part, even when it is empty, because CrLfText("") adds nothing.
  text += CrLfText(message.Body);
  for (const std::string& path : message.Attachments) {
    // Only the file's last path component names the part. Every attachment is labelled
    // application/pdf whatever its extension.
    const std::string name = std::filesystem::path(path).filename().string();
    text += "--" + boundary + kCrLf;
    text += "Content-Type: application/pdf; name=" + QuotedName(name) + kCrLf;
    text += "Content-Disposition: attachment; filename=" + QuotedName(name) + kCrLf;
    text += std::string("Content-Transfer-Encoding: base64") + kCrLf;
    text += kCrLf;
    // If an attachment cannot be read, the throw abandons the whole text, so no partial message is
    // returned.
    text += Base64Lines(ReadWhole(path));
  }
  // The final delimiter carries two trailing hyphens to close the multipart body.
  text += "--" + boundary + "--" + kCrLf;
  return text;
}

bool OpenWithDesktop(const std::string& path) {
  // True only when xdg-open starts and exits with 0.
  return RunProgram({"xdg-open", path}) == 0;
}

TMailResult SendMail(const TMailMessage& message) {
  // Options come first and the To addresses are appended last as plain arguments.
  std::vector<std::string> argv{"xdg-email", "--utf8"};
  for (const std::string& a : message.Cc) argv.insert(argv.end(), {"--cc", a});
  for (const std::string& a : message.Bcc) argv.insert(argv.end(), {"--bcc", a});
  if (!message.Subject.empty()) argv.insert(argv.end(), {"--subject", message.Subject});
  if (!message.Body.empty()) argv.insert(argv.end(), {"--body", message.Body});
  for (const std::string& file : message.Attachments) {
    // Relative attachment paths are made absolute against the current working directory, because
    // the mail program may run elsewhere.
    argv.insert(argv.end(), {"--attach", std::filesystem::absolute(file).string()});
  }
  argv.insert(argv.end(), message.To.begin(), message.To.end());

  TMailResult result;
  const int code = RunProgram(argv);
  // Any other outcome, a nonzero exit or -1, falls through to writing the message file.
  if (code == 0) {
    result.How = TMailHandOver::kMailProgram;
    return result;
  }
  // The folder of the first attachment; without attachments, the relative "." folder, so EmlPath
  // is then relative too.
  const std::string folder =
      message.Attachments.empty()
          ? std::string(".")
          : std::filesystem::absolute(message.Attachments.front()).parent_path().string();
  const std::string eml = folder + "/message.eml";
  try {
    // Failures while reading attachments or writing the file become kFailed carrying the exception
    // text, and EmlPath stays empty.
    WriteFileAtomic(eml, MailMessageText(message));
  } catch (const std::exception& e) {
    result.How = TMailHandOver::kFailed;
    result.Error = e.what();
    return result;
  }
  result.EmlPath = eml;
  // The file now exists either way, so a failed open still reports kSaved with its path.
  if (OpenWithDesktop(eml)) {
    result.How = TMailHandOver::kOpened;
  } else {
    result.How = TMailHandOver::kSaved;
    result.Error = "xdg-open " + eml + " failed";
  }
  return result;
}

std::string MakeMailFolder(const std::string& parent) {
  // For parent "/tmp" the pattern is "/tmp/TMPEMXXXXXX", and mkdtemp replaces the six X's in
  // place. An empty parent means the current folder.
  std::string pattern = parent;
  if (pattern.empty()) pattern = ".";
  if (pattern.back() != '/') pattern += '/';
  pattern += "TMPEMXXXXXX";
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  // The error message names the pattern without its six X's.
  if (::mkdtemp(buf.data()) == nullptr) ThrowOSError(errno, pattern.substr(0, pattern.size() - 6));
  return std::string(buf.data());
}

void RemoveAtExit(const std::string& folder) {
  const std::lock_guard<std::mutex> lock(gFoldersMutex);
  // The list is created, and the handler registered, on the first call only. A folder added twice
  // is removed once; the second remove_all finds nothing.
  if (gFolders == nullptr) {
    gFolders = new std::vector<std::string>;
    std::atexit(&RemoveFolders);
  }
  gFolders->push_back(folder);
}

std::string TempFolder() {
  // An empty TMPDIR is treated as unset.
  const char* dir = std::getenv("TMPDIR");
  return dir != nullptr && *dir != '\0' ? std::string(dir) : std::string("/tmp");
}

}  // namespace platform
