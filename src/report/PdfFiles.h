#pragma once
// Reports as PDF files: one report, or every report of a batch, rendered on
// the PDF device and saved (one file each) or attached to a new mail message.
// Everything the user is asked or told goes through TPdfFilesAsk, so the
// "Create PDF File(s)" window, the print dialog (which runs it without the
// window) and the command line share one flow.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "render/MapiControl.h"
#include "render/Pdf.h"

class TLocConfigSecBase;

namespace report {

class TReportBase;
class TPdfFiles;

// The PDF device of a run: a document the user declined to keep is
// discarded rather than written.
class TPdfFileDevice : public render::TPdf {
 public:
  // The next EndDoc writes nothing.
  void DiscardDocument() { discard_ = true; }

 protected:
  void PutEndDoc(const std::string& path) override;

 private:
  bool discard_ = false;
};

// The questions and messages of a PDF run. An empty function answers as the
// comment says.
struct TPdfFilesAsk {
  // The window with its two choices; OK runs `RunChosen` of the run and
  // returns true. Empty: the run goes without a window.
  std::function<bool(TPdfFiles& run)> Window;
  // The save dialog in `folder` proposing `name`, filter "PDF files
  // (*.pdf)|*.pdf"; it asks itself before replacing a file. The chosen path,
  // or nullopt when cancelled (empty: cancelled).
  std::function<std::optional<std::string>(const std::string& folder, const std::string& name,
                                           const std::string& filter)>
      ChooseFile;
  // The folder browser titled `title`, opened at `folder`; nullopt when
  // cancelled (empty: cancelled).
  std::function<std::optional<std::string>(const std::string& title, const std::string& folder)>
      ChooseFolder;
  // Yes/No: replace the existing file (empty: Yes).
  std::function<bool(const std::string& question)> AskReplace;
  // Yes/No/Cancel: open the finished file; true for Yes (empty: No).
  std::function<bool(const std::string& question)> AskOpen;
  // An information message with OK.
  std::function<void(const std::string& text)> Inform;
  // An error message with OK.
  std::function<void(const std::string& text)> Error;
  // Shows (or updates) the progress message with its Cancel button and lets
  // the window process its events; false once Cancel was pressed.
  std::function<bool(const std::string& text)> Progress;
  // The progress message goes.
  std::function<void()> ProgressDone;
  // Opens a finished file for the user; false when that failed (empty:
  // platform::OpenWithDesktop).
  std::function<bool(const std::string& path)> OpenFile;
  // The paper chosen (true: Letter, false: A4), told just before the report
  // starts, so the caller can put it into the job: a choice made in the
  // window applies to this run.
  std::function<void(bool letter)> PaperChosen;
  // The mail hand-over (empty: platform::SendMail).
  std::function<platform::TMailResult(const platform::TMailMessage&)> Mail;
  // The folder the mail's attachments go into is made in `parent` (empty:
  // platform::MakeMailFolder, removed when the program exits).
  std::function<std::string(const std::string& parent)> MakeMailFolder;
};

class TPdfFiles {
 public:
  // `report` and `job` are not owned; `texts` is the "Report" section of the
  // message texts (English stands in for a missing one).
  TPdfFiles(TReportBase& report, const void* job, const TLocConfigSecBase* texts, TPdfFilesAsk ask);

  enum class TWriteResult { kWritten, kDeclined, kFailed };

  // Asks where the files go (a file for one report, a folder for a batch;
  // nothing with mail). False when the user cancelled.
  bool ChooseDestination();
  // Renders the reports and saves or mails the files. The report draws on a
  // device of the run's own: it must not draw again once this returns.
  void ProducePdfFiles();
  // Writes the document the device holds as Folder + FileName, asking before
  // a replace while AskOverwrite is set.
  TWriteResult WritePdfFile(TPdfFileDevice& device);
  // What the window's OK does: ChooseDestination, then ProducePdfFiles when
  // it succeeded.
  bool RunChosen();

  // The run's state; the window reads and writes the two choices.
  bool Email = false;
  bool Letter = true;
  std::string FileName;  // empty: batch mode
  bool Batch = false;
  std::string Folder;  // with a trailing '/' once chosen
  bool AskOverwrite = true;
  bool FileOpened = false;

  // What the run did.
  int32_t Count = 0;
  std::vector<std::string> Written;  // full paths, in report order
  bool Cancelled = false;
  bool CreationError = false;
  std::string MailFolder;
  std::optional<platform::TMailResult> MailResult;

  // Text `number` of "Report" in UTF-8 (English when the section has none).
  // Every question and message of the run is UTF-8.
  std::string Text(int number) const;

 private:
  void Mail();

  TReportBase& report_;
  const void* job_;
  const TLocConfigSecBase* texts_;
  TPdfFilesAsk ask_;
};

// Renders `report` (started with `job`) into PDF files: a single file named
// `fileName` (its extension becomes ".pdf"), or, with an empty `fileName`,
// one file per report named after it. True once a destination was chosen
// (the caller then keeps `email`, `letter` and, when saved, `folder`), even
// when nothing could be produced: the user has been told why.
bool CreatePdfFiles(bool& email, TReportBase& report, const void* job, const std::string& fileName,
                    bool& letter, std::string& folder, const TLocConfigSecBase* texts,
                    const TPdfFilesAsk& ask);

// "The file %s" with `value` in place of the first %s or %d.
std::string FormatText(const std::string& text, const std::string& value);

}  // namespace report
