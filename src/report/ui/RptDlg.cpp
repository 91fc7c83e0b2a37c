/*
 * Builds and runs a report's print dialog: a print tab with language, PDF, output options and norm
 * standards, a page tab with each program's ordered page list, and a font tab with the font slots
 * and the box, shade and logo colours. The dialog edits settings_, a copy read from the working
 * options at start, and pageEntries_, the list of the program shown; switching program first
 * stores the old list in the working options. Apply merges the controls into the settings and
 * hands them to ApplyPrintSettings with both stores. View, Print, Create PDF and Close all apply
 * first; the output buttons then build a job, pass it to the context's hook and accept.
 */
#include "report/ui/RptDlg.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSet>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <exception>

#include "config/LangTable.h"
#include "config/LocU.h"
#include "config/MsgFormat.h"
#include "config/Startup.h"
#include "config/ui/LocalizeComponent.h"
#include "config/ui/UiText.h"
#include "platform/PathResolver.h"
#include "records/Progs.h"
#include "records/ScoreTEK.h"
#include "report/ui/PageOptForms.h"
#include "report/ui/TekNADlg.h"

namespace reportui {

namespace {

using configui::FromAnsi;
using configui::ToAnsi;

// Row r of the font list is slot r + 1 and settings_.Fonts[r], which is why FontSetting subtracts
// one.
constexpr const char* kFontSlotNames[report::kFontSlots] = {
    "Heading - Title 1",    "Heading - Title 2", "Heading - Title 3",
    "Heading - Text",       "Title Page - Name", "Title Page - Company",
    "Title Page - Date",    "Introduction Text", "Body Text",
    "Subheading",           "Tag - Slogan",      "Tag - Company",
    "Tag - Address/Locale", "Tag - Tele/Fax",    "Tag - E-mail",
    "Copyright line",       "Page number",       "Quotes"};
// Combo index i stands for report::kPagesUpChoices[i].
constexpr const char* kPagesUpNames[6] = {"Print 1 Up",      "Print 2 Up: 2x1", "Print 4 Up: 2x2",
                                          "Print 6 Up: 3x2", "Print 9 Up: 3x3", "Print 16 Up: 4x4"};

// Stored colours hold red in the low byte.
QColor ToQColor(uint32_t c) {
  // Red sits in bits 0–7, green in 8–15, blue in 16–23, so 0x0000FF is pure red.
  return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                static_cast<int>((c >> 16) & 0xFF));
}
// Alpha is dropped; only the 24 colour bits survive.
uint32_t FromQColor(const QColor& c) {
  return static_cast<uint32_t>(c.red()) | (static_cast<uint32_t>(c.green()) << 8) |
         (static_cast<uint32_t>(c.blue()) << 16);
}

// With auto-default off, Enter goes to the default button chosen at the end of the constructor,
// not to whichever button has focus. With a null layout the caller places the button.
QPushButton* Button(QWidget* parent, QLayout* layout, const char* name, const char* text) {
  auto* b = new QPushButton(QString::fromUtf8(text), parent);
  b->setObjectName(name);
  b->setAutoDefault(false);
  if (layout != nullptr) layout->addWidget(b);
  return b;
}

template <class T>
T* Named(T* widget, const char* name) {
  widget->setObjectName(name);
  return widget;
}

void Swatch(QLabel* label, uint32_t color) {
  QPixmap p(40, 16);
  p.fill(ToQColor(color));
  label->setPixmap(p);
}

// "ColorA".."ColorP" = blue, green, red as 6 hex digits.
std::vector<std::string> CustomColorLines() {
  // At most sixteen slots, lettered A to P; pure red in slot 0 becomes "ColorA=0000FF", since red
  // is the low byte.
  std::vector<std::string> lines;
  for (int i = 0; i < QColorDialog::customCount() && i < 16; ++i) {
    const uint32_t c = FromQColor(QColorDialog::customColor(i));
    char hex[8];
    std::snprintf(hex, sizeof hex, "%06X", c & 0xFFFFFF);
    lines.push_back(std::string("Color") + static_cast<char>('A' + i) + "=" + hex);
  }
  return lines;
}

void LoadCustomColors(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    // A line needs "Color", a slot letter and '=' at position 6, then hex: "ColorC=00FF00" sets
    // slot 2 to green. A letter outside A–P or unreadable hex skips the line.
    if (line.size() < 8 || line.compare(0, 5, "Color") != 0 || line[6] != '=') continue;
    const int i = line[5] - 'A';
    bool ok = false;
    const uint32_t c = QString::fromStdString(line.substr(7)).toUInt(&ok, 16);
    if (ok && i >= 0 && i < 16) QColorDialog::setCustomColor(i, ToQColor(c));
  }
}

QChar AcceleratorOf(const QString& text) {
  // Finds the first single '&' with a character after it and steps over "&&", a literal ampersand;
  // "Pr&int" gives 'i', and text with no mnemonic gives a null QChar. The letter is lowercased so
  // comparisons ignore case.
  for (qsizetype i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '&') continue;
    if (text[i + 1] != '&') return text[i + 1].toLower();
    ++i;
  }
  return QChar();
}

// The standards' labels are program names: each gets the first of its letters
// that no other caption of the dialog uses.
void GiveAccelerators(QWidget* dialog, const QTabWidget* tabs, const std::vector<QLabel*>& labels) {
  // Letters already taken, lowercased.
  QSet<QChar> used;
  // The labels share their letters with the first tab and the dialog's buttons.
  auto take = [&](const QWidget* w, const QString& text) {
    // Controls on any tab after the first do not count, since the standards' labels sit on the
    // first tab.
    for (int i = 1; i < tabs->count(); ++i)
      if (tabs->widget(i)->isAncestorOf(w)) return;
    const QChar c = AcceleratorOf(text);
    if (!c.isNull()) used.insert(c);
  };
  for (const QAbstractButton* b : dialog->findChildren<QAbstractButton*>()) take(b, b->text());
  for (const QLabel* l : dialog->findChildren<QLabel*>()) take(l, l->text());
  for (const QGroupBox* g : dialog->findChildren<QGroupBox*>()) take(g, g->title());
  // Every tab caption counts, whichever tab it names.
  for (int i = 0; i < tabs->count(); ++i) {
    const QChar c = AcceleratorOf(tabs->tabText(i));
    if (!c.isNull()) used.insert(c);
  }
  for (QLabel* label : labels) {
    QString text = label->text();
    // Ampersands in a program name are doubled so they show as themselves, and the loop steps over
    // each doubled pair.
    text.replace(QStringLiteral("&"), QStringLiteral("&&"));
    for (qsizetype i = 0; i < text.size(); ++i) {
      if (text[i] == '&') {
        ++i;
        continue;
      }
      const QChar c = text[i].toLower();
      // The first free letter or digit gets the '&' and is reserved for the labels that follow:
      // with 'p' taken, "Prog:" becomes "P&rog:" when 'r' is free. A label with no free character
      // gets no mnemonic.
      if (c.isLetterOrNumber() && !used.contains(c)) {
        used.insert(c);
        text.insert(i, '&');
        break;
      }
    }
    label->setText(text);
  }
}

}  // namespace

TPrintDialogForm::TPrintDialogForm(TPrintDialogContext context, QWidget* parent)
    : QDialog(parent), c_(std::move(context)) {
  setObjectName("PrintDialogForm");
  setWindowTitle(QStringLiteral("Print Report"));
  TSettings& settings = *c_.Settings;
  // Kept for the per-slot font size ranges and for restoring the fonts.
  defaultsIni_ = settings.Config().Resolve("System/DEFAULTS.INI");
  // settings_ is the dialog's own copy; nothing reaches an option store before Apply.
  settings_ = report::ReadReportSettings(settings.WorkingOptions(), settings.Konst(), defaultsIni_);
  // A context language of 0 or above overrides the stored one.
  if (c_.Language >= 0) settings_.Language = c_.Language;
  // Loaded before any colour dialog opens so the stored custom colours appear in it; AskColor
  // copies them back.
  LoadCustomColors(settings_.CustomColors);

  // Words used in titles, list entries and the font sample rather than shown on a control of their
  // own.
  settingsCaption_ = new TWindowText(this, "SettingsCaptionTxt", "Report Options");
  noneText_ = new TWindowText(this, "NoneTxt", "(none)");
  builtInText_ = new TWindowText(this, "BuiltInNormTxt", "DAD (built-in norms)");
  sampleText_ = new TWindowText(this, "SampleTxt", "%s, %s points, %s");
  styleWords_[0] = new TWindowText(this, "RegularTxt", "Regular");
  styleWords_[1] = new TWindowText(this, "BoldTxt", "Bold");
  styleWords_[2] = new TWindowText(this, "ItalicTxt", "Italic");
  styleWords_[3] = new TWindowText(this, "UnderlineTxt", "Underline");

  // The programs whose pages are configured.
  if (c_.ProgList != nullptr) {
    // Settings-only mode takes every program of the list. Otherwise the requested programs the
    // list knows are kept once each, in first-seen order: {3, 3, 9} with 9 unknown gives {3}.
    if (c_.SettingsOnly) {
      for (int i = 0; i < c_.ProgList->Count(); ++i)
        programNumbers_.push_back(c_.ProgList->Item(i).Number);
    } else {
      for (int32_t n : c_.Programs)
        if (c_.ProgList->Find(n) != nullptr &&
            std::find(programNumbers_.begin(), programNumbers_.end(), n) == programNumbers_.end())
          programNumbers_.push_back(n);
    }
  }

  auto* outer = new QVBoxLayout(this);
  tabs_ = Named(new QTabWidget(this), "PageControl");
  auto* printTab = Named(new QWidget, "PrintSheet");
  auto* pageTab = Named(new QWidget, "PageSheet");
  auto* fontTab = Named(new QWidget, "FontSheet");
  // Tab captions are kept as the pages' window titles, and after LocalizeComponent each tab takes
  // its page's title as it then stands.
  printTab->setWindowTitle(QStringLiteral("Pr&int"));
  pageTab->setWindowTitle(QStringLiteral("Pa&ge Settings"));
  fontTab->setWindowTitle(QStringLiteral("Fo&nts/Colors"));
  BuildPrintTab(printTab);
  BuildPageTab(pageTab);
  BuildFontTab(fontTab);
  tabs_->addTab(printTab, printTab->windowTitle());
  tabs_->addTab(pageTab, pageTab->windowTitle());
  tabs_->addTab(fontTab, fontTab->windowTitle());
  outer->addWidget(tabs_);

  auto* buttons = new QHBoxLayout;
  setupPrinter_ = Button(this, buttons, "SetupPrinterBtn", "&Setup Printer");
  buttons->addStretch();
  createPdf_ = Button(this, buttons, "CreatePdfBtn", "Create PD&F");
  view_ = Button(this, buttons, "ViewBtn", "&View");
  print_ = Button(this, buttons, "PrintBtn", "&Print");
  close_ = Button(this, buttons, "CloseBtn", "&Close");
  outer->addLayout(buttons);
  connect(setupPrinter_, &QPushButton::clicked, this, [this] {
    if (c_.SetupPrinter) c_.SetupPrinter(this);
  });
  connect(createPdf_, &QPushButton::clicked, this, [this] { CreatePdfBtnClick(); });
  connect(view_, &QPushButton::clicked, this, [this] { ViewBtnClick(); });
  connect(print_, &QPushButton::clicked, this, [this] { PrintBtnClick(); });
  connect(close_, &QPushButton::clicked, this, [this] { CloseBtnClick(); });

  // Without PDF output the group and its button go; the options take its place.
  if (!settings.WorkingOptions().AllowPdf()) {
    // pdfGroup_ exists here only because BuildPrintTab ran above.
    pdfGroup_->hide();
    createPdf_->hide();
  }

  configui::LocalizeComponent(this, settings.Languages(), "RPTDLG");
  for (int i = 0; i < tabs_->count(); ++i) tabs_->setTabText(i, tabs_->widget(i)->windowTitle());

  // Filled after the texts: their entries are words of the section.
  languages_ = report::ReportLanguages(settings.Config().Resolve("Text"),
                                       settings.WorkingOptions().AllowIe(),
                                       settings.Loc() ? &settings.Loc()->Report() : nullptr);
  for (const report::TReportLanguage& l : languages_) language_->addItem(FromAnsi(l.Name));
  // Filling and setting the combo happen before the language signal is connected, so neither
  // reloads a page list; LoadProgram at the end shows the first one.
  language_->setCurrentIndex(report::LanguageEntryOf(languages_, settings_.Language));
  // The page titles follow the report language.
  connect(language_, &QComboBox::currentIndexChanged, this, [this] { LoadProgram(shownProgram_); });

  if (c_.ProgList != nullptr) {
    // The built-in norm record follows the first configured program, or program 0 when there is
    // none.
    const int32_t normProgram =
        report::NormProgramFor(*c_.ProgList, programNumbers_.empty() ? 0 : programNumbers_.front());
    const std::unique_ptr<TTEKKey> key =
        TTEKKey::FromFile(settings.Config().Resolve("System/TEKKEY.DAT"), normProgram);
    // The localized "(none)" and built-in norm words become list entries, which is why this comes
    // after LocalizeComponent.
    standards_ = report::StandardListsOf(*c_.ProgList, settings_.Language, c_.Standards,
                                         report::BuiltInNormRecord(*key), settings.WorkingOptions(),
                                         ToAnsi(noneText_->Text()), ToAnsi(builtInText_->Text()));
  }
  auto* grid = static_cast<QGridLayout*>(standardsGroup_->layout());
  std::vector<QLabel*> standardLabels;
  for (const report::TStandardList& list : standards_) {
    // Row and combo follow the list's position in standards_; Apply and Job copy currentIndex back
    // by that position.
    const int row = static_cast<int>(standardCombos_.size());
    auto* combo = new QComboBox(standardsGroup_);
    combo->setObjectName(QString("StandardCombo%1").arg(list.Type));
    // The type is also kept as a property so StandardCombo can find a combo by type rather than by
    // row.
    combo->setProperty("standardType", list.Type);
    for (const report::TStandardRecord& e : list.Entries) combo->addItem(FromAnsi(e.Name));
    combo->setCurrentIndex(list.Chosen);
    auto* label = new QLabel(FromAnsi(list.Label) + QStringLiteral(":"), standardsGroup_);
    label->setObjectName(QString("StandardLbl%1").arg(list.Type));
    label->setBuddy(combo);
    standardLabels.push_back(label);
    grid->addWidget(label, row, 0);
    grid->addWidget(combo, row, 1);
    standardCombos_.push_back(combo);
  }
  standardsGroup_->setVisible(!standards_.empty());
  // Runs after localization and after the labels exist, so the letters it avoids are the
  // translated ones.
  GiveAccelerators(this, tabs_, standardLabels);

  // Settings-only mode opens on the page tab with Close alone and as default; otherwise the print
  // tab shows and Print is default.
  if (c_.SettingsOnly) {
    setWindowTitle(settingsCaption_->Text());
    for (QPushButton* b : {setupPrinter_, createPdf_, view_, print_}) b->hide();
    tabs_->setCurrentIndex(1);
    close_->setDefault(true);
  } else {
    tabs_->setCurrentIndex(0);
    print_->setDefault(true);
  }
  // Shows the first program's pages, or an empty list without programs.
  LoadProgram(programNumbers_.empty() ? -1 : 0);
  fonts_->setCurrentRow(0);
  ShowColors();
}

void TPrintDialogForm::BuildPrintTab(QWidget* tab) {
  auto* layout = new QVBoxLayout(tab);
  auto* languageRow = new QHBoxLayout;
  language_ = Named(new QComboBox(tab), "LanguageCombo");
  language_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  auto* languageLabel = Named(new QLabel(QStringLiteral("Report &language:"), tab), "LanguageLbl");
  languageLabel->setBuddy(language_);
  languageRow->addWidget(languageLabel);
  languageRow->addWidget(language_);
  languageRow->addStretch();
  layout->addLayout(languageRow);

  auto* groups = new QHBoxLayout;
  pdfGroup_ = Named(new QGroupBox(QStringLiteral("PDF"), tab), "PdfGrp");
  auto* pdf = new QGridLayout(pdfGroup_);
  save_ = Named(new QRadioButton(QStringLiteral("Save to &Disk"), pdfGroup_), "SaveRadio");
  mail_ = Named(new QRadioButton(QStringLiteral("E-&Mail"), pdfGroup_), "MailRadio");
  letter_ = Named(new QRadioButton(QStringLiteral("L&etter"), pdfGroup_), "LetterRadio");
  a4_ = Named(new QRadioButton(QStringLiteral("A&4"), pdfGroup_), "A4Radio");
  // Two button groups keep delivery and paper exclusive on their own inside one group box.
  auto* delivery = new QButtonGroup(this);
  delivery->addButton(save_);
  delivery->addButton(mail_);
  auto* paper = new QButtonGroup(this);
  paper->addButton(letter_);
  paper->addButton(a4_);
  (settings_.PdfSave ? save_ : mail_)->setChecked(true);
  (settings_.PdfLetter ? letter_ : a4_)->setChecked(true);
  pdf->addWidget(save_, 0, 0);
  pdf->addWidget(mail_, 1, 0);
  pdf->addWidget(letter_, 0, 1);
  pdf->addWidget(a4_, 1, 1);
  pdf->setRowStretch(2, 1);
  groups->addWidget(pdfGroup_);

  optionsGroup_ = Named(new QGroupBox(QStringLiteral("Options"), tab), "OptionsGrp");
  auto* options = new QGridLayout(optionsGroup_);
  color_ = Named(new QCheckBox(QStringLiteral("Report in Colo&r"), optionsGroup_), "ColorChk");
  tally_ = Named(new QCheckBox(QStringLiteral("Print &Tally Sheet"), optionsGroup_), "TallyChk");
  scaleToScreen_ =
      Named(new QCheckBox(QStringLiteral("Scale t&o screen"), optionsGroup_), "ScaleToScreenChk");
  separate_ =
      Named(new QCheckBox(QStringLiteral("Separate Print &Jobs"), optionsGroup_), "SeparateChk");
  scale_ = Named(new QSpinBox(optionsGroup_), "ScaleEdit");
  scale_->setRange(10, 400);
  scale_->setSuffix(QStringLiteral(" %"));
  pagesUp_ = Named(new QComboBox(optionsGroup_), "PagesUpCombo");
  for (const char* n : kPagesUpNames) pagesUp_->addItem(QString::fromUtf8(n));
  auto* scaleLabel =
      Named(new QLabel(QStringLiteral("Sc&ale Percentage:"), optionsGroup_), "ScaleLbl");
  scaleLabel->setBuddy(scale_);
  auto* upLabel =
      Named(new QLabel(QStringLiteral("Pages per s&heet:"), optionsGroup_), "PagesUpLbl");
  upLabel->setBuddy(pagesUp_);
  color_->setChecked(settings_.ReportInColor);
  // Tally sheets follow full reports only.
  tally_->setEnabled(c_.ReportType == report::ReportType::kFull);
  // A tally sheet stored as on stays off when the report type cannot have one.
  tally_->setChecked(settings_.TallySheet && tally_->isEnabled());
  scaleToScreen_->setChecked(settings_.ScaleToScreen);
  // A stored percentage outside 10–400 is pulled to the nearest limit, so 5 shows as 10.
  scale_->setValue(std::clamp(settings_.ScalePercentage, 10, 400));
  const int up = static_cast<int>(std::find(std::begin(report::kPagesUpChoices),
                                            std::end(report::kPagesUpChoices), settings_.PagesUp) -
                                  std::begin(report::kPagesUpChoices));
  // A stored PagesUp that is not among the choices shows the first entry.
  pagesUp_->setCurrentIndex(up < 6 ? up : 0);
  separate_->setChecked(settings_.SeparateJobs);
  options->addWidget(color_, 0, 0, 1, 2);
  options->addWidget(tally_, 1, 0, 1, 2);
  options->addWidget(separate_, 2, 0, 1, 2);
  options->addWidget(scaleToScreen_, 3, 0, 1, 2);
  options->addWidget(scaleLabel, 4, 0);
  options->addWidget(scale_, 4, 1);
  options->addWidget(upLabel, 5, 0);
  options->addWidget(pagesUp_, 5, 1);
  groups->addWidget(optionsGroup_, 1);
  layout->addLayout(groups);

  // Left empty here; the constructor adds a label and combo row for each standards list.
  standardsGroup_ = Named(new QGroupBox(QStringLiteral("Standards"), tab), "StandardsGrp");
  auto* standards = new QGridLayout(standardsGroup_);
  standards->setColumnStretch(1, 1);
  layout->addWidget(standardsGroup_);
  layout->addStretch();
}

void TPrintDialogForm::BuildPageTab(QWidget* tab) {
  auto* layout = new QGridLayout(tab);
  program_ = Named(new QComboBox(tab), "ProgramCombo");
  auto* programLabel = Named(new QLabel(QStringLiteral("P&rogram:"), tab), "ProgramLbl");
  programLabel->setBuddy(program_);
  // Combo index equals the index into programNumbers_, and the constructor kept only numbers the
  // list can find.
  for (int32_t n : programNumbers_) program_->addItem(FromAnsi(c_.ProgList->Find(n)->Name));
  layout->addWidget(programLabel, 0, 0);
  layout->addWidget(program_, 0, 1);
  pages_ = Named(new QListWidget(tab), "PageGrid");
  pages_->setStyleSheet(QStringLiteral("QListWidget::item { padding: 1px 0px; }"));
  pages_->setMinimumSize(300, 260);
  layout->addWidget(pages_, 1, 0, 1, 2);
  auto* buttons = new QVBoxLayout;
  QPushButton* up = Button(tab, buttons, "MoveUpBtn", "Move Page &Up");
  QPushButton* down = Button(tab, buttons, "MoveDownBtn", "Move Page Do&wn");
  QPushButton* all = Button(tab, buttons, "SelectAllBtn", "Select &All Pages");
  QPushButton* none = Button(tab, buttons, "DeselectAllBtn", "D&esselect All");
  QPushButton* configure = Button(tab, buttons, "ConfigureBtn", "C&onfigure Page");
  buttons->addStretch();
  QPushButton* restore = Button(tab, buttons, "RestorePagesBtn", "Restore Defaul&ts");
  QPushButton* permanent = Button(tab, buttons, "PermanentPagesBtn", "Make Per&manent");
  layout->addLayout(buttons, 1, 2);
  layout->setColumnStretch(1, 1);
  connect(program_, &QComboBox::currentIndexChanged, this, [this](int i) { LoadProgram(i); });
  // A click on a row toggles its page.
  connect(pages_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
    // List row equals the index into pageEntries_, since ShowPages adds one item per entry in
    // order.
    const int row = pages_->row(item);
    if (row < 0) return;
    report::TPageEntry& e = pageEntries_[static_cast<size_t>(row)];
    e.Selected = !e.Selected;
    item->setCheckState(e.Selected ? Qt::Checked : Qt::Unchecked);
  });
  connect(up, &QPushButton::clicked, this, [this] { MovePage(-1); });
  connect(down, &QPushButton::clicked, this, [this] { MovePage(1); });
  connect(all, &QPushButton::clicked, this, [this] { SelectAllPages(true); });
  connect(none, &QPushButton::clicked, this, [this] { SelectAllPages(false); });
  connect(configure, &QPushButton::clicked, this, [this] { ConfigurePageClick(); });
  connect(restore, &QPushButton::clicked, this, [this] { RestorePagesClick(); });
  connect(permanent, &QPushButton::clicked, this, [this] { MakePagesPermanentClick(); });
}

void TPrintDialogForm::BuildFontTab(QWidget* tab) {
  auto* layout = new QGridLayout(tab);
  fonts_ = Named(new QListWidget(tab), "FontList");
  for (const char* n : kFontSlotNames) fonts_->addItem(QString::fromUtf8(n));
  // Rows a little taller than the font: a capital with an accent (German
  // "Überschrift") would otherwise lose its accent at the top. Likewise the
  // page list.
  fonts_->setStyleSheet(QStringLiteral("QListWidget::item { padding: 1px 0px; }"));
  fonts_->setMinimumWidth(220);
  layout->addWidget(fonts_, 0, 0, 3, 1);
  fontSample_ = Named(new QLabel(tab), "FontSample");
  fontSample_->setFrameShape(QFrame::StyledPanel);
  fontSample_->setMinimumSize(280, 60);
  fontSample_->setAlignment(Qt::AlignCenter);
  fontSample_->setWordWrap(true);
  layout->addWidget(fontSample_, 0, 1, 1, 2);
  // Each colour button with the colour it holds beside it.
  auto* colors = new QGridLayout;
  QPushButton* change = Button(tab, nullptr, "ChangeFontBtn", "C&hange Font...");
  QPushButton* fontColor = Button(tab, nullptr, "FontColorBtn", "Font C&olor...");
  QPushButton* box = Button(tab, nullptr, "BoxColorBtn", "&Box Color...");
  QPushButton* shade = Button(tab, nullptr, "ShadeColorBtn", "Shade Co&lor...");
  boxSwatch_ = Named(new QLabel(tab), "BoxSwatch");
  shadeSwatch_ = Named(new QLabel(tab), "ShadeSwatch");
  colors->addWidget(change, 0, 0);
  colors->addWidget(fontColor, 1, 0);
  colors->addWidget(box, 2, 0);
  colors->addWidget(boxSwatch_, 2, 1);
  colors->addWidget(shade, 3, 0);
  colors->addWidget(shadeSwatch_, 3, 1);
  colors->setColumnStretch(2, 1);
  layout->addLayout(colors, 1, 1, 1, 2);
  auto* logo = Named(new QGroupBox(QStringLiteral("Logo Color"), tab), "LogoGrp");
  auto* logoLayout = new QVBoxLayout(logo);
  logoBW_ = Named(new QRadioButton(QStringLiteral("Blac&k and White"), logo), "LogoBWRadio");
  logoBox_ = Named(new QRadioButton(QStringLiteral("Bo&x Color"), logo), "LogoBoxRadio");
  logoLayout->addWidget(logoBW_);
  logoLayout->addWidget(logoBox_);
  (settings_.LogoBlue ? logoBox_ : logoBW_)->setChecked(true);
  layout->addWidget(logo, 2, 1, Qt::AlignTop);
  auto* keep = new QVBoxLayout;
  keep->addStretch();
  QPushButton* restore = Button(tab, keep, "RestoreFontsBtn", "Restore Defa&ults");
  QPushButton* permanent = Button(tab, keep, "PermanentFontsBtn", "&Make Permanent");
  layout->addLayout(keep, 2, 2);
  layout->setColumnStretch(1, 1);
  connect(fonts_, &QListWidget::currentRowChanged, this, [this] { ShowFont(); });
  connect(change, &QPushButton::clicked, this, [this] { ChangeFontClick(); });
  connect(fontColor, &QPushButton::clicked, this, [this] { FontColorClick(); });
  connect(box, &QPushButton::clicked, this, [this] { BoxColorClick(); });
  connect(shade, &QPushButton::clicked, this, [this] { ShadeColorClick(); });
  connect(restore, &QPushButton::clicked, this, [this] { RestoreFontsClick(); });
  connect(permanent, &QPushButton::clicked, this, [this] { MakeFontsPermanentClick(); });
}

// Message number from the Report section, with its English text for LocText.
QString TPrintDialogForm::ReportText(int number, const char* english) const {
  return configui::LocText(c_.Settings->Loc(), "Report", number, english);
}

// True only for Yes; No or closing the box counts as no.
bool TPrintDialogForm::Confirm(int number, const char* english) {
  return configui::ShowBox(this, configui::TBoxKind::YesNo, ReportText(number, english)) ==
         QMessageBox::Yes;
}

// With no entry chosen, or an index past the list, the language read at start is used.
int32_t TPrintDialogForm::ChosenLanguage() const {
  const int i = language_->currentIndex();
  if (i < 0 || i >= static_cast<int>(languages_.size())) return settings_.Language;
  return languages_[static_cast<size_t>(i)].Language;
}

// Null while no program is shown (index -1) or without a program list.
const TProgInfo* TPrintDialogForm::ShownProgram() const {
  if (shownProgram_ < 0 || c_.ProgList == nullptr) return nullptr;
  return c_.ProgList->Find(programNumbers_[static_cast<size_t>(shownProgram_)]);
}

QComboBox* TPrintDialogForm::StandardCombo(int type) const {
  for (QComboBox* c : standardCombos_)
    if (c->property("standardType").toInt() == type) return c;
  return nullptr;
}

// Slots count from 1; at() throws for a slot outside the list.
const std::string& TPrintDialogForm::FontSetting(int slot) const {
  return settings_.Fonts.at(static_cast<size_t>(slot - 1));
}

// --- Page list ---------------------------------------------------------------------

void TPrintDialogForm::LoadProgram(int index) {
  // The list shown so far goes back before another is shown.
  if (const TProgInfo* shown = ShownProgram())
    report::StorePageList(c_.Settings->WorkingOptions(), *shown, pageEntries_);
  // The index changes only after the old list is stored, because ShownProgram reads it.
  shownProgram_ = index;
  pageEntries_.clear();
  if (const TProgInfo* p = ShownProgram()) {
    // Reloads from the working store with the chosen language; index -1 leaves the list empty.
    pageEntries_ = report::LoadPageList(
        c_.Settings->WorkingOptions(), *p, c_.Settings->Config().ProgramDir(),
        c_.Settings->Loc() ? &c_.Settings->Loc()->Report() : nullptr, ChosenLanguage());
  }
  ShowPages();
}

void TPrintDialogForm::ShowPages() {
  // The current row survives the rebuild, clamped to the new count: row 7 with five pages becomes
  // 4, and no row becomes 0.
  const int row = pages_->currentRow();
  pages_->clear();
  for (const report::TPageEntry& e : pageEntries_) {
    auto* item = new QListWidgetItem(FromAnsi(e.Title), pages_);
    // Not user-checkable, so only the itemClicked handler flips a page, keeping check mark and
    // entry in step.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setCheckState(e.Selected ? Qt::Checked : Qt::Unchecked);
    item->setToolTip(FromAnsi(e.Key));
  }
  if (!pageEntries_.empty()) pages_->setCurrentRow(std::clamp(row, 0, pages_->count() - 1));
}

void TPrintDialogForm::MovePage(int by) {
  const int row = pages_->currentRow();
  const int to = row + by;
  // Moving the first page up, the last page down, or with no current row does nothing.
  if (row < 0 || to < 0 || to >= static_cast<int>(pageEntries_.size())) return;
  std::swap(pageEntries_[static_cast<size_t>(row)], pageEntries_[static_cast<size_t>(to)]);
  ShowPages();
  // The moved page stays current, so repeated clicks keep moving it.
  pages_->setCurrentRow(to);
}

void TPrintDialogForm::SelectAllPages(bool selected) {
  for (report::TPageEntry& e : pageEntries_) e.Selected = selected;
  ShowPages();
}

void TPrintDialogForm::RestorePagesClick() {
  const TProgInfo* shown = ShownProgram();
  if (shown == nullptr) return;
  // Yes restores the shown program only, No every loaded program, Cancel nothing.
  const int answer = configui::ShowBox(
      this, configui::TBoxKind::YesNoCancel,
      ReportText(46, "Do you want to restore the default pages of the current program only?"));
  TSettings& s = *c_.Settings;
  const std::string dir = s.Config().ProgramDir();
  if (answer == QMessageBox::Yes) {
    report::RestoreDefaultPages(s.Options(), s.WorkingOptions(), *shown, dir);
  } else if (answer == QMessageBox::No) {
    for (const TProgList::TProgPtr& p : c_.ProgList->Loaded())
      report::RestoreDefaultPages(s.Options(), s.WorkingOptions(), *p, dir);
  } else {
    return;
  }
  // Only the shown program's list is reloaded; the others are read when next shown.
  pageEntries_ = report::LoadPageList(s.WorkingOptions(), *shown, dir,
                                      s.Loc() ? &s.Loc()->Report() : nullptr, ChosenLanguage());
  ShowPages();
}

void TPrintDialogForm::MakePagesPermanentClick() {
  // Apply first, so a list with no page selected is refused before the question.
  if (!Apply()) return;
  if (!Confirm(45, "Do you want to keep these settings permanently?")) return;
  // Then the shown program's list also goes into the permanent options.
  if (const TProgInfo* shown = ShownProgram())
    report::StorePageList(c_.Settings->Options(), *shown, pageEntries_);
}

void TPrintDialogForm::ConfigurePageClick() {
  const int row = pages_->currentRow();
  if (row < 0) return;
  // The page key picks the form, and pages that share a form open the same one.
  const TOptionFormSpec* spec = OptionFormOf(pageEntries_[static_cast<size_t>(row)].Key);
  if (spec == nullptr) {
    configui::ShowBox(this, configui::TBoxKind::Information,
                      ReportText(42, "This page has no options to configure."));
    return;
  }
  // The code of the chosen report language decides which DISC letters the wheel form edits.
  TPageOptionsForm form(*spec, *c_.Settings, LanguageCode(ChosenLanguage()), this);
  if (c_.ChooseColor) {
    // The dialog's own colour hook, when set, is passed on so the page form uses it too.
    form.ChooseColor = [this](QWidget* parent, QColor initial) {
      return c_.ChooseColor(parent, initial);
    };
  }
  // The form stores its own values on OK, so the result needs no handling here.
  form.exec();
}

// --- Fonts and colours ---------------------------------------------------------------

void TPrintDialogForm::ShowFont() {
  const int row = fonts_->currentRow();
  if (row < 0) return;
  const std::optional<report::TFontSetting> f =
      report::ParseFontSetting(settings_.Fonts[static_cast<size_t>(row)]);
  // An unreadable font setting clears the sample.
  if (!f) {
    fontSample_->clear();
    return;
  }
  QFont font(FromAnsi(f->Face));
  font.setPointSize(f->Size);
  font.setBold(f->Bold);
  font.setItalic(f->Italic);
  font.setUnderline(f->Underline);
  fontSample_->setFont(font);
  // Bold or Regular, then Italic and Underline when set; with the default format the sample reads
  // like "Arial, 12 points, Bold Italic".
  QString style = styleWords_[f->Bold ? 1 : 0]->Text();
  if (f->Italic) style += QStringLiteral(" ") + styleWords_[2]->Text();
  if (f->Underline) style += QStringLiteral(" ") + styleWords_[3]->Text();
  fontSample_->setText(QString::fromStdString(msgformat::Fill(
      ToAnsi(sampleText_->Text()), {f->Face, std::to_string(f->Size), ToAnsi(style)})));
  QPalette palette = fontSample_->palette();
  // The font's stored colour becomes the label's text colour.
  palette.setColor(QPalette::WindowText, ToQColor(f->Color));
  fontSample_->setPalette(palette);
}

void TPrintDialogForm::ShowColors() {
  Swatch(boxSwatch_, settings_.BoxColor);
  Swatch(shadeSwatch_, settings_.ShadeColor);
}

std::optional<QColor> TPrintDialogForm::AskColor(const QColor& initial) {
  std::optional<QColor> chosen;
  if (c_.ChooseColor) {
    chosen = c_.ChooseColor(this, initial);
  } else {
    const QColor c = QColorDialog::getColor(initial, this);
    if (c.isValid()) chosen = c;
  }
  // Copied back after every dialog, chosen or cancelled, so custom colours edited there are kept
  // with the settings.
  settings_.CustomColors = CustomColorLines();
  return chosen;
}

void TPrintDialogForm::ChangeFontClick() {
  const int row = fonts_->currentRow();
  if (row < 0) return;
  std::string& setting = settings_.Fonts[static_cast<size_t>(row)];
  // An unreadable setting starts from Arial with TFontSetting's other defaults.
  report::TFontSetting f =
      report::ParseFontSetting(setting).value_or(report::TFontSetting{"Arial"});
  const Cfg2::TSectionedConfigFile defaults(defaultsIni_, 0);
  // The slot's allowed point sizes, for slot row + 1, come from DEFAULTS.INI.
  const report::TFontRange range = report::FontRangeOf(defaults, row + 1);
  QFont font(FromAnsi(f.Face));
  font.setPointSize(f.Size);
  font.setBold(f.Bold);
  font.setItalic(f.Italic);
  font.setUnderline(f.Underline);
  // A size outside the slot's range is refused and the chooser opens again.
  while (true) {
    std::optional<QFont> chosen;
    if (c_.ChooseFont) {
      chosen = c_.ChooseFont(this, font);
    } else {
      bool ok = false;
      const QFont picked = QFontDialog::getFont(&ok, font, this);
      if (ok) chosen = picked;
    }
    if (!chosen) return;
    // The chosen font becomes the next starting point, so a refused size reopens the chooser on
    // it: with a range of 8 to 14, picking 20 warns and asks again. Cancelling at any time leaves
    // the setting unchanged.
    font = *chosen;
    const int size = font.pointSize();
    if (size >= range.Min && size <= range.Max) break;
    configui::ShowBox(this, configui::TBoxKind::Warning,
                      QString::fromStdString(msgformat::Fill(
                          ToAnsi(ReportText(91, "The size must be %d to %d points.")),
                          {std::to_string(range.Min), std::to_string(range.Max)})));
  }
  f.Face = ToAnsi(font.family());
  f.Size = font.pointSize();
  f.Bold = font.bold();
  f.Italic = font.italic();
  f.Underline = font.underline();
  setting = report::FontSettingString(f);
  ShowFont();
}

void TPrintDialogForm::FontColorClick() {
  const int row = fonts_->currentRow();
  if (row < 0) return;
  std::string& setting = settings_.Fonts[static_cast<size_t>(row)];
  std::optional<report::TFontSetting> f = report::ParseFontSetting(setting);
  // A setting that cannot be parsed has no colour to change.
  if (!f) return;
  const std::optional<QColor> chosen = AskColor(ToQColor(f->Color));
  if (!chosen) return;
  const uint32_t color = FromQColor(*chosen);
  // A colour that is too light is refused with a warning, and the old one stays.
  if (report::ColorTooLight(color)) {
    configui::ShowBox(this, configui::TBoxKind::Warning,
                      ReportText(44, "This color is too light to print well."));
    return;
  }
  f->Color = color;
  setting = report::FontSettingString(*f);
  ShowFont();
}

void TPrintDialogForm::BoxColorClick() {
  if (const std::optional<QColor> c = AskColor(ToQColor(settings_.BoxColor))) {
    settings_.BoxColor = FromQColor(*c);
    ShowColors();
  }
}

void TPrintDialogForm::ShadeColorClick() {
  if (const std::optional<QColor> c = AskColor(ToQColor(settings_.ShadeColor))) {
    settings_.ShadeColor = FromQColor(*c);
    ShowColors();
  }
}

void TPrintDialogForm::RestoreFontsClick() {
  const Cfg2::TSectionedConfigFile defaults(defaultsIni_, 0);
  // Given as the options, an empty file leaves DEFAULTS.INI as the only source for each slot.
  const Cfg2::TSectionedConfigFile none(Cfg2::CreateEmpty, "", 0);
  for (int32_t slot = 1; slot <= report::kFontSlots; ++slot)
    settings_.Fonts[static_cast<size_t>(slot - 1)] = report::FontSettingOf(none, defaults, slot);
  // Missing box or shade colours become 0; only settings_ changes until Apply.
  settings_.BoxColor =
      static_cast<uint32_t>(defaults.ReadInteger(report::kReportOptions, "BOXCOLOR", 0));
  settings_.ShadeColor =
      static_cast<uint32_t>(defaults.ReadInteger(report::kReportOptions, "SHADECOLOR", 0));
  ShowFont();
  ShowColors();
}

void TPrintDialogForm::MakeFontsPermanentClick() {
  // Apply passes the current settings to the stores; after Yes, the permanent options are written
  // to disk, creating the folder if needed, and a failure is shown as an error.
  if (!Apply()) return;
  if (!Confirm(45, "Do you want to keep these settings permanently?")) return;
  try {
    c_.Settings->Options().SaveCreatingFolder();
  } catch (const std::exception& e) {
    configui::ShowBox(this, configui::TBoxKind::Error, QString::fromStdString(e.what()));
  }
}

// --- Apply and output ----------------------------------------------------------------

report::TReportSettings TPrintDialogForm::Settings() const {
  // Starts from settings_, which carries the fonts, colours and custom colours, and overlays the
  // controls' current values.
  report::TReportSettings s = settings_;
  s.Language = ChosenLanguage();
  s.ReportInColor = color_->isChecked();
  s.TallySheet = tally_->isChecked();
  s.ScaleToScreen = scaleToScreen_->isChecked();
  s.ScalePercentage = scale_->value();
  // Clamping maps an empty combo (-1) to the first choice.
  s.PagesUp = report::kPagesUpChoices[std::clamp(pagesUp_->currentIndex(), 0, 5)];
  s.SeparateJobs = separate_->isChecked();
  s.PdfSave = save_->isChecked();
  s.PdfLetter = letter_->isChecked();
  s.LogoBlue = logoBox_->isChecked();
  return s;
}

bool TPrintDialogForm::Apply() {
  // A combo with no entry chosen (-1) is stored as entry 0.
  for (size_t i = 0; i < standards_.size(); ++i)
    standards_[i].Chosen = std::max(0, standardCombos_[i]->currentIndex());
  TSettings& s = *c_.Settings;
  // tally_'s enabled state tells whether the report type allows a tally sheet.
  if (report::ApplyPrintSettings(s.Options(), s.WorkingOptions(), ShownProgram(), pageEntries_,
                                 Settings(), tally_->isEnabled(),
                                 standards_) == report::TApplyResult::NoPageSelected) {
    configui::ShowBox(this, configui::TBoxKind::Warning,
                      ReportText(43, "Please select at least one page to print."));
    // Switches to the page tab, where pages are chosen.
    tabs_->setCurrentIndex(1);
    return false;
  }
  return true;
}

report::TFullReportJob TPrintDialogForm::Job(int32_t outputKind) const {
  // A ScreenFit above 0 from the context is used as it is.
  int32_t fit = c_.ScreenFit;
  if (fit <= 0) {
    // The page's width (8.5 inches) in the screen's width.
    const QScreen* screen = QGuiApplication::primaryScreen();
    // 1920 pixels at 96 dpi give 100 × 1920 / 816 ≈ 235 percent; with no screen the fit is 100.
    fit = screen ? static_cast<int32_t>(std::lround(100.0 * screen->availableGeometry().width() /
                                                    (8.5 * screen->logicalDotsPerInchX())))
                 : 100;
  }
  // A copy carrying the combos' current choices, so the job matches what the dialog shows.
  std::vector<report::TStandardList> lists = standards_;
  for (size_t i = 0; i < lists.size(); ++i)
    lists[i].Chosen = std::max(0, standardCombos_[i]->currentIndex());
  report::TFullReportJob job = report::FullReportJobOf(
      outputKind, c_.ReportType, Settings(), fit, report::DialogDataOf(lists), c_.Iterator,
      c_.ProgList, c_.Settings->Loc() ? &c_.Settings->Loc()->Report() : nullptr);
  job.JobVariants = c_.JobVariants;
  job.LoadTag = c_.LoadTag;
  return job;
}

bool TPrintDialogForm::Output(const TPrintDialogContext::TJobHook& hook, int32_t outputKind) {
  if (!Apply()) return false;
  report::TFullReportJob job = Job(outputKind);
  // The hook runs while the dialog is still open, with the dialog as its parent.
  if (hook) hook(this, job);
  // Accepting ends exec with Accepted.
  accept();
  return true;
}

void TPrintDialogForm::ViewBtnClick() {
  // Output kind 0 is the preview and 1 printing or PDF; a hidden button, as in settings-only mode,
  // does nothing.
  if (!view_->isHidden()) Output(c_.View, 0);
}
void TPrintDialogForm::PrintBtnClick() {
  if (!print_->isHidden()) Output(c_.Print, 1);
}
void TPrintDialogForm::CreatePdfBtnClick() {
  if (!createPdf_->isHidden()) Output(c_.CreatePdf, 1);
}

void TPrintDialogForm::CloseBtnClick() {
  // A refused Apply keeps the dialog open; otherwise it closes as rejected, with the choices
  // already stored.
  if (Apply()) QDialog::reject();
}

void TPrintDialogForm::reject() {
  // Escape closes as Close does: the choices are kept.
  CloseBtnClick();
}

int ShowPrintDialog(QWidget* parent, TPrintDialogContext context) {
  // Report types the dialog refuses return 0 without showing it.
  if (report::DialogRefusesType(context.ReportType)) return 0;
  TPrintDialogForm dialog(std::move(context), parent);
  // Accepted after View, Print or Create PDF; Rejected after Close or Escape.
  return dialog.exec();
}

}  // namespace reportui
