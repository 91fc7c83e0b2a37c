// vantora: the main program of Vantora 7.

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>

#include "app/ControlDM.h"
#include "app/MainMenu.h"
#include "app/PrevInst.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  app::TPrevInst prevInst(QFileInfo(QApplication::applicationFilePath()).fileName().toUpper());
  if (!prevInst.Check()) return 0;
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
  form.showMaximized();
  const int code = QApplication::exec();
  form.ControlData().ControlDataDestroy();
  return code;
}
