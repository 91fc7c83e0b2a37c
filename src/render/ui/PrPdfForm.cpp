/*
 * Builds the PDF window and the Qt side of a report::TPdfFiles run. QtPdfFilesAsk fills a
 * TPdfFilesAsk with file dialogs, message boxes and a progress message. CreatePdfFiles installs
 * those, and the window when asked, then hands over to report::CreatePdfFiles. The window copies
 * its radio choices into the run, lets the run choose a destination and produce the files, and
 * closes only after that.
 */
#include "render/ui/PrPdfForm.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QVBoxLayout>
#include <memory>

#include "config/ui/LocalizeComponent.h"
#include "config/ui/UiText.h"

namespace renderui {

namespace {

// Adds a radio button owned by `parent` to `layout` under the given object name.
QRadioButton* Radio(QWidget* parent, QLayout* layout, const char* name, const char* text) {
  auto* r = new QRadioButton(QString::fromUtf8(text), parent);
  r->setObjectName(name);
  layout->addWidget(r);
  return r;
}

QPushButton* Button(QWidget* parent, QLayout* layout, const char* name, const char* text) {
  auto* b = new QPushButton(QString::fromUtf8(text), parent);
  b->setObjectName(name);
  // Not auto-default, so Enter reaches the OK button that is made default in the constructor.
  b->setAutoDefault(false);
  layout->addWidget(b);
  return b;
}

// The run's questions and messages are UTF-8.
QString Screen(const std::string& text) {
  return QString::fromStdString(text);
}

// "&Cancel" becomes "Cancel". Every ampersand is removed, so a doubled "&&" disappears as well.
QString WithoutAccelerator(QString text) {
  return text.remove(QLatin1Char('&'));
}

}  // namespace

TRptPDFFrm::TRptPDFFrm(report::TPdfFiles& run, TLanguages* languages, QWidget* parent)
    : QDialog(parent), run_(run) {
  setObjectName("RptPDFFrm");
  setWindowTitle(QStringLiteral("Create PDF File(s)"));
  auto* outer = new QVBoxLayout(this);
  auto* groups = new QHBoxLayout;
  auto* output = new QGroupBox(QStringLiteral("Output"), this);
  output->setObjectName("OutputGrp");
  auto* outputLayout = new QVBoxLayout(output);
  fileRB_ = Radio(output, outputLayout, "FileRB", "&Save to file");
  emailRB_ = Radio(output, outputLayout, "EmailRB", "&Email");
  auto* paper = new QGroupBox(QStringLiteral("Paper"), this);
  paper->setObjectName("PaperGrp");
  auto* paperLayout = new QVBoxLayout(paper);
  letterRB_ = Radio(paper, paperLayout, "LetterRB", "&Letter");
  a4RB_ = Radio(paper, paperLayout, "A4RB", "A&4");
  auto* delivery = new QButtonGroup(this);
  delivery->addButton(fileRB_);
  delivery->addButton(emailRB_);
  auto* sizes = new QButtonGroup(this);
  sizes->addButton(letterRB_);
  sizes->addButton(a4RB_);
  groups->addWidget(output);
  groups->addWidget(paper);
  outer->addLayout(groups);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  okBtn_ = Button(this, buttons, "OKBtn", "&OK");
  okBtn_->setDefault(true);
  QPushButton* cancel = Button(this, buttons, "CancelBtn", "&Cancel");
  outer->addLayout(buttons);
  outer->setSizeConstraint(QLayout::SetFixedSize);

  (run_.Email ? emailRB_ : fileRB_)->setChecked(true);
  (run_.Letter ? letterRB_ : a4RB_)->setChecked(true);
  if (languages != nullptr) configui::LocalizeComponent(this, *languages, "PRPDFFORM");

  connect(okBtn_, &QPushButton::clicked, this, [this] { OKBtnClick(); });
  connect(cancel, &QPushButton::clicked, this, [this] {
    // Cancel stores the current choices in the run too, then closes the window as rejected.
    ReadChoices();
    reject();
  });
  fileRB_->setFocus();
}

void TRptPDFFrm::ReadChoices() {
  run_.Email = emailRB_->isChecked();
  run_.Letter = letterRB_->isChecked();
}

void TRptPDFFrm::OKBtnClick() {
  ReadChoices();
  // When no destination is chosen, the window stays open; the choices are already stored in the
  // run.
  if (!run_.ChooseDestination()) return;
  // No second start while the reports are being made.
  setEnabled(false);
  run_.ProducePdfFiles();
  setEnabled(true);
  accept();
}

report::TPdfFilesAsk QtPdfFilesAsk(QWidget* parent, const QString& cancelText) {
  report::TPdfFilesAsk ask;
  ask.ChooseFile = [parent](const std::string& folder, const std::string& name,
                            const std::string& filter) -> std::optional<std::string> {
    // "PDF files (*.pdf)|*.pdf": Qt takes the part before the bar.
    QString qtFilter = Screen(filter);
    // Example: "PDF files (*.pdf)|*.pdf" becomes "PDF files (*.pdf)". Without a bar, indexOf gives
    // -1 and left keeps the whole text.
    qtFilter = qtFilter.left(qtFilter.indexOf(QLatin1Char('|')));
    QFileDialog chooser(parent, QString(), QString::fromStdString(folder), qtFilter);
    chooser.setAcceptMode(QFileDialog::AcceptSave);
    chooser.setDefaultSuffix(QStringLiteral("pdf"));
    chooser.selectFile(QString::fromStdString(name));
    // A cancelled dialog, or one with no selection, yields no path.
    if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty()) {
      return std::nullopt;
    }
    return chooser.selectedFiles().constFirst().toStdString();
  };
  ask.ChooseFolder = [parent](const std::string& title,
                              const std::string& folder) -> std::optional<std::string> {
    const QString chosen =
        QFileDialog::getExistingDirectory(parent, Screen(title), QString::fromStdString(folder));
    // An empty result from the folder browser means it was cancelled.
    if (chosen.isEmpty()) return std::nullopt;
    return chosen.toStdString();
  };
  ask.AskReplace = [parent](const std::string& question) {
    QApplication::beep();
    // Only Yes allows the replacement, and the box's default button is No.
    return configui::ShowBox(parent, configui::TBoxKind::YesNoDefaultNo, Screen(question)) ==
           QMessageBox::Yes;
  };
  ask.AskOpen = [parent](const std::string& question) {
    // No and Cancel both count as false.
    return configui::ShowBox(parent, configui::TBoxKind::YesNoCancel, Screen(question)) ==
           QMessageBox::Yes;
  };
  ask.Inform = [parent](const std::string& text) {
    configui::ShowBox(parent, configui::TBoxKind::Information, Screen(text));
  };
  ask.Error = [parent](const std::string& text) {
    configui::ShowBox(parent, configui::TBoxKind::Error, Screen(text));
  };
  // The mail program may take a moment to come up.
  ask.Mail = [](const platform::TMailMessage& message) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The guard restores the cursor however SendMail returns.
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    return platform::SendMail(message);
  };
  // One progress message for the run, made when first shown.
  auto progress = std::make_shared<std::unique_ptr<QProgressDialog>>();
  // Every copy of this function shares one dialog through the shared holder. A range of 0..0 shows
  // a busy bar without steps, and a minimum duration of 0 shows it at once.
  ask.Progress = [parent, cancelText, progress](const std::string& text) {
    if (!*progress) {
      *progress = std::make_unique<QProgressDialog>(parent);
      (*progress)->setObjectName("PdfProgress");
      (*progress)->setCancelButtonText(cancelText);
      (*progress)->setRange(0, 0);
      (*progress)->setMinimumDuration(0);
      (*progress)->setWindowModality(Qt::WindowModal);
      (*progress)->show();
    }
    // An empty text keeps the last label. processEvents lets Cancel be pressed, and the result is
    // false once it has been.
    if (!text.empty()) (*progress)->setLabelText(Screen(text));
    QCoreApplication::processEvents();
    return !(*progress)->wasCanceled();
  };
  // Frees the dialog, so a later Progress call builds a fresh one.
  ask.ProgressDone = [progress] { progress->reset(); };
  return ask;
}

bool CreatePdfFiles(QWidget* parent, bool showWindow, bool& email, report::TReportBase& report,
                    const void* job, const std::string& fileName, bool& letter, std::string& folder,
                    const TLocConfigSecBase* texts, TLanguages* languages,
                    report::TPdfFilesAsk ask) {
  // The Qt questions are installed only when all three of these members are empty; a partly filled
  // `ask` is used as it is.
  if (!ask.ChooseFile && !ask.ChooseFolder && !ask.Progress) {
    // The progress message's Cancel reads as the window's.
    QWidget holder(parent);
    // An unshown widget carrying the window's object names is localized under the same section.
    // This gives the Cancel text the window's translation without building the window.
    holder.setObjectName("RptPDFFrm");
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"), &holder);
    cancel->setObjectName("CancelBtn");
    if (languages != nullptr) configui::LocalizeComponent(&holder, *languages, "PRPDFFORM");
    ask = QtPdfFilesAsk(parent, WithoutAccelerator(cancel->text()));
  }
  if (showWindow) {
    // The window is shown modally over the run; any result other than Accepted counts as false.
    ask.Window = [parent, languages](report::TPdfFiles& run) {
      TRptPDFFrm window(run, languages, parent);
      return window.exec() == QDialog::Accepted;
    };
  }
  return report::CreatePdfFiles(email, report, job, fileName, letter, folder, texts, ask);
}

}  // namespace renderui
