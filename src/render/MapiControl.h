#pragma once
// TMapiControl: a new mail message with files attached, handed to the user's
// mail program for editing (platform/Mail.h). Addresses map onto
// xdg-email's recipients, --cc and --bcc, and onto the headers of the .eml
// file written when no mail program takes the message.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Mail.h"

namespace render {

// Codes OnMapiError passes (those of Simple MAPI).
inline constexpr int32_t kMapiFailure = 2;      // nothing handed over
inline constexpr int32_t kMapiSavedOnly = 102;  // only saved as a .eml file

class TMapiControl {
 public:
  std::string Subject;
  std::string Body;
  std::string FromName;
  std::string FromAdress;
  std::vector<std::string> Recipients;
  std::vector<std::string> CopyTo;
  std::vector<std::string> BlindCopyTo;
  std::vector<std::string> AttachedFiles;  // full paths
  // The mail program always shows the message for editing; kept for callers
  // that set it.
  bool ShowDialog = false;

  std::function<void(TMapiControl&)> OnSuccess;
  // Kept for callers that handle it: the desktop's mail layer never reports
  // that the user cancelled.
  std::function<void(TMapiControl&)> OnUserAbort;
  std::function<void(TMapiControl&, int32_t code)> OnMapiError;

  // The attachments' names without folder, made by Send.
  const std::vector<std::string>& DisplayFileName() const { return displayFileName_; }
  // How the last Send went.
  const platform::TMailResult& Result() const { return result_; }

  // Empties the four texts and the five lists.
  void Clear();
  // Hands the message over; OnSuccess when the mail program or the opened
  // .eml file has it, else OnMapiError with kMapiSavedOnly (Result().EmlPath
  // holds the file) or kMapiFailure (Result().Error says why).
  void Send();

  // The sending itself, replaceable by tests.
  std::function<platform::TMailResult(const platform::TMailMessage&)> Transport =
      &platform::SendMail;

 private:
  std::vector<std::string> displayFileName_;
  platform::TMailResult result_;
};

}  // namespace render
