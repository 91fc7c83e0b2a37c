// Printing through real CUPS: the test starts its own cupsd (in a temporary
// folder the "lp" user may write, reached through CUPS_SERVER) with a cups-pdf
// queue as the run's printer, prints from the printing window and from the
// preview, and reads back what CUPS did: a completed job per orientation run
// (lpstat) and cups-pdf's files in ~/PDF, named after our job titles, with the
// right page counts. Then the queue goes: the preview still renders and Print
// says there is no printer. Needs root (cupsd); otherwise every test is
// skipped, saying why.

#include <unistd.h>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSet>
#include <QTest>
#include <QThread>
#include <QTimer>

#include "PrintTestSupport.h"
#include "render/ui/PrPreview.h"
#include "render/ui/PrintForm.h"
#include "render/ui/RunPrinter.h"

namespace {

using namespace printtest;

constexpr const char* kQueue = "VantoraTest";
constexpr const char* kPpd = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";

// Runs argv[0] with the rest as its arguments, waits up to 30 seconds and returns stdout and
// stderr merged into one text; the exit code is stored only when the caller passes `code`.
QString Run(const QStringList& argv, int* code = nullptr) {
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(argv[0], argv.mid(1));
  p.waitForFinished(30000);
  if (code != nullptr) *code = p.exitCode();
  return QString::fromLocal8Bit(p.readAll());
}

class PrintCupsTest : public QObject {
  Q_OBJECT

  std::unique_ptr<testsupport::TTempDir> dir_;
  QProcess cupsd_;
  QString pdfFolder_;
  // PDF paths already seen in pdfFolder_, so NewPdfs can tell which files came from the latest
  // print.
  QSet<QString> before_;
  // Every PDF found since setup; cleanupTestCase deletes these and leaves files that were there
  // before.
  QStringList ours_;
  // Why the tests cannot run; when it is non-empty, init() skips each test with this text.
  QString skip_;

  // `-W completed` lists finished jobs one per line, and empty lines are dropped, so the list's
  // size is the count of completed jobs on the queue.
  QStringList CompletedJobs() {
    return Run({"lpstat", "-W", "completed", "-o", kQueue}).split('\n', Qt::SkipEmptyParts);
  }

  // Waits until CUPS has no job left to do and `count` jobs are completed.
  bool WaitForJobs(int count) {
    // Polls every 250 ms for up to 60 seconds. The pending list is empty both before CUPS has
    // taken a job and after the job ends, so the completed count is what tells the two apart.
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 60000) {
      if (Run({"lpstat", "-o", kQueue}).trimmed().isEmpty() && CompletedJobs().size() >= count)
        return true;
      QThread::msleep(250);
    }
    return false;
  }

  // cups-pdf's files made since the last look, sorted.
  QStringList NewPdfs() {
    QStringList fresh;
    // A file counts as new only if before_ does not hold it. It is then added to before_, so the
    // next call reports only later files, and to ours_, so it is deleted at the end.
    for (const QFileInfo& f : QDir(pdfFolder_).entryInfoList({"*.pdf"}, QDir::Files, QDir::Time)) {
      if (!before_.contains(f.absoluteFilePath())) fresh << f.absoluteFilePath();
    }
    for (const QString& f : fresh) before_.insert(f);
    ours_ << fresh;
    // Sorted by name so callers get a stable order.
    std::sort(fresh.begin(), fresh.end());
    return fresh;
  }

 private slots:
  void initTestCase() {
    // Each missing prerequisite overwrites skip_, so the last one found is the reason given. Setup
    // returns before touching anything.
    if (::geteuid() != 0) {
      skip_ = "starting a cupsd of our own needs root";
      return;
    }
    for (const char* tool : {"/usr/sbin/cupsd", "/usr/sbin/lpadmin", "/usr/bin/lpstat"}) {
      if (!QFileInfo::exists(tool)) skip_ = QString("%1 is not installed").arg(tool);
    }
    if (!QFileInfo::exists(kPpd)) skip_ = QString("cups-pdf is not installed (%1)").arg(kPpd);
    if (!QFileInfo::exists("/usr/lib/cups/backend/cups-pdf")) skip_ = "no cups-pdf backend";
    if (!skip_.isEmpty()) return;

    dir_ = std::make_unique<testsupport::TTempDir>();
    const QString d = QString::fromStdString(dir_->Path());
    // The folders that cups-files.conf names as RequestRoot, TempDir, CacheDir and StateDir.
    for (const char* sub : {"spool", "tmp", "cache", "state"}) QDir(d).mkpath(sub);
    auto write = [&](const QString& name, const QString& text) {
      QFile f(d + "/" + name);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(text.toUtf8());
    };
    // Every folder and log of this cupsd is placed in the temporary folder. ServerBin and DataDir
    // stay on the system paths so the installed backends, the cups-pdf one among them, are used.
    write("cups-files.conf", QString("ServerRoot %1\nRequestRoot %1/spool\nTempDir %1/tmp\n"
                                     "CacheDir %1/cache\nStateDir %1/state\n"
                                     "ErrorLog %1/error_log\nAccessLog %1/access_log\n"
                                     "PageLog %1/page_log\nServerBin /usr/lib/cups\n"
                                     "DataDir /usr/share/cups\nUser lp\nGroup lp\n"
                                     "SystemGroup root\n")
                                 .arg(d));
    // Listens only on a Unix socket in the folder and allows everyone at / and /admin with no
    // authentication, so lpadmin works without a password.
    write("cupsd.conf", QString("Listen %1/cups.sock\nLogLevel info\nBrowsing No\n"
                                "WebInterface No\nDefaultAuthType None\n"
                                "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                "<Location /admin>\n  Order allow,deny\n  Allow all\n"
                                "</Location>\n")
                            .arg(d));
    // cupsd works as "lp" in its folders.
    Run({"chown", "-R", "lp", d});
    // The lp user, as owner, gets full access. Group and others may enter and list the folder, so
    // processes that are not lp can reach the socket inside.
    QFile::setPermissions(d, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                 QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                 QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                 QFileDevice::ExeOther);
    cupsd_.setProcessChannelMode(QProcess::MergedChannels);
    // `-f` keeps cupsd in the foreground so this QProcess owns it and can stop it; `-c` and `-s`
    // choose the two configuration files.
    cupsd_.start("/usr/sbin/cupsd", {"-f", "-c", d + "/cupsd.conf", "-s", d + "/cups-files.conf"});
    QVERIFY(cupsd_.waitForStarted());
    const QString socket = d + "/cups.sock";
    QElapsedTimer timer;
    timer.start();
    while (!QFileInfo::exists(socket) && timer.elapsed() < 15000) QThread::msleep(100);
    QVERIFY2(QFileInfo::exists(socket), qPrintable(QString::fromLocal8Bit(cupsd_.readAll())));
    // CUPS_SERVER sends lpadmin, lpstat and the CUPS client library in this process to this cupsd
    // instead of the system one.
    qputenv("CUPS_SERVER", socket.toLocal8Bit());
    int code = 0;
    // The cups-pdf device with its PPD; `-E` enables the queue and makes it accept jobs.
    const QString out = Run({"lpadmin", "-p", kQueue, "-v", "cups-pdf:/", "-P", kPpd, "-E"}, &code);
    QVERIFY2(code == 0, qPrintable(out));
    // Makes the queue the default; printingWindow expects RunPrinter to name it.
    Run({"lpadmin", "-d", kQueue}, &code);
    QCOMPARE(code, 0);
    pdfFolder_ = QDir::homePath() + "/PDF";
    QDir().mkpath(pdfFolder_);
    // The first look records what was already in ~/PDF. Clearing ours_ keeps those files from
    // being deleted.
    NewPdfs();  // what was there before is not ours
    ours_.clear();
    render::ResetRunPrinter();
  }

  void cleanupTestCase() {
    // Picks up the files of the last test before every file in ours_ is removed.
    NewPdfs();
    for (const QString& f : ours_) QFile::remove(f);
    if (cupsd_.state() != QProcess::NotRunning) {
      // terminate first; kill only if cupsd has not ended after 10 seconds.
      cupsd_.terminate();
      if (!cupsd_.waitForFinished(10000)) cupsd_.kill();
    }
    render::ResetRunPrinter();
  }

  void init() {
    if (!skip_.isEmpty()) QSKIP(qPrintable(skip_));
  }

  void printingWindow() {
    QPrinter* printer = render::RunPrinter();
    QVERIFY(printer != nullptr);
    QCOMPARE(printer->printerName(), QString(kQueue));
    // Completed jobs from earlier tests stay listed, so counts are checked relative to `done`.
    const int done = static_cast<int>(CompletedJobs().size());
    // One report of three pages where 1 marks landscape: portrait, landscape, portrait gives three
    // orientation runs, so three jobs of one page each.
    TFakeRun run({{0, 1, 0}});
    run.Title = "Form Run";
    // Collects the message boxes shown; empty means no error was reported to the user.
    TBoxes boxes;
    renderui::TPrintForm form(run, {nullptr, nullptr, printer}, 1);
    QVERIFY(form.Execute());
    QVERIFY(boxes.Shown.empty());
    QVERIFY(WaitForJobs(done + 3));
    QCOMPARE(static_cast<int>(CompletedJobs().size()), done + 3);
    const QStringList files = NewPdfs();
    QCOMPARE(files.size(), 3);
    for (const QString& f : files) {
      // cups-pdf names each file after its job title, with the space and the colon turned into
      // underscores.
      QVERIFY2(QFileInfo(f).fileName().startsWith("Form_Run__Respondent_A"), qPrintable(f));
      QCOMPARE(ShapeOf(f).Pages, 1);
    }
  }

  void printingWindowCopies() {
    QPrinter* printer = render::RunPrinter();
    const int done = static_cast<int>(CompletedJobs().size());
    TFakeRun run({{0, 0}});
    run.Title = "Copies Run";
    run.Copies = 2;
    renderui::TPrintForm form(run, {nullptr, nullptr, printer}, 1);
    QVERIFY(form.Execute());
    QVERIFY(WaitForJobs(done + 1));
    // One job asking for one copy holds both copies' pages.
    const QStringList files = NewPdfs();
    QCOMPARE(files.size(), 1);
    // Two pages times two copies gives four pages in the single file.
    QCOMPARE(ShapeOf(files[0]).Pages, 4);
  }

  void preview() {
    QPrinter* printer = render::RunPrinter();
    const int done = static_cast<int>(CompletedJobs().size());
    // Pages P P L L P make three runs of 2, 2 and 1 pages, so three jobs.
    TFakeRun run({{0, 0, 1, 1, 0}});
    run.Title = "Preview Run";
    TBoxes boxes;
    renderui::TPrPreviewScr w(run, {nullptr, nullptr, printer}, 1);
    w.show();
    QVERIFY(w.Run(true));
    QTest::mouseClick(w.findChild<QPushButton*>("PrintAllBtn"), Qt::LeftButton);
    QVERIFY(boxes.Shown.empty());
    QVERIFY(WaitForJobs(done + 3));
    QCOMPARE(static_cast<int>(CompletedJobs().size()), done + 3);
    QStringList files = NewPdfs();
    QCOMPARE(files.size(), 3);
    QList<int> pages;
    for (const QString& f : files) {
      QVERIFY2(QFileInfo(f).fileName().startsWith("Preview_Run__Respondent_A"), qPrintable(f));
      pages << ShapeOf(f).Pages;
    }
    // Sorted because the order of the file names need not follow the print order.
    std::sort(pages.begin(), pages.end());
    QCOMPARE(pages, (QList<int>{1, 2, 2}));
  }

  void cancelledJob() {
    // Cancel during the second copy: CUPS gets the job held and cancels it;
    // nothing is printed and nothing stays in the queue.
    QPrinter* printer = render::RunPrinter();
    const int done = static_cast<int>(CompletedJobs().size());
    TFakeRun run({{0, 0}});
    run.Title = "Cancelled Run";
    // Three copies of two pages, so there is a second copy for the watch to catch.
    run.Copies = 3;
    TBoxes boxes;
    renderui::TPrintForm form(run, {nullptr, nullptr, printer}, 1);
    auto* title = form.findChild<QLabel*>("TitlePanel");
    QTimer watch;
    // An interval of 0 fires on every pass of the event loop while Execute runs. This lets Cancel
    // be called as soon as the title reads "Printing copy 2".
    watch.setInterval(0);
    connect(&watch, &QTimer::timeout, &form, [&] {
      if (title->text() == "Printing copy 2") form.Cancel();
    });
    watch.start();
    QVERIFY(!form.Execute());
    QVERIFY(boxes.Shown.empty());
    // The cancelled job still ends up among the completed ones, which is why done + 1 is awaited.
    QVERIFY(WaitForJobs(done + 1));
    QCOMPARE(Run({"lpstat", "-o", kQueue}).trimmed(), QString());
    QVERIFY(NewPdfs().isEmpty());
    // value() gives an empty string when the line is missing, so a missing job fails the check
    // instead of reading past the list.
    const QString last = CompletedJobs().value(done);
    QVERIFY2(!last.isEmpty(), "the cancelled job is listed as done with");
    // The printer's next job is printed, not held as the cancelled one was.
    TFakeRun next({{0, 0}});
    next.Title = "After Cancel";
    renderui::TPrintForm again(next, {nullptr, nullptr, printer}, 1);
    QVERIFY(again.Execute());
    QVERIFY(WaitForJobs(done + 2));
    QCOMPARE(Run({"lpstat", "-o", kQueue}).trimmed(), QString());
    QCOMPARE(NewPdfs().size(), 1);
  }

  void refusedJob_data() {
    QTest::addColumn<bool>("preview");
    QTest::newRow("printing window") << false;
    QTest::newRow("preview") << true;
  }
  void refusedJob() {
    // A queue that rejects jobs: the failure is told, not passed over.
    QFETCH(bool, preview);
    int code = 0;
    Run({"cupsreject", kQueue}, &code);
    QCOMPARE(code, 0);
    // Runs on every exit from the test, including a failed check, so later tests find the queue
    // accepting again.
    auto accept = qScopeGuard([] { Run({"cupsaccept", kQueue}); });
    QPrinter* printer = render::RunPrinter();
    TFakeRun run({{0, 0}});
    TBoxes boxes;
    if (preview) {
      renderui::TPrPreviewScr w(run, {nullptr, nullptr, printer}, 1);
      w.show();
      QVERIFY(w.Run(true));
      QTest::mouseClick(w.findChild<QPushButton*>("PrintAllBtn"), Qt::LeftButton);
    } else {
      renderui::TPrintForm form(run, {nullptr, nullptr, printer}, 1);
      QVERIFY(!form.Execute());
    }
    // Exactly one box for each way of printing; no more, no fewer.
    QCOMPARE(boxes.Shown.size(), size_t{1});
    QVERIFY2(boxes.Shown[0].startsWith("The print job failed: "), qPrintable(boxes.Shown[0]));
    // CUPS's own reason.
    QVERIFY2(boxes.Shown[0].contains("not accepting"), qPrintable(boxes.Shown[0]));
  }

  // Deletes the queue, so it must stay the last test: Qt Test runs the slots in the order they are
  // declared.
  void noQueue() {
    int code = 0;
    Run({"lpadmin", "-x", kQueue}, &code);
    QCOMPARE(code, 0);
    // Reset so that RunPrinter looks again and finds no printer, instead of the one it returned
    // before.
    render::ResetRunPrinter();
    QPrinter* printer = render::RunPrinter();
    QVERIFY(printer == nullptr);
    TFakeRun run({{0, 0}});
    TBoxes boxes;
    renderui::TPrPreviewScr w(run, {nullptr, nullptr, printer}, 1);
    w.show();
    QVERIFY(w.Run(true));
    // Without a printer the preview still renders both pages; only Print reports the problem.
    QCOMPARE(w.PageCount(), 2);
    QTest::mouseClick(w.findChild<QPushButton*>("PrintAllBtn"), Qt::LeftButton);
    QCOMPARE(boxes.Shown, std::vector<QString>{"No printer is installed on this computer."});
  }
};

}  // namespace

QTEST_MAIN(PrintCupsTest)
#include "PrintCupsTest.moc"
