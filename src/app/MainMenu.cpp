/*
 * Main window: a multiple-document area fills the client area, and a curtain panel with a waiting
 * text sits over its viewport. The data module gets a reference to this window, and FormCreate
 * passes its creation on to it. The first show queues FormActivate, which covers the area with the
 * curtain and runs StartUp. On an exception it shows the message, destroys the data module and
 * emits startupFailure; on success it runs AfterStartUp, hides the curtain and emits startupDone.
 * Closing saves through the data module before the sub-windows close.
 */
#include "app/MainMenu.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QTimer>
#include <QVBoxLayout>

#include "app/ControlDM.h"

namespace app {

TMainForm::TMainForm() {
  setObjectName("MainForm");
  setWindowTitle("Vantora 7");
  mdi_ = new QMdiArea(this);
  mdi_->setObjectName("MdiArea");
  setCentralWidget(mdi_);
  // As a child of the viewport the curtain can cover the sub-windows; it gets its size only in
  // FormActivate, when it is shown.
  curtain_ = new QWidget(mdi_->viewport());
  curtain_->setObjectName("CurtainPanel");
  curtain_->setAutoFillBackground(true);
  // The area's own palette, so the filled background matches the empty area.
  curtain_->setPalette(mdi_->palette());
  auto* layout = new QVBoxLayout(curtain_);
  curtainLbl_ = new QLabel("Starting Vantora 7, please wait...", curtain_);
  curtainLbl_->setObjectName("CurtainLbl");
  curtainLbl_->setAlignment(Qt::AlignCenter);
  layout->addWidget(curtainLbl_);
  curtain_->hide();
  controlData_ = new TControlData(*this);
}

TMainForm::~TMainForm() = default;

void TMainForm::FormCreate() {
  controlData_->ControlDataCreate();
}

void TMainForm::ComeForward() {
  qInfo("vantora: asked to come forward");
  if (isMinimized()) showNormal();
  raise();
  activateWindow();
}

void TMainForm::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (firstActivation_) {
    firstActivation_ = false;
    // A zero-delay timer runs FormActivate after this show event returns, so the window is already
    // on screen; the flag limits it to the first show, not later restores.
    QTimer::singleShot(0, this, &TMainForm::FormActivate);
  }
}

void TMainForm::FormActivate() {
  curtain_->setGeometry(mdi_->viewport()->rect());
  curtain_->show();
  curtain_->raise();
  // Paints the curtain now, before StartUp keeps the event loop busy.
  QApplication::processEvents();
  try {
    controlData_->StartUp();
  } catch (const std::exception& e) {
    while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    startupFailed_ = true;
    QMessageBox box(QMessageBox::Critical, windowTitle(), QString::fromUtf8(e.what()),
                    QMessageBox::Ok, this);
    box.setObjectName("StartupErrorBox");
    box.exec();
    controlData_->ControlDataDestroy();  // no lock is left behind
    emit startupFailure();               // the program ends
    return;
  }
  controlData_->AfterStartUp();
  curtain_->hide();
  emit startupDone();
}

void TMainForm::closeEvent(QCloseEvent* event) {
  controlData_->SaveAtClose();
  mdi_->closeAllSubWindows();
  event->accept();
}

}  // namespace app
