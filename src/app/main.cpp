// vantora: the main program of Vantora 7.

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <csignal>
#include <memory>

#include "app/ControlDM.h"
#include "app/MainMenu.h"
#include "app/PrevInst.h"
#include "app/StopSignals.h"

int main(int argc, char** argv) {
  // A write past the file-size limit fails with EFBIG and is reported like
  // any other failed write, instead of killing the program half-way.
  std::signal(SIGXFSZ, SIG_IGN);
  QApplication application(argc, argv);
  app::TPrevInst prevInst(QFileInfo(QApplication::applicationFilePath()).fileName().toUpper());
  switch (prevInst.Check()) {
    case app::TPrevInst::TResult::Run:
      break;
    case app::TPrevInst::TResult::OtherAnswered:
      return 0;  // the running instance comes forward
    case app::TPrevInst::TResult::Failed:
      qWarning("vantora: %s", qPrintable(prevInst.Problem()));
      QMessageBox::critical(nullptr, "Vantora 7", prevInst.Problem());
      return 1;
  }
  QApplication::setApplicationName("Vantora 7");
  app::TMainForm form;
  QObject::connect(&prevInst, &app::TPrevInst::bringForward, &form, &app::TMainForm::ComeForward);
  try {
    form.FormCreate();
  } catch (const std::exception& e) {
    QMessageBox::critical(nullptr, "Vantora 7", QString::fromUtf8(e.what()));
    return 1;
  }
  QObject::connect(
      &form, &app::TMainForm::startupFailure, &application, [] { QApplication::exit(1); },
      Qt::QueuedConnection);
  // SIGTERM, SIGINT and SIGHUP close the main window as Exit does, so the
  // data-medium marker, the database's hold and the instance lock go with
  // the process. Every event loop (also of an open dialog) ends first.
  bool stopped = false;
  std::unique_ptr<app::TStopSignals> stop;
  try {
    stop = std::make_unique<app::TStopSignals>();
    QObject::connect(stop.get(), &app::TStopSignals::stopRequested, &application, [&](int signal) {
      qInfo("vantora: signal %d, closing", signal);
      stopped = true;
      form.ControlData().StopRequested();
      QApplication::exit(0);
    });
  } catch (const std::exception& e) {
    qWarning("vantora: %s", e.what());
  }
  form.showMaximized();
  int code = QApplication::exec();
  if (stopped) {
    form.close();
    code = 0;
  }
  form.ControlData().ControlDataDestroy();
  return code;
}
