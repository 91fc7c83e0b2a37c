// The "Create PDF File(s)" window on the offscreen platform, over a copy of
// the demo installation's settings and texts: its two choices going back to
// the caller, OK running the run with Qt's questions (answered by seams), the
// run without the window as the print dialog uses it, and the English and
// German windows, saved as pictures (render-ui-create-pdf-*.png in the
// test's build folder).

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "config/ImpLang.h"
#include "config/LangTable.h"
#include "config/Startup.h"
#include "config/ui/UiText.h"
#include "platform/Mail.h"
#include "render/ui/PrPdfForm.h"
#include "report/RptBase.h"
#include "support/AcceleratorCheck.h"
#include "support/RunProgram.h"
#include "support/StationSource.h"
#include "support/TempDir.h"
#include "support/WindowCheck.h"

namespace {

namespace fs = std::filesystem;

// A copy of the demo installation's settings and texts.
struct TStation {
  // Each test builds its own TStation, so Dir holds a fresh copy of VTA_DEMO_HOME and the
  // settings, language switches and written PDF files of one test stay in that copy.
  testsupport::TTempDir Dir;
  std::unique_ptr<TSettings> Settings;

  // The copy has to be made before Settings is built, because StationSource reads the settings
  // from Dir; LoadMessages then loads the texts that Texts() and the window captions come from.
  TStation() {
    fs::copy(VTA_DEMO_HOME, Dir.Path(),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    Settings = std::make_unique<TSettings>(testsupport::StationSource(Dir.Path()), TStartupHooks{});
    Settings->LoadMessages();
  }
  // QVERIFY in a helper returns only from Switch, so a failed switch is recorded as a failure
  // while the calling test goes on in the previous language.
  void Switch(const char* language) {
    QVERIFY(SwitchScreenLanguage(Settings->Languages(), *Settings->Loc(), Settings->Options(),
                                 &Settings->WorkingOptions(), language));
  }
  // The report section of the loaded texts, the section CreatePdfFiles and TPdfFiles are given in
  // every test here.
  const TLocConfigSecBase* Texts() { return &Settings->Loc()->Report(); }
};

// One page per respondent with the respondent's name.
class TNameReport : public report::TReportBase {
 public:
  // Each call to NextRespondent consumes one name, so the list length is the number of respondents
  // and of PDF files in a batch; an empty list yields none.
  explicit TNameReport(std::vector<std::string> names) : TReportBase(0), names_(std::move(names)) {}
  // Start succeeds only when a job is passed; every test hands in &job, so a null job would end
  // the run at once.
  bool Start(const void* job) override { return job != nullptr; }
  // Returns false once every name has been used, which ends the run. Otherwise it sets the
  // document name before drawing, and that name is what the file names and the open question are
  // built from, as OkWritesTheBatch and WithoutTheWindowOneReportIsOfferedToOpen check.
  bool NextRespondent() override {
    if (at_ >= names_.size()) return false;
    SetDocumentName(names_[at_++]);
    render::TBasePrinter& d = Device();
    // One document with one page per respondent: begin it, set font slot 0, then write the name at
    // 1000, 1000 on a single page.
    d.BeginDoc(true, 100, false, " ", 0);
    render::TFontSpec font;
    font.Name = "Arial";
    font.Size = 12;
    d.SetFont(0, font);
    d.StartPage();
    d.GotoXY(1000, 1000);
    d.WriteText(DocumentName());
    d.EndPage();
    return true;
  }

 private:
  std::vector<std::string> names_;
  // Index of the next name in names_; it only grows, so a TNameReport can be run once.
  std::size_t at_ = 0;
};

// The message boxes shown, answered with `Answer`.
struct TBoxes {
  // The value every box returns. It defaults to Ok, and a test changes it before the box is shown,
  // as the No in the open question does.
  int Answer = QMessageBox::Ok;
  std::vector<std::pair<configui::TBoxKind, QString>> Shown;
  // Every message box shown while this object lives is recorded with its kind and text and
  // answered with Answer instead of being opened. The hook captures this, so the object must
  // outlive every box it answers.
  TBoxes() {
    configui::SetMessageBoxForTesting([this](QWidget*, configui::TBoxKind kind, const QString& t) {
      Shown.emplace_back(kind, t);
      return Answer;
    });
  }
  // An empty function removes the hook, so boxes in later tests are not sent to a destroyed
  // TBoxes.
  ~TBoxes() { configui::SetMessageBoxForTesting({}); }
};

// adjustSize fits the window to its contents before grab, so the picture is not cut at the
// window's default size.
void Snap(QWidget& w, const QString& name) {
  w.adjustSize();
  QVERIFY(w.grab().save(QString(VTA_SHOT_DIR) + "/render-ui-" + name + ".png"));
}

// The Qt questions with the two dialogs answered by the test.
report::TPdfFilesAsk Answered(const std::string& folder, const std::string& file) {
  // Starts from the Qt questions and replaces only the folder and file dialogs, which would
  // otherwise block on the offscreen platform; the other members, among them Mail, stay as
  // QtPdfFilesAsk made them.
  report::TPdfFilesAsk ask = renderui::QtPdfFilesAsk(nullptr, QStringLiteral("Cancel"));
  // The title and start arguments are ignored, and the same folder is returned on every call.
  ask.ChooseFolder = [folder](const std::string&, const std::string&) {
    return std::optional<std::string>(folder);
  };
  ask.ChooseFile = [file](const std::string&, const std::string&, const std::string&) {
    return std::optional<std::string>(file);
  };
  return ask;
}

// Sorted so that the comparison does not depend on the order in which directory_iterator lists the
// files.
std::vector<std::string> FilesIn(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

class PrPdfFormTest : public QObject {
  Q_OBJECT

 private slots:
  // The window shows the caller's choices; Cancel hands the changed ones
  // back and makes nothing.
  void CancelHandsTheChoicesBack() {
    // Cancel makes nothing, so the "/nowhere" folder answer is never used.
    TStation st;
    TNameReport report({"A"});
    bool email = false;
    bool letter = true;
    std::string folder = st.Dir.Path();
    int job = 0;
    // A zero timer fires once CreatePdfFiles has opened the window and its modal loop is
    // processing events. A QVERIFY in here returns only from the lambda, and the test then fails
    // through the checks after the call.
    QTimer::singleShot(0, [] {
      auto* w = qobject_cast<renderui::TRptPDFFrm*>(QApplication::activeModalWidget());
      QVERIFY(w != nullptr);
      // The caller passed email false and letter true, so the file and Letter buttons are checked.
      QVERIFY(w->FileRB()->isChecked() && w->LetterRB()->isChecked());
      w->EmailRB()->setChecked(true);
      w->A4RB()->setChecked(true);
      QTest::mouseClick(w->findChild<QPushButton*>("CancelBtn"), Qt::LeftButton);
    });
    // CreatePdfFiles returns false on Cancel, yet email and letter still receive the choices made
    // in the window, which are Email and A4.
    QVERIFY(!renderui::CreatePdfFiles(nullptr, true, email, report, &job, "", letter, folder,
                                      st.Texts(), &st.Settings->Languages(),
                                      Answered("/nowhere", "")));
    QVERIFY(email);
    QVERIFY(!letter);
  }

  // OK: the folder is asked for, the batch written, the count told in the
  // screen language.
  void OkWritesTheBatch_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("title");
    QTest::newRow("US") << QString("US") << QString("2 PDF files were created.")
                        << QString("Choose the folder for the PDF files");
    QTest::newRow("GR") << QString("GR") << QString("Es wurden 2 PDF-Dateien erstellt.")
                        << QString("Wählen Sie den Ordner für die PDF-Dateien");
  }
  void OkWritesTheBatch() {
    QFETCH(QString, language);
    QFETCH(QString, count);
    QFETCH(QString, title);
    TStation st;
    // The language is switched before the run, so the folder title and the count message come in
    // that language.
    st.Switch(language.toStdString().c_str());
    const std::string out = st.Dir.File("out");
    fs::create_directories(out);
    // The expected names show the first respondent's name turned into a plain file name, with its
    // colon and space each replaced by an underscore.
    TNameReport report({"Caf\xE9: One", "Two"});
    TBoxes boxes;
    bool email = false;
    bool letter = true;
    std::string folder;
    int job = 0;
    QTimer::singleShot(0, [] {
      auto* w = qobject_cast<renderui::TRptPDFFrm*>(QApplication::activeModalWidget());
      QVERIFY(w != nullptr);
      QTest::mouseClick(w->OKBtn(), Qt::LeftButton);
    });
    // Answered(out, "") is overwritten below; only its file dialog and the members from
    // QtPdfFilesAsk are kept.
    report::TPdfFilesAsk ask = Answered(out, "");
    QString asked;
    ask.ChooseFolder = [&](const std::string& t, const std::string&) {
      asked = QString::fromStdString(t);
      return std::optional<std::string>(out);
    };
    QVERIFY(renderui::CreatePdfFiles(nullptr, true, email, report, &job, "", letter, folder,
                                     st.Texts(), &st.Settings->Languages(), ask));
    QCOMPARE(asked, title);
    // The chosen folder comes back to the caller with a trailing slash added.
    QCOMPARE(folder, out + "/");
    QCOMPARE(FilesIn(out), (std::vector<std::string>{"Cafe__One.pdf", "Two.pdf"}));
    for (const std::string& name : FilesIn(out)) {
      // qpdf --check exits with 0 only for a file it can read without errors, so each written file
      // is checked as a whole PDF.
      QCOMPARE(testsupport::RunProgram({QPDF, "--check", out + "/" + name}).Code, 0);
    }
    // Writing the batch shows exactly one box, the count of files written.
    QCOMPARE(boxes.Shown.size(), std::size_t{1});
    QCOMPARE(boxes.Shown[0].second, count);
  }

  // Email chosen in the window: no folder is asked for, the reports go to
  // one message from a new folder.
  void EmailSendsOneMessage() {
    TStation st;
    TNameReport report({"One", "Two"});
    TBoxes boxes;
    bool email = false;
    bool letter = true;
    std::string folder = st.Dir.Path();
    int job = 0;
    // The folder answer is replaced just below, by a dialog that only records that it was called.
    report::TPdfFilesAsk ask = Answered("/never/asked", "");
    bool folderAsked = false;
    ask.ChooseFolder = [&](const std::string&, const std::string&) {
      folderAsked = true;
      return std::optional<std::string>();
    };
    std::vector<platform::TMailMessage> mails;
    ask.Mail = [&](const platform::TMailMessage& m) {
      mails.push_back(m);
      // The result claims the message went to the mail program, so the run goes on as if it had
      // been sent.
      return platform::TMailResult{platform::TMailHandOver::kMailProgram, "", ""};
    };
    QTimer::singleShot(0, [] {
      auto* w = qobject_cast<renderui::TRptPDFFrm*>(QApplication::activeModalWidget());
      QVERIFY(w != nullptr);
      w->EmailRB()->setChecked(true);
      QTest::mouseClick(w->OKBtn(), Qt::LeftButton);
    });
    QVERIFY(renderui::CreatePdfFiles(nullptr, true, email, report, &job, "", letter, folder,
                                     st.Texts(), &st.Settings->Languages(), ask));
    QVERIFY(email);
    QVERIFY(!folderAsked);
    QCOMPARE(mails.size(), std::size_t{1});
    QCOMPARE(mails[0].Attachments.size(), std::size_t{2});
    for (const std::string& file : mails[0].Attachments) {
      // rfind with position 0 tests for a prefix, so each attachment must lie in a folder whose
      // name starts with TMPEM.
      QVERIFY(fs::path(file).parent_path().filename().string().rfind("TMPEM", 0) == 0);
      QCOMPARE(testsupport::RunProgram({QPDF, "--check", file}).Code, 0);
    }
    // Sending by email shows no count message.
    QVERIFY(boxes.Shown.empty());
  }

  // The print dialog's way: no window, one report named by its document
  // name, the offer to open it (declined here).
  void WithoutTheWindowOneReportIsOfferedToOpen() {
    TStation st;
    const std::string file = st.Dir.File("Single.pdf");
    TNameReport report({"Single"});
    TBoxes boxes;
    // No declines the offer to open the file, so nothing is opened.
    boxes.Answer = QMessageBox::No;
    bool email = false;
    bool letter = true;
    std::string folder;
    int job = 0;
    // false skips the window. "Single" is the document name, and the file name comes from
    // ChooseFile, which answers with file.
    QVERIFY(renderui::CreatePdfFiles(nullptr, false, email, report, &job, "Single", letter, folder,
                                     st.Texts(), &st.Settings->Languages(), Answered("", file)));
    QVERIFY(fs::exists(file));
    QCOMPARE(boxes.Shown.size(), std::size_t{1});
    QCOMPARE(boxes.Shown[0].first, configui::TBoxKind::YesNoCancel);
    QCOMPARE(boxes.Shown[0].second, QString::fromStdString("The PDF file was saved as " + file +
                                                           ".\n\nWould you like to open it now?"));
  }

  // Both languages: the texts, nothing cut off, accelerators, a picture.
  void EnglishAndGermanWindows_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("email");
    QTest::newRow("US") << QString("US") << QString("Create PDF File(s)") << QString("&Email");
    QTest::newRow("GR") << QString("GR") << QString("PDF-Datei(en) erstellen")
                        << QString("Per E-&Mail senden");
  }
  void EnglishAndGermanWindows() {
    QFETCH(QString, language);
    QFETCH(QString, caption);
    QFETCH(QString, email);
    TStation st;
    st.Switch(language.toStdString().c_str());
    // The window is only shown here and never runs the report, so the report has no names.
    TNameReport report({});
    int job = 0;
    // The run is built directly with an empty set of questions, since no dialog is asked for while
    // the window is only displayed.
    report::TPdfFiles run(report, &job, st.Texts(), {});
    renderui::TRptPDFFrm w(run, &st.Settings->Languages());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.windowTitle(), caption);
    QCOMPARE(w.EmailRB()->text(), email);
    // ClippedTexts lists texts that do not fit their widgets, and DialogAcceleratorFaults lists
    // accelerator faults in the window titled caption; both lists must be empty.
    const QStringList faults =
        testsupport::ClippedTexts(w) + testsupport::DialogAcceleratorFaults(&w, caption);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    Snap(w, "create-pdf-" + language.toLower());
  }
};

QTEST_MAIN(PrPdfFormTest)
#include "PrPdfFormTest.moc"
