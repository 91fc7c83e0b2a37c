#pragma once
// TVtaDB: the respondent database. Every record of the system (respondents,
// users, groups, standards, tags) is one 1024-byte image in one Fileblock with
// ten keys; this unit stores and removes an image together with the keys of
// its kind, merges incoming images by identity, lists record positions in key
// order (TVtaQuery), rebuilds the indexes, and gives out new identities.
//
// Key texts (stored indexes depend on them exactly):
//   1 RecID "%08X%08X" (every kind)      6 login name, upper (kind 2)
//   2 name "LAST, FIRST" upper (kind 1)  7 group name, upper (kind 3)
//   3 DateTime "%08X%08X" (kind 1)       8 standard name, upper (kind 4)
//   4 ProgNo "%04X" (kind 1)             9 declared, always empty
//   5 Creator "%08X%08X" (kind 1)       10 tag name, upper (kind 6)
// "Upper" changes the letters a..z only, after conversion to the database
// code page.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "records/VtaProxy.h"
#include "records/VtaRec.h"
#include "store/BitArray.h"
#include "store/Filer.h"
#include "store/IsamTool.h"
#include "store/Semaphor.h"

class TLoc;

namespace store {

class TVtaQuery;

enum DbKey : int {
  kKeyRecID = 1,
  kKeyName = 2,
  kKeyCreated = 3,
  kKeyProgram = 4,
  kKeyCreator = 5,
  kKeyLogin = 6,
  kKeyGroup = 7,
  kKeyStandard = 8,
  kKeySpare = 9,
  kKeyTag = 10,
};
inline constexpr int kDbKeyCount = 10;
inline constexpr int32_t kDbRecordSize = 1024;
inline constexpr int kMaxQueryPrograms = 150;
// The maintenance semaphore's file in the installation folder, shared by
// every program that opens the database there.
inline constexpr const char* kSemaphoreFileName = "VANTORA.LOK";

// (KeyLen, DupAllowed) of the ten keys, in key order.
const TKeyLayout& DatabaseKeyLayout();
// The keys an image of `kind` carries, key 1 first, in the order they are added.
std::vector<int> KeysOfKind(uint8_t kind);
// The text of key `keyNr` for `image`, in the code page `codePage`.
std::string DbKeyText(const TRecImage& image, int keyNr, int codePage);
// "%08X%08X" of an identity; "%04X" of a program number (key 4).
std::string ProgramKeyText(int16_t progNo);

class EVtaDbException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Progress of a long operation: done of total; returning false asks to stop.
using TDbProgress = std::function<bool(int32_t done, int32_t total)>;

class TVtaDB : public IVtaRecordStore {
 public:
  struct TOptions {
    // The maintenance semaphore's file (one per installation folder).
    std::string SemaphorePath;
    // Needed by the touch rule to upgrade older respondent records.
    TTouchContext Touch;
    // Create an empty database when neither the data file nor the index exist.
    bool CreateWhenMissing = true;
  };

  // Opens (or creates) the Fileblock `name` (without extension) in network
  // mode. An open error does not throw: it is kept in OpenError() (and
  // LastError) and the database is closed until Reindex. A missing data file
  // beside an existing index throws EVtaDbException naming the file; so does
  // an identity file (".RID") that cannot be used: a link, no permission, or
  // still locked after about 3 s by a station that stopped ("in use by
  // another station, try again"). Every file is opened as a shared
  // installation file (platform/SharedFile.h).
  TVtaDB(const std::string& name, int codePage, TOptions options);
  ~TVtaDB() override;
  TVtaDB(const TVtaDB&) = delete;
  TVtaDB& operator=(const TVtaDB&) = delete;

  bool IsOpen() const;
  // The engine error of the last open (0 when the database opened).
  int OpenError() const { return openError_; }

  // Stores a new record: the image is touched, its first four bytes zeroed,
  // and an identity given when it has none (0, 0). False on failure (nothing
  // stored, LastError set).
  bool Insert(int32_t& position, const TRecImage& image) override;
  // As Insert, and `image` receives what was stored (identity, touch).
  bool InsertImage(int32_t& position, TRecImage& image);
  // Removes the record's keys and then the slot. False only when the record is
  // still there (or the slot held none).
  bool Delete(int32_t position);
  // Replaces the record at `position` with `image` (touched) and its keys; an
  // image without identity keeps the stored one. On failure the stored record
  // keeps its old image and its old keys.
  bool Update(int32_t position, const TRecImage& image) override;
  // Inserts an image of a new identity, or replaces an older stored record of
  // the same identity (newer wins); an equal or older image changes nothing.
  bool Merge(int32_t& position, const TRecImage& image);

  bool LoadByID(int32_t& position, TRecImage& image, const TRecID& id);
  bool LoadByRecID(int32_t& position, TRecImage& image, const TRecID& id) override {
    return LoadByID(position, image, id);
  }
  // `keyText` as stored (upper-cased by the caller for name keys).
  bool LoadByKey(int32_t& position, TRecImage& image, const std::string& keyText, int keyNr);
  // Reads the slot at `position` (under a read lock unless in a batch).
  bool GetRecord(int32_t position, TRecImage& image) override;

  std::unique_ptr<TVtaQuery> QueryByKey(int keyNr);
  // Entries of key `keyNr` whose record has one of `programs` and, unless
  // `creator` is (0, 0), that creator. At most 150 programs are used.
  std::unique_ptr<TVtaQuery> QueryByPrograms(int keyNr, const std::vector<int32_t>& programs,
                                             const TRecID& creator);

  bool AddKeys(int32_t position, const TRecImage& image);
  bool DeleteKeys(int32_t position, const TRecImage& image);

  // Re-adds the keys of every record (after RebuildKeys). Until it ends well
  // the Fileblock stays marked dirty, so an interrupted rebuild is redone at
  // the next open. False when a record could not be indexed or on a stop.
  bool RekeyAll(const TDbProgress& progress = {});
  // Replaces the indexes by empty ones and runs RekeyAll. Throws
  // EVtaDbException when the database can be neither rebuilt nor reopened.
  // No record is dropped on the way (see store::RebuildKeys): UsedAtRekey
  // counts every record found, those set aside included, and LastRepair says
  // what was taken back or set aside.
  void Reindex(const TDbProgress& progress = {});

  struct TSetAside {
    int32_t Slot = 0;
    TRecID ID;  // (0, 0) when the bytes did not reach it
  };
  struct TRepairReport {
    int32_t HeaderSlots = -1;  // what the old data header declared (-1: unusable)
    int32_t HeaderActive = -1;
    bool HeaderRewritten = false;
    std::vector<int32_t> TakenBack;   // slots whose damaged header was repaired
    std::vector<TSetAside> SetAside;  // records copied to SideFile, not indexed
    std::string SideFile;
  };
  // What the last Reindex of this object found.
  const TRepairReport& LastRepair() const { return repair_; }

  void BeginBatch();
  void EndBatch();
  bool InBatch() const { return inBatch_; }
  // Holds the read lock across several reads (a search reads ten records
  // between two looks at the window); GetRecord inside takes no lock of its
  // own. False when the database is not open or the lock cannot be had (the
  // reads then lock one by one). EndRead releases it; both may be repeated.
  bool BeginRead();
  void EndRead() noexcept;

  // A new identity: this installation's number and its next running number,
  // never one the database already holds. EVtaDbException when the identity
  // file cannot be used (a link, no permission, locked by a stopped station).
  TRecID NewRecID();

  TTable& Table() { return table_; }
  const std::string& Name() const { return name_; }
  int32_t LastError() const override { return lastError_; }
  int LastErrorClass() const { return lastErrorClass_; }
  const std::string& LastErrorText() const { return lastErrorText_; }
  std::string ErrorText(int32_t error) const override;
  int32_t RekeyCount() const { return rekeyCount_; }
  int32_t UsedAtRekey() const { return usedAtRekey_; }
  TSemaphore& Semaphore() { return semaphore_; }
  int CodePage() const { return codePage_; }
  std::string KeyText(const TRecImage& image, int keyNr) const {
    return DbKeyText(image, keyNr, codePage_);
  }

  // The marked-record set (sized to the slots at open).
  TMemBitArray& Marked() { return marked_; }
  void MarkRecord(int32_t position) override { marked_.Set(position, true); }

  // Called before every insert and update that comes through the record proxy
  // interface (the data-medium check); it throws to refuse the write.
  void SetBeforeWrite(std::function<void()> check) { beforeWrite_ = std::move(check); }

 private:
  friend class TVtaQuery;
  friend std::vector<std::string> CheckDatabase(TVtaDB& db);
  class TWriteScope;
  class TReadScope;
  static constexpr uint32_t kIdBlock = 64;
  void Remember(const ETableException& e);
  void Remember(int error);
  bool UpdateImage(int32_t position, const TRecImage& image);
  void Prepare(TRecImage& image);
  void Open();
  void CloseAll() noexcept;
  void RequireOpen();
  void NoteIdentity(const TRecID& id);
  bool IdentityTaken(const TRecID& id);
  void ReserveIdentities();

  std::string name_;
  int codePage_;
  TOptions options_;
  TTable table_;
  TSemaphore semaphore_;
  TMemBitArray marked_;
  std::function<void()> beforeWrite_;
  int openError_ = 0;
  int32_t lastError_ = 0;
  int lastErrorClass_ = 0;
  std::string lastErrorText_;
  bool inBatch_ = false;
  int lockDepth_ = 0;
  std::unique_ptr<TReadScope> readHold_;
  uint32_t idInstallation_ = 0;
  uint32_t idNext_ = 0;
  uint32_t idEnd_ = 0;
  std::map<uint32_t, uint32_t> highestSeen_;
  int32_t rekeyCount_ = 0;
  int32_t usedAtRekey_ = 0;
  TRepairReport repair_;
};

// ---- the process-wide database ----

class EVtaDbAbort : public EVtaDbException {
 public:
  using EVtaDbException::EVtaDbException;
};

struct TOpenHandlers {
  // The texts of message section "DbBack"; English texts without it.
  const ::TLoc* Loc = nullptr;
  std::function<void(const std::string& message)> ShowError;
  std::function<void(const std::string& message)> ShowInfo;
  TDbProgress Progress;
};

// Opens the database and sizes its marked-record set. When it does not open
// cleanly: ShowError with "DbBack" 7 and the engine's error; then, when this
// station can take the maintenance semaphore exclusively, the indexes are
// rebuilt (ShowInfo "DbBack" 5, or ShowError "DbBack" 18 with the counts) and
// the exclusive hold stays; otherwise EVtaDbAbort with "DbBack" 2 (the silent
// end of start-up). Other errors throw EVtaDbException prefixed "Error
// initializing VtaDB:". Inserts and updates through the record proxy
// interface then wait for the data folder (DiskSame::WaitForDisk(true)).
TVtaDB& OpenDatabase(const std::string& name, int codePage, TVtaDB::TOptions options,
                     const TOpenHandlers& handlers = {});
void CloseDatabase() noexcept;
// What a Reindex that did not index every record found says: "DbBack" 18 with
// the counts, then the identities of the records set aside and the file that
// keeps their bytes.
std::string ReindexShortfallText(const TVtaDB& db, const ::TLoc* loc);
// The open database, or nullptr.
TVtaDB* Database();
// A new identity from the open database (EVtaDbException when none is open).
TRecID NewRecID();

// Checks that every record has exactly the keys of its kind with the right
// texts, that every key entry points at a live record whose key text it
// holds, and that every key's tree keeps its rules. One line per fault.
std::vector<std::string> CheckDatabase(TVtaDB& db);

// A list of record positions in the order they were found.
class ETooManyRows : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TVtaQuery {
 public:
  explicit TVtaQuery(TVtaDB& db) : db_(&db) {}
  TVtaDB& DB() const { return *db_; }
  int32_t Count() const { return static_cast<int32_t>(refs_.size()); }
  int32_t Ref(int32_t index) const { return refs_.at(static_cast<std::size_t>(index)); }
  // Appends; ETooManyRows when the list cannot take another entry.
  void Add(int32_t position);
  // Stores a new record and lists it; false (nothing stored) on failure.
  bool Insert(const TRecImage& image);
  // Deletes the record from the database and, on success, from the list.
  bool Delete(int32_t index);
  bool GetRecord(int32_t index, TRecImage& image);
  bool Update(int32_t index, const TRecImage& image);
  // A new query with the positions marked in the database's marked set.
  std::unique_ptr<TVtaQuery> MarkedOnly() const;

  // The most entries a list holds.
  static constexpr std::size_t kMaxRows = 16 * 1024 * 1024;

 private:
  TVtaDB* db_;
  std::vector<int32_t> refs_;
};

}  // namespace store
