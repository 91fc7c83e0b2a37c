/*
 * Builds and runs the sample reports dialog. The constructor lists the registered programs,
 * restores the last program and gender from the working options, and localizes the window. OK, or
 * a double-click, turns the selection into a group::TSampleChoice and saves it to both option
 * stores. It then builds the sample record and passes it as a one-record selection to the
 * context's print-dialog callback. ShowSampleReports runs the dialog modally, so that callback
 * fires from inside exec().
 */
#include "group/ui/rptSampFm.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>
#include <string>
#include <utility>

#include "config/Cfg2.h"
#include "config/Startup.h"
#include "config/ui/LocalizeComponent.h"
#include "config/ui/UiText.h"
#include "records/Progs.h"
#include "records/ScoreTEK.h"
#include "store/VtaIter.h"

namespace groupui {

namespace {

constexpr const char* kSection = "REPORT_OPTIONS";

}  // namespace

TSampleRptContext SampleRptContextOf(TSettings& settings,
                                     TSampleRptContext::TOpenPrintDialog openPrintDialog) {
  TSampleRptContext c;
  c.Settings = &settings;
  // The constructor copes with a null list: it then shows no programs and keeps OK disabled.
  c.Programs = RegisteredProgramList(settings);
  c.OpenPrintDialog = std::move(openPrintDialog);
  return c;
}

TSampleRptDlg::TSampleRptDlg(TSampleRptContext context, QWidget* parent)
    : QDialog(parent), c_(std::move(context)) {
  setObjectName("SampleRptDlg");
  setWindowTitle(QStringLiteral("Sample Reports"));
  TOptions& working = c_.Settings->WorkingOptions();

  auto* outer = new QVBoxLayout(this);
  programs_ = new QListWidget(this);
  programs_->setObjectName("ProgramList");
  auto* label = new QLabel(QStringLiteral("Select which sample report:"), this);
  label->setObjectName("SelectLbl");
  label->setBuddy(programs_);
  outer->addWidget(label);
  outer->addWidget(programs_, 1);

  auto* gender = new QGroupBox(QStringLiteral("Gender"), this);
  gender->setObjectName("GenderGrp");
  auto* genderLayout = new QHBoxLayout(gender);
  male_ = new QRadioButton(QStringLiteral("&Male"), gender);
  male_->setObjectName("MaleRadio");
  female_ = new QRadioButton(QStringLiteral("&Female"), gender);
  female_->setObjectName("FemaleRadio");
  auto* genders = new QButtonGroup(this);
  genders->addButton(male_);
  genders->addButton(female_);
  genderLayout->addWidget(male_);
  genderLayout->addWidget(female_);
  genderLayout->addStretch(1);
  outer->addWidget(gender);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  ok_ = new QPushButton(QStringLiteral("&OK"), this);
  ok_->setObjectName("OkBtn");
  ok_->setDefault(true);
  cancel_ = new QPushButton(QStringLiteral("&Cancel"), this);
  cancel_->setObjectName("CancelBtn");
  buttons->addWidget(ok_);
  buttons->addWidget(cancel_);
  outer->addLayout(buttons);
  connect(ok_, &QPushButton::clicked, this, [this] { accept(); });
  connect(cancel_, &QPushButton::clicked, this, [this] { reject(); });
  connect(programs_, &QListWidget::itemDoubleClicked, this, [this] { accept(); });

  // Localization runs once all fixed controls exist with their object names, and before the
  // program items are added.
  if (configui::LocalizeOnCreate(c_.Settings->Languages())) {
    configui::LocalizeComponent(this, c_.Settings->Languages(), "RPTSAMP");
  }

  (working.ReadBool(kSection, group::kLastSampleMaleKey, true) ? male_ : female_)->setChecked(true);
  // This is the program number saved by the last OK, 0 when none. If no listed program matches,
  // the first row is selected; if several match, the last of them wins.
  const int last = working.ReadInteger(kSection, group::kLastSampleProgramKey, 0);
  int chosen = 0;
  if (c_.Programs != nullptr) {
    for (int i = 0; i < c_.Programs->Count(); ++i) {
      const TProgInfo& program = c_.Programs->Item(i);
      auto* item = new QListWidgetItem(configui::FromAnsi(program.Name), programs_);
      // The program number is kept in Qt::UserRole, so Choice() reads the number rather than the
      // displayed name.
      item->setData(Qt::UserRole, static_cast<int>(program.Number));
      if (program.Number == last) chosen = i;
    }
  }
  // Wide enough for the longest name beside the scroll bar, tall enough for
  // a screenful of the catalogue.
  programs_->setMinimumWidth(programs_->sizeHintForColumn(0) + 2 * programs_->frameWidth() +
                             programs_->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 8);
  // The height is sixteen rows of the first item's height plus the frame on both sides.
  programs_->setMinimumHeight(programs_->sizeHintForRow(0) * 16 + 2 * programs_->frameWidth());
  // Row -1 leaves no current item, which makes accept() return without closing; OK is disabled as
  // well.
  programs_->setCurrentRow(programs_->count() > 0 ? chosen : -1);
  ok_->setEnabled(programs_->count() > 0);
  programs_->setFocus();
}

TSampleRptDlg::~TSampleRptDlg() = default;

group::TSampleChoice TSampleRptDlg::Choice() const {
  group::TSampleChoice choice;
  const QListWidgetItem* item = programs_->currentItem();
  // 0 stands for no selection; accept() never builds a sample in that case because it checks the
  // current item first.
  choice.Program = item != nullptr ? static_cast<int16_t>(item->data(Qt::UserRole).toInt()) : 0;
  choice.Male = male_->isChecked();
  choice.PrintLanguage = c_.Settings->WorkingOptions().PrintLanguage();
  return choice;
}

void TSampleRptDlg::accept() {
  if (programs_->currentItem() == nullptr) return;
  const group::TSampleChoice choice = Choice();
  // The choice goes to both the persistent options and the working copy, so both the next dialog
  // in this session and later sessions start from it.
  for (Cfg2::TSectionedConfigFile* store :
       {static_cast<Cfg2::TSectionedConfigFile*>(&c_.Settings->Options()),
        static_cast<Cfg2::TSectionedConfigFile*>(&c_.Settings->WorkingOptions())}) {
    store->WriteInteger(kSection, group::kLastSampleProgramKey, choice.Program);
    store->WriteBool(kSection, group::kLastSampleMaleKey, choice.Male);
  }
  const TRecImage sample =
      group::MakeSampleRecord(choice, group::RegisteredTEKKeys(c_.Settings->ObjectRegistry()));
  // Closing first hides this modal dialog before the print dialog appears. The callback still runs
  // inside exec(), so this object is alive during it.
  QDialog::accept();
  // The dialog has closed; the print dialog belongs to the dialog's parent.
  if (c_.OpenPrintDialog) {
    // The selection holds only the in-memory sample record, built just above.
    c_.OpenPrintDialog(parentWidget(),
                       std::shared_ptr<store::TRecIterator>(group::SampleSelection(sample)));
  }
}

// Returns once the dialog closes; on OK that is after the print-dialog callback has returned.
void ShowSampleReports(QWidget* parent, TSampleRptContext context) {
  TSampleRptDlg dialog(std::move(context), parent);
  dialog.exec();
}

}  // namespace groupui
