#pragma once
// TWizPagesForm: what every questionnaire's pages form offers the wizard. A
// pages form owns the notebook pages of one questionnaire ("Intro",
// "Instructions", "Frames", "EnterScores", ...), shows the one the wizard asks
// for by its page number, takes the answers into the score holders it was
// given and talks back to the wizard only through command characters:
//   'B' press Back       'N' press Next      'b' focus Back    'n' focus Next
//   'D' Next becomes the default button      'd' it stops being the default
//   'F' enable Done      'f' disable Done    's' first-page captions
// After every answer on a frames page the form sends 'F' when all its items
// are complete (in edit mode only when at least one item also changed) and
// 'f' otherwise.
//
// Keyboard: on a frames page the digit keys of the allowed positions choose
// directly and Enter moves on (the form sends 'N'). Most/least items: the
// keys 1..4 act on the "Most" column while it is active, else on the "Least"
// column; choosing "Most" makes "Least" active. Ranked items: the digit typed
// is the rank of the statement that has the focus, and the focus moves on to
// the next statement; the last open statement takes the remaining rank.

#include <QChar>
#include <QWidget>

class TInstrument;
class TLanguages;
class TLoc;

namespace wizui {

// Where a pages form finds its texts; either may be null (built-in English).
struct TPagesContext {
  const TLanguages* Languages = nullptr;  // the form language file (sections "WIZORB", ...)
  const TLoc* Loc = nullptr;              // message texts ("App", "Wizard")
};

class TWizPagesForm : public QWidget {
  Q_OBJECT
 public:
  // The outcome of Next or Back on one of the form's pages.
  enum class TStep {
    Stay,   // refused (the reason was shown) or moved to another item
    Leave,  // the page is finished (Next) or left backwards (Back)
  };

  using QWidget::QWidget;

  // Whether wizard page `page` belongs to this form.
  virtual bool OwnsPage(int page) const = 0;
  // Shows page `page`. A frames page entered forward starts at item 1; one
  // entered by Back (`fromBack`) shows its last item.
  virtual void ShowPage(int page, bool fromBack) = 0;
  virtual int CurrentPage() const = 0;

  // Next on the current page: a frames page refuses an incomplete item
  // (Stay, the reason shown), shows the next item (Stay) or, after its last
  // item, is finished (Leave). A direct-scores page copies its boxes into the
  // holder (blank or non-numeric counts 0) and refuses invalid totals naming
  // the first problem, with the focus on its box. Other pages: Leave.
  virtual TStep Next() = 0;
  // Back on the current page: a frames page steps back an item (Stay) and on
  // its first item is left (Leave); other pages: Leave.
  virtual TStep Back() = 0;
  // Done in new mode on a frames page: shows the last item and acts as Next.
  virtual TStep JumpToEndAndNext() = 0;
  // The item a frames page shows (1-based; 0 elsewhere).
  virtual int CurrentItem() const = 0;

  // Edit mode: answers of a saved record, under the three-item limit.
  virtual void SetEditing(bool editing) = 0;
  // The gender alternative of the item texts (0 for a man, 1 for a woman);
  // the shown texts are reloaded.
  virtual void SetMale(bool male) = 0;
  // The item files were reloaded in another language: show their texts.
  virtual void ReloadTexts() = 0;
  // Applies the form's language section (after a screen-language switch).
  virtual void Localize() = 0;
  // The focus goes to the page's first control (after ShowPage).
  virtual void FocusFirst() = 0;

 signals:
  void command(QChar c);
};

}  // namespace wizui
