/*
 * Helpers shared by the verbs: the start-up source, code-page conversion, bounded reading of input
 * files the user names, a check on output names, and escaping of control characters. An input file
 * is opened once, and its type and size are checked on that descriptor before any byte is read.
 * The checks and the read therefore concern the same file.
 */
#include "app/cli/CliSupport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/AtomicFile.h"
#include "platform/CodePage.h"
#include "platform/FileLock.h"
#include "platform/OsError.h"

namespace cli {

TConfigSource CliSource() {
  // Built with no arguments, so no switch reaches start-up; Argv keeps only the program's own
  // path.
  TConfigSource source = TConfigSource::FromProcess(0, nullptr);
  source.Argv = {source.ExePath};
  return source;
}

std::string Utf8(std::string_view ansi) {
  return platform::TCodePage::Ansi().ToUtf8(ansi);
}

namespace {

// Opens an input file the user named, refusing what ReadInputFile refuses.
platform::TFileDescriptor OpenInputFile(const std::string& path, std::size_t maxBytes) {
  if (path.empty()) throw EUsage("an empty file name was given");
  // O_NONBLOCK keeps the open from waiting on a FIFO with no writer; such a file is then refused
  // as non-regular. ENOENT and ENOTDIR are both reported as "no such file".
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    const int err = errno;
    if (err == ENOENT || err == ENOTDIR) throw EUsage(path + ": no such file");
    throw EUsage("Cannot open " + path + ": " + std::strerror(err));
  }
  platform::TFileDescriptor file(fd);
  struct stat info {};
  if (fstat(fd, &info) != 0) throw EUsage("Cannot read " + path + ": " + std::strerror(errno));
  if (S_ISDIR(info.st_mode)) throw EUsage(path + " is a folder, not a file");
  if (!S_ISREG(info.st_mode)) throw EUsage(path + " is not a regular file");
  // The size from fstat is compared before reading, so an oversized file is refused without being
  // read.
  if (static_cast<unsigned long long>(info.st_size) > maxBytes) {
    throw EUsage(path + " is too large (" + std::to_string(info.st_size) + " bytes, at most " +
                 std::to_string(maxBytes) + ")");
  }
  return file;
}

// ReadToEnd enforces the limit again while reading. EFBIG is mapped to the same "too large"
// refusal, and any other read failure keeps its own message.
std::string ReadUpTo(const platform::TFileDescriptor& file, const std::string& path,
                     std::size_t maxBytes) {
  try {
    return platform::ReadToEnd(file.Get(), path, maxBytes);
  } catch (const platform::EOSError& e) {
    // The file grew past the limit while it was read, or a read failed.
    throw EUsage(e.Errno() == EFBIG ? path + " is too large" : std::string(e.what()));
  }
}

}  // namespace

std::string ReadInputFile(const std::string& path, std::size_t maxBytes) {
  return ReadUpTo(OpenInputFile(path, maxBytes), path, maxBytes);
}

// A read may return fewer bytes than asked, so the loop repeats and retries after EINTR. It stops
// at end of file, and the result is cut to what was read: asking for 8 bytes of a 5-byte file
// gives 5.
std::string ReadInputHead(const std::string& path, std::size_t maxBytes, std::size_t headBytes) {
  const platform::TFileDescriptor file = OpenInputFile(path, maxBytes);
  std::string head(headBytes, '\0');
  std::size_t done = 0;
  while (done < headBytes) {
    const ssize_t n = read(file.Get(), head.data() + done, headBytes - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw EUsage("Cannot read " + path + ": " + std::strerror(errno));
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  head.resize(done);
  return head;
}

void CheckOutputFile(const std::string& option, const std::string& path) {
  if (path.empty()) throw EUsage(option + ": an empty file name");
  struct stat info {};
  // A failing stat, such as for a file that does not exist yet, is accepted; only an existing
  // folder is refused here.
  if (stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
    throw EUsage(option + ": " + path + " is a folder, not a file");
  }
}

// Bytes of 0x80 and above pass unchanged, so multi-byte UTF-8 survives. Other control bytes become
// two hex digits: 0x07 is shown as \x07 and 0x7F as \x7F.
std::string Printable(std::string_view utf8) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string shown;
  shown.reserve(utf8.size());
  for (const char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    switch (byte) {
      case '\n':
        shown += "\\n";
        break;
      case '\r':
        shown += "\\r";
        break;
      case '\t':
        shown += "\\t";
        break;
      case 0x1B:
        shown += "\\e";
        break;
      default:
        if (byte < 0x20 || byte == 0x7F) {
          shown += "\\x";
          shown += kHex[byte >> 4];
          shown += kHex[byte & 15];
        } else {
          shown += c;
        }
    }
  }
  return shown;
}

}  // namespace cli
