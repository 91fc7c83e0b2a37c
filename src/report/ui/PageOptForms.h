#pragma once
// The option forms of the report pages the print dialog configures: title
// page, graph page, feature index, wheel, descriptors, values graph, values
// wheel and skills report. Each shows the keys of its options section (the
// constants-file default where a key is missing) and writes them into both
// option stores on OK. Every form has a window section of its own in the form
// language files (TITLEOPT, GRAPHOPT, BFIOPT, WHEELOPT, DESOPT, RHOGRAPHOPT,
// RHOWHEELOPT, TEKOPT); messages and fixed words are captions of texts no
// control shows.
//
// The forms differ only in their keys, so one class builds each from its
// description.

#include <QColor>
#include <QDialog>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QPushButton;
class TSettings;

namespace reportui {

enum class TOptionKind {
  Check,   // boolean
  Color,   // decimal colour, chosen in the colour dialog
  Choice,  // integer 0..n-1 of a list
  Inches,  // thousandths of an inch, shown as "%1.2f" inches
};

struct TOptionField {
  const char* Key;
  TOptionKind Kind;
  int Konst;  // the constants-file default (0: none; false / 0)
  const char* Control;
  const char* Caption;
  std::vector<const char*> Choices = {};
};

struct TOptionFormSpec {
  const char* WindowSection;  // also the form's objectName
  const char* Caption;
  const char* Section;  // options section of the keys
  std::vector<TOptionField> Fields;
  bool DiscLetters = false;  // GLOBAL "DISC_Override" of the report language
};

// The eight forms, in the order of the page keys they serve.
const std::vector<TOptionFormSpec>& PageOptionForms();
// The form of a page key ("TITLE", "WHEEL48", ...), or nullptr for a page
// without options.
const TOptionFormSpec* OptionFormOf(std::string_view pageKey);

// The key of the DISC letters for a report language code: "DISC_Override",
// followed by the code except for "US" and "UK".
std::string DiscLettersKey(std::string_view languageCode);

class TPageOptionsForm : public QDialog {
  Q_OBJECT

 public:
  // `languageCode` chooses the DISC letters the wheel form edits.
  TPageOptionsForm(const TOptionFormSpec& spec, TSettings& settings, std::string languageCode,
                   QWidget* parent = nullptr);

  // Asks for a colour; none: the platform's colour dialog.
  std::function<std::optional<QColor>(QWidget* parent, QColor initial)> ChooseColor;

  // The controls' values into both option stores.
  void Store();
  void accept() override;

  const TOptionFormSpec& Spec() const { return spec_; }
  // The control of `key` (check box, colour button, combo box, spin box) or
  // the DISC letters' line edit for "DISC".
  QWidget* Control(std::string_view key) const;
  // The colour a colour button holds (blue, green, red as stored).
  static uint32_t StoredColor(const QWidget* button);

 private:
  struct TBound {
    const TOptionField* Field;
    QWidget* Widget;
  };
  const TOptionFormSpec& spec_;
  TSettings& settings_;
  std::string languageCode_;
  std::vector<TBound> bound_;
  QLineEdit* disc_ = nullptr;
};

}  // namespace reportui
