// Printing from the window program end to end, on the offscreen platform over
// a copy of the demo installation: New Report, a questionnaire answered with
// "Save and Print" chosen, the print dialog for the saved record, its View
// (the preview renders that respondent) and its Create PDF (the file checked
// with qpdf and pdftotext).

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QMap>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <deque>
#include <functional>
#include <memory>
#include <set>

#include "app/ControlDM.h"
#include "app/MainMenu.h"
#include "config/Startup.h"
#include "config/ui/UiText.h"
#include "records/WizFlow.h"
#include "records/ui/WizShare.h"
#include "records/ui/Wizard.h"
#include "render/ui/PrPreview.h"
#include "render/ui/ScreenDevice.h"
#include "report/ui/RptDlg.h"
#include "store/VtaDB.h"

namespace {

// Answers the windows as a person would. Message boxes (through the shared
// seam) are recorded in Seen: questions are answered Yes. A modal window gets
// the next queued step when its objectName (or, for Qt's own dialogs, its
// class name) matches; steps may open further modal windows, which are
// answered the same way. Anything else is recorded as "unexpected:<name>"
// and closed; the PDF run's progress message is left alone.
class TAnswerer {
 public:
  QStringList Seen;
  std::deque<std::pair<QString, std::function<void(QDialog*)>>> Steps;

  TAnswerer() {
    configui::SetMessageBoxForTesting(
        [this](QWidget*, configui::TBoxKind kind, const QString& text) {
          Seen << text;
          switch (kind) {
            case configui::TBoxKind::YesNo:
            case configui::TBoxKind::YesNoCancel:
            case configui::TBoxKind::YesNoDefaultNo:
              return int(QMessageBox::Yes);
            default:
              return int(QMessageBox::Ok);
          }
        });
    Tick();
  }
  ~TAnswerer() { configui::SetMessageBoxForTesting({}); }
  TAnswerer(const TAnswerer&) = delete;
  TAnswerer& operator=(const TAnswerer&) = delete;

  void Then(const QString& window, std::function<void(QDialog*)> step) {
    Steps.emplace_back(window, std::move(step));
  }
  QString All() const { return Seen.join("|"); }

 private:
  static QString NameOf(QWidget* w) {
    return w->objectName().isEmpty() || w->objectName() == "QFileDialog"
               ? QString::fromLatin1(w->metaObject()->className())
               : w->objectName();
  }

  // Qt never fires a timer again while its own handler runs, and a step
  // runs inside the handler: every tick is a timer of its own, set before
  // the step, so windows a step opens are answered too.
  void Tick() {
    QTimer::singleShot(20, &ticks_, [this] { Tick(); });
    Answer();
  }

  void Answer() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || working_.count(modal) != 0) return;
    if (modal->objectName() == "PdfProgress") return;  // the run updates and closes it
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      Seen << box->text();
      modal->close();
      return;
    }
    auto* dialog = qobject_cast<QDialog*>(modal);
    const QString name = NameOf(modal);
    if (dialog && !Steps.empty() && Steps.front().first == name) {
      auto step = Steps.front().second;
      Steps.pop_front();
      Seen << name;
      working_.insert(dialog);
      step(dialog);
      working_.erase(dialog);
      return;
    }
    Seen << "unexpected:" + name;
    if (dialog)
      dialog->reject();
    else
      modal->close();
  }

  std::set<QWidget*> working_;  // dialogs a step is still driving
  QObject ticks_;               // pending ticks go with it
};

bool CopyTree(const QString& from, const QString& to) {
  return QProcess::execute("cp", {"-R", from + "/.", to}) == 0;
}

// A copy of the demo installation the program uses (VANTORA_HOME) while the
// object lives.
class TDemoHome {
 public:
  TDemoHome() : copied_(CopyTree(VTA_DEMO_HOME, dir_.path())) {
    qputenv("VANTORA_HOME", dir_.path().toUtf8());
  }
  ~TDemoHome() { qunsetenv("VANTORA_HOME"); }
  TDemoHome(const TDemoHome&) = delete;
  TDemoHome& operator=(const TDemoHome&) = delete;
  bool Copied() const { return copied_; }

 private:
  QTemporaryDir dir_;
  bool copied_;
};

// A stand-in xdg-open first on PATH that writes its arguments to `log`, so
// "open the finished file" reaches no desktop.
class TFakeOpener {
 public:
  explicit TFakeOpener(const QString& log) : oldPath_(qgetenv("PATH")) {
    QFile script(bin_.filePath("xdg-open"));
    ok_ = script.open(QIODevice::WriteOnly) &&
          script.write(("#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + log + "'\n").toUtf8()) > 0;
    script.close();
    ok_ = ok_ && script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("PATH", bin_.path().toUtf8() + ":" + oldPath_);
  }
  ~TFakeOpener() { qputenv("PATH", oldPath_); }
  TFakeOpener(const TFakeOpener&) = delete;
  TFakeOpener& operator=(const TFakeOpener&) = delete;
  bool Ok() const { return ok_; }

 private:
  QTemporaryDir bin_;
  QByteArray oldPath_;
  bool ok_ = false;
};

bool StartForm(app::TMainForm& form) {
  form.FormCreate();
  bool done = false;
  QObject::connect(&form, &app::TMainForm::startupDone, [&] { done = true; });
  form.show();
  return QTest::qWaitFor([&] { return done || form.StartupFailed(); }, 20000) &&
         !form.StartupFailed();
}

void KeyToFocus(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QWidget* w = QApplication::focusWidget();
  QVERIFY2(w, "nothing has the focus");
  QTest::keyClick(w->window()->windowHandle(), static_cast<Qt::Key>(key), modifiers);
}

// The behavioural-style questionnaire by keyboard: Enter up to the name page,
// `name` (male), Enter up to the first group, 24 groups answered, then "Save
// and Print" chosen by its accelerator and Enter to save.
void EnterAndSaveAndPrint(wizui::TWizForm* wiz, const QString& name) {
  QApplication::setActiveWindow(wiz);
  QVERIFY(QTest::qWaitForWindowActive(wiz));
  for (int guard = 0; wiz->CurrentPage() != WizPage::kNameGender && guard < 10; ++guard)
    KeyToFocus(Qt::Key_Return);
  QCOMPARE(wiz->CurrentPage(), WizPage::kNameGender);
  QTest::keyClicks(QApplication::focusWidget(), name);
  KeyToFocus(Qt::Key_M, Qt::AltModifier);
  QTest::qWait(150);  // the accelerator's click lands after the release
  KeyToFocus(Qt::Key_Return);
  for (int guard = 0; wiz->CurrentPage() != WizPage::kORBFrames && guard < 10; ++guard)
    KeyToFocus(Qt::Key_Return);
  QCOMPARE(wiz->CurrentPage(), WizPage::kORBFrames);
  for (int item = 0; item < 24; ++item) {
    KeyToFocus(Qt::Key_0 + 1 + item % 4);
    KeyToFocus(Qt::Key_0 + 1 + (item + 3) % 4);
    KeyToFocus(Qt::Key_Return);
  }
  QCOMPARE(wiz->CurrentPage(), WizPage::kPrintSave);
  KeyToFocus(Qt::Key_P, Qt::AltModifier);
  QTest::qWait(150);
  QVERIFY(wiz->Shared()->SaveAndPrint());
  KeyToFocus(Qt::Key_Return);  // Save: the print dialog opens and closes in here
}

QString Run(const QString& program, const QStringList& args, int* exitCode = nullptr) {
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(program, args);
  if (!p.waitForFinished(60000)) return "(did not finish)";
  if (exitCode) *exitCode = p.exitCode();
  return QString::fromUtf8(p.readAll());
}

}  // namespace

class PrintFlowTest : public QObject {
  Q_OBJECT
 private slots:
  void SaveAndPrintViewsAndMakesAPdfOfTheNewRespondent();
};

// Two new respondents saved with "Save and Print" in one wizard session: the
// print dialog opens for each record just saved. The first one's View shows
// its report in the preview, which stays open over the wizard when the
// dialog closes. The second one's Create PDF offers the report's own name in
// the folder last used and writes a sound PDF holding the name; the offer to
// open it goes to the desktop's opener with that file.
void PrintFlowTest::SaveAndPrintViewsAndMakesAPdfOfTheNewRespondent() {
  TDemoHome home;
  QVERIFY(home.Copied());
  QTemporaryDir out;
  QVERIFY(out.isValid());
  const QString openLog = out.filePath("opened.log");
  TFakeOpener opener(openLog);
  QVERIFY(opener.Ok());
  const QString viewed = "Marisol", saved = "Anselm";
  QTemporaryDir pdfDir;  // only the report goes here
  TAnswerer answer;

  int previewPages = 0;
  bool previewShown = false;
  QString previewStatus, previewTitle, offered, chosen;
  QMap<QString, QStringList> storedIds;  // first name: identities
  int fullDialogs = 0;
  auto fullDialog = [&](QDialog* d) {
    auto* view = d->findChild<QPushButton*>("ViewBtn");
    auto* pdf = d->findChild<QPushButton*>("CreatePdfBtn");
    QVERIFY(qobject_cast<reportui::TPrintDialogForm*>(d) && view && pdf);
    if (!view->isHidden() && view->isEnabled() && !pdf->isHidden() && pdf->isEnabled())
      ++fullDialogs;
  };
  answer.Then("WizForm", [&](QDialog* d) {
    auto* wiz = qobject_cast<wizui::TWizForm*>(d);
    QVERIFY(wiz);
    QListWidget* list = wiz->Shared()->ProgramList();
    for (int i = 0; i < list->count(); ++i)
      if (list->item(i)->text() == "Behavioral Style Report") list->setCurrentRow(i);
    QVERIFY(list->currentItem() && list->currentItem()->text() == "Behavioral Style Report");
    list->setFocus();
    EnterAndSaveAndPrint(wiz, viewed);
    QCOMPARE(wiz->CurrentPage(), WizPage::kDoMore);  // saved, printed, cleared
    // The preview outlived the dialog; its report is the saved respondent's.
    auto* preview = wiz->findChild<renderui::TPrPreviewScr*>();
    QVERIFY2(preview, qPrintable(answer.All()));
    QTRY_VERIFY(!preview->Rendering());
    previewShown = preview->isVisible();
    previewPages = preview->PageCount();
    QVERIFY(preview->Device() != nullptr);
    QCOMPARE(preview->Device()->Pages().Count(), previewPages);
    auto* status = preview->findChild<QLabel*>("StatusSection2");
    auto* title = preview->findChild<QLabel*>("StatusSection1");
    QVERIFY(status && title);
    previewStatus = status->text();
    previewTitle = title->text();
    // A picture of it for a person to look at.
    preview->grab().save(QDir(VTA_SHOT_DIR).filePath("print-flow-preview.png"));
    preview->close();
    // Enter Another: the same program again, this time for a PDF file.
    QApplication::setActiveWindow(wiz);
    QVERIFY(QTest::qWaitForWindowActive(wiz));
    QTRY_VERIFY(QApplication::focusWidget() != nullptr);
    KeyToFocus(Qt::Key_Return);
    EnterAndSaveAndPrint(wiz, saved);
    QCOMPARE(wiz->CurrentPage(), WizPage::kDoMore);
    d->reject();
  });
  answer.Then("PrintDialogForm", [&](QDialog* d) {
    fullDialog(d);
    d->findChild<QPushButton*>("ViewBtn")->click();  // renders, then the dialog closes
  });
  answer.Then("PrintDialogForm", [&](QDialog* d) {
    fullDialog(d);
    // Saved on Letter paper: the save dialog opens in the folder last used,
    // proposing the report's own name.
    d->findChild<QRadioButton*>("SaveRadio")->setChecked(true);
    d->findChild<QRadioButton*>("LetterRadio")->setChecked(true);
    answer.Then("QFileDialog", [&](QDialog* f) {
      auto* chooser = qobject_cast<QFileDialog*>(f);
      QVERIFY(chooser);
      QVERIFY(!chooser->selectedFiles().isEmpty());
      offered = chooser->selectedFiles().constFirst();
      f->accept();  // QFileDialog's own accept, as its Save button
      if (chooser->result() == QDialog::Accepted) chosen = chooser->selectedFiles().constFirst();
    });
    d->findChild<QPushButton*>("CreatePdfBtn")->click();
  });

  {
    app::TMainForm form;
    QVERIFY(StartForm(form));
    app::TControlData& cd = form.ControlData();
    const auto destroy = qScopeGuard([&] {
      form.close();
      cd.ControlDataDestroy();
    });
    for (Cfg2::TSectionedConfigFile* store :
         {static_cast<Cfg2::TSectionedConfigFile*>(&cd.Settings()->Options()),
          static_cast<Cfg2::TSectionedConfigFile*>(&cd.Settings()->WorkingOptions())})
      store->WriteString("REPORT_OPTIONS", "PDFLASTPATH", pdfDir.path().toStdString());
    answer.Seen.clear();
    cd.Act("NewReportAct")->trigger();
    QVERIFY2(answer.Steps.empty(), qPrintable(answer.All()));
    QVERIFY2(!answer.All().contains("unexpected"), qPrintable(answer.All()));
    QCOMPARE(answer.Seen.count("PrintDialogForm"), 2);
    QCOMPARE(fullDialogs, 2);
    // The respondents of those names the database now holds.
    const std::unique_ptr<store::TVtaQuery> names = cd.DB()->QueryByKey(store::kKeyName);
    for (int32_t i = 0; i < names->Count(); ++i) {
      TRecImage image;
      if (cd.DB()->GetRecord(names->Ref(i), image) && image.Kind() == kKindRespondent)
        storedIds[QString::fromStdString(image.FirstName())]
            << QString::fromStdString(image.RecID().KeyText());
    }
    // The folder chosen is kept for the next run.
    QCOMPARE(QDir(QString::fromStdString(
                 cd.Settings()->Options().ReadString("REPORT_OPTIONS", "PDFLASTPATH", ""))),
             QDir(pdfDir.path()));
  }
  QCOMPARE(storedIds.value(viewed).size(), 1);
  QCOMPARE(storedIds.value(saved).size(), 1);

  // The preview showed the first respondent's report.
  QVERIFY(previewShown);
  QVERIFY2(previewPages > 0, qPrintable(QString::number(previewPages)));
  QVERIFY2(previewStatus.contains(viewed), qPrintable(previewStatus + " / " + previewTitle));

  // The PDF of the second: named after its report, in the chosen folder, the
  // only file there, sound, holding the name.
  QVERIFY2(QFileInfo(offered).dir() == QDir(pdfDir.path()), qPrintable(offered));
  QVERIFY2(QFileInfo(offered).fileName().contains(saved), qPrintable(offered));
  QCOMPARE(chosen, offered);
  QCOMPARE(QDir(pdfDir.path()).entryList(QDir::Files), QStringList(QFileInfo(chosen).fileName()));
  int code = -1;
  const QString check = Run(QPDF, {"--check", chosen}, &code);
  QVERIFY2(code == 0 && !check.contains("WARNING"), qPrintable(check));
  const QString pages = Run(QPDF, {"--show-npages", chosen}, &code);
  QCOMPARE(code, 0);
  QVERIFY2(pages.trimmed().toInt() > 0, qPrintable(pages));
  const QString text = Run(PDFTOTEXT, {"-enc", "UTF-8", chosen, "-"}, &code);
  QCOMPARE(code, 0);
  QVERIFY2(text.contains(saved), qPrintable(text.left(2000)));
  QVERIFY(!text.contains(viewed));

  // One file written: the run offered to open it, and the opener got it.
  QFile log(openLog);
  QVERIFY2(log.open(QIODevice::ReadOnly), qPrintable(answer.All()));
  QCOMPARE(QString::fromUtf8(log.readAll()).trimmed(), chosen);

  // The name carries the stored record's identity, as `report` names it.
  const QString id = storedIds.value(saved).constFirst();
  QVERIFY(id != QString(16, '0'));
  QVERIFY2(QFileInfo(offered).fileName().contains(id), qPrintable(offered + " / " + id));
}

QTEST_MAIN(PrintFlowTest)
#include "PrintFlowTest.moc"
