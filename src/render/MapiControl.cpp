/*
 * Copies the control's public fields into a platform mail message, hands it to the replaceable
 * Transport and turns the outcome into one callback. Send also rebuilds the attachment names
 * without folder and keeps the result for Result(). Clear empties the inputs and those names but
 * leaves the last result in place.
 */
#include "render/MapiControl.h"

#include <filesystem>

namespace render {

void TMapiControl::Clear() {
  Subject.clear();
  Body.clear();
  FromName.clear();
  FromAdress.clear();
  Recipients.clear();
  CopyTo.clear();
  BlindCopyTo.clear();
  AttachedFiles.clear();
  displayFileName_.clear();
}

void TMapiControl::Send() {
  platform::TMailMessage message;
  message.Subject = Subject;
  message.Body = Body;
  message.FromName = FromName;
  message.FromAddress = FromAdress;
  message.To = Recipients;
  message.Cc = CopyTo;
  message.Bcc = BlindCopyTo;
  message.Attachments = AttachedFiles;
  // Rebuilt on every Send, so names from an earlier message never linger.
  displayFileName_.clear();
  for (const std::string& file : AttachedFiles) {
    displayFileName_.push_back(std::filesystem::path(file).filename().string());
  }
  result_ = Transport(message);
  switch (result_.How) {
    case platform::TMailHandOver::kMailProgram:
    case platform::TMailHandOver::kOpened:
      if (OnSuccess) OnSuccess(*this);
      break;
    case platform::TMailHandOver::kSaved:
      if (OnMapiError) OnMapiError(*this, kMapiSavedOnly);
      break;
    case platform::TMailHandOver::kFailed:
      if (OnMapiError) OnMapiError(*this, kMapiFailure);
      break;
  }
}

}  // namespace render
