#pragma once
// TMainForm: the main window, a multiple-document frame. While start-up runs
// the curtain covers the client area.

#include <QMainWindow>
#include <memory>

class QMdiArea;
class QLabel;

namespace app {

class TControlData;

class TMainForm : public QMainWindow {
  Q_OBJECT
 public:
  TMainForm();
  ~TMainForm() override;

  // Creates the data module (its steps 1 to 5); throws with the step's text.
  void FormCreate();
  QMdiArea* Mdi() const { return mdi_; }
  QWidget* Curtain() const { return curtain_; }
  TControlData& ControlData() { return *controlData_; }
  // Brings the window forward (a second start asked for it).
  void ComeForward();
  // Whether the start-up sequence failed (the application then ends).
  bool StartupFailed() const { return startupFailed_; }

 signals:
  // The start-up sequence, the about box and the first login are through.
  void startupDone();
  // The start-up sequence failed and its message was shown: the program ends.
  void startupFailure();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void FormActivate();

  QMdiArea* mdi_;
  QWidget* curtain_;
  QLabel* curtainLbl_;
  TControlData* controlData_ = nullptr;
  bool firstActivation_ = true;
  bool startupFailed_ = false;
};

}  // namespace app
