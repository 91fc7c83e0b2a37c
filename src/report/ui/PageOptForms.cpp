/*
 * Builds the option dialogs of single report pages from fixed descriptions. PageOptionForms holds
 * one TOptionFormSpec per dialog, and OptionFormOf maps a page key to one of them by its position
 * in that list. TPageOptionsForm turns each field into a check box, colour button, combo box or
 * spin box, seeds it from the working option store with the constants-file value as fallback, and
 * keeps each widget beside its field in bound_. On OK, accept checks the DISC letters when the
 * form has them, then Store writes every bound control, and those letters, into both the permanent
 * and the working store.
 */
#include "report/ui/PageOptForms.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "config/Startup.h"
#include "config/VTAKonst.h"
#include "config/ui/LocalizeComponent.h"
#include "config/ui/UiText.h"

namespace reportui {

namespace {

using K = TOptionKind;

// Stored colours hold red in the low byte.
QColor ToQColor(uint32_t c) {
  // Red sits in bits 0–7, green in 8–15 and blue in 16–23, so 0x0000FF is pure red and 0xFF0000
  // pure blue; bits above 23 are ignored.
  return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                static_cast<int>((c >> 16) & 0xFF));
}
// Alpha is dropped, so a round trip through ToQColor keeps only the 24 colour bits.
uint32_t FromQColor(const QColor& c) {
  return static_cast<uint32_t>(c.red()) | (static_cast<uint32_t>(c.green()) << 8) |
         (static_cast<uint32_t>(c.blue()) << 16);
}

// The storedColor property is the button's value, which StoredColor reads back and Store writes;
// the 28×14 icon only shows it.
void ShowColor(QPushButton* button, uint32_t color) {
  button->setProperty("storedColor", QVariant::fromValue(color));
  QPixmap swatch(28, 14);
  swatch.fill(ToQColor(color));
  button->setIcon(QIcon(swatch));
  button->setIconSize(swatch.size());
}

}  // namespace

// Built on first call and returned by reference, so the forms' pointers into it stay valid for the
// program's life. Each entry's position is the form number in OptionFormOf's table, so reordering
// entries here needs that table changed too. Field order is the order of the dialog's rows.
const std::vector<TOptionFormSpec>& PageOptionForms() {
  static const std::vector<TOptionFormSpec> forms = {
      {"TITLEOPT",
       "Title Page Options",
       "TITLEPAGE",
       {{"QUOTE", K::Check, 4, "QuoteChk", "Print the &quotation"},
        {"LOGO", K::Check, 5, "LogoChk", "Print the &logo"},
        {"NAMEY", K::Inches, 6, "NameYEdit", "&Name position from the top (inches):"},
        {"ININCHES", K::Check, 7, "InInchesChk", "Measure in &inches"}}},
      {"GRAPHOPT",
       "Graph Page Options",
       "ORBGRAPH",
       {{"GRAPHTYPE", K::Choice, 26, "GraphTypeCombo", "Graph &type:", {"Line graph", "Bar graph"}},
        {"PLOTPOINTS", K::Check, 27, "PlotPointsChk", "&Plot the points"},
        {"GRAPHIII", K::Check, 28, "GraphIIIChk", "Print &graph III"},
        {"COLORLABELS", K::Check, 30, "ColorLabelsChk", "Colour the &labels"},
        {"COLOR", K::Check, 29, "ColorChk", "Print in &colour"},
        {"DCOLOR", K::Color, 9, "DColorBtn", "&D colour..."},
        {"ICOLOR", K::Color, 10, "IColorBtn", "&I colour..."},
        {"SCOLOR", K::Color, 11, "SColorBtn", "&S colour..."},
        {"CCOLOR", K::Color, 12, "CColorBtn", "C c&olour..."}}},
      {"BFIOPT",
       "Feature Index Options",
       "BFI",
       {{"TITLEPAGE", K::Check, 21, "TitlePageChk", "Print the &title page"},
        {"INTROPAGE", K::Check, 22, "IntroPageChk", "Print the &introduction"},
        {"COLOR", K::Check, 23, "ColorChk", "Print in &colour"},
        {"NATURALCOLOR", K::Color, 24, "NaturalColorBtn", "&Natural style colour..."},
        {"ADAPTEDCOLOR", K::Color, 25, "AdaptedColorBtn", "&Adapted style colour..."}}},
      {"WHEELOPT",
       "Wheel Options",
       "WHEEL",
       {{"INTRO", K::Check, 13, "IntroChk", "Print the &introduction"},
        {"GRAPHICAL", K::Check, 14, "GraphicalChk", "&Graphical wheel"},
        {"COLOR", K::Check, 15, "ColorChk", "Print in &colour"},
        {"NUMBERS", K::Check, 16, "NumbersChk", "Show the &numbers"},
        {"LETTERS", K::Check, 18, "LettersChk", "Show the &letters"},
        {"NAMES", K::Check, 19, "NamesChk", "Show the &style names"},
        {"HABTEXT", K::Check, 20, "HabTextChk", "Print the &text"},
        {"GRAPHS", K::Check, 17, "GraphsChk", "Print the gr&aphs"}},
       true},
      {"DESOPT",
       "Descriptor Page Options",
       "DESCRIPTORS",
       {{"COLOR", K::Check, 31, "ColorChk", "Print in &colour"},
        {"SHADED", K::Check, 32, "ShadedChk", "&Shade the chosen words"},
        {"DCOLOR", K::Color, 9, "DColorBtn", "&D colour..."},
        {"ICOLOR", K::Color, 10, "IColorBtn", "&I colour..."},
        {"SCOLOR", K::Color, 11, "SColorBtn", "S c&olour..."},
        {"CCOLOR", K::Color, 12, "CColorBtn", "C co&lour..."}}},
      {"RHOGRAPHOPT",
       "Values Graph Options",
       "RHO",
       {{"GRAPHCOLOR", K::Check, 33, "GraphColorChk", "Print the graph in &colour"}}},
      {"RHOWHEELOPT",
       "Values Wheel Options",
       "RHO",
       {{"WHEELCOLOR", K::Check, 34, "WheelColorChk", "Print the wheel in &colour"}}},
      {"TEKOPT",
       "Skills Report Options",
       "TEK",
       {{"DETAILED", K::Check, kDefTekDetailed, "DetailedChk", "Print the &detailed report"}}},
  };
  return forms;
}

// Matches the key case-insensitively against a fixed table, and several pages can share one form:
// "wheel48" matches WHEEL48 and returns form 3, the wheel options. An unknown or empty key returns
// nullptr.
const TOptionFormSpec* OptionFormOf(std::string_view pageKey) {
  struct TMap {
    const char* Key;
    int Form;
  };
  static constexpr TMap kMap[] = {{"TITLE", 0},    {"RHOTITLE", 0}, {"ORBGRAPH", 1}, {"BFI", 2},
                                  {"WHEEL", 3},    {"WHEEL48", 3},  {"HABWHEEL", 3}, {"DES", 4},
                                  {"RHOGRAPH", 5}, {"RHOWHEEL", 6}, {"TEKQUEST", 7}};
  const QString key = QString::fromLatin1(pageKey.data(), static_cast<qsizetype>(pageKey.size()));
  for (const TMap& m : kMap) {
    if (key.compare(QLatin1String(m.Key), Qt::CaseInsensitive) == 0)
      return &PageOptionForms()[static_cast<size_t>(m.Form)];
  }
  return nullptr;
}

// US, UK and an empty code share the plain key; any other code is appended unchanged, so "FR"
// gives "DISC_OverrideFR".
std::string DiscLettersKey(std::string_view languageCode) {
  if (languageCode.empty() || languageCode == "US" || languageCode == "UK") return "DISC_Override";
  return "DISC_Override" + std::string(languageCode);
}

TPageOptionsForm::TPageOptionsForm(const TOptionFormSpec& spec, TSettings& settings,
                                   std::string languageCode, QWidget* parent)
    : QDialog(parent), spec_(spec), settings_(settings), languageCode_(std::move(languageCode)) {
  setObjectName(spec.WindowSection);
  setWindowTitle(QString::fromUtf8(spec.Caption));
  const TOptions& working = settings.WorkingOptions();
  const TKonst& konst = settings.Konst();
  auto* outer = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  for (const TOptionField& f : spec.Fields) {
    // Boolean constants only feed check boxes, so konstInt stays 0 for them; for colour, choice
    // and inches fields it is the fallback value.
    const bool konstBool = f.Konst > 0 && TKonst::IsBool(f.Konst);
    const int konstInt = f.Konst > 0 && !konstBool ? konst.GetInt(f.Konst) : 0;
    QWidget* w = nullptr;
    switch (f.Kind) {
      case K::Check: {
        auto* box = new QCheckBox(QString::fromUtf8(f.Caption), this);
        // The working store wins; the constant's value, or false without one, applies only when
        // the key is missing.
        box->setChecked(
            working.ReadBool(spec.Section, f.Key, f.Konst > 0 ? konst.GetBool(f.Konst) : false));
        form->addRow(box);
        w = box;
        break;
      }
      case K::Color: {
        auto* button = new QPushButton(QString::fromUtf8(f.Caption), this);
        // With auto-default off, Enter with this button focused goes to the dialog's OK rather
        // than opening the chooser.
        button->setAutoDefault(false);
        ShowColor(button,
                  static_cast<uint32_t>(working.ReadInteger(spec.Section, f.Key, konstInt)));
        // With ChooseColor set, the hook replaces the platform dialog; an empty result or a
        // cancelled dialog leaves the stored colour unchanged.
        connect(button, &QPushButton::clicked, this, [this, button] {
          const QColor initial = ToQColor(StoredColor(button));
          std::optional<QColor> chosen;
          if (ChooseColor) {
            chosen = ChooseColor(this, initial);
          } else {
            const QColor c = QColorDialog::getColor(initial, this);
            if (c.isValid()) chosen = c;
          }
          if (chosen) ShowColor(button, FromQColor(*chosen));
        });
        form->addRow(button);
        w = button;
        break;
      }
      case K::Choice: {
        auto* combo = new QComboBox(this);
        for (const char* c : f.Choices) combo->addItem(QString::fromUtf8(c));
        const int value = working.ReadInteger(spec.Section, f.Key, konstInt);
        // A stored index outside the list shows the first choice, and Store writes that index back
        // on OK.
        combo->setCurrentIndex(value >= 0 && value < combo->count() ? value : 0);
        auto* label = new QLabel(QString::fromUtf8(f.Caption), this);
        // "GraphTypeCombo" gives the label name "GraphTypeLbl".
        label->setObjectName(QString::fromUtf8(f.Control).replace("Combo", "Lbl"));
        label->setBuddy(combo);
        form->addRow(label, combo);
        w = combo;
        break;
      }
      case K::Inches: {
        auto* spin = new QDoubleSpinBox(this);
        spin->setDecimals(2);
        spin->setRange(0.0, 11.0);
        spin->setSingleStep(0.05);
        // 1500 thousandths shows as 1.50 inches. The spin box holds 0 to 11 inches, so a stored
        // 12000 shows, and is later written back, as 11000.
        spin->setValue(working.ReadInteger(spec.Section, f.Key, konstInt) / 1000.0);
        auto* label = new QLabel(QString::fromUtf8(f.Caption), this);
        label->setObjectName(QString::fromUtf8(f.Control).replace("Edit", "Lbl"));
        label->setBuddy(spin);
        form->addRow(label, spin);
        w = spin;
        break;
      }
    }
    // Each of the four kinds assigns w, so every field gets its spec's control name and a bound_
    // entry pointing at the field inside spec_.
    w->setObjectName(QString::fromUtf8(f.Control));
    bound_.push_back({&f, w});
  }
  // Only the wheel spec sets DiscLetters; the edit shows the working store's override for this
  // dialog's language code, cut to four characters.
  if (spec.DiscLetters) {
    disc_ = new QLineEdit(this);
    disc_->setObjectName("DiscLettersEdit");
    disc_->setMaxLength(4);
    disc_->setText(configui::FromAnsi(working.DiscOverride(languageCode_)));
    auto* label = new QLabel(QStringLiteral("&DISC letters:"), this);
    label->setObjectName("DiscLettersLbl");
    label->setBuddy(disc_);
    form->addRow(label, disc_);
  }
  outer->addLayout(form);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setObjectName("OkBtn");
  buttons->button(QDialogButtonBox::Cancel)->setObjectName("CancelBtn");
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  outer->addWidget(buttons);
  // Runs last, once every control and label has its object name.
  configui::LocalizeComponent(this, settings.Languages(), spec.WindowSection);
}

uint32_t TPageOptionsForm::StoredColor(const QWidget* button) {
  return button->property("storedColor").value<uint32_t>();
}

// "DISC" gives disc_, which is nullptr on forms without it; other keys must match a field key
// exactly, case included.
QWidget* TPageOptionsForm::Control(std::string_view key) const {
  if (key == "DISC") return disc_;
  for (const TBound& b : bound_)
    if (key == b.Field->Key) return b.Widget;
  return nullptr;
}

void TPageOptionsForm::Store() {
  // The permanent store is written first, then the working store, with the same values, so the
  // next report and the saved options agree.
  for (TOptions* store : {&settings_.Options(), &settings_.WorkingOptions()}) {
    for (const TBound& b : bound_) {
      const char* key = b.Field->Key;
      switch (b.Field->Kind) {
        case K::Check:
          store->WriteBool(spec_.Section, key, static_cast<QCheckBox*>(b.Widget)->isChecked());
          break;
        case K::Color:
          // Written as decimal text of the stored value, so pure red, 0x0000FF, becomes "255".
          store->WriteString(spec_.Section, key, std::to_string(StoredColor(b.Widget)));
          break;
        case K::Choice:
          store->WriteInteger(spec_.Section, key,
                              static_cast<QComboBox*>(b.Widget)->currentIndex());
          break;
        case K::Inches:
          store->WriteInteger(spec_.Section, key,
                              static_cast<int>(std::lround(
                                  static_cast<QDoubleSpinBox*>(b.Widget)->value() * 1000)));
          break;
      }
    }
    if (disc_ != nullptr) {
      // Trimmed and converted to the options' code page before it goes under the key
      // DiscLettersKey derives.
      store->WriteString("GLOBAL", DiscLettersKey(languageCode_),
                         configui::ToAnsi(disc_->text().trimmed()));
    }
  }
}

void TPageOptionsForm::accept() {
  // If AcceptStorable refuses the DISC letters the dialog stays open and nothing is stored.
  if (disc_ != nullptr && !configui::AcceptStorable(this, settings_.Loc(), {disc_}, true)) return;
  Store();
  QDialog::accept();
}

}  // namespace reportui
