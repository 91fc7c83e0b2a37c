#pragma once
// TSearchEditForm: the search window. The current search definition as an
// outline (drag an item onto another to move it), the commands that edit it,
// the commands on saved definitions, the five preferences, and Search, which
// marks the records of the record list's current list that the definition
// selects (Stop while it runs). One window at a time: ShowSearchEdit raises
// the open one.

#include <QDialog>
#include <QPointer>
#include <QTreeWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "store/QueryDefs.h"
#include "store/QueryTree.h"

class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QProgressBar;
class QPushButton;
class TLanguages;
class TLoc;
class TOptions;
class TRecImage;

namespace configui {
class TLanguageRelay;
}

namespace store {
class TMemBitArray;
}

namespace storeui {

struct TSearchFormContext {
  TSearchFormContext(TOptions& options, store::TMemBitArray& marks)
      : Options(options), Marks(marks) {}

  TOptions& Options;           // saved definitions and preferences
  store::TMemBitArray& Marks;  // the marked-record set the search sets
  const TLoc* Loc = nullptr;   // message texts ("Search", "DBField", "Common")
  // Window sections, the screen language's date format and its switches
  // (may be null: built-in texts, the built-in language's dates).
  TLanguages* Languages = nullptr;
  store::TQueryContext Query;
  // The positions of the record list's current list; asked when a search
  // starts, which then walks its own copy.
  std::function<std::vector<int32_t>()> Positions;
  // Reads a record; false when it cannot be read (its mark is left).
  std::function<bool(int32_t position, TRecImage& image)> ReadRecord;
  // Optional: holds the database's read lock over each run of ten reads
  // (true) and lets it go before the window runs (false), as
  // store::DatabaseSearchPass does.
  std::function<void(bool hold)> HoldReads;
  // After a search: the record list refreshes and shows the marked records.
  std::function<void()> Refresh;
  // True while a search runs: the owner disables what changes the list or
  // the database.
  std::function<void(bool busy)> SetBusy;
};

// The outline: drops go through the definition's move rule.
class TQueryOutline : public QTreeWidget {
  Q_OBJECT
 public:
  explicit TQueryOutline(QWidget* parent);
  // The outline index of a row; -1 for none.
  static int IndexOf(const QTreeWidgetItem* item);
  std::function<bool(int from, int onto)> CanDrop;
  std::function<void(int from, int onto)> Drop;

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  int DropTarget(const QPoint& at) const;
};

class TSearchEditForm : public QDialog {
  Q_OBJECT
 public:
  TSearchEditForm(QWidget* parent, TSearchFormContext context);
  ~TSearchEditForm() override;

  const store::TQueryTree& Tree() const { return tree_; }
  // The section of the definition open ("qryNORTHWIND").
  const std::string& Section() const { return section_; }
  int Current() const;
  void SetCurrent(int index);
  bool Searching() const { return searching_; }

  // The commands (also what the buttons and menus run).
  void NewCondition();
  void NewGroup();
  void EditItem();
  void ToggleDisabled();
  void DeleteItem();
  void Search();  // Stop while searching
  void NewDefinition();
  void OpenDefinition();
  void SaveDefinition();
  bool SaveDefinitionAs();
  void DeleteDefinition();
  // Dragging `from` onto `onto`; false when the move is refused.
  bool MoveItem(int from, int onto);

  void reject() override;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void Load(std::string section);
  void Rebuild(int current);
  void UpdateCommands();
  void ApplyTexts();
  void ApplyPreferences();
  void Localize();
  store::TQueryTexts Texts() const;
  // Runs the item editor on `index`; false when cancelled.
  bool RunEditor(int index);
  void OfferSave();
  bool Prefer(int key) const;
  void WriteState();

  TSearchFormContext c_;
  store::TQueryDefinitions defs_;
  store::TQueryTree tree_;
  std::string section_;
  bool searching_ = false;
  bool stop_ = false;
  bool closing_ = false;
  std::unique_ptr<configui::TLanguageRelay> relay_;

  QMenuBar* menuBar_ = nullptr;
  QMenu* fileMenu_ = nullptr;
  QMenu* itemMenu_ = nullptr;
  QMenu* optionsMenu_ = nullptr;
  QAction *newAct_ = nullptr, *openAct_ = nullptr, *saveAct_ = nullptr, *saveAsAct_ = nullptr,
          *deleteDefAct_ = nullptr, *closeAct_ = nullptr;
  QAction *newCondAct_ = nullptr, *newGroupAct_ = nullptr, *editAct_ = nullptr,
          *toggleAct_ = nullptr, *deleteAct_ = nullptr;
  QAction* prefActs_[5] = {};
  TQueryOutline* outline_ = nullptr;
  QWidget* editButtons_ = nullptr;
  QPushButton *newCondBtn_ = nullptr, *newGroupBtn_ = nullptr, *editBtn_ = nullptr,
              *toggleBtn_ = nullptr, *deleteBtn_ = nullptr, *searchBtn_ = nullptr,
              *closeBtn_ = nullptr;
  QLabel* progressLbl_ = nullptr;
  QProgressBar* progress_ = nullptr;
};

// Shows the search window (non-modal, deleted when closed); a second call
// raises the open one and returns it.
TSearchEditForm* ShowSearchEdit(QWidget* parent, TSearchFormContext context);

}  // namespace storeui
