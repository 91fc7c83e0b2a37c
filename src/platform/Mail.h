#pragma once
// Mail through the desktop: a message with attachments handed to the user's
// mail program (xdg-email), or, where no mail program takes it, written as a
// standard message file (.eml) beside the attachments and opened with the
// desktop's handler for it. Also the temporary folders the attachments are
// written into, and opening a finished file for the user.

#include <string>
#include <vector>

namespace platform {

struct TMailMessage {
  std::string Subject;
  std::string Body;
  std::string FromName;
  std::string FromAddress;
  std::vector<std::string> To;
  std::vector<std::string> Cc;
  std::vector<std::string> Bcc;
  std::vector<std::string> Attachments;  // absolute paths, in the order attached
};

// How a message left the program.
enum class TMailHandOver {
  kMailProgram,  // xdg-email took it
  kOpened,       // saved as a .eml file that the desktop opened
  kSaved,        // saved as a .eml file only
  kFailed,       // neither (Error says why)
};

struct TMailResult {
  TMailHandOver How = TMailHandOver::kFailed;
  std::string EmlPath;  // the .eml written (kOpened, kSaved)
  std::string Error;    // why the last step failed (kSaved, kFailed)
};

// Runs `argv` (argv[0] looked up on PATH) with its standard output sent to
// our standard error, and waits for it: its exit code,
// -1 when it cannot be started or did not exit normally.
int RunProgram(const std::vector<std::string>& argv);

// "xdg-email --utf8 [addresses, --cc, --bcc, --subject, --body] --attach
// FILE...". When it is missing or fails, "message.eml" is written into the
// folder of the first attachment (else the current folder) and opened with
// xdg-open.
TMailResult SendMail(const TMailMessage& message);

// The message as a MIME file: CRLF lines, Date, the (possibly empty)
// Subject, X-Unsent: 1, multipart/mixed with the body as text/plain and
// each attachment as a base64 application/pdf part named after its file.
// Throws EOSError when an attachment cannot be read.
std::string MailMessageText(const TMailMessage& message);

// Opens `path` with the desktop's handler (xdg-open); false when that fails.
bool OpenWithDesktop(const std::string& path);

// A new folder "TMPEM" + six random characters in `parent` (made in one
// step, so no other process can have it). Throws EOSError when it cannot be
// made.
std::string MakeMailFolder(const std::string& parent);

// The folder (and whatever is in it) is removed when the program exits:
// the mail program may read the attachments long after it was started.
void RemoveAtExit(const std::string& folder);

// The folder for temporary files: $TMPDIR when set, else /tmp.
std::string TempFolder();

}  // namespace platform
