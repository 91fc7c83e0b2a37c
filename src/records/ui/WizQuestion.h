#pragma once
// What the seven questionnaire pages forms share: the stack of notebook pages
// keyed by wizard page number, the text pages, the frames page that shows one
// item at a time and takes its answers by keyboard or mouse, and the
// direct-score page. A questionnaire's form only says which pages it has.
//
// Frames pages. Most/least items show four words with a "Most" and a "Least"
// column of radio buttons (Left and Right make a column the one the digits
// act on); ranked items show their statements each with a rank
// box. Every answer goes through the holder's EnterAnswer, so the edit limit of
// a saved record applies: a refused change shows application text 36 and the
// item is shown again unchanged. Typing the answer an item already holds
// changes nothing and is never refused. After every answer the form sends 'F'
// or 'f' (see WizPages.h); Enter sends 'N'. Showing a frames page sends 'd'
// (Enter belongs to the page), any other page 'D'; FocusFirst on a page of
// text only sends 'n'.
//
// Rank boxes of items with more than nine statements take two digits: '0'
// and '1' wait for a second digit ("07", "12"), '2'..'9' are a rank at once;
// a waiting '1' becomes rank 1 when the focus leaves the box or Enter is
// pressed. Up and Down move between the statements. Backspace and Delete clear the statement's
// rank, and so does '0' where ranks have one digit.
//
// Direct-score boxes take digits only. Leaving a box whose value is above its
// maximum shows application text 39 with the maximum and keeps the focus
// there; an accepted value loses its leading zeros.

#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <vector>

#include "records/ui/WizPages.h"

class QKeyEvent;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QStackedWidget;
class TScoreBase;

namespace wizui {

// Message texts of the pages ("Wizard" section).
inline constexpr int kWizTextIncompleteItem = 7;
inline constexpr int kWizTextChooseSubject = 12;
inline constexpr int kWizTextRange = 13;
inline constexpr int kWizTextTotals = 14;
inline constexpr int kWizTextLeastClearsMost = 22;

class TQuestionPagesForm;

// How a frames page shows and takes an item.
struct TFramesSpec {
  bool MostLeast = false;  // most/least words (ORB); otherwise ranked parts
  int Positions = 4;       // words or statements per item
  int StemParts = 0;       // leading item strings shown above the answers (a stem, a situation)
  int HeaderNo = 0;        // item-file header string shown as the page heading (0: none)
  QString Prefix;          // objectName prefix of the page's controls (unique in the form)
};

class TFramesPage : public QWidget {
  Q_OBJECT
 public:
  TFramesPage(TQuestionPagesForm& form, TScoreBase& holder, TInstrument& items,
              const TFramesSpec& spec);

  int Item() const { return item_; }
  int ItemCount() const;
  // Shows item `item` (clamped to 1..ItemCount()), the focus on its first answer.
  void ShowItem(int item);
  // Reloads the shown item's texts and answers.
  void Redraw();
  // A key typed anywhere on the page; true when the page used it.
  bool HandleKey(int key, const QString& text);
  void FocusFirst();
  // Commits a waiting first digit of a two-digit rank; `advance`: the focus
  // moves on to the next statement as after any rank.
  void CommitPending(bool advance = true);
  // Sends 'F' or 'f' for the holder's state.
  void SendCompleteState();
  TScoreBase& Holder() { return holder_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Enter(int position, int value, bool advance = true);
  void FocusPosition(int position);
  int Digits() const { return spec_.Positions > 9 ? 2 : 1; }

  TQuestionPagesForm& form_;
  TScoreBase& holder_;
  TInstrument& items_;
  TFramesSpec spec_;
  int item_ = 1;
  int column_ = 1;    // most/least: the active column (1 "Most", 2 "Least")
  int focused_ = 1;   // ranked: the statement whose rank is typed next
  int pending_ = -1;  // ranked, two digits: a first digit waiting (-1: none)
  QLabel* heading_ = nullptr;
  QGroupBox* group_ = nullptr;
  QLabel* hint_ = nullptr;  // most/least: what a typed number just did, when unexpected
  std::vector<QLabel*> stems_;
  std::vector<QLabel*> texts_;
  std::vector<QRadioButton*> most_;
  std::vector<QRadioButton*> least_;
  std::vector<QLineEdit*> ranks_;
};

// How a direct-score page arranges its boxes: `Columns` columns of `Rows`
// boxes; box n (1-based) is in column (n - 1) / Rows, row (n - 1) % Rows.
struct TDirectSpec {
  QStringList ColumnCaptions;  // one per column (may be empty strings)
  QStringList RowCaptions;     // one per row
  QString Prefix;              // objectName prefix of the page's controls
  // Leaving a box refuses a value below the holder's minimum too (with the
  // "Wizard" text 11), not only one above the maximum.
  bool RefuseBelowMinimum = false;
};

class TDirectPage : public QWidget {
  Q_OBJECT
 public:
  TDirectPage(TQuestionPagesForm& form, TScoreBase& holder, const TDirectSpec& spec);

  // The boxes show the holder's direct scores (empty when it has none: a
  // cleared holder).
  void Load();
  // Back: what was typed is kept in the holder's direct scores for the page's
  // return, without turning direct entry on or off.
  void Keep();
  // Copies the boxes into the holder (blank or non-numeric counts 0) and
  // checks them; false (the first problem shown, its box focused) when invalid.
  bool CopyAndCheck();
  void FocusFirst();
  QLineEdit* Box(int n) const;
  QLabel* Title() const { return title_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  int Value(int n) const;
  bool CheckLeaving(int n);

  TQuestionPagesForm& form_;
  TScoreBase& holder_;
  TDirectSpec spec_;
  QLabel* title_ = nullptr;
  std::vector<QLineEdit*> boxes_;
  bool checking_ = false;
};

// The base of every questionnaire's pages form.
class TQuestionPagesForm : public TWizPagesForm {
  Q_OBJECT
 public:
  bool OwnsPage(int page) const override;
  void ShowPage(int page, bool fromBack) override;
  int CurrentPage() const override { return current_; }
  TStep Next() override;
  TStep Back() override;
  TStep JumpToEndAndNext() override;
  int CurrentItem() const override;
  void SetEditing(bool editing) override { editing_ = editing; }
  void SetMale(bool male) override;
  void ReloadTexts() override;
  void Localize() override;
  void FocusFirst() override;

  bool Editing() const { return editing_; }
  const TPagesContext& Context() const { return context_; }
  // The page widget of a wizard page (nullptr when the form has none).
  QWidget* PageWidget(int page) const;
  // A message text of the context, or the built-in English fallback.
  QString Text(const char* section, int index, const char* fallback) const;
  // Shows a notice through configui::ShowBox.
  void Warn(const QString& text);
  void Send(QChar c) { emit command(c); }

 protected:
  // `section`: the form's language section ("WIZORB").
  TQuestionPagesForm(const TPagesContext& context, const char* section, QWidget* parent);

  // Page builders; each returns the page widget, already in the stack.
  // A text page "<name>Page": a heading "<name>TitleLbl" and one label per
  // paragraph, "<name>Text1Lbl", "<name>Text2Lbl", ...
  QWidget* AddTextPage(int page, const char* name, const QString& title,
                       const QStringList& paragraphs);
  TFramesPage* AddFramesPage(int page, TScoreBase& holder, TInstrument& items,
                             const TFramesSpec& spec);
  TDirectPage* AddDirectPage(int page, TScoreBase& holder, const TDirectSpec& spec,
                             const char* titleName, const QString& title);
  void AddPage(int page, QWidget* widget);
  // To be called at the end of the derived constructor.
  void Finish();

  // Hooks for pages of their own kind (the derived form's widgets).
  void keyPressEvent(QKeyEvent* event) override;
  virtual TStep NextOnOther(int page);
  virtual void ShownOther(int page);
  TFramesPage* Frames(int page) const;
  TDirectPage* Direct(int page) const;
  // Every instrument the form shows (SetMale and ReloadTexts reach them).
  void AddInstrument(TInstrument& items);

 private:
  TPagesContext context_;
  const char* section_;
  QStackedWidget* stack_ = nullptr;
  std::map<int, QWidget*> pages_;
  std::vector<TInstrument*> instruments_;
  int current_ = 0;
  bool editing_ = false;
};

}  // namespace wizui
