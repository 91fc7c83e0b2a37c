/*
 * Turns a started report into PDF files. CreatePdfFiles copies the caller's choices into a
 * TPdfFiles run and hands it to the window or to RunChosen. ChooseDestination picks the file or
 * folder, then ProducePdfFiles starts the report. It draws each respondent on its own
 * TPdfFileDevice and writes one file per respondent in batch mode, or a single file otherwise.
 * Afterwards it offers to open the file, reports the count, or mails the written files. Every
 * dialog goes through TPdfFilesAsk callbacks, and texts come from the "Report" section in UTF-8
 * with numbered English fallbacks.
 */
#include "report/PdfFiles.h"

#include <sys/stat.h>

#include <array>
#include <filesystem>
#include <utility>

#include "config/LocU.h"
#include "platform/CodePage.h"
#include "report/FullReport.h"
#include "report/RptBase.h"

namespace report {

namespace {

// The texts of "Report" a run uses, for an installation without them.
std::string EnglishText(int number) {
  // Any number not listed here gives an empty text.
  switch (number) {
    case 1:
      return "Creating the PDF file...";
    case 8:
      return "Choose the folder for the PDF files";
    case 9:
      return "PDF files";
    case 10:
      return "The file %s already exists.";
    case 11:
      return "Do you want to replace it?";
    case 12:
      return "Creating PDF file %d...";
    case 13:
      return "The PDF file was saved as %s.";
    case 14:
      return "%d PDF files were created.";
    case 15:
      return "Would you like to open it now?";
    case 36:
      return "None of the selected records can produce this report.";
    case 89:
      return "The message could only be saved as %s.";
    case 92:
      return "The folder for the e-mail message could not be made: %s";
    default:
      return {};
  }
}

constexpr std::string_view kParagraph = "\n\n";

// The texts and the report's error texts are ANSI; messages also hold paths,
// which are UTF-8, so messages are composed in UTF-8.
std::string Utf8(const std::string& ansi) {
  return platform::TCodePage::Ansi().ToUtf8(ansi);
}

// A name the user typed (UTF-8) as the ANSI name SafeFileName reads, so an
// accented letter becomes its plain letter rather than two odd ones.
std::string AnsiName(const std::string& utf8) {
  // Characters the ANSI code page cannot hold become '_'.
  return platform::TCodePage::Ansi().FromUtf8(utf8, '_');
}

bool Exists(const std::string& path) {
  struct stat st {};
  // lstat also finds a dangling link, so the replace question is asked for it too.
  return ::lstat(path.c_str(), &st) == 0;
}

std::string WithSlash(std::string folder) {
  // An empty folder stays empty rather than becoming "/".
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

std::string WithPdfExtension(const std::string& name) {
  std::filesystem::path p(name);
  // For example, "report.txt" becomes "report.pdf" and "report" becomes "report.pdf".
  p.replace_extension(".pdf");
  return p.string();
}

// Whether the respondent NextRespondent moved to was drawn: a full report
// says so; any other report left a document on the device.
bool Built(const TReportBase& report, const TPdfFileDevice& device) {
  if (const auto* full = dynamic_cast<const TFullReport*>(&report)) return full->BuildSucceeded();
  return device.InDocument();
}

}  // namespace

void TPdfFileDevice::PutEndDoc(const std::string& path) {
  // The flag is cleared first, so only this one document is abandoned and the next is written
  // normally.
  if (discard_) {
    discard_ = false;
    PutAbandonDoc();
    return;
  }
  TPdf::PutEndDoc(path);
}

std::string FormatText(const std::string& text, const std::string& value) {
  // Only the first "%s" or "%d" is replaced. Any other '%' is skipped and the search goes on. For
  // example, "The file %s already exists." with "a.pdf" gives "The file a.pdf already exists."
  for (std::size_t at = text.find('%'); at != std::string::npos; at = text.find('%', at + 1)) {
    if (at + 1 < text.size() && (text[at + 1] == 's' || text[at + 1] == 'd')) {
      return text.substr(0, at) + value + text.substr(at + 2);
    }
  }
  return text;
}

TPdfFiles::TPdfFiles(TReportBase& report, const void* job, const TLocConfigSecBase* texts,
                     TPdfFilesAsk ask)
    : report_(report), job_(job), texts_(texts), ask_(std::move(ask)) {}

std::string TPdfFiles::Text(int number) const {
  // The index is bounds-checked before it is read. An empty text falls through to the English one.
  if (texts_ != nullptr && number >= 0 && static_cast<std::size_t>(number) < texts_->Texts.size()) {
    std::string text = texts_->Text(number);
    if (!text.empty()) return Utf8(text);
  }
  return EnglishText(number);
}

bool TPdfFiles::ChooseDestination() {
  if (!Batch) {
    // With mail, or with no file name, no dialog is shown; a given name is only normalised to a
    // safe ".pdf" name.
    if (Email || FileName.empty()) {
      if (!FileName.empty()) FileName = SafeFileName(WithPdfExtension(FileName));
      return true;
    }
    FileName = SafeFileName(WithPdfExtension(FileName));
    // Without a save dialog, the choice counts as cancelled.
    if (!ask_.ChooseFile) return false;
    const std::optional<std::string> chosen =
        ask_.ChooseFile(Folder, FileName, Text(9) + " (*.pdf)|*.pdf");
    if (!chosen || chosen->empty()) return false;
    // The dialog has asked about replacing already.
    AskOverwrite = false;
    const std::filesystem::path path(*chosen);
    Folder = WithSlash(path.parent_path().string());
    // The dialog returns UTF-8, which is turned to ANSI before SafeFileName sees it.
    FileName = SafeFileName(WithPdfExtension(AnsiName(path.filename().string())));
    return true;
  }
  if (Email) return true;
  if (!ask_.ChooseFolder) return false;
  std::string start = Folder;
  // The trailing slash is dropped for the browser, except on a root "/".
  if (start.size() > 1 && start.back() == '/') start.pop_back();
  const std::optional<std::string> chosen = ask_.ChooseFolder(Text(8), start);
  if (!chosen || chosen->empty()) return false;
  Folder = WithSlash(*chosen);
  return true;
}

TPdfFiles::TWriteResult TPdfFiles::WritePdfFile(TPdfFileDevice& device) {
  const std::string path = device.OutputPath();
  if (AskOverwrite && Exists(path)) {
    const std::string question = FormatText(Text(10), path) + std::string(kParagraph) + Text(11);
    // With no AskReplace callback, the file is replaced.
    if (ask_.AskReplace && !ask_.AskReplace(question)) {
      // The document is marked for discard before it is ended, so ending it writes no file.
      device.DiscardDocument();
      device.EndDoc();
      return TWriteResult::kDeclined;
    }
  }
  try {
    device.EndDoc();
  } catch (const std::exception& e) {
    // CreationError tells ProducePdfFiles that the user has already heard why nothing was made.
    CreationError = true;
    if (ask_.Error) ask_.Error(e.what());
    return TWriteResult::kFailed;
  }
  Written.push_back(path);
  return TWriteResult::kWritten;
}

void TPdfFiles::ProducePdfFiles() {
  TPdfFileDevice device;
  report_.SetDevice(device);
  // Cancel in the progress message stops the report between its sections.
  std::string progressText;
  TReportCallbacks callbacks;
  // Once Cancelled is set, Progress is not asked again. A Cancel press also tells the report to
  // stop between sections.
  auto stillWanted = [&] {
    if (Cancelled || !ask_.Progress) return;
    if (!ask_.Progress(progressText)) {
      Cancelled = true;
      report_.Cancel();
    }
  };
  callbacks.Section = [&](int32_t, int32_t) { stillWanted(); };
  report_.SetCallbacks(0, 0, callbacks, 0, 0);

  std::string failure;  // the error that ended the run
  int32_t declined = 0;
  // The paper choice is told before Start, so the job the report starts with carries it.
  if (ask_.PaperChosen) ask_.PaperChosen(Letter);
  bool started = false;
  try {
    started = report_.Start(job_);
    failure = Utf8(report_.ErrorText());
  } catch (const std::exception& e) {
    failure = e.what();
  }
  if (!started) {
    // A report that failed without giving a reason still gets an error text.
    if (failure.empty()) failure = std::string(kDefaultErrorText);
    if (ask_.Error) ask_.Error(failure);
    return;
  }
  // Text read after a successful Start is not a failure.
  failure.clear();

  std::string outFolder = Folder;
  if (Email) {
    // Without a folder, the mail attachments go below the temporary folder. The default folder is
    // removed when the program exits.
    const std::string parent = Folder.empty() ? platform::TempFolder() : Folder;
    try {
      MailFolder = WithSlash(ask_.MakeMailFolder ? ask_.MakeMailFolder(parent) : [&] {
        std::string made = platform::MakeMailFolder(parent);
        platform::RemoveAtExit(made);
        return made;
      }());
    } catch (const std::exception& e) {
      if (ask_.Error) ask_.Error(FormatText(Text(92), e.what()));
      return;
    }
    outFolder = MailFolder;
  }

  auto show = [&](const std::string& text) {
    progressText = text;
    // Unlike stillWanted, this only sets Cancelled; the loops test it before the next respondent.
    if (ask_.Progress && !ask_.Progress(text)) Cancelled = true;
  };
  // A report that throws (a picture or a font the device cannot take) ends
  // the run like one that fails.
  auto next = [&] {
    try {
      return report_.NextRespondent();
    } catch (const std::exception& e) {
      failure = e.what();
      return false;
    }
  };
  auto buildFailed = [&] {
    if (report_.Cancelled) {
      Cancelled = true;
      return;
    }
    failure = Utf8(report_.ErrorText());
    if (failure.empty()) failure = std::string(kDefaultErrorText);
  };

  if (Batch) {
    while (!Cancelled) {
      // The progress message names the file being made while it is drawn.
      progressText = FormatText(Text(12), std::to_string(Count + 1));
      if (!next()) break;
      // Count is raised at once and lowered again for a failed build or an unwritten file. For
      // example, three respondents with the second one declined give Count 2 and declined 1.
      ++Count;
      show(FormatText(Text(12), std::to_string(Count)));
      if (!Built(report_, device)) {
        --Count;
        buildFailed();
        break;
      }
      // A report without a document name is saved as "PDF.pdf". Repeated names write to the same
      // path, and the user is asked before each replace while AskOverwrite is set.
      const std::string name = report_.DocumentName().empty() ? "PDF" : report_.DocumentName();
      FileName = SafeFileName(name + ".pdf");
      device.OutputDir = outFolder;
      device.OutputName = FileName;
      const TWriteResult result = WritePdfFile(device);
      if (result != TWriteResult::kWritten) --Count;
      if (result == TWriteResult::kDeclined) ++declined;
      // A file that cannot be made ends the batch; those written stay.
      if (result == TWriteResult::kFailed) break;
    }
  } else {
    show(Text(1));
    if (!Cancelled && next()) {
      if (Built(report_, device)) {
        device.OutputDir = outFolder;
        // ChooseDestination has already made FileName a safe ".pdf" name whenever it was given.
        device.OutputName = SafeFileName(FileName);
        const TWriteResult result = WritePdfFile(device);
        if (result == TWriteResult::kWritten) Count = 1;
        if (result == TWriteResult::kDeclined) ++declined;
      } else {
        buildFailed();
      }
    }
  }
  if (ask_.ProgressDone) ask_.ProgressDone();

  // Nothing made and nobody told why: the report's own reason (none of the
  // selection could produce it, ...). A declined replace is the user's choice.
  if (failure.empty() && !Cancelled && !CreationError && Count == 0 && declined == 0) {
    // A default error text is replaced by the "no selected record can produce this report" text.
    failure = Utf8(report_.ErrorText());
    if (failure.empty() || failure == kDefaultErrorText) failure = Text(36);
  }
  if (!failure.empty()) {
    if (ask_.Error) {
      // The error is followed by the count of files that were made, e.g. "... 2 PDF files were
      // created."
      ask_.Error(failure + std::string(kParagraph) + FormatText(Text(14), std::to_string(Count)));
    }
    return;
  }

  if (!Email) {
    // A batch that wrote one file before a write failed (CreationError) is not offered for
    // opening.
    if (Count == 1 && !CreationError) {
      const std::string path = Written.back();
      const std::string question = FormatText(Text(13), path) + std::string(kParagraph) + Text(15);
      if (ask_.AskOpen && ask_.AskOpen(question)) {
        // Without an OpenFile callback, the desktop opens the file.
        FileOpened = ask_.OpenFile ? ask_.OpenFile(path) : platform::OpenWithDesktop(path);
      }
    } else if (Count > 1) {
      if (ask_.Inform) ask_.Inform(FormatText(Text(14), std::to_string(Count)));
    }
    return;
  }
  // Mail only goes out when the run was not cancelled and at least one file was written.
  if (!Cancelled && !Written.empty()) Mail();
}

void TPdfFiles::Mail() {
  render::TMapiControl mapi;
  mapi.Clear();
  if (ask_.Mail) mapi.Transport = ask_.Mail;
  mapi.ShowDialog = true;
  mapi.AttachedFiles = Written;
  mapi.OnMapiError = [&](render::TMapiControl& sender, int32_t) {
    const platform::TMailResult& r = sender.Result();
    if (!ask_.Error) return;
    // When the message could only be saved to a file, the user is told its path instead of the raw
    // error.
    if (r.How == platform::TMailHandOver::kSaved) {
      ask_.Error(FormatText(Text(89), r.EmlPath));
    } else {
      ask_.Error(r.Error);
    }
  };
  mapi.Send();
  MailResult = mapi.Result();
}

bool TPdfFiles::RunChosen() {
  if (!ChooseDestination()) return false;
  ProducePdfFiles();
  return true;
}

bool CreatePdfFiles(bool& email, TReportBase& report, const void* job, const std::string& fileName,
                    bool& letter, std::string& folder, const TLocConfigSecBase* texts,
                    const TPdfFilesAsk& ask) {
  TPdfFiles run(report, job, texts, ask);
  run.Email = email;
  run.Letter = letter;
  run.FileName = fileName;
  // An empty file name selects batch mode: one file per respondent, named after its document.
  run.Batch = fileName.empty();
  run.Folder = WithSlash(folder);
  // A window decides whether to run; without one, the run asks for its destination directly.
  const bool ran = ask.Window ? ask.Window(run) : run.RunChosen();
  // The choices are copied back even when the user cancelled.
  email = run.Email;
  letter = run.Letter;
  folder = run.Folder;
  return ran;
}

}  // namespace report
