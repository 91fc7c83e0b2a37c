// The backup and restore window on copies of the demo installation, driven by
// the keyboard: a backup restored into an empty database gives the same
// records, the last folders kept, the marked-only question, the refusals
// (target and source), a damaged set that changes nothing, a clerk without the
// user-manager right, Cancel during a run, and the window in English and
// German (accelerators, clipped texts, screenshots).

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "config/ImpLang.h"
#include "config/Startup.h"
#include "config/ui/UiText.h"
#include "interchange/BkupRest.h"
#include "interchange/ui/BkupRestFm.h"
#include "records/Progs.h"
#include "security/UserU.h"
#include "security/Usrmgr.h"
#include "store/BitArray.h"
#include "store/TagsDB.h"
#include "store/TagsU.h"
#include "store/VtaDB.h"
#include "support/AcceleratorCheck.h"
#include "support/FolderState.h"
#include "support/StationSource.h"
#include "support/TempDir.h"
#include "support/WindowCheck.h"

namespace {

namespace fs = std::filesystem;
using interchangeui::TBackupRestoreForm;
using interchangeui::TBackupWindowContext;

// A copy of the demo installation; `empty` drops its database first.
struct TStation {
  testsupport::TTempDir Dir;
  std::unique_ptr<TSettings> Settings;
  std::unique_ptr<store::TVtaDB> DB;
  std::unique_ptr<UserU::SecurityObject> Security;
  TBackupWindowContext Context;
  std::vector<QString> FolderStarts;  // where each folder chooser started
  QString Chosen;                     // what the chooser answers
  std::vector<QString> OkCancel;      // the OK/Cancel questions, answered Cancel

  explicit TStation(bool empty = false, int level = 0) {
    // Every station works on its own copy of the demo installation, so tests can change the
    // database, the options and the security file without touching the shared original.
    fs::copy(VTA_DEMO_HOME, Dir.Path(), fs::copy_options::recursive);
    // Removing these four files from the copy gives an installation whose database has no records,
    // which the restore tests use as an empty target.
    if (empty)
      for (const char* ext : {".DAT", ".IX", ".RID", ".DIA"})
        fs::remove(Dir.Path() + "/DATABASE" + ext);
    if (level != 0) {
      // Only the third slot gets a password; the tests later log in as the built-in administrator
      // with "boss".
      const std::optional<std::string> passwords[3] = {std::nullopt, std::nullopt, "boss"};
      // Written before the settings and the database are opened, so the security file is already
      // in place when they start.
      UserU::WriteSecDataFile(Dir.Path() + "/System/SECDATA.DAT", level, passwords, false);
    }
    TStartupHooks hooks;
    hooks.LoadPrograms = LoadProgramList;
    // The settings read the copied installation, and the hooks load the program list that backup
    // entries and the program catalogue depend on.
    Settings = std::make_unique<TSettings>(testsupport::StationSource(Dir.Path()), hooks);
    Settings->LoadMessages();
    store::TVtaDB::TOptions options;
    // The lock file sits inside the copy, so two stations in one test don't share a lock.
    options.SemaphorePath = Dir.File("VANTORA.LOK");
    DB = std::make_unique<store::TVtaDB>(Settings->Config().Resolve("DATABASE"),
                                         Settings->Options().DbCodePage(), options);
    // With level 0 no security object is made, so Context.Security stays null and the window runs
    // without user accounts, which is why no Users entry is offered then.
    if (level != 0) {
      UserU::TSecurityEnv env;
      env.Settings = Settings.get();
      env.DB = DB.get();
      Security = std::make_unique<UserU::SecurityObject>(std::move(env));
    }
    Context.Settings = Settings.get();
    Context.DB = DB.get();
    Context.Security = Security.get();
    // Records where each chooser started and answers with Chosen; an empty Chosen makes RunBackup
    // return false without a run, as the first test shows after clearing it.
    Context.ChooseFolder = [this](QWidget*, const QString& start) {
      FolderStarts.push_back(start);
      return Chosen;
    };
    // Every OK/Cancel question is logged and answered Cancel; a test that needs disks put in
    // replaces this callback.
    Context.AskOkCancel = [this](QWidget*, const QString& text) {
      OkCancel.push_back(text);
      return false;
    };
  }
  // The security object was built over DB, so it is released first, and both are closed before the
  // temporary folder goes away.
  ~TStation() {
    Security.reset();
    DB.reset();
  }

  // A tag with accents and quotes in its texts (the demo's database has none).
  void AddTag() {
    TRecImage tag = NewTagImage();
    SetTagText(tag, TTagLine::Name, "M\xfcller \"Nord\"");
    SetTagText(tag, TTagLine::Company, "Caf\xe9 & Co");
    // The tag database works through the station's open DB, so the new tag is counted by Records
    // and picked up by the next backup.
    TVtaTagDatabase tags(*DB);
    CreateTag(tags, tag, TRecID{1, 1});
  }

  // Every record by identity, as stored.
  std::map<std::string, TRecImage::TBytes> Records() {
    std::map<std::string, TRecImage::TBytes> records;
    // Walking the record-ID key visits each stored record once; a record that GetRecord can't read
    // is left out of the map.
    const auto query = DB->QueryByKey(store::kKeyRecID);
    TRecImage image;
    for (int32_t i = 0; i < query->Count(); ++i)
      if (DB->GetRecord(query->Ref(i), image)) records[image.RecID().KeyText()] = image.Bytes();
    return records;
  }

  std::string Option(const char* key) const {
    // Gives an empty string when the key is missing, which the tests take to mean the folder was
    // never remembered.
    return Settings->Options().ReadString("GLOBAL", key, "");
  }

  // The database files and the users' folders.
  testsupport::TFolderState DataState() const {
    testsupport::TFolderState state;
    // Only the database files and the Users folder count; OPTIONS.INI and the work and set folders
    // can change without showing up here.
    for (const auto& entry : fs::directory_iterator(Dir.Path())) {
      const std::string name = entry.path().filename().string();
      if (name.starts_with("DATABASE") || name == "Users") {
        for (auto& [path, what] : testsupport::CaptureState(entry.path().string()))
          state[name + "/" + path] = what;
      }
    }
    return state;
  }

  // BkTemp.* work folders left in the installation folder.
  int WorkFolders() const {
    int count = 0;
    for (const auto& entry : fs::directory_iterator(Dir.Path()))
      count += entry.path().filename().string().starts_with("BkTemp") ? 1 : 0;
    return count;
  }

  void Switch(const char* language) {
    // Switches the screen language through the settings' language list, localisation and working
    // options; the tests then check the window's titles in that language.
    QVERIFY(SwitchScreenLanguage(Settings->Languages(), *Settings->Loc(), Settings->Options(),
                                 &Settings->WorkingOptions(), language));
  }
};

// The message boxes shown; questions answered from `Answers` (then `Answer`).
struct TBoxes {
  // Each box in order of display, with its kind, so tests can check both how many were shown and
  // which question came first.
  std::vector<std::pair<configui::TBoxKind, QString>> Shown;
  std::vector<int> Answers;
  int Answer = QMessageBox::Yes;
  TBoxes() {
    configui::SetMessageBoxForTesting([this](QWidget*, configui::TBoxKind kind, const QString& t) {
      Shown.emplace_back(kind, t);
      // Only the three yes/no kinds are questions; every other kind is answered Ok and takes
      // nothing from Answers.
      if (kind != configui::TBoxKind::YesNo && kind != configui::TBoxKind::YesNoCancel &&
          kind != configui::TBoxKind::YesNoDefaultNo)
        return int(QMessageBox::Ok);
      // Answers are used first in first out; once they run out, every further question gets
      // Answer. For example {Cancel, No} answers the first question Cancel, the second No, and the
      // rest Yes.
      if (Answers.empty()) return Answer;
      const int next = Answers.front();
      Answers.erase(Answers.begin());
      return next;
    });
  }
  // Removes the hook, so boxes shown after this object is gone no longer reach its vectors.
  ~TBoxes() { configui::SetMessageBoxForTesting({}); }
  // The hook captures this; a copy would leave the hook writing into the original, so copying is
  // forbidden.
  TBoxes(const TBoxes&) = delete;
  TBoxes& operator=(const TBoxes&) = delete;
  QString Last() const { return Shown.empty() ? QString() : Shown.back().second; }
};

// Runs `act` on the window once it is shown modally; the window is closed
// afterwards when `act` left it open.
void WithForm(const std::function<void(TBackupRestoreForm&)>& act, int tries = 200) {
  // The first attempt runs as soon as the event loop turns; each retry waits 20 ms, so 200 tries
  // allow about four seconds for the modal window to appear.
  QTimer::singleShot(tries == 200 ? 0 : 20, [act, tries] {
    // RunBackup and RunRestore block in the window's modal loop, and this timer fires inside that
    // loop; before the window is shown no modal widget exists yet.
    auto* form = qobject_cast<TBackupRestoreForm*>(QApplication::activeModalWidget());
    if (form == nullptr && tries > 0) {
      WithForm(act, tries - 1);
      return;
    }
    QVERIFY(form != nullptr);
    // The window is activated so the simulated key presses reach it and its accelerators.
    QApplication::setActiveWindow(form);
    (void)QTest::qWaitForWindowActive(form);
    // act runs inside the modal loop, so everything it clicks happens as it would for a user.
    act(*form);
    // Rejecting the still-open window ends the modal loop, so the RunBackup or RunRestore call
    // that opened it returns.
    if (form->isVisible()) form->reject();
  });
}

// The entries listed: name -> (count, enabled, ticked).
struct TListed {
  int Count = 0;
  bool Enabled = false;
  bool Ticked = false;
  // Taken from a third column when the list has one, where a disabled entry says why, for example
  // "not permitted".
  QString Note;
};
// Reads the top-level rows by their first column; two rows with the same name would leave only the
// last in the map.
std::map<QString, TListed> Listed(const TBackupRestoreForm& form) {
  std::map<QString, TListed> listed;
  for (int i = 0; i < form.Entries()->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* item = form.Entries()->topLevelItem(i);
    listed[item->text(0)] = {item->text(1).toInt(), (item->flags() & Qt::ItemIsEnabled) != 0,
                             item->checkState(0) == Qt::Checked,
                             form.Entries()->columnCount() > 2 ? item->text(2) : QString()};
  }
  return listed;
}

void Snap(QWidget& w, const QString& name) {
  // Fails the check when the image can't be written to the screenshot folder.
  QVERIFY(w.grab().save(QString(VTA_SHOT_DIR) + "/bkuprest-" + name + ".png"));
}

// Alt and a letter, as typed into the control that has the focus.
void Alt(QWidget& w, Qt::Key key) {
  QWidget* focus = QApplication::focusWidget();
  // Sending to the focused control checks that the accelerator works from wherever the user is;
  // with nothing focused the key goes to the window itself.
  QTest::keyClick(focus != nullptr ? focus : &w, key, Qt::AltModifier);
  // A button answers its accelerator with an animated click, a moment later.
  QTest::qWait(200);
}

// A backup of the whole station into `folder` through the window.
bool BackUp(TStation& st, const std::string& folder) {
  // The target has to exist, because a missing folder is refused with the drive-not-ready message.
  fs::create_directories(folder);
  st.Chosen = QString::fromStdString(folder);
  // Queued before RunBackup because that call blocks in the window; Alt+B starts the backup once
  // the window is shown.
  WithForm([](TBackupRestoreForm& form) { Alt(form, Qt::Key_B); });
  return interchangeui::RunBackup(nullptr, st.Context);
}

// Only the start of the damaged-set message is fixed; the reason after the parenthesis varies with
// the kind of damage.
const QString kDamaged = QStringLiteral("The backup set is damaged (");

}  // namespace

class BkupRestFmTest : public QObject {
  Q_OBJECT

 private slots:
  void BackupRestoredIntoAnEmptyDatabaseGivesTheSameRecords();
  void MarkedOnlyQuestion();
  void RefusedTargetsAndSources();
  void DamagedSetChangesNothing();
  void ClerkWithoutUserManagerRight();
  void CancelLeavesEverythingAsItWas();
  void RecordsNotStoredAreListed();
  void UntickedEntriesStayOut();
  void SynchronisedDataIsASource();
  void MissingAndForeignDisksAreAsked();
  void EnglishAndGerman();
};

// Backs up a station with one tag added, restores the set into an empty station, then restores it
// again and expects nothing to change.
void BkupRestFmTest::BackupRestoredIntoAnEmptyDatabaseGivesTheSameRecords() {
  TStation source;
  source.AddTag();
  TBoxes boxes;
  const std::string set = source.Dir.File("set");
  std::map<QString, TListed> offered;
  fs::create_directories(set);
  source.Chosen = QString::fromStdString(set);
  WithForm([&](TBackupRestoreForm& form) {
    offered = Listed(form);
    // The chooser runs before the window opens, so its answer is already in the folder field.
    QCOMPARE(form.FolderEdit()->text(), QString::fromStdString(set));
    Alt(form, Qt::Key_B);
  });
  QVERIFY(interchangeui::RunBackup(nullptr, source.Context));
  QCOMPARE(boxes.Last(), QStringLiteral("The backup is complete."));
  // A single box means the marked-only question was never asked, because the demo has no marked
  // records.
  QVERIFY(boxes.Shown.size() == 1);  // no marked records: no question
  // Without user accounts: programs, tags and standards, every one ticked.
  QCOMPARE(offered.at("Tags").Count, 1);
  QVERIFY(offered.contains("Standards"));
  QVERIFY(!offered.contains("Users"));
  int offeredRecords = 0;
  for (const auto& [name, entry] : offered) {
    QVERIFY2(entry.Enabled && entry.Ticked && entry.Count > 0, qPrintable(name));
    offeredRecords += entry.Count;
  }
  const auto records = source.Records();
  // The entries' counts together equal the stored records, so each record is backed up in exactly
  // one entry.
  QCOMPARE(static_cast<std::size_t>(offeredRecords), records.size());
  QVERIFY(fs::exists(set + "/Backup1"));
  QVERIFY(fs::exists(set + "/BkVta.b1"));
  // One header file and one piece: a backup without a volume size writes a single disk.
  QCOMPARE(std::distance(fs::directory_iterator(set), fs::directory_iterator{}), 2);
  QCOMPARE(source.Option("LastBackupDir"), set);
  QCOMPARE(source.WorkFolders(), 0);
  // Kept in the file too, and offered by the next backup.
  {
    std::ifstream file(source.Dir.File("OPTIONS.INI"), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)), {});
    // Found in the options file itself, so it is kept beyond the open settings object.
    QVERIFY(text.find("LastBackupDir=" + set) != std::string::npos);
  }
  source.Chosen.clear();
  // With the chooser answering nothing, no backup runs; the chooser still starts at the remembered
  // folder.
  QVERIFY(!interchangeui::RunBackup(nullptr, source.Context));
  QCOMPARE(source.FolderStarts.back(), QString::fromStdString(set));

  TStation target(true);
  // Removing the database files really gives zero records.
  QVERIFY(target.Records().empty());
  target.Chosen = QString::fromStdString(set);
  QString summary;
  WithForm([&](TBackupRestoreForm& form) {
    // Start stays disabled until a set has been read, because there are no entries to restore yet.
    QVERIFY(!form.StartButton()->isEnabled());  // nothing read yet
    // Browse asks the chooser (answering the set) and reads the set at once, without a separate
    // Read.
    Alt(form, Qt::Key_W);                       // Browse: the chooser, then the set is read
    const auto listed = Listed(form);
    QCOMPARE(listed.size(), offered.size());
    for (const auto& [name, entry] : offered) {
      QVERIFY2(listed.contains(name), qPrintable(name));
      QCOMPARE(listed.at(name).Count, entry.Count);
      QVERIFY(listed.at(name).Enabled && listed.at(name).Ticked);
    }
    QVERIFY(form.StartButton()->isEnabled());
    Alt(form, Qt::Key_R);
    QVERIFY(form.Completed());
    summary = form.SummaryLabel()->text();
    QVERIFY(form.Failures()->isHidden());
    QVERIFY(!form.StartButton()->isVisible());
    // After a completed restore the Start button is hidden and Cancel turns into Close.
    QCOMPARE(form.CancelButton()->text(), QStringLiteral("&Close"));
    // Escape closes the finished window; RunRestore still reports success because the run
    // completed.
    QTest::keyClick(&form, Qt::Key_Escape);
  });
  QVERIFY(interchangeui::RunRestore(nullptr, target.Context));
  // Every record arrives as new, so the new count equals the source's record count and the other
  // three counts stay 0.
  QCOMPARE(summary, QStringLiteral("Restore finished: %1 new records, 0 replaced, 0 already up to "
                                   "date, 0 could not be stored.")
                        .arg(records.size()));
  // Byte-identical records under the same IDs, including the tag whose texts have accents and
  // quotes.
  QVERIFY(target.Records() == records);
  QCOMPARE(target.Option("LastRestoreDir"), set);
  QCOMPARE(target.WorkFolders(), 0);
  // Every restored record is marked.
  QCOMPARE(static_cast<std::size_t>(target.DB->Marked().CountSet()), records.size());

  // Again: the last folder is offered, nothing changes, everything is up to date.
  const auto before = target.DataState();
  WithForm([&](TBackupRestoreForm& form) {
    QCOMPARE(form.FolderEdit()->text(), QString::fromStdString(set));
    // Alt+D reads the folder that is already in the field, without opening the chooser.
    Alt(form, Qt::Key_D);  // Read
    Alt(form, Qt::Key_R);
    summary = form.SummaryLabel()->text();
  });
  QVERIFY(interchangeui::RunRestore(nullptr, target.Context));
  // The second restore finds each record unchanged, so all of them count as already up to date.
  QCOMPARE(summary, QStringLiteral("Restore finished: 0 new records, 0 replaced, %1 already up to "
                                   "date, 0 could not be stored.")
                        .arg(records.size()));
  QVERIFY(target.Records() == records);
  // An empty description means no database file and nothing under Users changed by a run that had
  // nothing to do.
  QCOMPARE(QString::fromStdString(testsupport::DescribeChanges(before, target.DataState())),
           QString());
  // A single-disk set never asks for another disk.
  QVERIFY(target.OkCancel.empty());
}

void BkupRestFmTest::MarkedOnlyQuestion() {
  TStation st;
  // At least three records by name are needed so that the first and the third can be marked.
  const auto everyone = st.DB->QueryByKey(store::kKeyName);
  QVERIFY(everyone->Count() >= 3);
  st.DB->Marked().Set(everyone->Ref(0), true);
  st.DB->Marked().Set(everyone->Ref(2), true);
  fs::create_directories(st.Dir.File("set"));
  st.Chosen = QString::fromStdString(st.Dir.File("set"));
  struct Case {
    int answer;
    bool onlyMarked;
  };
  // Yes narrows the respondents to the two marked records; No backs up every one of them.
  for (const Case c : {Case{QMessageBox::Yes, true}, Case{QMessageBox::No, false}}) {
    // A new box recorder for each case, so the count of shown boxes starts at zero and Answer
    // holds only this case's reply.
    TBoxes boxes;
    boxes.Answer = c.answer;
    std::map<QString, TListed> listed;
    WithForm([&](TBackupRestoreForm& form) { listed = Listed(form); });
    // The window is closed by WithForm without a run, so RunBackup reports false after the
    // question was asked and the list built.
    QVERIFY(!interchangeui::RunBackup(nullptr, st.Context));
    QCOMPARE(boxes.Shown.size(), std::size_t{1});
    QCOMPARE(boxes.Shown[0].first, configui::TBoxKind::YesNo);
    QCOMPARE(boxes.Shown[0].second, QStringLiteral("Some records are selected. Do you want to back "
                                                   "up only the selected records?"));
    int respondents = 0;
    // Entries other than Tags and Standards hold the respondents, so their counts add up to the
    // number being backed up.
    for (const auto& [name, entry] : listed)
      if (name != "Tags" && name != "Standards") respondents += entry.Count;
    if (c.onlyMarked)
      QCOMPARE(respondents, 2);
    else
      QCOMPARE(respondents, everyone->Count());
    // Standards are never narrowed.
    QCOMPARE(listed.at("Standards").Count, 4);
  }
  // Nothing was written by the windows closed before a run.
  QVERIFY(fs::is_empty(st.Dir.File("set")));
}

void BkupRestFmTest::RefusedTargetsAndSources() {
  TStation st;
  TBoxes boxes;
  // A file in the folder makes it a non-empty target.
  const std::string full = st.Dir.File("full");
  fs::create_directories(full);
  std::ofstream(full + "/keep.txt") << "x";
  // Backup targets: refused before the window opens.
  struct Target {
    std::string folder;
    QString text;
  };
  // Both targets are refused before the window opens, so each case shows just one error box and
  // never reaches WithForm.
  for (const Target& t :
       {Target{st.Dir.File("missing"),
               "The drive is not ready. Please insert a disk or choose another drive."},
        Target{full,
               "The target is not empty. Please use an empty disk or folder for the "
               "backup."}}) {
    st.Chosen = QString::fromStdString(t.folder);
    boxes.Shown.clear();
    QVERIFY(!interchangeui::RunBackup(nullptr, st.Context));
    QCOMPARE(boxes.Shown.size(), std::size_t{1});
    QCOMPARE(boxes.Shown[0].first, configui::TBoxKind::Error);
    QCOMPARE(boxes.Last(), t.text);
  }
  // A refused target is not remembered.
  QVERIFY(st.Option("LastBackupDir").empty());

  // Restore sources: a folder without a set, the synchronised data when
  // there is none, a set of a format that cannot be read.
  const std::string win9 = st.Dir.File("win9");
  fs::create_directories(win9);
  // This set's header reads fine and lists one entry, but its format is refused once the restore
  // is started.
  std::ofstream(win9 + "/Backup1") << "DATE: 1-2-2020 10:00:00 AM         WIN9\r\n"
                                   << "PROG0001\\1 Sales\r\n";
  std::ofstream(win9 + "/BkVta.b1") << "0123456789";
  // A header of 2 MB is no header: told, the window stays.
  const std::string huge = st.Dir.File("huge");
  fs::create_directories(huge);
  // 2 MiB of text is larger than the 1,048,576-byte limit named in the expected message, so the
  // header is refused while the set is read.
  std::ofstream(huge + "/Backup1") << std::string(2u << 20, 'x') << "\r\n";
  // Taken once before the four sources, so the final comparison covers every refused attempt
  // together.
  const auto before = st.DataState();
  struct Source {
    std::string folder;  // empty: the synchronised data
    QString readText;    // empty: read, refused when started
    QString startText;
  };
  // The empty folder stands for the synchronised data, which this station doesn't have, so it is
  // refused when read.
  for (const Source& s :
       {Source{full, "No backup was found there. Please check the drive or folder you chose.", {}},
        Source{{}, "No data found", {}},
        Source{
            huge,
            QString::fromStdString(huge + "/Backup1 is larger than 1048576 bytes: File too large"),
            {}},
        Source{win9, {}, "This backup was made in a format that this version cannot read."}}) {
    boxes.Shown.clear();
    WithForm([&](TBackupRestoreForm& form) {
      // Alt+Y picks the synchronised data; the folder field is disabled since there is nothing to
      // type.
      if (s.folder.empty()) {
        form.SyncRadio()->setFocus();
        Alt(form, Qt::Key_Y);
        QVERIFY(form.SyncRadio()->isChecked());
        QVERIFY(!form.FolderEdit()->isEnabled());
      } else {
        form.FolderEdit()->setFocus();
        QTest::keyClicks(form.FolderEdit(), QString::fromStdString(s.folder));
        // Alt+D reads the folder typed into the field.
        Alt(form, Qt::Key_D);
      }
      // A refusal while reading leaves the list empty and Start disabled, and the window stays
      // open until WithForm closes it.
      if (!s.readText.isEmpty()) {
        QCOMPARE(boxes.Last(), s.readText);
        QCOMPARE(form.Entries()->topLevelItemCount(), 0);
        QVERIFY(!form.StartButton()->isEnabled());
        return;
      }
      // The refused-format set reads without a box and lists its one entry; the refusal comes only
      // from Start.
      QVERIFY(boxes.Shown.empty());
      QCOMPARE(form.Entries()->topLevelItemCount(), 1);
      Alt(form, Qt::Key_R);
      QCOMPARE(boxes.Last(), s.startText);
      QVERIFY(!form.Completed());
    });
    // Every source here ends without a completed restore, so RunRestore returns false each time.
    QVERIFY(!interchangeui::RunRestore(nullptr, st.Context));
    QVERIFY(!boxes.Shown.empty());
  }
  // None of the refusals touched the database or the users' folders.
  QCOMPARE(QString::fromStdString(testsupport::DescribeChanges(before, st.DataState())), QString());
  QVERIFY(st.Option("LastRestoreDir").empty());
  QCOMPARE(st.WorkFolders(), 0);
}

void BkupRestFmTest::DamagedSetChangesNothing() {
  TStation source;
  TBoxes boxes;
  const std::string set = source.Dir.File("set");
  QVERIFY(BackUp(source, set));
  // A byte of the compressed data flipped, and a piece one byte short.
  struct Case {
    const char* what;
    std::function<void()> damage;
  };
  const std::string piece = set + "/BkVta.b1";
  const auto size = fs::file_size(piece);
  const std::vector<Case> cases = {
      {"flipped byte",
       [&] {
         // Reads the middle byte and writes it back XORed with a nonzero mask, so that byte is
         // always changed.
         std::fstream f(piece, std::ios::in | std::ios::out | std::ios::binary);
         f.seekg(static_cast<std::streamoff>(size / 2));
         const char c = static_cast<char>(f.get());
         f.seekp(static_cast<std::streamoff>(size / 2));
         f.put(static_cast<char>(c ^ 0x5A));
       }},
      {"DATA SIZE one less",
       [&] {
         std::ifstream in(set + "/Backup1", std::ios::binary);
         std::string text((std::istreambuf_iterator<char>(in)), {});
         // The number after "DATA SIZE = " (12 characters) runs up to the carriage return and is
         // written back one smaller; for example 5000 becomes 4999.
         const std::size_t at = text.find("DATA SIZE = ") + 12;
         const std::size_t end = text.find('\r', at);
         text.replace(at, end - at, std::to_string(std::stoll(text.substr(at, end - at)) - 1));
         std::ofstream(set + "/Backup1", std::ios::binary) << text;
       }},
  };
  const std::string pristine = source.Dir.File("pristine");
  // A clean copy lets each case start again from the undamaged set, so only one kind of damage is
  // present at a time.
  fs::copy(set, pristine);
  for (const Case& c : cases) {
    fs::remove_all(set);
    fs::copy(pristine, set);
    c.damage();
    // The target keeps the demo's records, so the test can show that a failed restore leaves them
    // exactly as they were.
    TStation target;
    const auto before = target.DataState();
    const auto records = target.Records();
    target.Chosen = QString::fromStdString(set);
    boxes.Shown.clear();
    WithForm([&](TBackupRestoreForm& form) {
      // Reading the set still succeeds and Start is enabled; the damage is found only once the
      // restore runs.
      Alt(form, Qt::Key_W);
      QVERIFY(form.StartButton()->isEnabled());
      Alt(form, Qt::Key_R);
      QVERIFY(!form.Completed());
      QVERIFY(form.SummaryLabel()->text().startsWith(kDamaged));
    });
    QVERIFY2(!interchangeui::RunRestore(nullptr, target.Context), c.what);
    // A single error box, naming the damage and saying nothing was restored.
    QCOMPARE(boxes.Shown.size(), std::size_t{1});
    QCOMPARE(boxes.Shown[0].first, configui::TBoxKind::Error);
    QVERIFY2(boxes.Last().startsWith(kDamaged), qPrintable(boxes.Last()));
    QVERIFY(boxes.Last().endsWith(QStringLiteral("). Nothing was restored.")));
    QVERIFY(target.Records() == records);
    // No record was marked, which shows that no record was stored.
    QCOMPARE(target.DB->Marked().CountSet(), 0);
    QCOMPARE(QString::fromStdString(testsupport::DescribeChanges(before, target.DataState())),
             QString());
    QCOMPARE(target.WorkFolders(), 0);
    QVERIFY(target.Option("LastRestoreDir").empty());
  }
}

void BkupRestFmTest::ClerkWithoutUserManagerRight() {
  // Level 2 writes a security file, so the station has user accounts and a security object.
  TStation st(false, 2);
  TBoxes boxes;
  UserU::SecurityObject& security = *st.Security;
  st.AddTag();
  // The administrator makes the backup, so the set holds the user records.
  QCOMPARE(security.TryLogin(UserU::kBuiltInAdminName, "boss"), UserU::LoginResult::Success);
  TRecImage clerk = UserU::NewUserRecord(nullptr);
  UserU::SetLoginName(clerk, "clerk");
  UserU::SetPassword(clerk, "pw");
  // May log in, enter records (restore) and back up; no tags, no user manager.
  UserU::SetRights(
      clerk, UserU::kBitMayLogin | UserU::RightBit(2) | UserU::RightBit(1) | UserU::RightBit(6));
  // Created while the administrator is logged in.
  Usrmgr::CreateUser(security, clerk);
  // The administrator's backup holds the users.
  std::map<QString, TListed> offered;
  const std::string set = st.Dir.File("set");
  fs::create_directories(set);
  st.Chosen = QString::fromStdString(set);
  st.Context.Security = &security;
  WithForm([&](TBackupRestoreForm& form) {
    offered = Listed(form);
    Alt(form, Qt::Key_B);
  });
  QVERIFY(interchangeui::RunBackup(nullptr, st.Context));
  QVERIFY(offered.contains("Users"));
  QCOMPARE(offered.at("Users").Count, 1);
  security.Logout();

  QCOMPARE(security.TryLogin("clerk", "pw"), UserU::LoginResult::Success);
  // The clerk lacks this right, so the Users entry is disabled when the clerk restores.
  QVERIFY(!security.HasRight(7));
  boxes.Shown.clear();
  // Cancel at the ownership question runs nothing; No restores as they are.
  boxes.Answers = {QMessageBox::Cancel, QMessageBox::No};
  // The first Start gets the Cancel answer and runs nothing; the second gets No and restores.
  std::map<QString, TListed> listed;
  QString summary;
  WithForm([&](TBackupRestoreForm& form) {
    Alt(form, Qt::Key_W);
    listed = Listed(form);
    Snap(form, "restore-clerk");
    Alt(form, Qt::Key_R);
    // After Cancel at the question, no summary is shown and the window stays ready for another
    // Start.
    QVERIFY(!form.Completed());
    QVERIFY(form.SummaryLabel()->isHidden());
    // Ticking a disabled entry by the keyboard does nothing: it cannot be current.
    QVERIFY(form.Entries()->currentItem() == nullptr ||
            (form.Entries()->currentItem()->flags() & Qt::ItemIsEnabled));
    Alt(form, Qt::Key_R);
    QVERIFY(form.Completed());
    summary = form.SummaryLabel()->text();
  });
  QVERIFY(interchangeui::RunRestore(nullptr, st.Context));
  QVERIFY(listed.contains("Users"));
  // A disabled entry is also unticked and carries its note, so its records are left out.
  QVERIFY(!listed.at("Users").Enabled);
  QVERIFY(!listed.at("Users").Ticked);
  QCOMPARE(listed.at("Users").Note, QStringLiteral("not permitted"));
  QVERIFY(!listed.at("Tags").Enabled);  // no tags right either
  QVERIFY(listed.at("Standards").Enabled && listed.at("Standards").Ticked);
  // Only the permitted entries are restored, so only their counts go into the summary's expected
  // total.
  int restored = 0;
  for (const auto& [name, entry] : listed) {
    if (name != "Users" && name != "Tags") {
      QVERIFY2(entry.Enabled && entry.Ticked, qPrintable(name));
      restored += entry.Count;
    }
  }
  // The ownership question was asked on each Start, the first time answered Cancel and the second
  // time No.
  QCOMPARE(boxes.Shown.size(), std::size_t{2});
  QCOMPARE(boxes.Shown[0].first, configui::TBoxKind::YesNoCancel);
  QCOMPARE(boxes.Shown[0].second,
           QStringLiteral("Do you want to become the owner of the restored records?"));
  // Restoring into the station that made the set finds every permitted record unchanged.
  QCOMPARE(summary, QStringLiteral("Restore finished: 0 new records, 0 replaced, %1 already up to "
                                   "date, 0 could not be stored.")
                        .arg(restored));
  security.Logout();
}

void BkupRestFmTest::CancelLeavesEverythingAsItWas() {
  TStation st;
  TBoxes boxes;
  const std::string set = st.Dir.File("set");
  fs::create_directories(set);
  // The first progress step of each run clicks Cancel.
  std::vector<int> steps;
  // Runs from inside the backup; at the first step the list is disabled and Cancel is the button
  // to click.
  st.Context.OnProgress = [&](int text, int64_t, int64_t) {
    steps.push_back(text);
    if (steps.size() == 1) {
      auto* form = qobject_cast<TBackupRestoreForm*>(QApplication::activeModalWidget());
      QVERIFY(form != nullptr);
      QVERIFY(form->CancelButton()->isEnabled());
      QVERIFY(!form->Entries()->isEnabled());
      QTest::mouseClick(form->CancelButton(), Qt::LeftButton);
    }
  };
  st.Chosen = QString::fromStdString(set);
  WithForm([&](TBackupRestoreForm& form) {
    Alt(form, Qt::Key_B);
    // Cancel stops the run but leaves the window open, with Start enabled again.
    QVERIFY(form.isVisible());  // Cancel stopped the run, not the window
    QVERIFY(form.StartButton()->isEnabled());
  });
  QVERIFY(!interchangeui::RunBackup(nullptr, st.Context));
  QVERIFY(!steps.empty());
  QCOMPARE(boxes.Last(), QStringLiteral("The backup was cancelled."));
  // A cancelled backup leaves the target folder empty and the last folder unchanged.
  QVERIFY(fs::is_empty(set));
  QCOMPARE(st.WorkFolders(), 0);
  QVERIFY(st.Option("LastBackupDir").empty());

  // A restore stopped while the set is read changes nothing.
  st.Context.OnProgress = {};
  // The set2 backup runs without a progress callback, so it isn't cancelled.
  QVERIFY(BackUp(st, st.Dir.File("set2")));
  TStation target(true);
  // Both contexts get the callback; it clicks Cancel at the step with text number 20, which this
  // restore reaches while reading the set.
  target.Context.OnProgress = st.Context.OnProgress = [&](int text, int64_t, int64_t) {
    steps.push_back(text);
    if (text == 20)
      QTest::mouseClick(
          qobject_cast<TBackupRestoreForm*>(QApplication::activeModalWidget())->CancelButton(),
          Qt::LeftButton);
  };
  const auto before = target.DataState();
  target.Chosen = QString::fromStdString(st.Dir.File("set2"));
  WithForm([&](TBackupRestoreForm& form) {
    Alt(form, Qt::Key_W);
    Alt(form, Qt::Key_R);
    QVERIFY(!form.Completed());
  });
  // Once cancelled the restore doesn't complete, so RunRestore reports false.
  QVERIFY(!interchangeui::RunRestore(nullptr, target.Context));
  QCOMPARE(boxes.Last(), QStringLiteral("Process Aborted"));
  // The empty target gained no records.
  QVERIFY(target.Records().empty());
  QCOMPARE(QString::fromStdString(testsupport::DescribeChanges(before, target.DataState())),
           QString());
  QCOMPARE(target.WorkFolders(), 0);
}

void BkupRestFmTest::RecordsNotStoredAreListed() {
  // A set with two users, made under user accounts.
  TStation source(false, 2);
  TBoxes boxes;
  UserU::SecurityObject& security = *source.Security;
  QCOMPARE(security.TryLogin(UserU::kBuiltInAdminName, "boss"), UserU::LoginResult::Success);
  std::vector<std::string> ids;
  // Both users are created under the administrator, and their record IDs are kept to match the
  // failure lines later.
  for (const char* name : {"clerk", "second"}) {
    TRecImage user = UserU::NewUserRecord(nullptr);
    UserU::SetLoginName(user, name);
    Usrmgr::CreateUser(security, user);
    ids.push_back(user.RecID().KeyText());
  }
  const std::string set = source.Dir.File("set");
  QVERIFY(BackUp(source, set));
  security.Logout();

  // Here other users hold those login names: the set's users cannot be stored.
  TStation target;
  // Login names that differ only in case still block the set's users, as the two expected failures
  // show.
  for (const char* name : {"CLERK", "Second"}) {
    TRecImage user = UserU::NewUserRecord(nullptr);
    UserU::SetLoginName(user, name);
    int32_t position = 0;
    QVERIFY(target.DB->Insert(position, user));
  }
  // Taken after the two local users are inserted; the restore must leave this count unchanged.
  const std::size_t here = target.Records().size();
  target.Chosen = QString::fromStdString(set);
  boxes.Shown.clear();
  QStringList failures;
  QString summary;
  WithForm([&](TBackupRestoreForm& form) {
    Alt(form, Qt::Key_W);
    const auto listed = Listed(form);
    // The target has no user accounts, so the Users entry is offered and ticked.
    QVERIFY(listed.at("Users").Enabled && listed.at("Users").Ticked);  // no user accounts here
    Alt(form, Qt::Key_R);
    QVERIFY(form.Completed());
    QVERIFY(form.Failures()->isVisible());
    for (int i = 0; i < form.Failures()->count(); ++i) failures << form.Failures()->item(i)->text();
    summary = form.SummaryLabel()->text();
    Snap(form, "restore-failures");
  });
  QVERIFY(interchangeui::RunRestore(nullptr, target.Context));
  QCOMPARE(failures.size(), 2);
  // Failures appear in the order of the set's users, each line starting with that record's ID and
  // a colon.
  for (std::size_t i = 0; i < ids.size(); ++i)
    QVERIFY2(failures[static_cast<int>(i)].startsWith(QString::fromStdString(ids[i]) + ": "),
             qPrintable(failures[static_cast<int>(i)]));
  // Told once, however many fail.
  QCOMPARE(boxes.Shown.size(), std::size_t{1});
  QCOMPARE(boxes.Shown[0].second, QStringLiteral("A record could not be stored in the database. "
                                                 "The remaining records are still being "
                                                 "processed."));
  // Two failures, no new or replaced records; all the other records match the target.
  QCOMPARE(summary, QStringLiteral("Restore finished: 0 new records, 0 replaced, %1 already up to "
                                   "date, 2 could not be stored.")
                        .arg(here - 2));
  // The two failures added nothing, so the target keeps the same number of records.
  QCOMPARE(target.Records().size(), here);
}

// Ticks or unticks the entry `name` by the keyboard (the arrow keys to it, Space).
void Toggle(TBackupRestoreForm& form, const QString& name) {
  QTreeWidget* list = form.Entries();
  list->setFocus();
  // Home, then Down until the name is current; after as many steps as there are items, the
  // comparison below fails if the name wasn't found.
  QTest::keyClick(list, Qt::Key_Home);
  for (int i = 0; i < list->topLevelItemCount() && list->currentItem()->text(0) != name; ++i)
    QTest::keyClick(list, Qt::Key_Down);
  QCOMPARE(list->currentItem()->text(0), name);
  // Space flips the check box of the current item, as a user would by keyboard.
  QTest::keyClick(list, Qt::Key_Space);
}

void BkupRestFmTest::UntickedEntriesStayOut() {
  TStation source;
  TBoxes boxes;
  const std::string set = source.Dir.File("set");
  fs::create_directories(set);
  source.Chosen = QString::fromStdString(set);
  WithForm([&](TBackupRestoreForm& form) {
    Toggle(form, "Standards");
    Toggle(form, "Values Report");
    // Flipped twice, so Values Report ends ticked and goes into the backup.
    Toggle(form, "Values Report");  // ticked again
    Alt(form, Qt::Key_B);
  });
  QVERIFY(interchangeui::RunBackup(nullptr, source.Context));
  std::ifstream in(set + "/Backup1", std::ios::binary);
  const std::string header((std::istreambuf_iterator<char>(in)), {});
  // No STD line in the header: an unticked entry is not written into the set at all.
  QVERIFY(header.find("\r\nSTD ") == std::string::npos);
  QVERIFY(header.find(" Values Report\r\n") != std::string::npos);

  TStation target(true);
  std::map<QString, TListed> listed;
  WithForm([&](TBackupRestoreForm& form) {
    // Enter reads the folder typed; then it starts the restore.
    QVERIFY(!form.StartButton()->isDefault());
    form.FolderEdit()->setFocus();
    QTest::keyClicks(form.FolderEdit(), QString::fromStdString(set));
    // Return in the folder field reads the set, since Start isn't the default button yet.
    QTest::keyClick(form.FolderEdit(), Qt::Key_Return);
    QTest::qWait(200);
    QVERIFY(form.Entries()->topLevelItemCount() > 0);
    // Once entries are listed, Start becomes the default button, so the next Return starts the
    // restore.
    QVERIFY(form.StartButton()->isDefault());
    Toggle(form, "Values Report");
    listed = Listed(form);
    // Return in the list presses the default button and starts the restore.
    QTest::keyClick(form.Entries(), Qt::Key_Return);
    QTest::qWait(200);
    QVERIFY(form.Completed());
  });
  QVERIFY(interchangeui::RunRestore(nullptr, target.Context));
  QVERIFY(!listed.contains("Standards"));
  QVERIFY(!listed.at("Values Report").Ticked);
  // Exactly the ticked entries' records arrived.
  std::size_t expected = 0;
  // Only ticked entries are counted, so Values Report, unticked here, adds nothing.
  for (const auto& [name, entry] : listed) expected += entry.Ticked ? std::size_t(entry.Count) : 0;
  QCOMPARE(target.Records().size(), expected);
  int program = 0;
  // The program number is looked up by name, so the check doesn't depend on how the catalogue
  // numbers it.
  const TProgList* catalogue = RegisteredProgramList(*target.Settings);
  for (int i = 0; i < catalogue->Count(); ++i)
    if (catalogue->Item(i).Name == "Values Report") program = catalogue->Item(i).Number;
  QVERIFY(program != 0);
  std::size_t values = 0;
  for (const auto& [id, bytes] : target.Records()) {
    const TRecImage image(bytes);
    // No respondent of that program arrived, showing the unticked entry was skipped.
    if (image.Kind() == kKindRespondent && image.ProgNo() == program) ++values;
  }
  QCOMPARE(values, std::size_t{0});
}

void BkupRestFmTest::SynchronisedDataIsASource() {
  TStation source;
  TBoxes boxes;
  const std::string set = source.Dir.File("set");
  QVERIFY(BackUp(source, set));
  TStation target(true);
  // A set copied into the target's sync folder serves as its synchronised data.
  fs::copy(set, target.Dir.File("sync"));
  const auto records = source.Records();
  WithForm([&](TBackupRestoreForm& form) {
    // Choosing the synchronised data reads it at once; no Read or Browse is needed before Start.
    Alt(form, Qt::Key_Y);
    QVERIFY(form.SyncRadio()->isChecked());
    QVERIFY(form.Entries()->topLevelItemCount() > 0);
    Alt(form, Qt::Key_R);
    QVERIFY(form.Completed());
  });
  QVERIFY(interchangeui::RunRestore(nullptr, target.Context));
  // The restore showed no box of its own; the one box is the backup's "complete" message.
  QCOMPARE(boxes.Shown.size(), std::size_t{1});  // the backup's "complete" only
  QVERIFY(target.Records() == records);
  // The synchronised data is no folder to remember.
  QVERIFY(target.Option("LastRestoreDir").empty());
}

void BkupRestFmTest::MissingAndForeignDisksAreAsked() {
  TStation st;
  TBoxes boxes;
  // A set of several disks of 4096 bytes each, all in one folder, and a second
  // set (one tag more) whose disks belong elsewhere.
  const auto make = [&](const std::string& folder) {
    // The backup runs directly, without the window, so a volume size of 4096 bytes can be set and
    // a multi-disk set made.
    fs::create_directories(folder);
    backup::TBackup job(interchangeui::BackupEnvOf(*st.Settings, *st.DB, nullptr));
    job.BuildEntries();
    backup::TBackupEvents events;
    events.VolumeSize = 4096;
    // Run reports how many disks it wrote, and the header and piece files carry the disk number as
    // suffix.
    return job.Run(folder, events).Disks;
  };
  const std::string set = st.Dir.File("set"), away = st.Dir.File("away");
  const int disks = make(set);
  QVERIFY(disks >= 3);
  st.AddTag();
  const std::string other = st.Dir.File("other");
  // The second set is made after one more tag is added, so its disks belong to a different backup.
  QVERIFY(make(other) >= 2);
  fs::create_directories(away);
  // Every disk from 2 to the last is moved away, header and piece both, leaving only disk 1 where
  // the set is read.
  for (int n = 2; n <= disks; ++n)
    for (const std::string name : {"Backup", "BkVta.b"})
      fs::rename(set + "/" + name + std::to_string(n), away + "/" + name + std::to_string(n));

  // Disk 2 asked: first the other set's disk 2 is put in (told, asked again),
  // then the right one; each later disk is put in when asked.
  int asked = 0;
  // Called each time the restore asks for a disk; the first answer puts in the other set's disk 2,
  // each later answer puts in the disk whose number equals the ask count.
  st.Context.AskOkCancel = [&](QWidget*, const QString& text) {
    ++asked;
    st.OkCancel.push_back(text);
    // With three disks the asks go: first, the other set's disk 2; second, disk 2; third, disk 3.
    // That makes three asks, equal to the disk count.
    const int disk = asked == 1 ? 2 : asked;
    for (const std::string name : {"Backup", "BkVta.b"}) {
      // Removes disks 2 up to disks+1 first, so only the disk just put in is present, as with a
      // real drive.
      for (int n = 1; n <= disks; ++n) fs::remove(set + "/" + name + std::to_string(n + 1));
      const std::string file = name + std::to_string(disk);
      if (asked == 1)
        fs::copy_file(other + "/" + file, set + "/" + file);
      else
        fs::copy_file(away + "/" + file, set + "/" + file);
    }
    // Answering OK tells the restore the disk has been put in.
    return true;
  };
  st.Chosen = QString::fromStdString(set);
  QString summary;
  WithForm([&](TBackupRestoreForm& form) {
    Alt(form, Qt::Key_W);
    Alt(form, Qt::Key_R);
    QVERIFY(form.Completed());
    summary = form.SummaryLabel()->text();
  });
  QVERIFY(interchangeui::RunRestore(nullptr, st.Context));
  // One ask per disk after the first, plus the repeat for the foreign disk 2, equals the disk
  // count.
  QCOMPARE(static_cast<int>(st.OkCancel.size()), disks);  // disk 2 twice, then 3..n
  for (std::size_t i = 0; i < st.OkCancel.size(); ++i) {
    // The first two asks both name disk 2; from then on the ask at index i names disk i+1.
    const int disk = i == 0 ? 2 : static_cast<int>(i) + 1;
    QCOMPARE(st.OkCancel[i], QStringLiteral("Please insert VTA backup disk %1 into drive %2:")
                                 .arg(disk)
                                 .arg(QString::fromStdString(set)));
  }
  // The only box warns about the foreign disk and asks for disk 2 of this set.
  QCOMPARE(boxes.Shown.size(), std::size_t{1});
  QVERIFY2(boxes.Last().startsWith(QStringLiteral("This disk belongs to another backup set. "
                                                  "Please insert disk 2 of the backup made on ")),
           qPrintable(boxes.Last()));
  QVERIFY2(summary.contains(QStringLiteral(" 0 could not be stored.")), qPrintable(summary));
  QCOMPARE(st.WorkFolders(), 0);
}

void BkupRestFmTest::EnglishAndGerman() {
  TStation st;
  TBoxes boxes;
  const std::string set = st.Dir.File("set");
  // One set serves both languages.
  QVERIFY(BackUp(st, set));
  struct Language {
    const char* code;
    QString backupTitle, restoreTitle;
  };
  // The language codes select the screen language; each code has its own window titles to check.
  for (const Language& l : {Language{"US", "Backup Database", "Restore Database"},
                            Language{"GR", "Datenbank sichern", "Datenbank wiederherstellen"}}) {
    st.Switch(l.code);
    const QString code = QString::fromLatin1(l.code);
    // Sizes the window to its contents before checking, so the accelerator and clipped-text checks
    // and the screenshot see the layout a user would.
    const auto check = [&](TBackupRestoreForm& form, const QString& shot) {
      form.adjustSize();
      QApplication::processEvents();
      const QStringList faults = testsupport::DialogAcceleratorFaults(&form, code);
      QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
      const QStringList clipped = testsupport::ClippedTexts(form);
      QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join('\n')));
      Snap(form, shot + "-" + code);
    };
    // An empty target folder for each language, so this backup window would be accepted if
    // started; WithForm closes it instead.
    const std::string target = st.Dir.File(std::string("target-") + l.code);
    fs::create_directories(target);
    st.Chosen = QString::fromStdString(target);
    WithForm([&](TBackupRestoreForm& form) {
      QCOMPARE(form.windowTitle(), l.backupTitle);
      check(form, "backup-list");
    });
    // The backup window was only inspected and closed, so RunBackup returns false.
    QVERIFY(!interchangeui::RunBackup(nullptr, st.Context));

    st.Chosen = QString::fromStdString(set);
    WithForm([&](TBackupRestoreForm& form) {
      QCOMPARE(form.windowTitle(), l.restoreTitle);
      check(form, "restore-empty");
      // Calls the button handler directly instead of Alt, since accelerator letters can differ by
      // language.
      form.BrowseClick();
      QVERIFY(form.Entries()->topLevelItemCount() > 0);
      check(form, "restore-list");
      form.StartClick();
      QVERIFY(form.Completed());
      check(form, "restore-summary");
    });
    // The restore completes in both languages; the second one finds everything already up to date.
    QVERIFY(interchangeui::RunRestore(nullptr, st.Context));
  }
}

QTEST_MAIN(BkupRestFmTest)
#include "BkupRestFmTest.moc"
