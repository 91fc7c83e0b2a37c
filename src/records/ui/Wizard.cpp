/*
 * A modal dialog that steps a user through entering a new record or correcting the item answers of
 * an existing one. Fixed shared pages (program choice, how to enter, name and gender, print and
 * save, do more) live in one TSharedPages widget, and BuildForms adds one TWizPagesForm per
 * questionnaire of the chosen program; all of them sit in a TPageStack inside a scroll area. Go
 * pushes a page onto history_ and Show displays it; Next, Back and Done ask the owning form first,
 * then AfterLeave and NextPage pick the following page along route_. Save composes and inserts a
 * new record, SaveEdit updates the edited one, and the language button switches the item files of
 * every form.
 */
#include "records/ui/Wizard.h"

#include <algorithm>

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "config/LangTable.h"
#include "config/MsgFormat.h"
#include "config/Startup.h"
#include "config/ui/LangDlg.h"
#include "config/ui/LocalizeComponent.h"
#include "config/ui/UiText.h"
#include "platform/PathResolver.h"
#include "records/Instrmnt.h"
#include "records/Progs.h"
#include "records/ScoreTEK.h"
#include "records/VtaProxy.h"

#include "records/ui/WizAxio.h"
#include "records/ui/WizGAM1.h"
#include "records/ui/WizHAB.h"
#include "records/ui/WizORB.h"
#include "records/ui/WizORB4.h"
#include "records/ui/WizRHO.h"
#include "records/ui/WizTEK.h"

namespace wizui {

namespace {

// "Wizard" texts.
constexpr int kWizNoProgram = 0;
constexpr int kWizNotThisProgram = 1;
constexpr int kWizBack = 2;
constexpr int kWizNext = 3;
constexpr int kWizEnterAnother = 4;
constexpr int kWizClose = 5;
constexpr int kWizStart = 6;
constexpr int kWizSaving = 8;
constexpr int kWizNoPrinting = 11;
constexpr int kWizScoresOnly = 15;
constexpr int kWizDamagedKey = 23;
// "App" texts.
constexpr int kAppConfirmEditSave = 54;
constexpr int kAppSavingAnswers = 55;
constexpr int kAppEditSaveFailed = 56;
constexpr int kAppSaveFailed = 57;
constexpr int kAppConfirmCancel = 62;

// A function-local static, so one hook is shared by every TWizForm; it stays empty until
// SetLanguageChooserForTesting fills it, and while empty LanguageBtnClick opens the real language
// dialog.
TWizForm::TLanguageChooser& ChooserHook() {
  static TWizForm::TLanguageChooser hook;
  return hook;
}

// The wait cursor for as long as it lives.
class TWaitCursor {
 public:
  // Each construction is matched by exactly one restore in the destructor; copying is deleted so a
  // copy cannot restore the cursor a second time.
  TWaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
  ~TWaitCursor() { QGuiApplication::restoreOverrideCursor(); }
  TWaitCursor(const TWaitCursor&) = delete;
  TWaitCursor& operator=(const TWaitCursor&) = delete;
};

// The page on show: stacks inside the wizard's stack (the shared pages, each
// questionnaire's pages) are followed down to the page they show.
QWidget* ShownPage(QWidget* page) {
  // Descends one level per pass, through direct-child stacks only, and stops at the first widget
  // with no stack or with an empty one; for example the wizard stack leads to a questionnaire
  // form, whose inner stack leads to the page it shows.
  while (page != nullptr) {
    auto* inner = page->findChild<QStackedWidget*>(QString(), Qt::FindDirectChildrenOnly);
    if (inner == nullptr || inner->currentWidget() == nullptr) break;
    page = inner->currentWidget();
  }
  return page;
}

// The height `page` needs at `width`.
int PageHeight(QWidget* page, int width) {
  if (page == nullptr) return 0;
  // A widget without a width-dependent height gives -1 from heightForWidth; that case and
  // hasHeightForWidth being false both fall back to the size hint's height.
  int height = page->hasHeightForWidth() ? page->heightForWidth(width) : -1;
  if (height < 0) height = page->sizeHint().height();
  return height;
}

// The wizard's pages. A plain stacked widget asks for the room of its largest
// page, so one long questionnaire page would make every page as tall; this
// one asks only for the room of the page it shows.
class TPageStack : public QStackedWidget {
 public:
  using QStackedWidget::QStackedWidget;
  // Width comes from the shown page's own hint, and the height is then computed at exactly that
  // width.
  QSize sizeHint() const override {
    QWidget* page = ShownPage(currentWidget());
    if (page == nullptr) return QStackedWidget::sizeHint();
    const int width = page->sizeHint().width();
    return {width, PageHeight(page, width)};
  }
  QSize minimumSizeHint() const override {
    QWidget* page = ShownPage(currentWidget());
    if (page == nullptr) return QStackedWidget::minimumSizeHint();
    // std::max(1, width()) keeps the query positive before the stack has been laid out and still
    // has zero width.
    return {page->minimumSizeHint().width(), PageHeight(page, std::max(1, width()))};
  }
  // Always true, so layouts and FitToScreen ask heightForWidth, which follows the shown page and
  // gives 0 when nothing is shown.
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override {
    return PageHeight(ShownPage(currentWidget()), width);
  }
};

// The family whose item-file languages a questionnaire uses.
std::string FamilyOf(const std::string& code) {
  // ORB4 shares the ORB item-file languages; any other code is its own family.
  return code == QCode::kORB4 ? std::string("ORB") : code;
}

// The least height of the wizard: short pages keep a steady size.
constexpr int kLeastHeight = 480;

// autoDefault is off so a button does not turn into the default just by gaining focus; only
// setDefault (used on Next) decides what Enter presses.
QPushButton* Button(QWidget* parent, QHBoxLayout* row, const char* name, const char* text) {
  auto* b = new QPushButton(QString::fromUtf8(text), parent);
  b->setObjectName(name);
  b->setAutoDefault(false);
  row->addWidget(b);
  return b;
}

}  // namespace

// Replaces the hook shared by all forms; assigning an empty function brings the real dialog back.
void TWizForm::SetLanguageChooserForTesting(TLanguageChooser chooser) {
  ChooserHook() = std::move(chooser);
}

// Builds the fixed parts once: the scroll area holding the page stack, the shared pages as the
// stack's first widget, the status line and the button row; questionnaire forms are added later by
// BuildForms.
TWizForm::TWizForm(QWidget* parent, TWizContext context) : QDialog(parent), c_(std::move(context)) {
  setObjectName("WizForm");
  setWindowTitle(QStringLiteral("New Report"));
  setModal(true);
  auto* outer = new QVBoxLayout(this);
  // A page taller than the screen scrolls; the buttons below always show.
  scroll_ = new QScrollArea(this);
  scroll_->setObjectName("WizScroll");
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setFocusPolicy(Qt::NoFocus);
  scroll_->setWidgetResizable(true);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  stack_ = new TPageStack;
  stack_->setObjectName("WizPages");
  scroll_->setWidget(stack_);
  outer->addWidget(scroll_, 1);
  TPagesContext pc;
  // Without Settings the pages get null language and localization sources.
  pc.Languages = c_.Settings ? &c_.Settings->Languages() : nullptr;
  pc.Loc = c_.Settings ? c_.Settings->Loc() : nullptr;
  shared_ = new TSharedPages(pc, stack_);
  stack_->addWidget(shared_);
  // Activating a program on the shared pages acts exactly as pressing Next.
  connect(shared_, &TSharedPages::programActivated, this, [this] { NextBtnClick(); });
  status_ = new QLabel(this);
  status_->setObjectName("StatusLbl");
  outer->addWidget(status_);
  auto* row = new QHBoxLayout;
  languageBtn_ = Button(this, row, "LanguageBtn", "Lan&guage...");
  languageBtn_->setToolTip(QStringLiteral("Show the questionnaire in another language"));
  row->addStretch();
  backBtn_ = Button(this, row, "BackBtn", "< &Back");
  nextBtn_ = Button(this, row, "NextBtn", "&Next >");
  doneBtn_ = Button(this, row, "DoneBtn", "&Done");
  doneBtn_->setToolTip(QStringLiteral("Finish this questionnaire"));
  cancelBtn_ = Button(this, row, "CancelBtn", "Cance&l");
  outer->addLayout(row);
  connect(backBtn_, &QPushButton::clicked, this, [this] { BackBtnClick(); });
  connect(nextBtn_, &QPushButton::clicked, this, [this] { NextBtnClick(); });
  connect(doneBtn_, &QPushButton::clicked, this, [this] { DoneBtnClick(); });
  connect(cancelBtn_, &QPushButton::clicked, this, [this] { CancelBtnClick(); });
  connect(languageBtn_, &QPushButton::clicked, this, [this] { LanguageBtnClick(); });
  // Starting size; FitToScreen later changes only the height.
  resize(640, 480);
  // Localize runs first, so SetNormalCaptions then sets the Back and Next captions from WizText
  // whatever LocalizeComponent assigned.
  if (pc.Languages && configui::LocalizeOnCreate(*pc.Languages)) Localize();
  SetNormalCaptions();
}

TWizForm::~TWizForm() {
  // Questionnaire forms are taken out of the stack and deleted before the dialog's own children
  // are torn down.
  DropForms();
}

void TWizForm::Localize() {
  if (c_.Settings) configui::LocalizeComponent(this, c_.Settings->Languages(), "WIZARD");
}

// Without Settings a null text source is passed, with the fallback text alongside.
QString TWizForm::WizText(int n, const char* fallback) const {
  return configui::LocText(c_.Settings ? c_.Settings->Loc() : nullptr, "Wizard", n, fallback);
}

QString TWizForm::AppText(int n, const char* fallback) const {
  return configui::LocText(c_.Settings ? c_.Settings->Loc() : nullptr, "App", n, fallback);
}

void TWizForm::SetNormalCaptions() {
  backBtn_->setText(WizText(kWizBack, "< &Back"));
  nextBtn_->setText(WizText(kWizNext, "&Next >"));
}

// ------------------------------------------------------------------ start

std::vector<const TProgInfo*> TWizForm::Programs() const {
  // Keeps only programs whose instrument set the wizard can enter and, when a MayCreate check is
  // given, that the user may create; the pointers point into the list RegisteredProgramList
  // returns.
  std::vector<const TProgInfo*> programs;
  const TProgList* list = c_.Settings ? RegisteredProgramList(*c_.Settings) : nullptr;
  if (!list) return programs;
  for (int i = 0; i < list->Count(); ++i) {
    const TProgInfo& p = list->Item(i);
    if (!IsEnterableSet(p.InstrumentSet)) continue;
    if (c_.MayCreate && !c_.MayCreate(p.Number)) continue;
    programs.push_back(&p);
  }
  return programs;
}

// Two gates before anything is reset: the account-wide AnyProgramAllowed check (only when both
// callbacks exist) and a non-empty filtered list; either failure shows a message and returns
// false.
bool TWizForm::StartNew() {
  editing_ = false;
  if (c_.MayCreate && c_.AnyProgramAllowed && !c_.AnyProgramAllowed()) {
    configui::ShowBox(parentWidget(), configui::TBoxKind::Information,
                      WizText(kWizNoProgram,
                              "Your account may not create records for any "
                              "report program."));
    return false;
  }
  const std::vector<const TProgInfo*> programs = Programs();
  if (programs.empty()) {
    configui::ShowBox(parentWidget(), configui::TBoxKind::Information,
                      WizText(kWizNoProgram,
                              "Your account may not create records for any "
                              "report program."));
    return false;
  }
  RestartNew();
  return true;
}

void TWizForm::RestartNew() {
  // Clears every piece of per-record state, so the same routine serves the first start and Enter
  // Another on the last page.
  DropForms();
  block_.reset();
  history_.Clear();
  namePassed_ = false;
  axioProfile_ = 0;
  route_ = {};
  respondent_ = {};
  shared_->ClearEntries();
  SetNormalCaptions();
  cancelBtn_->setEnabled(true);
  doneBtn_->setEnabled(false);
  status_->clear();
  if (c_.Settings) shared_->SetSaveAndPrint(c_.Settings->Options().SaveAndPrint());
  const std::vector<const TProgInfo*> programs = Programs();
  std::vector<std::pair<int16_t, std::string>> entries;
  // selected stays 0, the first listed program, when the last-used number is not in the filtered
  // list; with programs 3, 7 and 9 and a last number of 7 it becomes 1.
  int selected = 0;
  const int last =
      c_.Settings ? c_.Settings->Options().ReadInteger("REPORT_OPTIONS", "LASTSAMP_NO", 0) : 0;
  for (const TProgInfo* p : programs) {
    if (p->Number == last) selected = static_cast<int>(entries.size());
    entries.emplace_back(p->Number, p->Name);
  }
  shared_->SetPrograms(entries, selected);
  // With exactly one program the choice page is skipped and never enters history, so Back cannot
  // reach it; if ChooseProgram fails the choice page is shown instead.
  singleProgram_ = programs.size() == 1;
  if (singleProgram_ && ChooseProgram(programs.front()->Number)) {
    Go(NextPage(WizPage::kReportType, route_));
  } else {
    Go(WizPage::kReportType);
  }
}

// Fails when the program is unknown, its instrument set has no info, or its EntryPath is 0.
bool TWizForm::ChooseProgram(int16_t progNo) {
  const TProgList* list = c_.Settings ? RegisteredProgramList(*c_.Settings) : nullptr;
  const TProgInfo* program = list ? list->Find(progNo) : nullptr;
  const TInstrumentSetInfo* info = program ? InstrumentSetInfo(program->InstrumentSet) : nullptr;
  if (!program || !info || info->EntryPath == 0) return false;
  // The sales situations are scored by the program's key: a damaged or
  // missing one would give a record of zeros, so the program is not entered.
  const TTEKKey* key = nullptr;
  std::unique_ptr<TTEKKey> ownKey;
  // Only set 4 needs the key: the registry's copy first, otherwise one read from the program
  // directory, which this form then keeps alive in ownKey_.
  if (program->InstrumentSet == 4) {
    key = FindTEKKey(c_.Settings->ObjectRegistry(), progNo);
    if (!key) {
      ownKey = TTEKKey::FromFile(
          platform::ResolvePath(c_.Settings->Config().ProgramDir(), "System\\TEKKEY.DAT"), progNo);
      key = ownKey.get();
    }
    if (const std::optional<std::string> damage = TEKKeyDamage(*key)) {
      const std::string file = "System/TEKKEY.DAT";
      const std::string text =
          msgformat::Fill(WizText(kWizDamagedKey,
                                  "The sales situations key %s is damaged, so this report "
                                  "cannot be entered: %s")
                              .toStdString(),
                          {file, *damage});
      // Before the dialog is shown (the single-program start) the message box is parented to the
      // caller's window.
      configui::ShowBox(isVisible() ? this : parentWidget(), configui::TBoxKind::Error,
                        QString::fromStdString(text));
      return false;
    }
  }
  // State is replaced only after every check has passed, so a refusal leaves the earlier program,
  // block and forms untouched.
  progNo_ = progNo;
  instrumentSet_ = program->InstrumentSet;
  route_ = {};
  route_.Path = info->EntryPath;
  route_.Respond = true;
  // ownKey_ takes ownership before key_ and the block use the key, so key_ points to a live
  // object; for programs of other sets both become null.
  ownKey_ = std::move(ownKey);
  key_ = key;
  // The old forms go before the new block replaces the old one, because the forms hold references
  // into the block's score holders.
  DropForms();
  block_ = std::make_unique<TInstrumentBlock>(instrumentSet_, key_);
  BuildForms();
  return true;
}

void TWizForm::BuildForms() {
  TPagesContext pc;
  pc.Languages = c_.Settings ? &c_.Settings->Languages() : nullptr;
  pc.Loc = c_.Settings ? c_.Settings->Loc() : nullptr;
  const std::string programDir = c_.Settings ? c_.Settings->Config().ProgramDir() : std::string();
  // Without Settings the report language is "US".
  const std::string report = c_.Settings ? c_.Settings->ReportCode() : std::string("US");
  const std::string screen = c_.Settings ? c_.Settings->Languages().ScreenCode() : std::string();
  // A questionnaire opens in the screen language when its family has items
  // in it, otherwise in the report language.
  auto languageOf = [&](const std::string& code) {
    if (c_.Settings && !screen.empty()) {
      for (const TFileRes& lang : c_.Settings->Languages().FamilyLanguages(FamilyOf(code)).Items())
        if (lang.LangExt == screen) return screen;
    }
    return report;
  };
  const std::vector<std::string> codes = block_->Questionnaires();
  bool habDone = false;
  for (const std::string& code : codes) {
    if (code == QCode::kHAB && habDone) continue;  // set 5's ideal environment: same form
    // The item file is made before the form is chosen, so a code that matches no branch below
    // still adds an entry to instruments_.
    instruments_.push_back(TInstrumentFactory(programDir, languageOf(code)).Make(code));
    TInstrument& items = *instruments_.back();
    TWizPagesForm* form = nullptr;
    if (code == QCode::kORB) {
      form = new TORBPages(*block_->ORB(), items, pc, stack_);
    } else if (code == QCode::kORB4) {
      form = new TORB4Pages(*block_->ORB4(), items, pc, stack_);
    } else if (code == QCode::kRHO) {
      form = new TRHOPages(*block_->RHO(), items, pc, stack_);
    } else if (code == QCode::kHAB) {
      habDone = true;
      form = new THABPages(*block_->HAB(), block_->HABIdeal(), items, pc, stack_);
    } else if (code == QCode::kTEK) {
      form = new TTEKPages(*block_->TEK(), block_->Categories, items, pc, stack_);
    } else if (code == QCode::kGAM1) {
      form = new TGAM1Pages(*block_->GAM1(), items, pc, stack_);
    } else if (code == QCode::kAXIO) {
      // axio_ keeps the AXIO form's own type for ShowWarning and is cleared with the other forms
      // in DropForms.
      axio_ = new TAxioPages(*block_->AXIO(), items, pc, stack_);
      form = axio_;
    }
    if (!form) continue;
    stack_->addWidget(form);
    // Forms steer the buttons through single-character commands handled by Command.
    connect(form, &TWizPagesForm::command, this, [this](QChar c) { Command(c); });
    forms_.push_back(form);
  }
}

// Order: out of the stack, disconnected so no further command reaches this dialog, then deleted;
// the item files go last, after the forms that use them.
void TWizForm::DropForms() {
  for (TWizPagesForm* form : forms_) {
    stack_->removeWidget(form);
    form->disconnect(this);
    delete form;
  }
  forms_.clear();
  axio_ = nullptr;
  instruments_.clear();
}

// Edit mode chooses the record's program, reads its answers into the fresh block and opens the
// route's first frames page, skipping the choice and name pages.
bool TWizForm::StartEdit(const TRecImage& image, int32_t position) {
  editing_ = true;
  editImage_ = image;
  editPosition_ = position;
  history_.Clear();
  if (!ChooseProgram(image.ProgNo()) || !block_->HasLayout()) {
    configui::ShowBox(parentWidget(), configui::TBoxKind::Warning,
                      WizText(kWizNotThisProgram, "This record cannot be edited."));
    return false;
  }
  // A record entered as scores has no item answers; its frames pages would
  // ask for every item, which the three-item limit never lets finish.
  if (!image.TestStatus(kStatusResponded)) {
    configui::ShowBox(parentWidget(), configui::TBoxKind::Information,
                      WizText(kWizScoresOnly,
                              "The answers of this record were entered as "
                              "scores, so there are no item answers to correct."));
    return false;
  }
  // Read must follow ChooseProgram, which has just created the empty block this fills.
  block_->Read(image);
  // The HAB choices come from the record as read into the block, so the route matches the stored
  // answers.
  route_.Respond = true;
  route_.HABPresent = block_->HABPresentSelected;
  route_.HABIdeal = block_->HABIdealSelected;
  // Sex code 1 is taken as male and any other value as not male.
  const bool male = image.Sex() == 1;
  for (auto& items : instruments_) items->SetMale(male);
  for (TWizPagesForm* form : forms_) {
    form->SetEditing(true);
    form->SetMale(male);
  }
  // Set so that Cancel asks for confirmation, as it does for a new record past the name page.
  namePassed_ = true;
  const int first = FirstFramesPage(route_);
  // When no form owns the route's first frames page, the record is refused.
  if (!FormOf(first)) {
    configui::ShowBox(parentWidget(), configui::TBoxKind::Warning,
                      WizText(kWizNotThisProgram, "This record cannot be edited."));
    return false;
  }
  Go(first);
  return true;
}

// ------------------------------------------------------------------ pages

TWizPagesForm* TWizForm::FormOf(int page) const {
  // The first form in build order that claims the page wins; nullptr when none does.
  for (TWizPagesForm* form : forms_)
    if (form->OwnsPage(page)) return form;
  return nullptr;
}

void TWizForm::Go(int page) {
  // A page of 0 is ignored: nothing is pushed and the current page stays on show.
  if (page == 0) return;
  history_.Push(page);
  Show(page, false);
}

// Does not touch history_: Go pushes before calling it, Back pops before calling it, and the Axio
// warning paths call it to show the same page again with another profile.
void TWizForm::Show(int page, bool fromBack) {
  if (shared_->OwnsPage(page)) {
    // The name page and the print and save page are refreshed from the current state every time
    // they are shown.
    if (page == WizPage::kNameGender)
      shared_->PrepareNamePage(route_.Path, block_ ? block_->HABSubject : 0);
    if (page == WizPage::kPrintSave && c_.Settings) {
      std::vector<TTagChoice> tags;
      if (c_.TagsInUse && c_.MayChooseTag && c_.TagChoices) tags = c_.TagChoices();
      const TTagId current = c_.Settings->Options().Tag();
      // CurrentTag, when given, wins over the tag stored in Options.
      const TRecID id = c_.CurrentTag ? c_.CurrentTag()
                                      : TRecID{static_cast<uint32_t>(current.SN),
                                               static_cast<uint32_t>(current.RN)};
      // Tags can be chosen only when both TagsInUse and MayChooseTag are set; otherwise the list
      // passed is empty.
      shared_->SetTags(tags, id, c_.TagsInUse && c_.MayChooseTag);
    }
    if (page == WizPage::kHowToEnter || page == WizPage::kHABHowToEnter ||
        page == WizPage::kEnvHowToEnter)
      shared_->SetRespond(route_.Respond);
    shared_->ShowPage(page);
    stack_->setCurrentWidget(shared_);
    shared_->FocusFirst();
  } else if (TWizPagesForm* form = FormOf(page)) {
    form->ShowPage(page, fromBack);
    // axioProfile_ selects which inconsistent profile the warning page reports.
    if (page == WizPage::kAxioWarning && axio_) axio_->ShowWarning(axioProfile_);
    stack_->setCurrentWidget(form);
    form->FocusFirst();
  }
  // Buttons and window height follow every page change.
  UpdateButtons();
  FitToScreen();
}

void TWizForm::showEvent(QShowEvent* event) {
  // On show the window frame becomes known, so the fitting runs again.
  QDialog::showEvent(event);
  FitToScreen();
}

// Height is the shown page's height at the viewport width plus everything around the viewport,
// clamped between kLeastHeight (or the limit if smaller) and the available screen height less the
// frame; with 1040 available and a 30 frame the limit is 1010, so a 900 page with 90 around gives
// 990 and a 300 page gives 480.
void TWizForm::FitToScreen() {
  stack_->updateGeometry();
  // The width every page needs (pages never scroll sideways); a vertical
  // scroll bar may come on top.
  scroll_->setMinimumWidth(stack_->QStackedWidget::minimumSizeHint().width() +
                           scroll_->verticalScrollBar()->sizeHint().width());
  if (layout() != nullptr) layout()->activate();
  scroll_->setWidgetResizable(true);  // sizes the page to the room it now needs
  const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  const QRect avail = screen->availableGeometry();
  // The window frame (title bar) counts against the screen too.
  const int frame = isVisible() ? frameGeometry().height() - height() : 0;
  // The limit never falls below the dialog's own minimum height, even on a smaller screen.
  const int most = std::max(minimumSizeHint().height(), avail.height() - frame);
  setMaximumHeight(most);
  // Everything outside the scroll viewport: status line, buttons and margins.
  const int chrome = height() - scroll_->viewport()->height();
  const int content = stack_->heightForWidth(scroll_->viewport()->width());
  const int wanted = std::clamp(content + chrome, std::min(kLeastHeight, most), most);
  if (wanted != height()) {
    resize(width(), wanted);
    // The layout is activated again so the viewport has its new size before the page is sized to
    // it.
    if (layout() != nullptr) layout()->activate();
    scroll_->setWidgetResizable(true);
  }
  // Before showing, the frame position is not final; showEvent calls this again.
  if (!isVisible()) return;
  // The whole window on the screen: moved up (or down) as little as needed.
  const QRect outer = frameGeometry();
  int dy = 0;
  // A bottom at 1100 with the available bottom at 1050 gives dy = -50; if that pushes the top
  // above the available top, the top wins instead.
  if (outer.bottom() > avail.bottom()) dy = avail.bottom() - outer.bottom();
  if (outer.top() + dy < avail.top()) dy = avail.top() - outer.top();
  if (dy != 0) move(x(), y() + dy);
  // After the resize the focused field is scrolled back into view.
  if (QWidget* focused = QApplication::focusWidget(); focused && stack_->isAncestorOf(focused))
    scroll_->ensureWidgetVisible(focused);
}

void TWizForm::UpdateButtons() {
  const int page = history_.Current();
  if (page != WizPage::kDoMore) {
    // Frames pages keep Back enabled even as the first page in history, because the form may step
    // back within its own frames.
    backBtn_->setEnabled(history_.Previous() != 0 || WizPage::IsFrames(page));
  } else {
    // On the last page Back reads Close and always works.
    backBtn_->setEnabled(true);
  }
  const bool frames = WizPage::IsFrames(page);
  // Enter does not press Next on frames pages; forms change this with the 'D' and 'd' commands.
  nextBtn_->setDefault(!frames);
  // New mode: Done on a frames page whose questionnaire is complete (the form
  // says so again after every answer).
  if (!editing_) {
    // Only new mode sets Done here; in edit mode it keeps what the 'F' and 'f' commands or
    // SaveEdit left.
    const TScoreBase* holder = frames ? HolderOf(page) : nullptr;
    doneBtn_->setEnabled(holder && holder->AllComplete());
  }
  // Language needs built forms and is off on the print and save page and on the last page.
  languageBtn_->setEnabled(!forms_.empty() && page != WizPage::kPrintSave &&
                           page != WizPage::kDoMore);
  // Start caption on the choice page; the captions Save set for the last page are left alone
  // there.
  if (page == WizPage::kReportType)
    nextBtn_->setText(WizText(kWizStart, "&Start >"));
  else if (page != WizPage::kDoMore)
    SetNormalCaptions();
}

void TWizForm::Command(QChar c) {
  // 'B' and 'N' press Back and Next, 'b' and 'n' focus them, 'D' and 'd' set whether Next is
  // default, 'F' and 'f' enable or disable Done, 's' sets the Start caption; other characters are
  // ignored.
  switch (c.unicode()) {
    case 'B':
      BackBtnClick();
      break;
    case 'N':
      NextBtnClick();
      break;
    case 'b':
      backBtn_->setFocus();
      break;
    case 'n':
      nextBtn_->setFocus();
      break;
    case 'D':
      nextBtn_->setDefault(true);
      break;
    case 'd':
      nextBtn_->setDefault(false);
      break;
    case 'F':
      doneBtn_->setEnabled(true);
      break;
    case 'f':
      doneBtn_->setEnabled(false);
      break;
    case 's':
      nextBtn_->setText(WizText(kWizStart, "&Start >"));
      break;
    default:
      break;
  }
}

TScoreBase* TWizForm::HolderOf(int page) const {
  // Frames and scores pages map to their questionnaire's holder: ORB and ORB4 share ORBAny and the
  // present-environment pages share HAB's; null without a block or for other pages.
  if (!block_) return nullptr;
  switch (page) {
    case WizPage::kORBFrames:
    case WizPage::kORBScores:
    case WizPage::kORB4Frames:
    case WizPage::kORB4Scores:
      return block_->ORBAny();
    case WizPage::kRHOFrames:
    case WizPage::kRHOScores:
      return block_->RHO();
    case WizPage::kHABFrames:
    case WizPage::kHABScores:
    case WizPage::kEnvPresentFrames:
    case WizPage::kEnvPresentScores:
      return block_->HAB();
    case WizPage::kEnvIdealFrames:
    case WizPage::kEnvIdealScores:
      return block_->HABIdeal();
    case WizPage::kTEKFrames:
      return block_->TEK();
    case WizPage::kGAM1Frames:
    case WizPage::kGAM1Scores:
      return block_->GAM1();
    case WizPage::kAxioFrames:
      return block_->AXIO();
    default:
      return nullptr;
  }
}

std::vector<int> TWizForm::InconsistentProfiles() const {
  // Profiles 1 to kAxioProfiles in ascending order that ProfileConsistent rejects; empty without a
  // block or AXIO holder.
  std::vector<int> profiles;
  if (block_ && block_->AXIO()) {
    for (int p = 1; p <= kAxioProfiles; ++p)
      if (!block_->AXIO()->ProfileConsistent(p)) profiles.push_back(p);
  }
  return profiles;
}

// The page `page` is finished: where the route goes on.
void TWizForm::AfterLeave(int page) {
  // In edit mode only frames pages lead on, to the route's next frames page; other pages go
  // nowhere.
  if (editing_) {
    if (WizPage::IsFrames(page)) Go(EditNextFramesPage(page, route_));
    return;
  }
  if (page == WizPage::kAxioFrames || page == WizPage::kAxioWarning) {
    // The search starts from 0 when coming from the frames page and from the profile being warned
    // about otherwise; a result of 0 ends the warnings and the route goes on.
    const int next =
        AxioWarningAfter(InconsistentProfiles(), page == WizPage::kAxioFrames ? 0 : axioProfile_);
    if (next != 0) {
      axioProfile_ = next;
      if (page == WizPage::kAxioWarning) {
        // A further warning re-shows the page in place instead of pushing it, so history holds the
        // warning page once.
        Show(page, false);
      } else {
        Go(WizPage::kAxioWarning);
      }
      return;
    }
    Go(NextPage(page, route_));
    return;
  }
  if (page == WizPage::kHABReportTypes) {
    // The subject chosen on the HAB report-type page is kept in the block, where Show reads it for
    // the name page.
    if (auto* hab = dynamic_cast<THABPages*>(FormOf(page))) block_->HABSubject = hab->Subject();
  }
  Go(NextPage(page, route_));
}

void TWizForm::NextBtnClick() {
  // Ignored while saving or when Next is disabled, so programActivated and the 'N' command cannot
  // bypass the button's state.
  if (saving_ || !nextBtn_->isEnabled()) return;
  const int page = history_.Current();
  if (page == 0) return;
  // On a form's page the form handles Next itself, and only a Leave result moves the route on.
  if (!shared_->OwnsPage(page)) {
    TWizPagesForm* form = FormOf(page);
    if (!form) return;
    if (form->Next() == TWizPagesForm::TStep::Leave) AfterLeave(page);
    return;
  }
  switch (page) {
    case WizPage::kReportType: {
      const int16_t chosen = shared_->SelectedProgram();
      if (chosen == 0) return;
      // The same program again (after Back) keeps what was entered.
      if ((chosen != progNo_ || !block_) && !ChooseProgram(chosen)) return;
      // Remembered only after a successful choice, for the preselection in RestartNew.
      if (c_.Settings) c_.Settings->Options().WriteInteger("REPORT_OPTIONS", "LASTSAMP_NO", chosen);
      break;
    }
    case WizPage::kHowToEnter:
    case WizPage::kHABHowToEnter:
    case WizPage::kEnvHowToEnter:
      // On paths where AlwaysResponds holds the page's choice is ignored.
      route_.Respond = AlwaysResponds(route_.Path) || shared_->Respond();
      break;
    case WizPage::kSelectInsts:
      route_.HABPresent = shared_->WorkEnvironment();
      route_.HABIdeal = shared_->IdealEnvironment();
      if (block_) {
        // Mirrored into the block as well as the route.
        block_->HABPresentSelected = route_.HABPresent;
        block_->HABIdealSelected = route_.HABIdeal;
      }
      break;
    case WizPage::kNameGender: {
      // Verification is on when there are no Settings.
      const bool verify = !c_.Settings || c_.Settings->Options().VerifyNameGender();
      std::optional<TWizRespondent> r = shared_->CheckNamePage(verify);
      // No respondent back from the check keeps the user on the name page.
      if (!r) return;
      respondent_ = *r;
      // Only path 5 reads the education boxes, and a code is stored only when EducationCodeOf
      // yields one.
      if (route_.Path == 5 && block_) {
        if (const std::optional<uint8_t> code =
                TInstrumentBlock::EducationCodeOf(shared_->EducationBoxes()))
          block_->EducationCode = *code;
      }
      const bool male = respondent_.Male;
      for (auto& items : instruments_) items->SetMale(male);
      for (TWizPagesForm* form : forms_) form->SetMale(male);
      namePassed_ = true;
      break;
    }
    case WizPage::kPrintSave:
      // Save picks the next page itself, so the generic Go below is skipped.
      Save();
      return;
    case WizPage::kDoMore:
      // Enter Another on the last page starts a fresh record.
      RestartNew();
      return;
    default:
      break;
  }
  Go(NextPage(page, route_));
}

void TWizForm::BackBtnClick() {
  if (saving_) return;
  const int page = history_.Current();
  // On the last page Back is Close and accepts the dialog.
  if (page == WizPage::kDoMore) {
    accept();
    return;
  }
  if (page == WizPage::kAxioWarning) {
    // On the warning page Back first steps to earlier inconsistent profiles and pops history only
    // when none is left.
    const int before = AxioWarningBefore(InconsistentProfiles(), axioProfile_);
    if (before != 0) {
      axioProfile_ = before;
      Show(page, true);
      return;
    }
  } else if (TWizPagesForm* form = FormOf(page)) {
    // A form may consume Back within its own frames by answering Stay.
    if (form->Back() == TWizPagesForm::TStep::Stay) return;
  }
  if (history_.Previous() == 0) return;
  const int previous = history_.Pop();
  // Coming back to the warning page shows the last inconsistent profile, where a forward walk
  // would have ended.
  if (previous == WizPage::kAxioWarning) {
    const std::vector<int> inconsistent = InconsistentProfiles();
    axioProfile_ = inconsistent.empty() ? 0 : inconsistent.back();
  }
  Show(previous, true);
}

void TWizForm::DoneBtnClick() {
  if (!doneBtn_->isEnabled() || saving_) return;
  // In edit mode Done saves the edit.
  if (editing_) {
    SaveEdit();
    return;
  }
  const int page = history_.Current();
  TWizPagesForm* form = FormOf(page);
  if (!form || !WizPage::IsFrames(page)) return;
  // In new mode the form jumps past its remaining frames, and on Leave the route continues as
  // after Next.
  if (form->JumpToEndAndNext() == TWizPagesForm::TStep::Leave) AfterLeave(page);
}

void TWizForm::CancelBtnClick() {
  if (saving_ || !cancelBtn_->isEnabled()) return;
  // Confirmation is asked only once answers may exist (past the name page) and not on the last
  // page, where the record is already saved.
  if (namePassed_ && history_.Current() != WizPage::kDoMore) {
    // "Yes" throws the answers away: a reflex Enter keeps them.
    if (configui::ShowBox(this, configui::TBoxKind::YesNoDefaultNo,
                          AppText(kAppConfirmCancel,
                                  "Do you want to cancel this report? The "
                                  "answers entered so far will be lost.")) != QMessageBox::Yes)
      return;
  }
  QDialog::reject();
}

void TWizForm::reject() {
  // Escape and the window's close box behave as Cancel (or as Close on the
  // last page).
  if (history_.Current() == WizPage::kDoMore) {
    QDialog::accept();
    return;
  }
  if (!cancelBtn_->isEnabled()) return;
  CancelBtnClick();
}

// ------------------------------------------------------------------ saving

void TWizForm::Save() {
  // Nothing happens without a block or a store.
  if (!block_ || !c_.Store) return;
  // 1: the user's right to create records of the program.
  if (c_.MayCreate && !c_.MayCreate(progNo_)) {
    configui::ShowBox(this, configui::TBoxKind::Warning,
                      WizText(kWizNotThisProgram,
                              "Your account may not create records of this "
                              "report program, so the record was not saved."));
    return;
  }
  // The save-and-print choice is remembered even if the save then fails.
  if (c_.Settings) c_.Settings->Options().SetSaveAndPrint(shared_->SaveAndPrint());
  // 2: the record, every creating step, sealed and inserted.
  TRecID tag;
  // Tag order: the one chosen on the page, then CurrentTag, then Options; with none of these the
  // tag stays default-constructed.
  if (const std::optional<TRecID> chosen = shared_->SelectedTag()) {
    tag = *chosen;
  } else if (c_.CurrentTag) {
    tag = c_.CurrentTag();
  } else if (c_.Settings) {
    const TTagId t = c_.Settings->Options().Tag();
    tag = {static_cast<uint32_t>(t.SN), static_cast<uint32_t>(t.RN)};
  }
  // Failing to compose is reported with the same message as a failed insert.
  const std::optional<TRecImage> image =
      ComposeNewRecord(progNo_, *block_, route_.Respond, respondent_, tag, c_.LoggedInUser);
  if (!image) {
    configui::ShowBox(this, configui::TBoxKind::Error,
                      AppText(kAppSaveFailed, "The new record could not be saved."));
    return;
  }
  TVtaRecProxy proxy(*c_.Store, *image);
  bool ok = false;
  QString thrown;  // a failure the store raised instead of reporting
  // saving_ makes Next, Back, Done and Cancel (and Escape through it) ignore input while
  // processEvents runs, so the insert cannot start twice.
  saving_ = true;
  nextBtn_->setEnabled(false);
  backBtn_->setEnabled(false);
  status_->setText(WizText(kWizSaving, "Saving the record..."));
  {
    TWaitCursor wait;
    // Lets the status text and wait cursor paint before the insert holds the event loop.
    QApplication::processEvents();
    try {
      ok = proxy.Insert();
    } catch (const std::exception& e) {
      ok = false;
      thrown = QString::fromUtf8(e.what());
    }
  }
  saving_ = false;
  nextBtn_->setEnabled(true);
  backBtn_->setEnabled(true);
  status_->clear();
  if (!ok) {
    // 4: the data stays; the user may try again.
    QString text = AppText(kAppSaveFailed, "The new record could not be saved.");
    // A thrown message replaces the store's error number and text, which are otherwise joined as
    // number, space, text.
    text += '\n' + (thrown.isEmpty() ? QString::number(proxy.LastError()) + ' ' +
                                           configui::FromAnsi(proxy.LastErrorText())
                                     : thrown);
    configui::ShowBox(this, configui::TBoxKind::Error, text);
    nextBtn_->setFocus();
    return;
  }
  // The position may be empty; the callbacks then get 0.
  lastSavedPosition_ = proxy.Position();
  lastSaved_ = proxy.Image();
  if (c_.AfterInsert) c_.AfterInsert(progNo_, proxy.Position().value_or(0));
  // 3: printing.
  if (shared_->SaveAndPrint()) {
    if (c_.PrintRecord) {
      c_.PrintRecord(lastSaved_, proxy.Position().value_or(0));
    } else {
      configui::ShowBox(this, configui::TBoxKind::Information,
                        WizText(kWizNoPrinting,
                                "The record was saved. Printing from the wizard "
                                "is not yet available in this version."));
    }
  }
  // 5: everything cleared; page 5.
  DropForms();
  block_.reset();
  respondent_ = {};
  shared_->ClearEntries();
  // When the account has lost every program meanwhile, the dialog closes instead of offering
  // another record.
  if (c_.MayCreate && c_.AnyProgramAllowed && !c_.AnyProgramAllowed()) {
    QDialog::accept();
    return;
  }
  Go(WizPage::kDoMore);
  // On this page Next restarts through RestartNew and Back closes the dialog; the captions say so.
  nextBtn_->setText(WizText(kWizEnterAnother, "&Enter Another"));
  backBtn_->setText(WizText(kWizClose, "&Close"));
  cancelBtn_->setEnabled(false);
  nextBtn_->setFocus();
}

void TWizForm::SaveEdit() {
  // The update works on a copy of the opened image with the edited answers applied; editImage_
  // changes only after the store accepts it.
  if (!block_ || !c_.Store) return;
  if (configui::ShowBox(this, configui::TBoxKind::YesNo,
                        AppText(kAppConfirmEditSave,
                                "Do you want to save the changed answers "
                                "to this record?")) != QMessageBox::Yes)
    return;
  TRecImage image = editImage_;
  ApplyEditedAnswers(image, *block_);
  saving_ = true;
  doneBtn_->setEnabled(false);
  status_->setText(AppText(kAppSavingAnswers, "Saving the answers") + QStringLiteral("..."));
  bool ok = false;
  int32_t error = 0;
  std::string errorText;
  std::optional<int32_t> position;
  {
    TWaitCursor wait;
    QApplication::processEvents();
    try {
      // A proxy for the stored record's ID is given the whole new image and then updated.
      TVtaRecProxy proxy = TVtaRecProxy::CreateID(*c_.Store, image.RecID());
      proxy.Image() = image;
      ok = proxy.Update();
      error = proxy.LastError();
      errorText = proxy.LastErrorText();
      position = proxy.Position();
    } catch (const std::exception& e) {
      // On a throw ok stays false, and the store's last error number is shown with the exception
      // text.
      error = c_.Store->LastError();
      errorText = e.what();
    }
  }
  saving_ = false;
  status_->clear();
  doneBtn_->setEnabled(true);
  // On failure the dialog stays open with the edits, and Done is enabled again for another try.
  if (!ok) {
    QString text = AppText(kAppEditSaveFailed, "The changed answers could not be saved.");
    text += '\n' + QString::number(error) + ' ' + configui::FromAnsi(errorText);
    configui::ShowBox(this, configui::TBoxKind::Error, text);
    return;
  }
  lastSavedPosition_ = position;
  lastSaved_ = image;
  editImage_ = image;
  // Success closes the dialog; lastSaved_ and lastSavedPosition_ tell the caller what was stored.
  QDialog::accept();
}

// ------------------------------------------------------------------ language

void TWizForm::LanguageBtnClick() {
  // Without Settings or built forms there is nothing to switch.
  if (!c_.Settings || forms_.empty()) return;
  std::string family;
  if (block_) {
    const std::vector<std::string> codes = block_->Questionnaires();
    // The first questionnaire's family is the default; the loop replaces it with the code paired
    // by index with the form owning the current page.
    if (!codes.empty()) family = codes.front() == QCode::kORB4 ? "ORB" : codes.front();
    // The page being entered decides the family when the set has several.
    for (std::size_t i = 0; i < forms_.size() && i < codes.size(); ++i)
      if (forms_[i]->OwnsPage(history_.Current()))
        family = codes[i] == QCode::kORB4 ? std::string("ORB") : codes[i];
  }
  // The dialog starts from the language the questionnaire is shown in.
  std::string shown = c_.Settings->ReportCode();
  // The last item file of that family decides the starting language; otherwise the report code.
  for (const auto& items : instruments_)
    if (FamilyOf(items->Code()) == family) shown = items->Language();
  std::string code;
  // A test hook, when set, replaces the dialog and returns the code directly.
  if (ChooserHook()) {
    code = ChooserHook()(this, family, shown);
  } else {
    configui::TLangDlg dialog(this, c_.Settings->Languages(), family, shown, c_.Settings->Loc());
    if (dialog.exec() != QDialog::Accepted) return;
    // An empty code, when the dialog shows no instrument language, changes nothing.
    code = dialog.InstrumentShown() ? dialog.InstrumentCode() : std::string();
  }
  if (!code.empty()) ApplyInstrumentLanguage(code);
}

void TWizForm::ApplyInstrumentLanguage(const std::string& code) {
  // An unknown code (negative index) or missing Settings changes nothing.
  const int index = InternalLanguageIndex(code);
  if (index < 0 || !c_.Settings) return;
  // The print language follows the chosen code.
  c_.Settings->Options().SetPrintLanguage(index);
  for (auto& items : instruments_)
    if (!items->SwitchLanguage(code)) items->SwitchLanguage("US");  // no file: English items
  // Forms reload their texts after every item file has switched.
  for (TWizPagesForm* form : forms_) form->ReloadTexts();
}

}  // namespace wizui
