/*
 * Holds the search editor window: an outline of the query tree, menus, optional side buttons, a
 * progress bar and the Search and Close buttons. Every edit goes to tree_ first. Rebuild then
 * redraws the outline and stores each row's tree index in UserRole, so Current() maps the
 * selection back to the tree. Definitions are loaded and saved through defs_ by section, and the
 * scratch section holds an unsaved search. Search runs synchronously and pumps events through its
 * progress callback. While it runs, searching_ disables commands and turns Close, Esc and Search
 * into stop requests. ShowSearchEdit keeps at most one window open.
 */
#include "store/ui/Queryfrm.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "config/ImpLang.h"
#include "config/MsgFormat.h"
#include "config/OptionsU.h"
#include "config/ui/LocalizeComponent.h"
#include "config/ui/UiText.h"
#include "platform/CodePage.h"
#include "records/VtaRec.h"
#include "store/BitArray.h"
#include "store/ui/Qeditfrm.h"
#include "store/ui/Qlistfrm.h"

namespace storeui {

namespace {

// These values index prefActs_ and kQueryPreferenceKeys, so their order must match kPrefs in the
// constructor.
enum TPreference { kAutoSave, kCloseAfterSearch, kClearWarning, kEditButtons, kSearchHints };

// The window deletes itself on close, and the QPointer then reads null, so ShowSearchEdit creates
// a new window.
QPointer<TSearchEditForm>& OpenWindow() {
  static QPointer<TSearchEditForm> window;
  return window;
}

// Fills the text's placeholder with value through msgformat::Fill, passing both through
// std::string.
QString Filled(const QString& text, const QString& value) {
  return QString::fromStdString(msgformat::Fill(text.toStdString(), {value.toStdString()}));
}

}  // namespace

// ---------------------------------------------------------------------------

TQueryOutline::TQueryOutline(QWidget* parent) : QTreeWidget(parent) {
  setHeaderHidden(true);
  setColumnCount(1);
  setRootIsDecorated(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setDragEnabled(true);
  setAcceptDrops(true);
  setDropIndicatorShown(true);
  // Only moves within the outline are allowed; each drop is checked by CanDrop and carried out by
  // Drop.
  setDragDropMode(QAbstractItemView::InternalMove);
  setExpandsOnDoubleClick(false);
}

// Gives -1 for no item. A drop on empty space therefore reaches CanDrop with onto = -1.
int TQueryOutline::IndexOf(const QTreeWidgetItem* item) {
  return item != nullptr ? item->data(0, Qt::UserRole).toInt() : -1;
}

int TQueryOutline::DropTarget(const QPoint& at) const {
  return IndexOf(itemAt(at));
}

void TQueryOutline::dragEnterEvent(QDragEnterEvent* event) {
  QTreeWidget::dragEnterEvent(event);
  // Drags that come from other widgets are refused.
  if (event->source() == this) {
    event->acceptProposedAction();
  } else {
    event->ignore();
  }
}

void TQueryOutline::dragMoveEvent(QDragMoveEvent* event) {
  // The view scrolls and shows where the item would land; the definition's
  // rule decides.
  QTreeWidget::dragMoveEvent(event);
  // The dragged item is taken to be the outline's current item.
  const int from = IndexOf(currentItem());
  const int onto = DropTarget(event->position().toPoint());
  if (event->source() == this && CanDrop && CanDrop(from, onto)) {
    event->acceptProposedAction();
  } else {
    event->ignore();
  }
}

void TQueryOutline::dropEvent(QDropEvent* event) {
  const int from = IndexOf(currentItem());
  const int onto = DropTarget(event->position().toPoint());
  // The outline is rebuilt from the definition once the drag is over; the
  // view itself moves nothing.
  event->setDropAction(Qt::IgnoreAction);
  event->ignore();
  if (event->source() != this || !CanDrop || !CanDrop(from, onto)) return;
  // The zero timer runs Drop after the drop event returns. Drop rebuilds and clears the outline,
  // which must not happen inside the view's own drop handling.
  QTimer::singleShot(0, this, [this, from, onto] {
    if (Drop) Drop(from, onto);
  });
}

// ---------------------------------------------------------------------------

TSearchEditForm::TSearchEditForm(QWidget* parent, TSearchFormContext context)
    : QDialog(parent), c_(std::move(context)), defs_(c_.Options) {
  setObjectName("SearchEditForm");
  // The window deletes itself when closed.
  setAttribute(Qt::WA_DeleteOnClose);
  auto* outer = new QVBoxLayout(this);

  menuBar_ = new QMenuBar(this);
  menuBar_->setObjectName("MenuBar");
  outer->setMenuBar(menuBar_);
  fileMenu_ = menuBar_->addMenu(QStringLiteral("&File"));
  fileMenu_->setObjectName("FileMenu");
  itemMenu_ = menuBar_->addMenu(QStringLiteral("Ite&m"));
  itemMenu_->setObjectName("ItemMenu");
  optionsMenu_ = menuBar_->addMenu(QStringLiteral("&Options"));
  optionsMenu_->setObjectName("OptionsMenu");
  // Each action is also added to the dialog, so its shortcut works in this window.
  const auto act = [this](QMenu* menu, const char* name, const char* text,
                          const QKeySequence& key = {}) {
    auto* a = menu->addAction(QString::fromUtf8(text));
    a->setObjectName(name);
    if (!key.isEmpty()) a->setShortcut(key);
    addAction(a);
    return a;
  };
  newAct_ = act(fileMenu_, "NewAct", "&New");
  openAct_ = act(fileMenu_, "OpenAct", "&Open...");
  saveAct_ = act(fileMenu_, "SaveAct", "&Save", QKeySequence::Save);
  saveAsAct_ = act(fileMenu_, "SaveAsAct", "Save &As...");
  deleteDefAct_ = act(fileMenu_, "DeleteDefAct", "&Delete Saved Search");
  fileMenu_->addSeparator();
  closeAct_ = act(fileMenu_, "CloseAct", "&Close");
  newCondAct_ = act(itemMenu_, "NewCondAct", "New &Condition", QKeySequence(Qt::Key_Insert));
  newGroupAct_ =
      act(itemMenu_, "NewGroupAct", "New &Group", QKeySequence(Qt::CTRL | Qt::Key_Insert));
  editAct_ = act(itemMenu_, "EditAct", "&Edit...", QKeySequence(Qt::Key_F2));
  toggleAct_ = act(itemMenu_, "ToggleAct", "&Disable", QKeySequence(Qt::CTRL | Qt::Key_D));
  deleteAct_ = act(itemMenu_, "DeleteAct", "De&lete", QKeySequence(Qt::Key_Delete));
  static constexpr const char* kPrefs[5][2] = {
      {"AutoSaveAct", "&Automatically save search"},
      {"CloseAfterAct", "&Close window after search"},
      {"ClearWarningAct", "&Warn before clearing previous selections"},
      {"EditButtonsAct", "Show &edit buttons"},
      {"SearchHintsAct", "Show search &hints"}};
  // The options start from the stored preferences and take effect at once when toggled; WriteState
  // stores them on close.
  for (int i = 0; i < 5; ++i) {
    prefActs_[i] = act(optionsMenu_, kPrefs[i][0], kPrefs[i][1]);
    prefActs_[i]->setCheckable(true);
    prefActs_[i]->setChecked(defs_.Preference(store::kQueryPreferenceKeys[i]));
    connect(prefActs_[i], &QAction::toggled, this, &TSearchEditForm::ApplyPreferences);
  }

  auto* body = new QHBoxLayout;
  outer->addLayout(body, 1);
  outline_ = new TQueryOutline(this);
  outline_->setObjectName("Outline");
  outline_->setMinimumSize(420, 260);
  outline_->setToolTip(QStringLiteral(
      "Drag an item onto a group to move it into the group, or onto a condition to move it "
      "before that condition"));
  body->addWidget(outline_, 1);
  editButtons_ = new QWidget(this);
  editButtons_->setObjectName("EditButtons");
  auto* side = new QVBoxLayout(editButtons_);
  side->setContentsMargins(0, 0, 0, 0);
  const auto button = [this](QLayout* layout, const char* name) {
    auto* b = new QPushButton(this);
    b->setObjectName(name);
    b->setAutoDefault(false);
    layout->addWidget(b);
    return b;
  };
  newCondBtn_ = button(side, "NewCondBtn");
  newGroupBtn_ = button(side, "NewGroupBtn");
  editBtn_ = button(side, "EditBtn");
  toggleBtn_ = button(side, "ToggleBtn");
  deleteBtn_ = button(side, "DeleteBtn");
  side->addStretch();
  body->addWidget(editButtons_);
  newCondBtn_->setToolTip(QStringLiteral("Adds a condition to the selected group"));
  newGroupBtn_->setToolTip(QStringLiteral("Adds a group inside the selected group"));
  editBtn_->setToolTip(QStringLiteral("Changes the selected item"));
  toggleBtn_->setToolTip(
      QStringLiteral("Leaves the selected item out of the search, or takes it in again"));
  deleteBtn_->setToolTip(QStringLiteral("Deletes the selected item"));

  auto* bottom = new QHBoxLayout;
  outer->addLayout(bottom);
  progressLbl_ = new QLabel(this);
  progressLbl_->setObjectName("ProgressLbl");
  progress_ = new QProgressBar(this);
  progress_->setObjectName("Progress");
  progressLbl_->hide();
  progress_->hide();
  bottom->addWidget(progressLbl_);
  bottom->addWidget(progress_, 1);
  bottom->addStretch();
  searchBtn_ = button(bottom, "SearchBtn");
  searchBtn_->setToolTip(QStringLiteral("Marks the records of the list that the search selects"));
  closeBtn_ = button(bottom, "CloseBtn");

  connect(newAct_, &QAction::triggered, this, &TSearchEditForm::NewDefinition);
  connect(openAct_, &QAction::triggered, this, &TSearchEditForm::OpenDefinition);
  connect(saveAct_, &QAction::triggered, this, &TSearchEditForm::SaveDefinition);
  connect(saveAsAct_, &QAction::triggered, this, [this] { SaveDefinitionAs(); });
  connect(deleteDefAct_, &QAction::triggered, this, &TSearchEditForm::DeleteDefinition);
  connect(closeAct_, &QAction::triggered, this, &QWidget::close);
  // The menu item and the side button of each command call the same slot.
  for (auto [a, b, slot] : {std::tuple{newCondAct_, newCondBtn_, &TSearchEditForm::NewCondition},
                            std::tuple{newGroupAct_, newGroupBtn_, &TSearchEditForm::NewGroup},
                            std::tuple{editAct_, editBtn_, &TSearchEditForm::EditItem},
                            std::tuple{toggleAct_, toggleBtn_, &TSearchEditForm::ToggleDisabled},
                            std::tuple{deleteAct_, deleteBtn_, &TSearchEditForm::DeleteItem}}) {
    connect(a, &QAction::triggered, this, slot);
    connect(b, &QPushButton::clicked, this, slot);
  }
  connect(searchBtn_, &QPushButton::clicked, this, &TSearchEditForm::Search);
  connect(closeBtn_, &QPushButton::clicked, this, &QWidget::close);
  // The selection decides which commands are enabled and whether the toggle reads Enable or
  // Disable.
  connect(outline_, &QTreeWidget::currentItemChanged, this, [this] {
    UpdateCommands();
    ApplyTexts();
  });
  connect(outline_, &QTreeWidget::itemActivated, this, [this] {
    if (!searching_) EditItem();
  });
  outline_->CanDrop = [this](int from, int onto) {
    return !searching_ && tree_.CanMove(from, onto);
  };
  outline_->Drop = [this](int from, int onto) { MoveItem(from, onto); };

  if (c_.Languages != nullptr) {
    // A language change refreshes the query's date format and localizes the whole window again.
    relay_ = std::make_unique<configui::TLanguageRelay>(*c_.Languages);
    connect(relay_.get(), &configui::TLanguageRelay::languageChanged, this, [this] {
      c_.Query.ShortDateFormat = ScreenDateFormat(c_.Languages);
      Localize();
    });
  }
  const std::string section = defs_.CurrentSection();
  {
    std::string s = section;
    // The section is passed as a modifiable copy and read back afterwards, so section_ holds the
    // section as it stands after Load.
    tree_ = defs_.Load(s);
    section_ = s;
  }
  if (c_.Languages != nullptr && configui::LocalizeOnCreate(*c_.Languages)) {
    Localize();
  } else {
    // vtaHint keeps each widget's full tooltip, so ApplyPreferences can clear tooltips and restore
    // them later.
    for (QWidget* w : findChildren<QWidget*>()) w->setProperty("vtaHint", w->toolTip());
    Rebuild(0);
    ApplyTexts();
    ApplyPreferences();
  }
  resize(640, 400);
  outline_->setFocus();
}

TSearchEditForm::~TSearchEditForm() = default;

void TSearchEditForm::Localize() {
  configui::LocalizeComponent(this, *c_.Languages, "QUERYFRM");
  // The tooltips are recorded again after localizing, which may have replaced them.
  for (QWidget* w : findChildren<QWidget*>()) w->setProperty("vtaHint", w->toolTip());
  Rebuild(Current() < 0 ? 0 : Current());
  ApplyTexts();
  ApplyPreferences();
}

// Builds the field, operator and group texts that tree_.DisplayLine uses, converted to the ANSI
// code page.
store::TQueryTexts TSearchEditForm::Texts() const {
  store::TQueryTexts texts;
  for (int i = 0; i < store::kQueryFieldCount; ++i)
    texts.FieldNames.push_back(configui::ToAnsi(FieldName(c_.Loc, i)));
  for (int i = 0; i < store::kQueryOperatorCount; ++i)
    texts.OperatorNames.push_back(configui::ToAnsi(OperatorName(c_.Loc, i)));
  texts.GroupPrefix = configui::ToAnsi(configui::LocText(c_.Loc, "Search", 3, "Group:"));
  texts.GroupSuffix = configui::ToAnsi(configui::LocText(c_.Loc, "Search", 4, "(see below)"));
  texts.RangeValue = configui::ToAnsi(configui::LocText(c_.Loc, "Search", 22, "(range)"));
  texts.ShortDateFormat = ScreenDateFormat(c_.Languages);
  texts.Female = configui::ToAnsi(configui::LocText(c_.Loc, "Common", 29, "Female"));
  texts.Male = configui::ToAnsi(configui::LocText(c_.Loc, "Common", 28, "Male"));
  return texts;
}

bool TSearchEditForm::Prefer(int key) const {
  return prefActs_[key]->isChecked();
}

int TSearchEditForm::Current() const {
  return TQueryOutline::IndexOf(outline_->currentItem());
}

// Searches linearly by stored index; if no row matches, the selection stays as it is.
void TSearchEditForm::SetCurrent(int index) {
  for (QTreeWidgetItemIterator it(outline_); *it != nullptr; ++it) {
    if (TQueryOutline::IndexOf(*it) == index) {
      outline_->setCurrentItem(*it);
      return;
    }
  }
}

// path holds the last row of each level above the current one. For levels 1, 2, 3, 2: item 0 is
// top level, item 1 sits under item 0 and item 2 under item 1. For item 3, path is cut to one
// entry, so item 3 also sits under item 0. A level below 1 counts as 1.
void TSearchEditForm::Rebuild(int current) {
  const store::TQueryTexts texts = Texts();
  const QColor dimmed = palette().color(QPalette::Disabled, QPalette::Text);
  // With signals blocked, clearing and refilling the outline fires no currentItemChanged, so the
  // commands and texts are updated explicitly at the end.
  const QSignalBlocker quiet(outline_);
  outline_->clear();
  std::vector<QTreeWidgetItem*> path;  // the last item of each level above
  QTreeWidgetItem* chosen = nullptr;
  for (int i = 0; i < tree_.Count(); ++i) {
    const store::TQueryItem& entry = tree_.Item(i);
    const std::size_t level = static_cast<std::size_t>(std::max(entry.Level, 1));
    path.resize(std::min(path.size(), level - 1));
    auto* row = path.empty() ? new QTreeWidgetItem(outline_) : new QTreeWidgetItem(path.back());
    path.push_back(row);
    row->setText(0, configui::FromAnsi(tree_.DisplayLine(i, texts)));
    row->setData(0, Qt::UserRole, i);
    if (entry.Condition.Disabled != 0) row->setForeground(0, dimmed);
    if (i == current) chosen = row;
  }
  outline_->expandAll();
  // If the requested index has no row, for example -1, the first top-level row is selected.
  if (chosen == nullptr && outline_->topLevelItemCount() > 0) chosen = outline_->topLevelItem(0);
  if (chosen != nullptr) outline_->setCurrentItem(chosen);
  UpdateCommands();
  ApplyTexts();
}

// New Group needs a selected group, and Delete Saved Search is disabled for the scratch section.
// While searching, every command except Search, which then reads Cancel, is disabled, and so is
// dragging.
void TSearchEditForm::UpdateCommands() {
  const int index = Current();
  const bool has = index >= 0 && index < tree_.Count();
  const bool editing = !searching_;
  const bool group = has && tree_.Item(index).Condition.IsGroup();
  for (auto [a, b, on] :
       {std::tuple{newCondAct_, newCondBtn_, editing && has},
        std::tuple{newGroupAct_, newGroupBtn_, editing && group},
        std::tuple{editAct_, editBtn_, editing && has},
        std::tuple{toggleAct_, toggleBtn_, editing && has && tree_.CanToggleDisabled(index)},
        std::tuple{deleteAct_, deleteBtn_, editing && has}}) {
    a->setEnabled(on);
    b->setEnabled(on);
  }
  for (QAction* a : {newAct_, openAct_, saveAct_, saveAsAct_}) a->setEnabled(editing);
  deleteDefAct_->setEnabled(editing && section_ != store::TQueryDefinitions::ScratchSection());
  closeAct_->setEnabled(editing);
  closeBtn_->setEnabled(editing);
  outline_->setDragDropMode(editing ? QAbstractItemView::InternalMove
                                    : QAbstractItemView::NoDragDrop);
}

void TSearchEditForm::ApplyTexts() {
  const TLoc* loc = c_.Loc;
  const int index = Current();
  const bool disabledByUser = index >= 0 && index < tree_.Count() &&
                              (tree_.Item(index).Condition.Disabled & store::kDisabledByUser) != 0;
  const QStringList itemCaptions = {configui::LocText(loc, "Search", 5, "New &Condition"),
                                    configui::LocText(loc, "Search", 6, "New &Group"),
                                    configui::LocText(loc, "Search", 7, "&Edit..."),
                                    disabledByUser
                                        ? configui::LocText(loc, "Common", 20, "Enable")
                                        : configui::LocText(loc, "Common", 21, "Disable"),
                                    configui::LocText(loc, "Common", 23, "Delete")};
  // The captions with their own accelerators first, then Close, whose
  // letters are the fewest, then the rest.
  QStringList captions = {itemCaptions[0],
                          itemCaptions[1],
                          itemCaptions[2],
                          searching_ ? configui::LocText(loc, "Common", 1, "Cancel")
                                     : configui::LocText(loc, "Search", 19, "&Search"),
                          configui::LocText(loc, "Common", 4, "Close"),
                          itemCaptions[3],
                          itemCaptions[4]};
  QStringList titles;
  for (const QAction* a : menuBar_->actions()) titles << a->text();
  // The captions are made unique together with the accelerators of the menu bar titles.
  captions = UniqueAccelerators(captions, AcceleratorsOf(titles));
  QPushButton* buttons[] = {newCondBtn_, newGroupBtn_, editBtn_,  searchBtn_,
                            closeBtn_,   toggleBtn_,   deleteBtn_};
  // The buttons are listed in the same order as captions.
  for (int i = 0; i < 7; ++i) buttons[i]->setText(captions[i]);
  // The item menu: its own accelerators, its keys beside.
  const QStringList menuCaptions = UniqueAccelerators(itemCaptions);
  QAction* actions[] = {newCondAct_, newGroupAct_, editAct_, toggleAct_, deleteAct_};
  for (int i = 0; i < 5; ++i) actions[i]->setText(menuCaptions[i]);
  progressLbl_->setText(configui::LocText(loc, "Search", 8, "Searching records..."));
  setWindowTitle(configui::LocText(loc, "Search", 0, "Search") + ": " +
                 configui::FromAnsi(store::TQueryDefinitions::NameOf(section_)));
}

// With hints off, every widget that has a recorded vtaHint gets an empty tooltip; widgets without
// one keep theirs.
void TSearchEditForm::ApplyPreferences() {
  editButtons_->setVisible(Prefer(kEditButtons));
  const bool hints = Prefer(kSearchHints);
  for (QWidget* w : findChildren<QWidget*>()) {
    const QVariant hint = w->property("vtaHint");
    if (hint.isValid()) w->setToolTip(hints ? hint.toString() : QString());
  }
}

// Replaces the tree without asking to save, so callers run OfferSave first when they need it.
void TSearchEditForm::Load(std::string section) {
  tree_ = defs_.Load(section);
  section_ = section;
  Rebuild(0);
}

// The tree changes only if the editor is accepted.
bool TSearchEditForm::RunEditor(int index) {
  TQEditForm form(this, tree_.Item(index).Condition, c_.Loc, c_.Languages);
  if (RunDialog(form) != QDialog::Accepted) return false;
  tree_.SetCondition(index, form.Condition());
  return true;
}

void TSearchEditForm::NewCondition() {
  // With no selection, the new condition is placed relative to item 0.
  const int current = std::max(Current(), 0);
  if (searching_ || tree_.Count() == 0) return;
  const bool wasChanged = tree_.Changed();
  const int index = tree_.NewCondition(current);
  if (index < 0) return;
  Rebuild(index);
  // A cancelled new condition is removed, and the changed flag is restored, so an add that was
  // cancelled does not count as a change.
  if (!RunEditor(index)) {
    tree_.Delete(index);
    tree_.SetChanged(wasChanged);
    Rebuild(current);
    return;
  }
  Rebuild(index);
}

// Opens the group's editor first and then the editor for its first condition; cancelling either
// one removes the new group.
void TSearchEditForm::NewGroup() {
  const int current = Current();
  if (searching_ || current < 0 || !tree_.Item(current).Condition.IsGroup()) return;
  const bool wasChanged = tree_.Changed();
  const int group = tree_.NewGroup(current);
  if (group < 0) return;
  Rebuild(group);
  int condition = -1;
  if (RunEditor(group)) {
    condition = tree_.NewCondition(group);
    Rebuild(condition);
  }
  // A group is never left empty: cancelling its first condition takes the
  // group back too.
  if (condition < 0 || !RunEditor(condition)) {
    tree_.Delete(group);
    tree_.SetChanged(wasChanged);
    Rebuild(current);
    return;
  }
  Rebuild(condition);
}

void TSearchEditForm::EditItem() {
  const int index = Current();
  if (searching_ || index < 0) return;
  if (RunEditor(index)) Rebuild(index);
}

void TSearchEditForm::ToggleDisabled() {
  const int index = Current();
  if (searching_ || index < 0 || !tree_.CanToggleDisabled(index)) return;
  tree_.ToggleDisabled(index);
  Rebuild(index);
}

void TSearchEditForm::DeleteItem() {
  const int index = Current();
  if (searching_ || index < 0) return;
  switch (tree_.CheckDelete(index)) {
    case store::TDeleteCheck::RefusedRoot:
      configui::ShowBox(this, configui::TBoxKind::Information,
                        configui::LocText(c_.Loc, "Search", 9, "The top group cannot be deleted."));
      return;
    case store::TDeleteCheck::RefusedOnlyChild:
      configui::ShowBox(
          this, configui::TBoxKind::Information,
          configui::LocText(c_.Loc, "Search", 10,
                            "This is the only item of its group and cannot be deleted."));
      return;
    case store::TDeleteCheck::AskGroup:
      if (configui::ShowBox(this, configui::TBoxKind::YesNo,
                            configui::LocText(c_.Loc, "Search", 11,
                                              "Do you want to delete the group together with "
                                              "its conditions?")) != QMessageBox::Yes)
        return;
      break;
    case store::TDeleteCheck::Allowed:
      break;
  }
  // The parent is taken before Delete because the indexes after the deleted item shift. For
  // example, if index 3 under parent 1 is deleted, the item that now sits at 3 is selected if it
  // also has parent 1; otherwise parent 1 is selected.
  const int parent = tree_.Parent(index);
  tree_.Delete(index);
  // The next item of the same group, else the group.
  Rebuild(index < tree_.Count() && tree_.Parent(index) == parent ? index : parent);
}

bool TSearchEditForm::MoveItem(int from, int onto) {
  if (searching_ || !tree_.CanMove(from, onto)) return false;
  // If Move gives a negative index, Rebuild falls back to the first row and the result is false.
  const int moved = tree_.Move(from, onto);
  Rebuild(moved);
  return moved >= 0;
}

void TSearchEditForm::Search() {
  if (searching_) {
    stop_ = true;
    return;
  }
  // The window is about to close after the search, so the chance to save comes now.
  if (Prefer(kCloseAfterSearch)) OfferSave();
  if (Prefer(kClearWarning) &&
      configui::ShowBox(this, configui::TBoxKind::YesNo,
                        configui::LocText(c_.Loc, "Search", 18,
                                          "Searching clears the records selected so far. Do you "
                                          "want to continue?")) != QMessageBox::Yes)
    return;
  // The pass walks its own copies: the list and the definition may change
  // while window messages run.
  const std::vector<int32_t> positions = c_.Positions ? c_.Positions() : std::vector<int32_t>{};
  const store::TQueryTree tree = tree_;
  const store::TQueryContext query = c_.Query;
  const auto readRecord = c_.ReadRecord;
  const auto holdReads = c_.HoldReads;
  const auto setBusy = c_.SetBusy;
  const auto refresh = c_.Refresh;
  store::TMemBitArray& marks = c_.Marks;

  // From here until the pass ends, commands are disabled, and Close, Esc and Search only set
  // stop_.
  searching_ = true;
  stop_ = false;
  // The maximum is at least 1, so an empty list does not put the bar into its busy indicator,
  // which a zero range shows.
  progress_->setRange(0, std::max<int>(static_cast<int>(positions.size()), 1));
  progress_->setValue(0);
  progressLbl_->show();
  progress_->show();
  UpdateCommands();
  ApplyTexts();
  if (setBusy) setBusy(true);

  QPointer<TSearchEditForm> alive(this);
  store::TSearchPass pass;
  // A record counts as read only if a reader was given and it succeeds.
  pass.ReadRecord = [readRecord](int32_t position, TRecImage& image) {
    return readRecord && readRecord(position, image);
  };
  pass.HoldReads = holdReads;
  // Returning false ends the pass. processEvents can close and delete the window, which alive
  // detects, or set stop_ through Cancel, Esc or Close.
  pass.Progress = [alive](int32_t done, int32_t total) {
    if (!alive) return false;
    alive->progress_->setMaximum(std::max(total, 1));
    alive->progress_->setValue(done);
    QCoreApplication::processEvents();
    return alive && !alive->stop_;
  };
  store::RunSearch(tree, query, positions, marks, pass);

  // These run from the copies even if the window is gone, so the busy state is always cleared.
  if (setBusy) setBusy(false);
  if (refresh) refresh();
  if (!alive) return;
  searching_ = false;
  progressLbl_->hide();
  progress_->hide();
  UpdateCommands();
  ApplyTexts();
  if (Prefer(kCloseAfterSearch)) close();
}

// Declining clears the changed flag, so a later close does not ask again. A scratch search is
// saved under kQueryAutoName when autosave is on, and otherwise through Save As, which may be
// cancelled.
void TSearchEditForm::OfferSave() {
  if (!tree_.Changed()) return;
  if (!Prefer(kAutoSave) &&
      configui::ShowBox(this, configui::TBoxKind::YesNo,
                        configui::LocText(c_.Loc, "Search", 17,
                                          "This search has been changed. Do you want to save "
                                          "the changes?")) != QMessageBox::Yes) {
    tree_.SetChanged(false);
    return;
  }
  if (section_ != store::TQueryDefinitions::ScratchSection()) {
    defs_.Save(section_, tree_);
  } else if (Prefer(kAutoSave)) {
    // Listed, so that it can be opened again once another one is open.
    section_ = defs_.SaveAs(store::kQueryAutoName, tree_);
    ApplyTexts();
  } else {
    SaveDefinitionAs();
  }
}

void TSearchEditForm::NewDefinition() {
  if (searching_) return;
  OfferSave();
  Load(store::TQueryDefinitions::ScratchSection());
}

// Saving is offered only after a search has been chosen in the list.
void TSearchEditForm::OpenDefinition() {
  if (searching_) return;
  TQueryListForm list(this, defs_.Names(), store::TQueryDefinitions::NameOf(section_), c_.Loc,
                      c_.Languages);
  if (RunDialog(list) != QDialog::Accepted || list.Chosen().empty()) return;
  OfferSave();
  Load(store::TQueryDefinitions::SectionOf(list.Chosen()));
}

void TSearchEditForm::SaveDefinition() {
  if (searching_) return;
  if (section_ != store::TQueryDefinitions::ScratchSection()) {
    // Saves and then reloads, so the outline and the title show the stored definition.
    defs_.Save(section_, tree_);
    Load(section_);
  } else if (Prefer(kAutoSave)) {
    Load(defs_.SaveAs(store::kQueryAutoName, tree_));
  } else {
    SaveDefinitionAs();
  }
}

// Asks for a name until one is accepted or the prompt is cancelled. The name is uppercased in the
// ANSI code page ("my search" becomes "MY SEARCH"). A refused name shows a warning and asks again,
// starting from what was typed. An existing name asks before replacing, and No ends with false.
bool TSearchEditForm::SaveDefinitionAs() {
  if (searching_) return false;
  QString name = section_ == store::TQueryDefinitions::ScratchSection()
                     ? QString()
                     : configui::FromAnsi(store::TQueryDefinitions::NameOf(section_));
  for (;;) {
    QInputDialog prompt(this);
    prompt.setObjectName("NameDlg");
    prompt.setWindowTitle(configui::LocText(c_.Loc, "Search", 13, "Save Search As"));
    prompt.setLabelText(
        configui::LocText(c_.Loc, "Search", 12, "Please enter a name for this search:"));
    prompt.setOkButtonText(configui::LocText(c_.Loc, "Common", 0, "OK"));
    prompt.setCancelButtonText(configui::LocText(c_.Loc, "Common", 1, "Cancel"));
    prompt.setTextValue(name);
    if (RunDialog(prompt) != QDialog::Accepted) return false;
    name = prompt.textValue();
    const std::string ansi = platform::TCodePage::Ansi().Upper(configui::ToAnsi(name));
    const QString shown = configui::FromAnsi(ansi);
    store::TQueryNameCheck check = defs_.CheckName(ansi);
    // A name with a character that cannot be stored is refused, whatever CheckName says.
    if (configui::FirstUnstorableCharacter(name)) check = store::TQueryNameCheck::Refused;
    if (check == store::TQueryNameCheck::Refused) {
      configui::ShowBox(this, configui::TBoxKind::Warning,
                        Filled(configui::LocText(c_.Loc, "Search", 14,
                                                 "The name \"%s\" cannot be used. Please "
                                                 "choose another name."),
                               shown));
      continue;
    }
    if (check == store::TQueryNameCheck::Exists &&
        configui::ShowBox(this, configui::TBoxKind::YesNo,
                          Filled(configui::LocText(c_.Loc, "Search", 15,
                                                   "A search named \"%s\" already exists. Do "
                                                   "you want to replace it?"),
                                 shown)) != QMessageBox::Yes)
      return false;
    Load(defs_.SaveAs(ansi, tree_));
    return true;
  }
}

void TSearchEditForm::DeleteDefinition() {
  if (searching_ || section_ == store::TQueryDefinitions::ScratchSection()) return;
  if (configui::ShowBox(
          this, configui::TBoxKind::YesNo,
          configui::LocText(c_.Loc, "Search", 16, "Do you want to delete this saved search?")) !=
      QMessageBox::Yes)
    return;
  // Afterwards the window falls back to the scratch section.
  defs_.Delete(store::TQueryDefinitions::NameOf(section_));
  Load(store::TQueryDefinitions::ScratchSection());
}

void TSearchEditForm::WriteState() {
  for (int i = 0; i < 5; ++i)
    defs_.SetPreference(store::kQueryPreferenceKeys[i], prefActs_[i]->isChecked());
  defs_.SetCurrentSection(section_);
}

// Esc comes here. Outside a search, the first reject goes through close(), so closeEvent offers to
// save and writes the state. QDialog::closeEvent then calls reject() again, which reaches
// QDialog::reject because closing_ is set.
void TSearchEditForm::reject() {
  if (searching_) {
    stop_ = true;
    return;
  }
  if (closing_) {
    QDialog::reject();
    return;
  }
  close();
}

void TSearchEditForm::closeEvent(QCloseEvent* event) {
  // While searching the window stays; closing it stops the search as Stop does.
  if (searching_) {
    stop_ = true;
    event->ignore();
    return;
  }
  // closing_ makes the save offer and the state write happen once, even though closeEvent can be
  // reached again.
  if (!closing_) {
    closing_ = true;
    OfferSave();
    WriteState();
  }
  QDialog::closeEvent(event);
}

// If a window is already open, the given context is dropped and that window is brought to the
// front instead.
TSearchEditForm* ShowSearchEdit(QWidget* parent, TSearchFormContext context) {
  QPointer<TSearchEditForm>& open = OpenWindow();
  if (open) {
    open->show();
    open->raise();
    open->activateWindow();
    return open;
  }
  open = new TSearchEditForm(parent, std::move(context));
  open->show();
  open->raise();
  open->activateWindow();
  return open;
}

}  // namespace storeui
