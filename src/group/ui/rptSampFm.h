#pragma once
// TSampleRptDlg: the sample reports dialog ("Sample Reports"). The user picks
// a report program and a gender; OK makes the sample respondent of that
// program (group::MakeSampleRecord, the name of the print language "LANG"/
// "Print") and hands it, never stored, as a one-record selection to the print
// dialog. The choice is kept in "REPORT_OPTIONS" ("LASTSAMP_NO",
// "LASTSAMP_MALE"). Window section "RPTSAMP" of the form language files.

#include <QDialog>
#include <functional>
#include <memory>

#include "group/rptSamp.h"

class QListWidget;
class QPushButton;
class QRadioButton;
class TProgList;
class TSettings;
namespace store {
class TRecIterator;
}

namespace groupui {

struct TSampleRptContext {
  TSettings* Settings = nullptr;        // required; not owned
  const TProgList* Programs = nullptr;  // not owned; its visible list is offered
  // Opens the print dialog of the report programs over `selection` (the
  // window program passes app::OpenPrintDialog with the full report type).
  using TOpenPrintDialog =
      std::function<void(QWidget* parent, std::shared_ptr<store::TRecIterator> selection)>;
  TOpenPrintDialog OpenPrintDialog;
};

// The context for the installation's catalogue.
TSampleRptContext SampleRptContextOf(TSettings& settings,
                                     TSampleRptContext::TOpenPrintDialog openPrintDialog);

class TSampleRptDlg : public QDialog {
  Q_OBJECT

 public:
  explicit TSampleRptDlg(TSampleRptContext context, QWidget* parent = nullptr);
  ~TSampleRptDlg() override;

  // The sample the controls describe now (print language of the settings).
  group::TSampleChoice Choice() const;

  QListWidget* ProgramList() const { return programs_; }
  QRadioButton* MaleRadio() const { return male_; }
  QRadioButton* FemaleRadio() const { return female_; }

 public slots:
  void accept() override;

 private:
  TSampleRptContext c_;
  QListWidget* programs_ = nullptr;
  QRadioButton* male_ = nullptr;
  QRadioButton* female_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

// Shows the dialog modally; OK opens the print dialog for the sample.
void ShowSampleReports(QWidget* parent, TSampleRptContext context);

}  // namespace groupui
