#pragma once
// TWizForm: the new-report wizard, a modal dialog over the main window. In new
// mode it leads from the report program through the way of entry, name and
// gender and the questionnaire pages to saving a new respondent record, and
// offers to enter another; in edit mode it opens a stored record's answers at
// its first questionnaire and saves the corrections back under the same
// identity. The route comes from WizFlow; the pages from TSharedPages and the
// questionnaires' pages forms. The database is reached only through
// IVtaRecordStore and the callbacks of TWizContext.

#include <QDialog>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "records/ScoreBlock.h"
#include "records/VtaRec.h"
#include "records/WizFlow.h"
#include "records/ui/WizPages.h"
#include "records/ui/WizShare.h"

class IVtaRecordStore;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class TInstrument;
class TProgInfo;
class TSettings;
class TTEKKey;

namespace wizui {

class TAxioPages;

// What the application hands the wizard: plain things and callbacks.
struct TWizContext {
  TSettings* Settings = nullptr;  // options, catalogue, languages, message texts
  IVtaRecordStore* Store = nullptr;
  // Page 4's tag list: every tag the user may choose (name and identity).
  std::function<std::vector<TTagChoice>()> TagChoices;
  bool TagsInUse = false;  // the tag list is shown only with both
  bool MayChooseTag = false;
  // The tag a new record gets when no list is shown (empty: the options' tag).
  std::function<TRecID()> CurrentTag;
  // User accounts: whether the logged-in user may create records of a
  // program, and whether any program is left. Both empty: no user accounts.
  std::function<bool(int16_t progNo)> MayCreate;
  std::function<bool()> AnyProgramAllowed;
  std::optional<TRecID> LoggedInUser;  // the creator of new records
  // After each successful insert (the application spends a permission there).
  std::function<void(int16_t progNo, int32_t position)> AfterInsert;
  // "Save and Print": prints the saved record. Empty: the wizard says that
  // printing is not yet available in this version.
  std::function<void(const TRecImage& image, int32_t position)> PrintRecord;
};

class TWizForm : public QDialog {
  Q_OBJECT
 public:
  TWizForm(QWidget* parent, TWizContext context);
  ~TWizForm() override;

  // New mode on page 1 (or on the next page when a single program is
  // offered). False, with the wizard's text 0 shown, when user accounts are in
  // use and the user may create no program at all (the wizard is not shown).
  bool StartNew();
  // Edit mode over a stored record. False (a message shown) when its program
  // or instrument set cannot be entered, or when it was entered as scores
  // (it has no item answers to correct).
  bool StartEdit(const TRecImage& image, int32_t position);

  // The buttons (also what tests and the command characters press).
  void BackBtnClick();
  void NextBtnClick();
  void DoneBtnClick();
  void CancelBtnClick();
  void LanguageBtnClick();

  int CurrentPage() const { return history_.Current(); }
  const TWizHistory& History() const { return history_; }
  bool Editing() const { return editing_; }
  TSharedPages* Shared() const { return shared_; }
  // The pages form that shows `page`, or nullptr.
  TWizPagesForm* FormOf(int page) const;
  TInstrumentBlock* Block() const { return block_.get(); }
  QPushButton* NextButton() const { return nextBtn_; }
  QPushButton* BackButton() const { return backBtn_; }
  QPushButton* DoneButton() const { return doneBtn_; }
  QPushButton* CancelButton() const { return cancelBtn_; }
  // The position of the record saved last (new or edited) and its image as
  // the wizard handed it over (a new one before the store gave its identity).
  std::optional<int32_t> LastSavedPosition() const { return lastSavedPosition_; }
  const TRecImage& LastSaved() const { return lastSaved_; }

  // Runs the Languages dialog; tests replace it. Returns the instrument
  // language's code, or "" when cancelled.
  using TLanguageChooser = std::function<std::string(QWidget* parent, const std::string& family,
                                                     const std::string& reportCode)>;
  static void SetLanguageChooserForTesting(TLanguageChooser chooser);

  // Applies the instrument language: LANG/Print, every item file, every form.
  void ApplyInstrumentLanguage(const std::string& code);

  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  // The height the page on show needs, within the screen's available height
  // (a longer page scrolls); the whole window kept on the screen.
  void FitToScreen();
  void Localize();
  void Command(QChar c);
  void SetNormalCaptions();
  QString WizText(int n, const char* fallback) const;
  QString AppText(int n, const char* fallback) const;

  // The programs the user may create, in list order.
  std::vector<const ::TProgInfo*> Programs() const;
  bool ChooseProgram(int16_t progNo);
  void BuildForms();
  void DropForms();
  void Go(int page);
  void Show(int page, bool fromBack);
  void AfterLeave(int page);
  void Save();
  void SaveEdit();
  void RestartNew();
  std::vector<int> InconsistentProfiles() const;
  // The holder a questionnaire page fills (nullptr for other pages).
  TScoreBase* HolderOf(int page) const;
  void UpdateButtons();

  TWizContext c_;
  TWizRoute route_;
  TWizHistory history_;
  bool editing_ = false;
  bool namePassed_ = false;
  bool singleProgram_ = false;
  int16_t progNo_ = 0;
  int instrumentSet_ = 0;
  TWizRespondent respondent_;
  std::unique_ptr<TTEKKey> ownKey_;
  const TTEKKey* key_ = nullptr;
  std::unique_ptr<TInstrumentBlock> block_;
  std::vector<std::unique_ptr<TInstrument>> instruments_;
  std::vector<TWizPagesForm*> forms_;
  TAxioPages* axio_ = nullptr;
  int axioProfile_ = 0;
  TRecImage editImage_;
  int32_t editPosition_ = 0;
  std::optional<int32_t> lastSavedPosition_;
  TRecImage lastSaved_;
  bool saving_ = false;

  QScrollArea* scroll_ = nullptr;
  QStackedWidget* stack_ = nullptr;
  TSharedPages* shared_ = nullptr;
  QLabel* status_ = nullptr;
  QPushButton *backBtn_ = nullptr, *nextBtn_ = nullptr, *doneBtn_ = nullptr, *cancelBtn_ = nullptr,
              *languageBtn_ = nullptr;
};

}  // namespace wizui
