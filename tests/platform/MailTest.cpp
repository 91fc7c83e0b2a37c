// Mail through the desktop against stand-in mail programs first on PATH; the
// .eml file is read back with Python's email package.

#include "platform/Mail.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/OsError.h"
#include "support/Python.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using testsupport::TTempDir;

// Sets PATH for one test and puts the old one back.
class TPathGuard {
 public:
  // Saves PATH only if it is set, so the destructor can tell an unset PATH from an empty one.
  explicit TPathGuard(const std::string& path) {
    if (const char* old = std::getenv("PATH")) old_ = old;
    ::setenv("PATH", path.c_str(), 1);
  }
  ~TPathGuard() {
    if (old_) {
      ::setenv("PATH", old_->c_str(), 1);
    } else {
      ::unsetenv("PATH");
    }
  }
  // Copying is deleted so that two guards can never both restore the same saved value.
  TPathGuard(const TPathGuard&) = delete;
  TPathGuard& operator=(const TPathGuard&) = delete;

 private:
  std::optional<std::string> old_;
};

// A stand-in that records its arguments (one a line) in LOG, copies each
// file after --attach into COPIES and exits with CODE.
std::string StandIn(const TTempDir& dir, const std::string& name, int code) {
  // The generated shell script empties its log at the start, so each run's argument list is fresh.
  // It copies an argument only when the argument before it was exactly --attach.
  const std::string script =
      "#!/bin/sh\n"
      "log=" +
      dir.File(name + ".argv") +
      "\n"
      ": > \"$log\"\n"
      "take=\n"
      "for a in \"$@\"; do\n"
      "  printf '%s\\n' \"$a\" >> \"$log\"\n"
      "  if [ -n \"$take\" ]; then /bin/cp \"$a\" " +
      dir.File("copies") +
      "/; fi\n"
      "  take=; [ \"$a\" = --attach ] && take=1\n"
      "done\n"
      "exit " +
      std::to_string(code) + "\n";
  // The script goes under bin/ in the temporary folder, and the tests put that folder alone on
  // PATH, so SendMail finds this script and no real mail program.
  const std::string path = dir.Write("bin/" + name, script);
  // Only the owner gets read, write and execute; without the execute bit the script could not run.
  fs::permissions(path, fs::perms::owner_all);
  // copies must exist before the script runs, because cp into a missing folder would fail.
  fs::create_directories(dir.File("copies"));
  return path;
}

// Splits on newlines and drops any text after the last one, so "a\nb\n" gives two lines and an
// empty string gives none.
std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', start)) {
    lines.push_back(text.substr(start, at - start));
    start = at + 1;
  }
  return lines;
}

// Three attachments holding every byte value, so any encoding slip shows.
platform::TMailMessage ThreeFiles(const TTempDir& dir) {
  platform::TMailMessage message;
  std::string bytes;
  // Every byte value 0 to 255, with the file's own name appended so the three contents differ.
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  // The first name has a space and the names are not in sorted order, so split or reordered
  // arguments would show.
  for (const char* name : {"B report.pdf", "A.pdf", "C.pdf"}) {
    message.Attachments.push_back(dir.Write(std::string("mail/") + name, bytes + name));
  }
  return message;
}

TEST(Mail, XdgEmailGetsTheAddressesAndEveryAttachmentInOrder) {
  TTempDir dir;
  StandIn(dir, "xdg-email", 0);
  platform::TMailMessage message = ThreeFiles(dir);
  message.To = {"to@example.com", "second@example.com"};
  message.Cc = {"cc@example.com"};
  message.Bcc = {"bcc@example.com"};
  message.Subject = "Reports";
  message.Body = "See attached.";
  // PATH holds only the temporary bin folder until this guard goes at the end of the test.
  const TPathGuard path(dir.File("bin"));
  const platform::TMailResult result = platform::SendMail(message);

  EXPECT_EQ(result.How, platform::TMailHandOver::kMailProgram);
  // Expected order: --utf8, then the cc, bcc, subject and body options, then one --attach per file
  // in message order, and last the To addresses as plain arguments.
  const std::vector<std::string> expected{"--utf8",
                                          "--cc",
                                          "cc@example.com",
                                          "--bcc",
                                          "bcc@example.com",
                                          "--subject",
                                          "Reports",
                                          "--body",
                                          "See attached.",
                                          "--attach",
                                          message.Attachments[0],
                                          "--attach",
                                          message.Attachments[1],
                                          "--attach",
                                          message.Attachments[2],
                                          "to@example.com",
                                          "second@example.com"};
  EXPECT_EQ(LinesOf(dir.Read("xdg-email.argv")), expected);
  // The copies were made while the script ran, so matching their contents against the sources
  // shows that each file could be read in full at that moment.
  for (const std::string& file : message.Attachments) {
    EXPECT_EQ(dir.Read("copies/" + fs::path(file).filename().string()),
              dir.Read("mail/" + fs::path(file).filename().string()));
  }
  // When the mail program succeeds, no .eml fallback is written.
  EXPECT_FALSE(dir.Exists("mail/message.eml"));
}

// The .eml read back by Python: its parts, names and bytes, CRLF lines.
constexpr const char* kEmlCheck = R"PY(
import email, email.policy, email.utils, sys
raw = open(sys.argv[1], 'rb').read()
lines = raw.split(b'\n')[:-1]
assert all(l.endswith(b'\r') for l in lines), 'a line without CR'
msg = email.message_from_bytes(raw, policy=email.policy.default)
assert msg['Subject'] == '', repr(msg['Subject'])
assert msg['X-Unsent'] == '1'
assert email.utils.parsedate_to_datetime(msg['Date']) is not None
assert msg.get_content_type() == 'multipart/mixed'
parts = list(msg.iter_parts())
assert parts[0].get_content_type() == 'text/plain'
assert parts[0].get_content().strip() == ''
for part, path in zip(parts[1:], sys.argv[2:], strict=True):
    assert part.get_content_type() == 'application/pdf'
    assert part['Content-Transfer-Encoding'] == 'base64'
    assert part.get_filename() == path.rsplit('/', 1)[1], part.get_filename()
    assert part.get_payload(decode=True) == open(path, 'rb').read(), path
print(len(parts) - 1)
)PY";

TEST(Mail, WithoutAMailProgramTheMessageIsSavedAndOpened) {
  const struct {
    const char* Name;
    int EmailCode;  // -1: no xdg-email at all
    int OpenCode;
    platform::TMailHandOver How;
  } cases[] = {
      {"mail program fails", 3, 0, platform::TMailHandOver::kOpened},
      {"no mail program", -1, 0, platform::TMailHandOver::kOpened},
      {"nothing opens it", 3, 4, platform::TMailHandOver::kSaved},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TTempDir dir;
    if (c.EmailCode >= 0) StandIn(dir, "xdg-email", c.EmailCode);
    StandIn(dir, "xdg-open", c.OpenCode);
    const platform::TMailMessage message = ThreeFiles(dir);
    platform::TMailResult result;
    {
      const TPathGuard path(dir.File("bin"));
      result = platform::SendMail(message);
    }
    EXPECT_EQ(result.How, c.How);
    // In these rows the .eml is written into mail/, the folder that holds the attachments.
    const std::string eml = dir.File("mail/message.eml");
    EXPECT_EQ(result.EmlPath, eml);
    // In every row the opener gets the .eml path as its only argument, even when it then fails.
    EXPECT_EQ(LinesOf(dir.Read("xdg-open.argv")), std::vector<std::string>{eml});
    // Among these rows, an error text is set only for kSaved.
    EXPECT_EQ(c.How == platform::TMailHandOver::kSaved, !result.Error.empty()) << result.Error;
    // The check script takes the .eml path and then the attachment paths, and prints the number of
    // attachment parts, which must be 3.
    std::vector<std::string> args{eml};
    args.insert(args.end(), message.Attachments.begin(), message.Attachments.end());
    EXPECT_EQ(testsupport::RunPython(kEmlCheck, args), "3\n");
  }
}

TEST(Mail, AnAttachmentThatCannotBeReadIsAFailureNotASilentSuccess) {
  TTempDir dir;
  StandIn(dir, "xdg-email", 3);
  StandIn(dir, "xdg-open", 0);
  platform::TMailMessage message = ThreeFiles(dir);
  // A fourth attachment that was never written; it must give kFailed with its name in Error, and
  // no .eml may be left behind.
  message.Attachments.push_back(dir.File("mail/gone.pdf"));
  const TPathGuard path(dir.File("bin"));
  const platform::TMailResult result = platform::SendMail(message);
  EXPECT_EQ(result.How, platform::TMailHandOver::kFailed);
  EXPECT_NE(result.Error.find("gone.pdf"), std::string::npos) << result.Error;
  EXPECT_FALSE(dir.Exists("mail/message.eml"));
}

TEST(Mail, MailFoldersAreNewEachTimeAndPrivate) {
  TTempDir dir;
  const std::string a = platform::MakeMailFolder(dir.Path());
  // The base is given with a trailing slash this time; the folder must still be a direct child of
  // the base, and the two calls must give different names.
  const std::string b = platform::MakeMailFolder(dir.Path() + "/");
  EXPECT_NE(a, b);
  for (const std::string& folder : {a, b}) {
    EXPECT_EQ(fs::path(folder).parent_path(), fs::path(dir.Path()));
    // rfind at position 0 tests that the name begins with TMPEM.
    EXPECT_EQ(fs::path(folder).filename().string().rfind("TMPEM", 0), 0u) << folder;
    struct stat st {};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
  }
  EXPECT_THROW(platform::MakeMailFolder(dir.File("missing")), platform::EOSError);
  // Root ignores folder permissions, so the unwritable-folder check runs only for other users.
  if (::geteuid() != 0) {
    const std::string locked = dir.File("locked");
    fs::create_directories(locked);
    // Read and execute without write, so creating a folder inside must fail.
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_THROW(platform::MakeMailFolder(locked), platform::EOSError);
    // Write permission is put back so the folder can be removed afterwards.
    fs::permissions(locked, fs::perms::owner_all);
  }
}

TEST(Mail, AFolderLeftForTheMailProgramGoesWhenTheProgramExits) {
  TTempDir dir;
  const std::string folder = platform::MakeMailFolder(dir.Path());
  dir.Write(fs::path(folder).filename().string() + "/A.pdf", "x");
  // The child's exit runs whatever RemoveAtExit registered, without ending the test process
  // itself.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    platform::RemoveAtExit(folder);
    // The child exits 0 only if the folder still exists just before exit, so registering must not
    // remove it early.
    std::exit(fs::exists(folder) ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // Once the child has exited, the folder and the file inside it are gone.
  EXPECT_FALSE(fs::exists(folder));
}

}  // namespace
