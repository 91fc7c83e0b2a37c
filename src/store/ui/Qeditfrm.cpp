/*
 * Builds the editor for one search item and the helpers all search dialogs share. The constructor
 * copies the condition and builds a field combo, an operator combo and a stacked value editor with
 * one page per kind of value. It then shows the stored field and value through ShowValue and lists
 * the operators with FillOperators. Changing the field rewrites the condition's field and operator
 * and refreshes both. The range button runs one of three range dialogs through RunDialog. accept
 * copies the operator and the visible editor's value back into the condition as stored text before
 * closing. Groups hide the field and value rows and only choose an operator.
 */
#include "store/ui/Qeditfrm.h"

#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <limits>

#include "config/ImpLang.h"
#include "config/LangTable.h"
#include "config/ui/LocalizeComponent.h"
#include "config/ui/UiText.h"
#include "platform/CodePage.h"
#include "platform/DateTime.h"
#include "store/ui/Qrangpfm.h"
#include "store/ui/Qrangsfm.h"
#include "store/ui/Qrangwfm.h"

namespace storeui {

namespace {

// The hook is a function-local static, so it exists on first use from any caller. An empty hook
// makes RunDialog fall back to exec().
TDialogHook& DialogHook() {
  static TDialogHook hook;
  return hook;
}

// Pages of the value editor.
enum TValuePage { kTextPage, kDatePage, kNumberPage, kSexPage, kRangePage };

// The enum order must match the order in which the constructor adds pages to the stacked widget,
// because ShowValue passes the enum straight to setCurrentIndex. Any type not listed, text and
// codes included, gets the text box.
TValuePage PageOf(int32_t fieldType) {
  switch (fieldType) {
    case store::kQueryDate:
      return kDatePage;
    case store::kQueryInteger:
      return kNumberPage;
    case store::kQuerySex:
      return kSexPage;
    case store::kQueryDiscRange:
    case store::kQueryValuesRange:
    case store::kQueryWheel:
      return kRangePage;
    default:
      return kTextPage;
  }
}

// Converts between QDate and the platform day ordinal that conditions store dates as.
int32_t Ordinal(const QDate& date) {
  return platform::DayOrdinal(date.year(), date.month(), date.day());
}

// This is the inverse of Ordinal; ShowValue uses it to put a stored date into the date box.
QDate DateOf(int32_t ordinal) {
  int year = 0, month = 0, day = 0;
  platform::DateFromOrdinal(ordinal, year, month, day);
  return QDate(year, month, day);
}

// A date box typed as it reads: a separator typed moves to the next part
// and selects it, so its digits replace it; entering the box selects the
// first part.
class TDateBox : public QDateEdit {
 public:
  using QDateEdit::QDateEdit;

 protected:
  // The typed text is captured before the base handler takes the event. After the base handler has
  // moved on past a printable key that is neither a letter nor a digit, the section it landed on
  // is selected again, so the next digits overwrite that section instead of being appended to it.
  void keyPressEvent(QKeyEvent* event) override {
    const QString text = event->text();
    QDateEdit::keyPressEvent(event);
    if (text.size() == 1 && text[0].isPrint() && !text[0].isLetterOrNumber())
      setSelectedSection(currentSection());
  }
  void focusInEvent(QFocusEvent* event) override {
    QDateEdit::focusInEvent(event);
    // Focus coming back from the calendar popup is skipped, so closing the calendar does not move
    // the selection back to the first section.
    if (event->reason() != Qt::PopupFocusReason) setSelectedSection(sectionAt(0));
  }
};

// The longest record text a value is compared with (company, position).
constexpr int kMaxValueLength = 35;

}  // namespace

// Replaces the shared hook. Passing an empty function makes dialogs run through exec() again.
void SetDialogHookForTesting(TDialogHook hook) {
  DialogHook() = std::move(hook);
}

int RunDialog(QDialog& dialog) {
  // The hook gets the dialog without it being shown, and its return value stands in for exec()'s
  // result; for example, returning QDialog::Accepted acts as if OK were pressed.
  if (DialogHook()) return DialogHook()(dialog);
  return dialog.exec();
}

// The box is parented to the dialog, which owns it and deletes it. The dialog's accept and reject
// slots are connected here, so an overridden accept (as in TQEditForm) is the one that runs.
QDialogButtonBox* OkCancelButtons(QDialog* dialog, const TLoc* loc) {
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
  buttons->setObjectName("Buttons");
  buttons->button(QDialogButtonBox::Ok)->setObjectName("OkBtn");
  buttons->button(QDialogButtonBox::Ok)->setText(configui::LocText(loc, "Common", 0, "OK"));
  buttons->button(QDialogButtonBox::Cancel)->setObjectName("CancelBtn");
  buttons->button(QDialogButtonBox::Cancel)->setText(configui::LocText(loc, "Common", 1, "Cancel"));
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  return buttons;
}

// An out-of-range field gives an empty string instead of reading past the fallback table. That
// table must hold kQueryFieldCount entries in field order.
QString FieldName(const TLoc* loc, int field) {
  static constexpr const char* kFieldFallback[] = {
      "First name",   "Last name",         "Company",        "Position",
      "Gender",       "Company no.",       "Department no.", "Codes",
      "Date created", "Behavioral counts", "Values totals",  "Wheel positions"};
  if (field < 0 || field >= store::kQueryFieldCount) return {};
  return configui::LocText(loc, "DBField", field, kFieldFallback[field]);
}

QString OperatorName(const TLoc* loc, int op) {
  static constexpr const char* kFallback[] = {"equals",
                                              "does not equal",
                                              "is greater than",
                                              "is less than",
                                              "is at least",
                                              "is at most",
                                              "is within the range",
                                              "is exactly",
                                              "is not",
                                              "contains",
                                              "does not contain",
                                              "begins with",
                                              "ends with",
                                              "all conditions must match",
                                              "at least one condition must match",
                                              "no condition may match"};
  if (op < 0 || op >= store::kQueryOperatorCount) return {};
  // Operator texts start at "Search" message 23, so op 0 reads message 23 and op 15 reads message
  // 38. The fallback table is indexed by op itself.
  return configui::LocText(loc, "Search", 23 + op, kFallback[op]);
}

// The screen code is upper-cased with the ANSI code page before the lookup. Without languages, or
// when the language found has no date format, the US format is used.
std::string ScreenDateFormat(const TLanguages* languages) {
  const int index =
      languages != nullptr
          ? InternalLanguageIndex(platform::TCodePage::Ansi().Upper(languages->ScreenCode()))
          : kUS;
  const std::string format = LanguageDateFormat(index);
  return format.empty() ? LanguageDateFormat(kUS) : format;
}

// Walks the format in runs of one repeated letter, ignoring case. Characters other than d, m and y
// are wrapped in quotes, so Qt shows them literally instead of reading them as format codes.
// Example: "d.m.yyyy" splits into d, ., m, ., yyyy and yields "d'.'M'.'yyyy".
QString QtDateFormat(std::string_view shortDateFormat) {
  QString out;
  for (std::size_t i = 0; i < shortDateFormat.size();) {
    // Casting through unsigned char before tolower avoids undefined behaviour for bytes above 127.
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(shortDateFormat[i])));
    std::size_t run = 1;
    while (i + run < shortDateFormat.size() &&
           std::tolower(static_cast<unsigned char>(shortDateFormat[i + run])) == c) {
      ++run;
    }
    if (c == 'd') {
      out += run >= 2 ? "dd" : "d";
    } else if (c == 'm') {
      // Months map to upper-case M because lower-case m means minutes in Qt formats.
      out += run >= 2 ? "MM" : "M";
    } else if (c == 'y') {
      // One or two y give a two-digit year; three or more give a four-digit year.
      out += run <= 2 ? "yy" : "yyyy";
    } else {
      // Anything else is written as it stands.
      out +=
          "'" +
          QString::fromLatin1(shortDateFormat.substr(i, run).data(), static_cast<qsizetype>(run)) +
          "'";
    }
    // Skipping the whole run makes the next pass start at a different character.
    i += run;
  }
  return out;
}

namespace {

// The caption without its accelerator mark ("&&" kept), and that accelerator.
QString Plain(const QString& text, QChar* own) {
  // Each single '&' is dropped, and the first marked character, lower-cased, goes into *own when
  // *own is still null. "&&" is copied unchanged, so the result can still serve as a caption
  // showing a literal ampersand, and a lone trailing '&' is kept. Example: "Sa&ve && &Exit" gives
  // "Save && Exit" with own set to 'v'.
  QString plain;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == '&' && i + 1 < text.size()) {
      if (text[i + 1] == '&') {
        plain += "&&";
      } else {
        if (own != nullptr && own->isNull()) *own = text[i + 1].toLower();
        plain += text[i + 1];
      }
      ++i;
    } else {
      plain += text[i];
    }
  }
  return plain;
}

}  // namespace

// Only each caption's first accelerator counts. Captions without one add nothing, so the result
// can be shorter than the list.
QString AcceleratorsOf(const QStringList& captions) {
  QString out;
  for (const QString& caption : captions) {
    QChar own;
    Plain(caption, &own);
    if (!own.isNull()) out += own;
  }
  return out;
}

QStringList UniqueAccelerators(const QStringList& captions, const QString& used) {
  // taken collects, in lower case, every accelerator already handed out, starting from `used`.
  QString taken = used.toLower();
  QStringList out;
  for (const QString& caption : captions) {
    QChar own;
    QString plain = Plain(caption, &own);
    // A caption whose own accelerator is still free is kept unchanged. Otherwise the search works
    // on the plain text, where the old mark has been removed. Example: "&Save" then "&Send" give
    // "&Save" and "S&end", and taken becomes "se".
    if (!own.isNull() && !taken.contains(own)) {
      taken += own;
      out << caption;
      continue;
    }
    bool marked = false;
    for (qsizetype i = 0; i < plain.size() && !marked; ++i) {
      // Steps over a kept "&&" pair, so neither ampersand is marked or counted as a letter.
      if (plain[i] == '&') {
        ++i;
        continue;
      }
      const QChar c = plain[i].toLower();
      if (!c.isLetterOrNumber() || taken.contains(c)) continue;
      // The insert shifts the string, but the loop stops at once because marked is now set.
      plain.insert(i, '&');
      taken += c;
      marked = true;
    }
    // Every letter of the caption taken: a free one in brackets after it.
    for (const QChar c : QStringLiteral("abcdefghijklmnopqrstuvwxyz123456789")) {
      // Once a caption is marked, each remaining pass of this loop does nothing. Example: with g
      // and o taken, "&Go" becomes "Go (&A)" when a is free. If none of these 35 characters is
      // free, the caption is returned with no accelerator at all.
      if (marked || taken.contains(c)) continue;
      plain += QStringLiteral(" (&") + c.toUpper() + ")";
      taken += c;
      marked = true;
    }
    out << plain;
  }
  return out;
}

// Works on a copy of the condition, so the caller's item stays as it was until the caller reads
// Condition() after OK. dateFormat_ is set in the initializer list because the date box's display
// format and ShowValue read it.
TQEditForm::TQEditForm(QWidget* parent, const store::TCondition& condition, const TLoc* loc,
                       const TLanguages* languages)
    : QDialog(parent),
      condition_(condition),
      loc_(loc),
      languages_(languages),
      dateFormat_(ScreenDateFormat(languages)) {
  setObjectName("QEditForm");
  setWindowTitle(QStringLiteral("Edit Search Item"));
  auto* outer = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  outer->addLayout(grid);

  fieldLbl_ = new QLabel(QStringLiteral("&Field:"), this);
  fieldLbl_->setObjectName("FieldLbl");
  field_ = new QComboBox(this);
  field_->setObjectName("FieldCombo");
  fieldLbl_->setBuddy(field_);

  // Each combo row index equals the field number. setCurrentIndex(condition_.Field) and
  // FieldChanged both rely on this.
  for (int i = 0; i < store::kQueryFieldCount; ++i) field_->addItem(FieldName(loc_, i));
  grid->addWidget(fieldLbl_, 0, 0);
  grid->addWidget(field_, 0, 1);

  auto* operatorLbl = new QLabel(QStringLiteral("&Operator:"), this);
  operatorLbl->setObjectName("OperatorLbl");
  operator_ = new QComboBox(this);
  operator_->setObjectName("OperatorCombo");
  operator_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  operatorLbl->setBuddy(operator_);
  grid->addWidget(operatorLbl, 1, 0);
  grid->addWidget(operator_, 1, 1);

  valueLbl_ = new QLabel(QStringLiteral("&Value:"), this);
  valueLbl_->setObjectName("ValueLbl");
  values_ = new QStackedWidget(this);
  values_->setObjectName("ValuePages");
  // The pages are added in TValuePage order: text, date, number, sex, range.
  text_ = new QLineEdit(values_);
  text_->setObjectName("ValueEdit");
  text_->setMaxLength(kMaxValueLength);
  values_->addWidget(text_);
  date_ = new TDateBox(values_);
  date_->setObjectName("DateEdit");
  date_->setCalendarPopup(true);
  date_->setMinimumDate(QDate(100, 1, 1));
  date_->setMaximumDate(QDate(9999, 12, 31));
  date_->setDisplayFormat(QtDateFormat(dateFormat_));
  values_->addWidget(date_);
  number_ = new QSpinBox(values_);
  number_->setObjectName("NumberEdit");
  // The number box is limited to the signed 16-bit range, -32768 to 32767.
  number_->setRange(std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max());
  values_->addWidget(number_);
  sex_ = new QComboBox(values_);
  sex_->setObjectName("SexCombo");
  // Index 0 is female and index 1 is male, matching the stored "0" and "1" that ShowValue and
  // accept map to and from.
  sex_->addItem(configui::LocText(loc_, "Common", 29, "Female"));
  sex_->addItem(configui::LocText(loc_, "Common", 28, "Male"));
  values_->addWidget(sex_);
  auto* rangePage = new QWidget(values_);
  auto* rangeLayout = new QHBoxLayout(rangePage);
  rangeLayout->setContentsMargins(0, 0, 0, 0);
  rangeBtn_ = new QPushButton(QStringLiteral("Edit &Range..."), rangePage);
  rangeBtn_->setObjectName("RangeBtn");
  // The range button is not auto-default, so while it has focus Enter still presses OK instead of
  // opening the range editor.
  rangeBtn_->setAutoDefault(false);
  rangeLayout->addWidget(rangeBtn_);
  rangeLbl_ = new QLabel(rangePage);
  rangeLbl_->setObjectName("RangeValueLbl");
  rangeLayout->addWidget(rangeLbl_, 1);
  values_->addWidget(rangePage);
  grid->addWidget(valueLbl_, 2, 0);
  grid->addWidget(values_, 2, 1);
  grid->setColumnStretch(1, 1);

  auto* disabled = new QLabel(
      configui::LocText(loc_, "Search", 21, "This item is disabled and is left out of the search."),
      this);
  disabled->setObjectName("DisabledLbl");
  disabled->setWordWrap(true);
  // The notice is shown only for disabled items and is set once, at construction.
  disabled->setVisible(condition_.Disabled != 0);
  outer->addWidget(disabled);
  outer->addStretch();

  outer->addWidget(OkCancelButtons(this, loc_));
  connect(rangeBtn_, &QPushButton::clicked, this, &TQEditForm::EditRange);

  // Localization runs only after every child widget exists.
  if (languages_ != nullptr && configui::LocalizeOnCreate(*languages_))
    configui::LocalizeComponent(this, *languages_, "QEDITFRM");

  const bool group = condition_.IsGroup();
  fieldLbl_->setVisible(!group);
  field_->setVisible(!group);
  valueLbl_->setVisible(!group);
  values_->setVisible(!group);
  if (!group) {
    // An out-of-range stored field falls back to first name with that type's first offered
    // operator, so the combo and ShowValue get a valid row.
    if (condition_.Field < 0 || condition_.Field >= store::kQueryFieldCount) {
      condition_.SetField(store::kFieldFirstName);
      condition_.Operator = store::FirstOfferedOperator(condition_.FieldType);
    }
    // The field is selected before currentIndexChanged is connected below, so this first selection
    // does not run FieldChanged and overwrite the stored operator.
    field_->setCurrentIndex(condition_.Field);
    ShowValue();
  }
  // Runs after ShowValue so the operator list matches the field type, or lists the group operators
  // for a group.
  FillOperators();
  connect(field_, &QComboBox::currentIndexChanged, this, &TQEditForm::FieldChanged);
  (group ? operator_ : field_)->setFocus();
}

void TQEditForm::FillOperators() {
  // Each item stores its operator number as item data, which accept reads back with currentData.
  // The stored operator is selected when it is among those offered.
  const std::vector<int32_t> offered =
      store::OfferedOperators(condition_.IsGroup() ? store::kQueryGroup : condition_.FieldType);

  operator_->clear();
  for (const int32_t op : offered) {
    operator_->addItem(OperatorName(loc_, op), op);
    if (op == condition_.Operator) operator_->setCurrentIndex(operator_->count() - 1);
  }
  // A stored operator not offered for the type: the first offered one.
  if (operator_->findData(condition_.Operator) < 0) operator_->setCurrentIndex(0);
}

// Every page is cleared, not only the visible one, so a value left from an earlier field type is
// not kept on a hidden page. The date defaults to today.
void TQEditForm::ResetValueEditors() {
  text_->clear();
  date_->setDate(QDate::currentDate());
  number_->setValue(0);
  sex_->setCurrentIndex(0);
}

void TQEditForm::ShowValue() {
  // The page is chosen from the field type, all editors are reset, and then only the stored value
  // for that page is loaded. The Value label's accelerator is pointed at that page's editor.
  const TValuePage page = PageOf(condition_.FieldType);
  values_->setCurrentIndex(page);
  ResetValueEditors();
  switch (page) {
    case kTextPage:
      text_->setText(configui::FromAnsi(condition_.Value));
      valueLbl_->setBuddy(text_);
      break;
    case kDatePage: {
      // A stored date that gives no positive ordinal leaves today's date from ResetValueEditors.
      const int32_t day = condition_.DateValue(dateFormat_);
      if (day > 0) date_->setDate(DateOf(day));
      valueLbl_->setBuddy(date_);
      break;
    }
    case kNumberPage:
      number_->setValue(condition_.IntValue());
      valueLbl_->setBuddy(number_);
      break;
    case kSexPage:
      // Only a stored 1 selects male; any other number shows female.
      sex_->setCurrentIndex(condition_.IntValue() == 1 ? 1 : 0);
      valueLbl_->setBuddy(sex_);
      break;
    case kRangePage:
      valueLbl_->setBuddy(rangeBtn_);
      // The label shows the "(range)" mark only for a range that has been edited, and is blank
      // otherwise.
      rangeLbl_->setText(
          condition_.Range.Edited() ? configui::LocText(loc_, "Search", 22, "(range)") : QString());
      break;
  }
}

void TQEditForm::FieldChanged(int row) {
  // Ignores the row -1 that Qt sends when the combo is emptied, and does nothing for groups.
  if (row < 0 || condition_.IsGroup()) return;
  condition_.SetField(row);
  // The operator is reset before ShowValue and FillOperators run, so the refilled list selects the
  // new type's first operator.
  condition_.Operator = store::FirstOfferedOperator(condition_.FieldType);
  ShowValue();
  FillOperators();
}

void TQEditForm::EditRange() {
  // Works on a copy of the range, so a cancelled editor leaves the condition untouched. Each of
  // the three range field types has its own dialog; any other type returns without opening one.
  store::TRange range = condition_.Range;
  bool accepted = false;
  switch (condition_.FieldType) {
    case store::kQueryDiscRange: {
      TRangeForm form(this, range, loc_, languages_);
      accepted = RunDialog(form) == QDialog::Accepted;
      if (accepted) range = form.Range();
      break;
    }
    case store::kQueryValuesRange: {
      TRangePForm form(this, range, loc_, languages_);
      accepted = RunDialog(form) == QDialog::Accepted;
      if (accepted) range = form.Range();
      break;
    }
    case store::kQueryWheel: {
      TRangeWForm form(this, range, loc_, languages_);
      accepted = RunDialog(form) == QDialog::Accepted;
      if (accepted) range = form.Range();
      break;
    }
    default:
      return;
  }
  if (!accepted) return;
  // On OK, both the range and its text in Value are updated so the two agree, and ShowValue
  // refreshes the range label.
  condition_.Range = range;
  condition_.Value = range.ToText();
  ShowValue();
}

void TQEditForm::accept() {
  // Copies the operator and the visible page's value into the condition. Returning early leaves
  // the dialog open.
  if (operator_->currentIndex() >= 0) condition_.Operator = operator_->currentData().toInt();
  if (!condition_.IsGroup()) {
    switch (PageOf(condition_.FieldType)) {
      case kTextPage:
        // When AcceptStorable refuses the text, the dialog stays open and the condition's value is
        // left unchanged.
        if (!configui::AcceptStorable(this, loc_, {text_}, true)) return;
        // The text is trimmed before conversion, so surrounding spaces are not stored.
        condition_.Value = configui::ToAnsi(text_->text().trimmed());
        break;
      case kDatePage:
        // The date is stored through StoredDateText from its day ordinal, not as the displayed
        // text.
        condition_.Value = store::StoredDateText(Ordinal(date_->date()));
        break;
      case kNumberPage:
        // The number is stored as decimal text.
        condition_.Value = std::to_string(number_->value());
        break;
      case kSexPage:
        condition_.Value = sex_->currentIndex() == 1 ? "1" : "0";
        break;
      case kRangePage:
        // A range never edited is stored as its editor starts, not as the
        // "not yet edited" mark, which would select nearly nothing.
        if (!condition_.Range.Edited()) {
          // The default branch covers kQueryWheel, the only other type that PageOf sends to the
          // range page.
          switch (condition_.FieldType) {
            case store::kQueryDiscRange:
              condition_.Range = TRangeForm::Starting();
              break;
            case store::kQueryValuesRange:
              condition_.Range = TRangePForm::Starting();
              break;
            default:
              condition_.Range = TRangeWForm::Starting();
              break;
          }
        }
        // Value is always rebuilt from the range, even when the range was not changed here.
        condition_.Value = condition_.Range.ToText();
        break;
    }
  }
  // Reached only after the value has been stored, so Condition() is complete once the dialog
  // closes with OK.
  QDialog::accept();
}

}  // namespace storeui
