// Reports as PDF files through CreatePdfFiles, with a small report that
// writes each respondent's name on one page and scripted answers to every
// question; the files are read back with qpdf and pdftotext.

#include "report/PdfFiles.h"
#include "report/RptContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/cli/DbCommands.h"
#include "app/cli/PrintArgs.h"
#include "app/cli/ReportPrintCommands.h"
#include "config/Startup.h"
#include "records/Progs.h"
#include "report/FullReport.h"
#include "report/RptBase.h"
#include "store/TagsDB.h"
#include "store/TagsU.h"
#include "store/VtaDB.h"
#include "store/VtaIter.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using testsupport::RunProgram;
using testsupport::TTempDir;

// One page per respondent with the respondent's name; a respondent marked
// to fail leaves no document, as a report that could not be built.
class TNameReport : public report::TReportBase {
 public:
  // One scripted respondent. With Fails set, NextRespondent sets an error text and still returns
  // true without beginning a document. With Throws set, it throws after the document has been
  // named, so the batch meets a failure partway through its respondents.
  struct TPerson {
    std::string Name;
    bool Fails = false;
    bool Throws = false;
  };
  explicit TNameReport(std::vector<TPerson> people) : TReportBase(0), people_(std::move(people)) {}

  // StartFails makes Start report the device error. Started counts every Start call, including
  // failing ones, so a test can prove a cancelled destination never reached Start because the
  // count stays 0.
  bool StartFails = false;
  int Started = 0;

  // Start fails when StartFails is set or when no job is given. Create always passes the address
  // of a local int, so in these tests only StartFails makes it fail.
  bool Start(const void* job) override {
    ++Started;
    if (StartFails || job == nullptr) {
      SetErrorText("The output device could not be opened.");
      return false;
    }
    return true;
  }
  // When the respondents run out, the error text is the "none of the selected records" message
  // only if none was ever taken (at_ is 0). Otherwise it is empty, so the normal end of a nonempty
  // batch is not reported. With no people, the first call sets the message, and the run reports it
  // with "0 PDF files were created."
  bool NextRespondent() override {
    if (at_ >= people_.size()) {
      SetErrorText(at_ == 0 ? "None of the selected records can produce this report." : "");
      return false;
    }
    // The index moves on before the Throws and Fails checks, so a failing respondent is never
    // taken again on the next call.
    const TPerson& p = people_[at_++];
    // The document name is set before any failure, so a respondent that throws has still named its
    // document.
    SetDocumentName(p.Name);
    if (p.Throws) throw std::runtime_error("cannot decode " + p.Name + ".jpg");
    if (p.Fails) {
      SetErrorText("The report text of " + p.Name + " cannot be read.");
      return true;
    }
    render::TBasePrinter& d = Device();
    d.BeginDoc(true, 100, false, " ", 0);
    render::TFontSpec font;
    font.Name = "Arial";
    font.Size = 12;
    d.SetFont(0, font);
    d.StartPage();
    d.GotoXY(1000, 1000);
    // An empty name still writes text on the page. The batch test expects such a respondent to be
    // saved as "PDF.pdf".
    d.WriteText(p.Name.empty() ? "nameless" : p.Name);
    d.EndPage();
    // The section callback is optional and is only called when one is set.
    if (Callbacks.Section) Callbacks.Section(1, 1);
    return true;
  }

 private:
  std::vector<TPerson> people_;
  std::size_t at_ = 0;
};

// What the run asked and said, answered from a script.
struct TScript {
  std::optional<std::string> File;    // the save dialog's answer
  std::optional<std::string> Folder;  // the folder browser's answer
  bool Replace = true;
  bool Open = false;
  // Progressed is incremented before the comparison, so it is at least 1 and the default 0 never
  // cancels. With 2, the first call returns true and the second returns false.
  int CancelAtProgress = 0;  // the n-th progress call presses Cancel

  // Every question is recorded in the order asked, prefixed by its kind. Tests can then check both
  // the order and the exact wording.
  std::vector<std::string> Asked;  // "file FOLDER|NAME|FILTER", "folder TITLE|AT", "replace Q", ...
  std::vector<std::string> Errors;
  std::vector<std::string> Informed;
  std::vector<std::string> Opened;
  std::vector<platform::TMailMessage> Mails;
  // By default the mail layer answers with a kMailProgram hand-over and empty texts. The
  // MapiControl test treats that outcome as success.
  platform::TMailResult MailAnswer{platform::TMailHandOver::kMailProgram, "", ""};
  int Progressed = 0;

  // Each callback captures this, records what it was asked and returns the scripted answer. The
  // script must therefore outlive both the returned object and the CreatePdfFiles call that uses
  // it.
  report::TPdfFilesAsk Ask() {
    report::TPdfFilesAsk ask;
    ask.ChooseFile = [this](const std::string& folder, const std::string& name,
                            const std::string& filter) {
      Asked.push_back("file " + folder + "|" + name + "|" + filter);
      return File;
    };
    ask.ChooseFolder = [this](const std::string& title, const std::string& at) {
      Asked.push_back("folder " + title + "|" + at);
      return Folder;
    };
    ask.AskReplace = [this](const std::string& q) {
      Asked.push_back("replace " + q);
      return Replace;
    };
    ask.AskOpen = [this](const std::string& q) {
      Asked.push_back("open " + q);
      return Open;
    };
    ask.Inform = [this](const std::string& t) { Informed.push_back(t); };
    ask.Error = [this](const std::string& t) { Errors.push_back(t); };
    // Returns false exactly on the CancelAtProgress-th call, which is how Cancel is pressed in the
    // progress message.
    ask.Progress = [this](const std::string&) { return ++Progressed != CancelAtProgress; };
    ask.OpenFile = [this](const std::string& path) {
      Opened.push_back(path);
      return true;
    };
    ask.Mail = [this](const platform::TMailMessage& m) {
      Mails.push_back(m);
      return MailAnswer;
    };
    return ask;
  }
};

// Email and Folder are passed to CreatePdfFiles as lvalues and read back afterwards. The tests
// show Folder rewritten, for example to the chosen folder with a trailing slash.
struct TRun {
  bool Result = false;
  bool Email = false;
  std::string Folder;
};

// The paper choice is always Letter. The job is a dummy int whose non-null address lets Start
// succeed, and no report texts are passed.
TRun Create(TNameReport& report, TScript& script, const std::string& fileName, bool email,
            const std::string& folder) {
  TRun run;
  run.Email = email;
  run.Folder = folder;
  bool letter = true;
  int job = 0;
  run.Result = report::CreatePdfFiles(run.Email, report, &job, fileName, letter, run.Folder,
                                      nullptr, script.Ask());
  return run;
}

// The names in a folder, sorted.
std::vector<std::string> FilesIn(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A file counts as sound only when qpdf --check exits with 0 and its output contains no WARNING
// line.
bool QpdfClean(const std::string& path) {
  const testsupport::TProgramRun check = RunProgram({"/usr/bin/qpdf", "--check", path});
  return check.Code == 0 && check.Out.find("WARNING") == std::string::npos;
}

// Passing "-" as the output makes pdftotext write the extracted text to standard output.
std::string TextOf(const std::string& path) {
  return RunProgram({"/usr/bin/pdftotext", path, "-"}).Out;
}

// With an empty file name the folder browser is used. It starts at the given folder with its
// trailing slash removed, and each file is named after its document name. The empty name becomes
// PDF.pdf.
TEST(PdfFiles, ABatchIsNamedAfterItsReportsInTheChosenFolder) {
  TTempDir dir;
  TNameReport report({{"Caf\xE9: Bar"}, {""}, {"O'Hara"}});
  TScript script;
  script.Folder = dir.Path();
  const TRun run = Create(report, script, "", false, "/start/here/");

  EXPECT_TRUE(run.Result);
  EXPECT_EQ(run.Folder, dir.Path() + "/");
  ASSERT_FALSE(script.Asked.empty());
  // Only the first question is checked, so later questions do not affect this test.
  EXPECT_EQ(script.Asked[0], "folder Choose the folder for the PDF files|/start/here");
  const std::vector<std::string> names{"Cafe__Bar.pdf", "O_Hara.pdf", "PDF.pdf"};
  EXPECT_EQ(FilesIn(dir.Path()), names);
  for (const std::string& name : names) {
    ASSERT_TRUE(dir.Exists(name)) << name;
    EXPECT_TRUE(QpdfClean(dir.File(name))) << name;
  }
  EXPECT_NE(TextOf(dir.File("O_Hara.pdf")).find("O'Hara"), std::string::npos);
  EXPECT_EQ(script.Informed, std::vector<std::string>{"3 PDF files were created."});
  EXPECT_TRUE(script.Errors.empty());
  EXPECT_TRUE(script.Mails.empty());
}

// A.pdf exists and replacing is declined, so only B.pdf is made. With one file made, the run
// offers to open it instead of reporting a count. That gives three questions: folder, replace,
// open.
TEST(PdfFiles, ADeclinedReplaceLeavesTheFileAsItWasAndIsNotCounted) {
  TTempDir dir;
  const std::string kept = dir.Write("A.pdf", "the user's own file");
  TNameReport report({{"A"}, {"B"}});
  TScript script;
  script.Folder = dir.Path();
  script.Replace = false;
  script.Open = true;
  const TRun run = Create(report, script, "", false, "");

  EXPECT_TRUE(run.Result);
  EXPECT_EQ(dir.Read("A.pdf"), "the user's own file");
  // Nothing else: no temporary file beside them, none written and deleted.
  EXPECT_EQ(FilesIn(dir.Path()), (std::vector<std::string>{"A.pdf", "B.pdf"}));
  ASSERT_EQ(script.Asked.size(), 3u);
  EXPECT_EQ(script.Asked[1],
            "replace The file " + kept + " already exists.\n\nDo you want to replace it?");
  // One file made: offered to open, like a single report.
  EXPECT_EQ(script.Asked[2], "open The PDF file was saved as " + dir.File("B.pdf") +
                                 ".\n\nWould you like to open it now?");
  EXPECT_EQ(script.Opened, std::vector<std::string>{dir.File("B.pdf")});
  EXPECT_TRUE(script.Informed.empty());
  EXPECT_TRUE(script.Errors.empty());
}

TEST(PdfFiles, ABatchOfOneOpensWithTheDesktop) {
  TTempDir dir;
  const std::string log = dir.File("xdg-open.argv");
  const std::string standIn =
      dir.Write("bin/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$@\" > " + log + "\n");
  // The script must be executable for the lookup through PATH to run it.
  fs::permissions(standIn, fs::perms::owner_all);
  const std::string oldPath = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
  ::setenv("PATH", (dir.File("bin") + ":" + oldPath).c_str(), 1);

  TNameReport report({{"Only"}});
  TScript script;
  script.Folder = dir.File("out");
  fs::create_directories(*script.Folder);
  script.Open = true;
  report::TPdfFilesAsk ask = script.Ask();
  // With no OpenFile callback, opening falls to the desktop opener found on PATH. The script
  // records the argument it was given.
  ask.OpenFile = nullptr;
  bool email = false;
  bool letter = false;
  std::string folder;
  int job = 0;
  EXPECT_TRUE(report::CreatePdfFiles(email, report, &job, "", letter, folder, nullptr, ask));
  ::setenv("PATH", oldPath.c_str(), 1);
  // The paper flag passed in is left as it was: false stays false.
  EXPECT_FALSE(letter);
  EXPECT_EQ(dir.Read("xdg-open.argv"), dir.File("out/Only.pdf") + "\n");
}

// A nonempty file name means a single report. The save dialog is opened at the start folder, with
// the proposed name and filter in the expectation. The file is saved at the path the dialog
// returns, replacing the old content.
TEST(PdfFiles, ASingleReportIsSavedWhereTheDialogSays) {
  TTempDir dir;
  dir.Write("chosen.pdf", "old");
  TNameReport report({{"Ignored for single"}});
  TScript script;
  script.File = dir.File("chosen.pdf");
  const TRun run = Create(report, script, "Caf\xE9: Bar.txt", false, "/start/");

  EXPECT_TRUE(run.Result);
  ASSERT_GE(script.Asked.size(), 1u);
  EXPECT_EQ(script.Asked[0], "file /start/|Cafe__Bar.pdf|PDF files (*.pdf)|*.pdf");
  // The dialog has asked about replacing: no second question.
  for (const std::string& a : script.Asked) EXPECT_NE(a.rfind("replace", 0), 0u) << a;
  EXPECT_TRUE(QpdfClean(dir.File("chosen.pdf")));
  // Folder becomes the chosen file's folder with a trailing slash.
  EXPECT_EQ(run.Folder, dir.Path() + "/");
  EXPECT_EQ(script.Asked.back().rfind("open ", 0), 0u);
}

// A name typed in the save dialog (UTF-8) loses its accents, not its letters.
TEST(PdfFiles, ATypedNameKeepsItsPlainLetters) {
  TTempDir dir;
  TNameReport report({{"X"}});
  TScript script;
  // The dialog's folder ends up holding only the reduced name, not the typed one.
  script.File = dir.File("M\u00fcller B\u00e9r\u00e9.pdf");
  EXPECT_TRUE(Create(report, script, "X", false, "").Result);
  EXPECT_EQ(FilesIn(dir.Path()), std::vector<std::string>{"Muller_Bere.pdf"});
}

// Each case pairs the respondents with the single error expected. Where a count follows, it is
// joined to the error by a blank line. A failing Start reports its own text with no count.
TEST(PdfFiles, ARunThatMakesNothingSaysWhyAndStillCounts) {
  const struct {
    const char* Name;
    std::vector<TNameReport::TPerson> People;
    bool StartFails;
    std::string Error;
    std::vector<std::string> Files;
  } cases[] = {
      {"no producible respondent",
       {},
       false,
       "None of the selected records can produce this report.\n\n0 PDF files were created.",
       {}},
      {"the report cannot start", {{"A"}}, true, "The output device could not be opened.", {}},
      {"a report fails in the batch",
       {{"A"}, {"B", true}, {"C"}},
       false,
       "The report text of B cannot be read.\n\n1 PDF files were created.",
       {"A.pdf"}},
      {"a report throws in the batch",
       {{"A"}, {"B"}, {"C", false, true}},
       false,
       "cannot decode C.jpg\n\n2 PDF files were created.",
       {"A.pdf", "B.pdf"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TTempDir dir;
    TNameReport report(c.People);
    report.StartFails = c.StartFails;
    TScript script;
    script.Folder = dir.Path();
    script.Open = true;
    const TRun run = Create(report, script, "", false, "");
    // The run returns true even when nothing was made; only a cancelled destination returns false.
    EXPECT_TRUE(run.Result);
    EXPECT_EQ(script.Errors, std::vector<std::string>{c.Error});
    EXPECT_EQ(FilesIn(dir.Path()), c.Files);
    // No offer to open after a failure, and no count message besides.
    for (const std::string& a : script.Asked) EXPECT_NE(a.rfind("open", 0), 0u) << a;
    EXPECT_TRUE(script.Informed.empty());
  }
}

// The chosen "folder" is a plain file, so the output path under it cannot be created. The error
// names that intended path.
TEST(PdfFiles, AFolderThatCannotTakeTheFileIsToldAndNotOffered) {
  TTempDir dir;
  const std::string notAFolder = dir.Write("plain", "x");
  TNameReport report({{"A"}});
  TScript script;
  script.Folder = notAFolder;
  script.Open = true;
  const TRun run = Create(report, script, "", false, "");
  EXPECT_TRUE(run.Result);
  ASSERT_EQ(script.Errors.size(), 1u);
  EXPECT_NE(script.Errors[0].find("plain/A.pdf"), std::string::npos) << script.Errors[0];
  for (const std::string& a : script.Asked) EXPECT_NE(a.rfind("open", 0), 0u) << a;
}

TEST(PdfFiles, CancellingTheDestinationProducesNothing) {
  TNameReport report({{"A"}});
  // Both optionals are empty, so both the save dialog and the folder browser answer Cancel.
  TScript script;  // both dialogs answer Cancel
  EXPECT_FALSE(Create(report, script, "", false, "/x/").Result);
  // The first call takes the batch path (empty name) and the second the single path (a name). Both
  // return false without Start being called.
  EXPECT_FALSE(Create(report, script, "Name", false, "/x/").Result);
  EXPECT_EQ(report.Started, 0);
}

// Cancel comes on the second progress call. Although e-mail was asked for, no mail is sent and no
// error is shown.
TEST(PdfFiles, CancelInTheProgressMessageEndsTheBatch) {
  TTempDir dir;
  TNameReport report({{"A"}, {"B"}, {"C"}});
  TScript script;
  script.Folder = dir.Path();
  script.CancelAtProgress = 2;  // while B is being made
  const TRun run = Create(report, script, "", true, dir.Path());
  EXPECT_TRUE(run.Result);
  EXPECT_TRUE(script.Mails.empty());
  EXPECT_TRUE(script.Errors.empty());
}

// With e-mail and a folder given, no question is asked. The attachments lie in a new subfolder of
// the given folder whose name starts with TMPEM, in respondent order.
TEST(PdfFiles, MailAttachesEveryReportFromOneNewFolder) {
  TTempDir dir;
  TNameReport report({{"C"}, {"A"}, {"B"}});
  TScript script;
  const TRun run = Create(report, script, "", true, dir.Path());
  EXPECT_TRUE(run.Result);
  EXPECT_TRUE(run.Email);
  EXPECT_EQ(run.Folder, dir.Path() + "/");  // the user's folder, not the mail's
  ASSERT_EQ(script.Mails.size(), 1u);
  const std::vector<std::string>& files = script.Mails[0].Attachments;
  ASSERT_EQ(files.size(), 3u);
  // The subfolder is taken from the first attachment; every attachment is then expected inside it.
  const fs::path folder = fs::path(files[0]).parent_path();
  EXPECT_EQ(folder.parent_path(), fs::path(dir.Path()));
  EXPECT_EQ(folder.filename().string().rfind("TMPEM", 0), 0u);
  for (std::size_t i = 0; i < 3; ++i) {
    // "CAB"[i] gives the respondent letter expected at position i.
    EXPECT_EQ(files[i], (folder / (std::string(1, "CAB"[i]) + ".pdf")).string());
    EXPECT_TRUE(QpdfClean(files[i]));
  }
  EXPECT_TRUE(script.Asked.empty());
  EXPECT_TRUE(script.Errors.empty());
}

TEST(PdfFiles, NoFailedHandOverIsSilent) {
  const struct {
    const char* Name;
    platform::TMailResult Answer;
    bool FolderFails;
    std::string Error;
  } cases[] = {
      {"saved only",
       {platform::TMailHandOver::kSaved, "/m/message.eml", "xdg-open failed"},
       false,
       "The message could only be saved as /m/message.eml."},
      {"nothing", {platform::TMailHandOver::kFailed, "", "disk full"}, false, "disk full"},
      {"no mail folder", {}, true, "The folder for the e-mail message could not be made: no room"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TTempDir dir;
    TNameReport report({{"A"}});
    TScript script;
    script.MailAnswer = c.Answer;
    report::TPdfFilesAsk ask = script.Ask();
    // A folder-making callback that throws stands for a mail folder that cannot be created. Its
    // message is appended to the fixed error text, and no mail is attempted.
    if (c.FolderFails) {
      ask.MakeMailFolder = [](const std::string&) -> std::string {
        throw std::runtime_error("no room");
      };
    }
    bool email = true;
    bool letter = true;
    std::string folder = dir.Path();
    int job = 0;
    // The script would cancel either dialog, yet the run succeeds, so the e-mail path with a
    // folder given asks no destination.
    EXPECT_TRUE(report::CreatePdfFiles(email, report, &job, "A", letter, folder, nullptr, ask));
    EXPECT_EQ(script.Errors, std::vector<std::string>{c.Error});
    EXPECT_EQ(script.Mails.size(), c.FolderFails ? 0u : 1u);
  }
}

// The paper chosen reaches the caller before the report starts.
TEST(PdfFiles, ThePaperChosenIsToldBeforeTheReportStarts) {
  for (const bool letter : {true, false}) {
    TTempDir dir;
    TNameReport report({{"A"}});
    TScript script;
    script.Folder = dir.Path();
    report::TPdfFilesAsk ask = script.Ask();
    std::vector<std::string> told;
    // Each call records how many times Start had run by then. "at start 0" therefore proves the
    // paper is told before Start, and only once.
    ask.PaperChosen = [&](bool chosen) {
      told.push_back(std::string(chosen ? "Letter" : "A4") + " at start " +
                     std::to_string(report.Started));
    };
    bool email = false;
    bool paper = letter;
    std::string folder;
    int job = 0;
    EXPECT_TRUE(report::CreatePdfFiles(email, report, &job, "", paper, folder, nullptr, ask));
    EXPECT_EQ(told,
              std::vector<std::string>{std::string(letter ? "Letter" : "A4") + " at start 0"});
  }
}

TEST(PdfFiles, ADeclinedDocumentLeavesTheDeviceReadyForTheNext) {
  TTempDir dir;
  // One device is reused for two documents. The first is discarded and the second kept, which
  // checks that discarding leaves the device able to write the next one.
  report::TPdfFileDevice device;
  for (const bool keep : {false, true}) {
    ASSERT_TRUE(device.BeginDoc(true, 100, false, " ", 0));
    device.StartPage();
    device.EndPage();
    // The output folder and name are set after the pages and before EndDoc. The kept file exists
    // only after EndDoc, under these names.
    device.OutputDir = dir.Path() + "/";
    device.OutputName = keep ? "kept.pdf" : "dropped.pdf";
    if (!keep) device.DiscardDocument();
    device.EndDoc();
  }
  EXPECT_FALSE(dir.Exists("dropped.pdf"));
  EXPECT_TRUE(QpdfClean(dir.File("kept.pdf")));
}

// TMapiControl's fields as the message the mail layer is given, and its
// events for each way the hand-over ends.
TEST(MapiControl, FieldsBecomeTheMessageAndEachOutcomeItsEvent) {
  // kSaved maps to error 102 and kFailed to error 2. The mail program and opened outcomes both
  // count as success, and no case raises OnUserAbort.
  const struct {
    platform::TMailHandOver How;
    std::string Event;
  } cases[] = {
      {platform::TMailHandOver::kMailProgram, "success"},
      {platform::TMailHandOver::kOpened, "success"},
      {platform::TMailHandOver::kSaved, "error 102"},
      {platform::TMailHandOver::kFailed, "error 2"},
  };
  for (const auto& c : cases) {
    render::TMapiControl mapi;
    mapi.Subject = "S";
    mapi.Body = "B";
    mapi.FromName = "Me";
    mapi.FromAdress = "me@example.com";
    mapi.Recipients = {"to@example.com"};
    mapi.CopyTo = {"cc@example.com"};
    mapi.BlindCopyTo = {"bcc@example.com"};
    mapi.AttachedFiles = {"/a/One.pdf", "/b/Two.pdf"};
    platform::TMailMessage sent;
    mapi.Transport = [&](const platform::TMailMessage& m) {
      sent = m;
      return platform::TMailResult{c.How, "", ""};
    };
    std::string event;
    mapi.OnSuccess = [&](render::TMapiControl&) { event = "success"; };
    mapi.OnUserAbort = [&](render::TMapiControl&) { event = "abort"; };
    mapi.OnMapiError = [&](render::TMapiControl&, int32_t code) {
      event = "error " + std::to_string(code);
    };
    mapi.Send();
    EXPECT_EQ(event, c.Event);
    EXPECT_EQ(sent.Subject, "S");
    EXPECT_EQ(sent.Body, "B");
    EXPECT_EQ(sent.FromName, "Me");
    EXPECT_EQ(sent.FromAddress, "me@example.com");
    EXPECT_EQ(sent.To, std::vector<std::string>{"to@example.com"});
    EXPECT_EQ(sent.Cc, std::vector<std::string>{"cc@example.com"});
    EXPECT_EQ(sent.Bcc, std::vector<std::string>{"bcc@example.com"});
    EXPECT_EQ(sent.Attachments, mapi.AttachedFiles);
    // DisplayFileName gives each attachment's file name without its folder, in the same order.
    EXPECT_EQ(mapi.DisplayFileName(), (std::vector<std::string>{"One.pdf", "Two.pdf"}));
    // Clear empties the fields and the attachments, so DisplayFileName also becomes empty.
    mapi.Clear();
    EXPECT_TRUE(mapi.Subject.empty() && mapi.Recipients.empty() && mapi.AttachedFiles.empty() &&
                mapi.DisplayFileName().empty());
  }
}

}  // namespace

namespace {

// The full report of the demo installation, set up as `vantora-cli report`
// sets it up, written through CreatePdfFiles: the same bytes as the verb's.
TEST(PdfFilesOfTheDemo, TheFileIsTheOneTheReportVerbWrites) {
  TTempDir dir;
  const std::string home = dir.File("home");
  // Both the command-line run and this test work on a copy, so the demo installation itself is
  // left as it was.
  fs::copy(VTA_DEMO_HOME, home, fs::copy_options::recursive);
  // The first respondent the installation lists.
  const testsupport::TProgramRun list =
      RunProgram({VTA_CLI_PATH, "db", "list"}, {{"VANTORA_HOME", home}});
  ASSERT_EQ(list.Code, 0) << list.Err;
  // The first 16 characters of the list output are taken as the first record's ID.
  const std::string recId = list.Out.substr(0, 16);
  const testsupport::TProgramRun verb = RunProgram(
      {VTA_CLI_PATH, "report", "--out", dir.File("verb"), recId}, {{"VANTORA_HOME", home}});
  ASSERT_EQ(verb.Code, 0) << verb.Err;
  const std::vector<std::string> written = FilesIn(dir.File("verb"));
  ASSERT_EQ(written.size(), 1u);

  ::setenv("VANTORA_HOME", home.c_str(), 1);
  cli::TCliDatabase db = cli::OpenCliDatabase();
  ASSERT_TRUE(db.DB->IsOpen());
  TSettings& settings = *db.Settings;
  settings.SeedOptions();
  settings.LoadMessages();
  TVtaTagDatabase tags(*db.DB);
  TOptionsTagSettings tagSettings(settings.Options(), &settings.WorkingOptions());
  std::ostringstream tagErrors;
  cli::LoadPrintTags(tags, tagSettings, settings, tagErrors);
  const cli::TPrintArgs args;
  // The query holds only the position of the one record loaded, and the iterator takes ownership
  // of it.
  auto query = std::make_unique<store::TVtaQuery>(*db.DB);
  int32_t position = 0;
  TRecImage image;
  ASSERT_TRUE(db.DB->LoadByRecID(position, image, cli::RecIdOfText(recId)));
  query->Add(position);
  store::TVtaIterator iterator(std::move(query));
  report::TFullReport rpt(cli::PrintLanguage(args, settings), report::ReportContextOf(settings),
                          settings.WorkingOptions());
  report::TFullReportJob job;
  job.PaperSize = cli::PrintPaper(args, settings);
  job.Iterator = &iterator;
  job.Programs = RegisteredProgramList(settings);
  job.Texts = &settings.Loc()->Report();
  // Tags are loaded on demand for each record ID the report asks for.
  job.LoadTag = [&](const TRecID& id) {
    TTag tag;
    LoadTag(tags, tag, id);
    return tag;
  };

  TScript script;
  script.Folder = dir.File("dialog");
  fs::create_directories(*script.Folder);
  bool email = false;
  bool letter = true;
  std::string folder;
  ASSERT_TRUE(
      report::CreatePdfFiles(email, rpt, &job, "", letter, folder, job.Texts, script.Ask()));
  // Errors.front() is only evaluated when the expectation fails, which means the list is not
  // empty.
  EXPECT_TRUE(script.Errors.empty()) << script.Errors.front();
  EXPECT_EQ(FilesIn(dir.File("dialog")), written);
  // Comparing with == inside EXPECT_TRUE means a mismatch prints no file bytes.
  EXPECT_TRUE(dir.Read("dialog/" + written[0]) == dir.Read("verb/" + written[0]));
}

}  // namespace
