/*
 * Keeps records of fixed size in an engine table with several key indexes, chosen by record kind.
 * Every write runs under a write-lock scope, and key changes are undone on failure, so each live
 * record keeps exactly its kind's keys. Failures are not thrown: they are stored by Remember and
 * reported as false. Identities come from blocks reserved in the ".RID" file beside the database.
 * One process-wide database is opened by OpenDatabase, which rebuilds the keys when attaching
 * fails. CheckDatabase compares the keys with the records, and TVtaQuery lists record positions
 * for windows.
 */
#include "store/VtaDB.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <set>

#include "config/LocU.h"
#include "config/MsgFormat.h"
#include "platform/CodePage.h"
#include "platform/ErrorSink.h"
#include "platform/FileLock.h"
#include "platform/OsError.h"
#include "platform/Random.h"
#include "platform/SharedFile.h"
#include "records/CrcU.h"
#include "store/DiskSame.h"
#include "store/EngineError.h"
#include "store/EngineFile.h"

namespace store {

namespace {

// Databases open in this process; the engine runs while there is one.
int& OpenDatabases() {
  // The engine is started for the first database of the process and stopped after the last one
  // closes.
  static int count = 0;
  return count;
}
bool& WeStartedEngine() {
  // Only an engine that this process started is stopped by it.
  static bool started = false;
  return started;
}

bool PathExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

// The value in uppercase hex, zero padded to `digits` (at most 8): Hex(0x2A, 4) gives "002A".
std::string Hex(uint32_t value, int digits) {
  char text[9];
  std::snprintf(text, sizeof text, "%0*X", digits, value);
  return text;
}

// The field converted to the database code page, letters a..z upper-cased
// (nothing else changes).
std::string UpperText(const TRecImage& image, std::size_t offset, std::size_t units, int codePage) {
  std::string text = platform::TCodePage::Get(codePage).FromUtf16(image.TextUnits(offset, units));
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// Reported when a position names a free slot.
constexpr int kErrNoReference = 10275;  // "No matching reference found"

// As long as the dialog file's open lock is waited for: a station that stopped
// while holding the identity file must not hold every other station for ever.
constexpr std::chrono::milliseconds kIdentityLockWait{3072};

// Opens the identity file (a shared installation file: never through a link)
// and holds its lock; EVtaDbException with a message for the user when it
// cannot be opened or stays locked.
platform::TFileDescriptor LockIdentityFile(const std::string& path) {
  platform::TFileDescriptor fd;
  // Open failures become a user message naming the file. A lock that is not had within
  // kIdentityLockWait throws as well.
  try {
    fd = platform::OpenSharedFile(path, O_RDWR | O_CREAT);
  } catch (const platform::EOSError& e) {
    throw EVtaDbException(FileProblemMessage(TFileProblem{path, e.Errno(), e.what()}));
  }
  if (!platform::WaitLockRangeFor(fd.Get(), 0, 0, platform::LockMode::Exclusive, kIdentityLockWait))
    throw EVtaDbException("The database is in use by another station, try again (" + path +
                          " stays locked)");
  return fd;
}

// A slot whose header was damaged is taken back only when the rest of it is
// a record image of a known kind with an identity whose checksum holds.
bool HoldsRecord(const uint8_t* slot, std::size_t size) {
  // The checks run in order: exact size, a parsable image, one of the five kinds, a nonzero
  // identity, and then the checksum. Reindex hands this test to RebuildKeys.
  if (size != kRecImageSize) return false;
  const auto image =
      TRecImage::FromBytes(std::string_view(reinterpret_cast<const char*>(slot), size));
  if (!image) return false;
  const uint8_t kind = image->Kind();
  if (kind != kKindRespondent && kind != kKindUser && kind != kKindUserGroup &&
      kind != kKindStandard && kind != kKindTag)
    return false;
  if (image->RecID() == TRecID{}) return false;
  return CrcU::VerifyRecord(*image);
}

bool FreeSlot(const TRecImage& image) {
  // Prepare sets this word to 0 for every stored image, so a nonzero value marks a slot that holds
  // no record.
  return image.U32(RecOffset::kHeader) != 0;
}

}  // namespace

const TKeyLayout& DatabaseKeyLayout() {
  // One entry per key, in key number order. The same layout is given to MakeFileBlock at creation
  // and to RebuildKeys.
  static const TKeyLayout layout = {{16, 0}, {37, 1}, {16, 1}, {4, 1},  {16, 1},
                                    {15, 0}, {15, 0}, {35, 1}, {35, 1}, {20, 1}};
  return layout;
}

std::vector<int> KeysOfKind(uint8_t kind) {
  // The identity key comes first for every kind, and an unknown kind gets only that one. Adding
  // keys, deleting, updating and checking all follow these lists.
  switch (kind) {
    case kKindRespondent:
      return {kKeyRecID, kKeyName, kKeyCreated, kKeyProgram, kKeyCreator};
    case kKindUser:
      return {kKeyRecID, kKeyLogin};
    case kKindUserGroup:
      return {kKeyRecID, kKeyGroup};
    case kKindStandard:
      return {kKeyRecID, kKeyStandard};
    case kKindTag:
      return {kKeyRecID, kKeyTag};
    default:
      return {kKeyRecID};
  }
}

std::string ProgramKeyText(int16_t progNo) {
  // The 16-bit pattern as four hex digits: 5 gives "0005" and -1 gives "FFFF".
  return Hex(static_cast<uint16_t>(progNo), 4);
}

std::string DbKeyText(const TRecImage& image, int keyNr, int codePage) {
  switch (keyNr) {
    case kKeyRecID:
      return image.RecID().KeyText();
    case kKeyName: {
      std::string text;
      // The name key is "LAST, FIRST" when the last name has text, else the first name alone. An
      // empty result falls back to the position field. Example: "Smith" and "Ann" give "SMITH,
      // ANN".
      if (image.U16(RecOffset::kLastName) != 0) {
        text = UpperText(image, RecOffset::kLastName, RecCapacity::kLastName, codePage) + ", " +
               UpperText(image, RecOffset::kFirstName, RecCapacity::kFirstName, codePage);
      } else {
        text = UpperText(image, RecOffset::kFirstName, RecCapacity::kFirstName, codePage);
      }
      if (text.empty())
        text = UpperText(image, RecOffset::kPosition, RecCapacity::kPosition, codePage);
      return text;
    }
    case kKeyCreated: {
      const TStamp s = image.DateTime();
      // The day and the second are each 8 hex digits, so for nonnegative values the text order is
      // the time order.
      return Hex(static_cast<uint32_t>(s.Day), 8) + Hex(static_cast<uint32_t>(s.Second), 8);
    }
    case kKeyProgram:
      return ProgramKeyText(image.ProgNo());
    case kKeyCreator:
      return image.Creator().KeyText();
    case kKeyLogin:
    case kKeyGroup:
      // Logins, groups, standards and tags are keyed by the text at offset 13, with capacities 15,
      // 35 and 20 units.
      return UpperText(image, 13, 15, codePage);
    case kKeyStandard:
      return UpperText(image, 13, 35, codePage);
    case kKeyTag:
      return UpperText(image, 13, 20, codePage);
    default:
      return "";
  }
}

// Holds the engine's write lock for one operation, unless an enclosing
// operation or a batch holds it; flushes after a change and releases on every
// path.
class TVtaDB::TWriteScope {
 public:
  // Only a scope opened at depth 0 takes and releases the lock. Scopes nested inside it, a batch
  // or a read hold only count the depth.
  explicit TWriteScope(TVtaDB& db) : db_(db), outer_(db.lockDepth_ == 0) {
    if (outer_) db_.table_.WriteLockBlock();
    ++db_.lockDepth_;
  }
  ~TWriteScope() {
    --db_.lockDepth_;
    if (!outer_) return;
    try {
      // Syncing happens only after a change and not while an exception unwinds. The lock is
      // released even when the sync fails, and both errors are reported because a destructor must
      // not throw.
      if (Changed && std::uncaught_exceptions() == 0) db_.table_.SyncFileBlock();
    } catch (const std::exception& e) {
      platform::ReportBackgroundError(std::string("VtaDB: ") + e.what());
    }
    try {
      db_.table_.ReleaseBlockLock();
    } catch (const std::exception& e) {
      platform::ReportBackgroundError(std::string("VtaDB: ") + e.what());
    }
  }
  TWriteScope(const TWriteScope&) = delete;
  TWriteScope& operator=(const TWriteScope&) = delete;
  bool Changed = false;

 private:
  TVtaDB& db_;
  bool outer_;
};

// The same for the read lock.
class TVtaDB::TReadScope {
 public:
  explicit TReadScope(TVtaDB& db) : db_(db), outer_(db.lockDepth_ == 0) {
    if (outer_) db_.table_.ReadLockBlock();
    ++db_.lockDepth_;
  }
  ~TReadScope() {
    --db_.lockDepth_;
    if (!outer_) return;
    try {
      db_.table_.ReleaseBlockLock();
    } catch (const std::exception& e) {
      platform::ReportBackgroundError(std::string("VtaDB: ") + e.what());
    }
  }
  TReadScope(const TReadScope&) = delete;
  TReadScope& operator=(const TReadScope&) = delete;

 private:
  TVtaDB& db_;
  bool outer_;
};

TVtaDB::TVtaDB(const std::string& name, int codePage, TOptions options)
    : name_(name.substr(0, 192)),
      codePage_(codePage),
      options_(std::move(options)),
      semaphore_(options_.SemaphorePath.empty() ? name_ + ".lok" : options_.SemaphorePath) {
  // A default that answers "none" for every program, so TouchRecord always has something to call.
  if (!options_.Touch.InstrumentSetOf)
    options_.Touch.InstrumentSetOf = [](int16_t) -> std::optional<int> { return std::nullopt; };
  if (OpenDatabases() == 0 && !EngineStarted()) {
    StartEngine(kNetModeNetwork, 10);
    if (!EngineOK()) RaiseEngineError(EngineResult());
    WeStartedEngine() = true;
  }
  // The count is raised before Open, so CloseAll in the catch lowers it again and can stop the
  // engine.
  ++OpenDatabases();
  try {
    Open();
  } catch (...) {
    CloseAll();
    throw;
  }
}

void TVtaDB::Open() {
  const std::string dat = name_ + ".DAT";
  const std::string ix = name_ + ".IX";
  // Stations starting together: one creates the files while the others wait
  // (the identity file's lock, held only for the open).
  platform::TFileDescriptor guard = LockIdentityFile(name_ + ".RID");
  if (!PathExists(dat)) {
    // A data file missing beside an existing index is refused, not recreated, so an old index
    // never describes a new empty file.
    if (PathExists(ix))
      throw EVtaDbException("The data file " + dat + " is missing beside its index " + ix +
                            "; nothing was changed");
    if (!options_.CreateWhenMissing) throw EVtaDbException("The data file " + dat + " is missing");
    MakeFileBlock(name_, kDbRecordSize, kDbKeyCount, DatabaseKeyLayout());
    if (!EngineOK()) RaiseEngineError(EngineResult());
  }
  // The attach error is kept instead of thrown, so OpenDatabase can see it and rebuild the keys.
  openError_ = table_.AttachFileBlock(name_, false, true);
  Remember(openError_);
  // The marks are sized only when the table attached.
  if (openError_ == 0) marked_.SetSize(table_.SlotTotal());
}

void TVtaDB::CloseAll() noexcept {
  // The read hold is dropped first, so its lock is released before the batch and the detach.
  EndRead();
  if (inBatch_) {
    try {
      table_.SyncFileBlock();
      table_.ReleaseBlockLock();
    } catch (const std::exception& e) {
      platform::ReportBackgroundError(std::string("VtaDB: ") + e.what());
    }
    inBatch_ = false;
    lockDepth_ = 0;
  }
  try {
    // All errors are reported, not thrown: the destructor and the constructor's catch rely on this
    // function not throwing.
    if (table_.IsOpen()) table_.DetachFileBlock();
  } catch (const std::exception& e) {
    platform::ReportBackgroundError(std::string("VtaDB: ") + e.what());
  }
  if (--OpenDatabases() == 0 && WeStartedEngine()) {
    StopEngine();
    WeStartedEngine() = false;
  }
}

TVtaDB::~TVtaDB() {
  CloseAll();
}

bool TVtaDB::IsOpen() const {
  return table_.IsOpen();
}

void TVtaDB::Remember(const ETableException& e) {
  lastError_ = e.Error;
  lastErrorClass_ = e.Class;
  lastErrorText_ = e.what();
}

void TVtaDB::Remember(int error) {
  lastError_ = error;
  lastErrorClass_ = EngineErrorClass(error);
  // Error 0 clears the text, so a success leaves no stale message.
  lastErrorText_ = error == 0 ? std::string() : EngineErrorMessage(error, 0, 0);
}

std::string TVtaDB::ErrorText(int32_t error) const {
  return EngineErrorText(error);
}

void TVtaDB::RequireOpen() {
  if (!table_.IsOpen()) RaiseEngineError(kErrNotOpen);
}

void TVtaDB::Prepare(TRecImage& image) {
  // A header of 0 makes the slot live (see FreeSlot). Every write path prepares its image this
  // way.
  TouchRecord(image, options_.Touch);
  image.SetU32(RecOffset::kHeader, 0);
}

bool TVtaDB::AddKeys(int32_t position, const TRecImage& image) {
  const std::vector<int> keys = KeysOfKind(image.Kind());
  std::size_t added = 0;
  try {
    // On a failure, the keys already inserted are taken out again in reverse order. Example: keys
    // {1, 2, 3} failing at 3 remove 2 and then 1. The first error stays remembered, and failures
    // while undoing are ignored.
    for (; added < keys.size(); ++added)
      table_.InsertKey(keys[added], position, KeyText(image, keys[added]));
    return true;
  } catch (const ETableException& e) {
    Remember(e);
  }
  while (added > 0) {
    --added;
    try {
      table_.RemoveKey(keys[added], position, KeyText(image, keys[added]));
    } catch (const ETableException&) {
      // The engine marked itself defective; the next open rebuilds.
    }
  }
  return false;
}

bool TVtaDB::DeleteKeys(int32_t position, const TRecImage& image) {
  try {
    for (int key : KeysOfKind(image.Kind())) {
      try {
        // A missing key is tolerated, so a partly keyed record can still be deleted. Any other
        // error stops the loop and leaves the remaining keys in place.
        table_.RemoveKey(key, position, KeyText(image, key));
      } catch (const EUserError& e) {
        // A key that is not there is already removed.
        if (e.Error != kErrKeyNotFound) throw;
      }
    }
    return true;
  } catch (const ETableException& e) {
    Remember(e);
    return false;
  }
}

bool TVtaDB::Insert(int32_t& position, const TRecImage& image) {
  // InsertImage changes its image (Prepare, identity), so the caller's image stays untouched.
  TRecImage copy = image;
  return InsertImage(position, copy);
}

bool TVtaDB::InsertImage(int32_t& position, TRecImage& image) {
  // The hook runs outside the try, so an exception from it reaches the caller.
  if (beforeWrite_) beforeWrite_();
  try {
    RequireOpen();
    Prepare(image);
    // NewRecID may lock and write the identity file, so it is called before the table's write lock
    // is taken.
    if (image.RecID() == TRecID{}) image.SetRecID(NewRecID());
    TWriteScope scope(*this);
    const int32_t ref = table_.AddRecord(image.Bytes().data());
    scope.Changed = true;
    // A record whose keys failed is removed again, so no unkeyed record stays behind. The error
    // from AddKeys is what the caller sees, and `position` is set only on success.
    if (!AddKeys(ref, image)) {
      table_.DeleteRecord(ref);
      return false;
    }
    position = ref;
    Remember(0);
    return true;
  } catch (const ETableException& e) {
    Remember(e);
    return false;
  }
}

bool TVtaDB::Delete(int32_t position) {
  try {
    RequireOpen();
    TWriteScope scope(*this);
    TRecImage stored;
    // The stored image is read because its kind and texts name the keys to remove.
    table_.GetRecord(position, stored.Bytes().data(), true);
    if (FreeSlot(stored)) {
      Remember(kErrNoReference);
      return false;
    }
    scope.Changed = true;
    if (!DeleteKeys(position, stored)) {
      // Keep the record findable: put back whatever keys went.
      const int32_t error = lastError_;
      // Keys already removed are put back, and HasKeyEntry avoids a second entry. The first error
      // is then restored.
      for (int key : KeysOfKind(stored.Kind())) {
        try {
          if (!table_.HasKeyEntry(key, position, KeyText(stored, key)))
            table_.InsertKey(key, position, KeyText(stored, key));
        } catch (const ETableException&) {
        }
      }
      Remember(error);
      return false;
    }
    try {
      table_.DeleteRecord(position);
    } catch (const ETableException& e) {
      Remember(e);
      // The record could not be deleted, so its keys go back. lastError_ still names the deletion
      // failure.
      AddKeys(position, stored);
      lastError_ = e.Error;
      return false;
    }
    // A deleted position loses its mark, so a later record in the same slot does not show as
    // marked.
    marked_.Set(position, false);
    Remember(0);
    return true;
  } catch (const ETableException& e) {
    Remember(e);
    return false;
  }
}

bool TVtaDB::Update(int32_t position, const TRecImage& image) {
  if (beforeWrite_) beforeWrite_();
  return UpdateImage(position, image);
}

bool TVtaDB::UpdateImage(int32_t position, const TRecImage& image) {
  try {
    RequireOpen();
    TRecImage next = image;
    Prepare(next);
    TWriteScope scope(*this);
    TRecImage stored;
    table_.GetRecord(position, stored.Bytes().data(), true);
    if (FreeSlot(stored)) {
      Remember(kErrNoReference);
      return false;
    }
    // An image without identity (one whose identity was given at insert)
    // keeps the stored record's identity.
    if (next.RecID() == TRecID{}) next.SetRecID(stored.RecID());
    scope.Changed = true;
    // Only the keys whose text changes are touched.
    struct TChange {
      int Key;
      std::string Old, New;
      bool HasOld, HasNew;
    };
    std::vector<TChange> changes;
    const std::vector<int> oldKeys = KeysOfKind(stored.Kind());
    const std::vector<int> newKeys = KeysOfKind(next.Kind());
    // Every key number is checked, because an update may change the kind. A key only the old kind
    // has is removed, a key only the new kind has is added, and equal texts are left alone.
    // Example: respondent to tag removes name, created, program and creator, adds the tag key, and
    // keeps the identity key when it is unchanged.
    for (int key = 1; key <= kDbKeyCount; ++key) {
      const bool hasOld = std::find(oldKeys.begin(), oldKeys.end(), key) != oldKeys.end();
      const bool hasNew = std::find(newKeys.begin(), newKeys.end(), key) != newKeys.end();
      if (!hasOld && !hasNew) continue;
      TChange c{key, hasOld ? KeyText(stored, key) : "", hasNew ? KeyText(next, key) : "", hasOld,
                hasNew};
      if (hasOld && hasNew && c.Old == c.New) continue;
      changes.push_back(std::move(c));
    }
    std::size_t removed = 0, added = 0;
    bool ok = true;
    // All old entries are removed before the new ones go in, and the image is written last. The
    // record therefore changes only when its keys already fit it.
    try {
      for (; removed < changes.size(); ++removed)
        if (changes[removed].HasOld)
          table_.RemoveKey(changes[removed].Key, position, changes[removed].Old);
      for (; added < changes.size(); ++added)
        if (changes[added].HasNew)
          table_.InsertKey(changes[added].Key, position, changes[added].New);
      table_.PutRecord(position, next.Bytes().data(), true);
    } catch (const ETableException& e) {
      Remember(e);
      ok = false;
    }
    // The undo runs backwards over exactly the steps that were done. When PutRecord failed, every
    // change is undone. The first error is restored afterwards for the caller.
    if (!ok) {
      // Back to the old image's keys.
      const int32_t error = lastError_;
      const int errorClass = lastErrorClass_;
      const std::string text = lastErrorText_;
      for (std::size_t i = added; i > 0; --i) {
        try {
          if (changes[i - 1].HasNew)
            table_.RemoveKey(changes[i - 1].Key, position, changes[i - 1].New);
        } catch (const ETableException&) {
        }
      }
      for (std::size_t i = removed; i > 0; --i) {
        try {
          if (changes[i - 1].HasOld)
            table_.InsertKey(changes[i - 1].Key, position, changes[i - 1].Old);
        } catch (const ETableException&) {
        }
      }
      lastError_ = error;
      lastErrorClass_ = errorClass;
      lastErrorText_ = text;
      return false;
    }
    Remember(0);
    return true;
  } catch (const ETableException& e) {
    Remember(e);
    return false;
  }
}

bool TVtaDB::Merge(int32_t& position, const TRecImage& image) {
  try {
    RequireOpen();
    TWriteScope scope(*this);
    TRecImage stored;
    int32_t ref = 0;
    // The record is looked up by identity. When it exists and IncomingReplacesStored declines, the
    // stored record stays, `position` names it, and the call succeeds.
    if (table_.SeekKey(kKeyRecID, ref, image.RecID().KeyText())) {
      table_.GetRecord(ref, stored.Bytes().data(), true);
      position = ref;
      if (!IncomingReplacesStored(image, stored)) {
        Remember(0);
        return true;
      }
      scope.Changed = true;
      // This write runs inside the outer scope, so UpdateImage and InsertImage do not lock again
      // and one sync covers the merge.
      return UpdateImage(ref, image);
    }
    scope.Changed = true;
    TRecImage copy = image;
    return InsertImage(position, copy);
  } catch (const ETableException& e) {
    Remember(e);
    return false;
  }
}

bool TVtaDB::LoadByKey(int32_t& position, TRecImage& image, const std::string& keyText, int keyNr) {
  try {
    RequireOpen();
    TReadScope scope(*this);
    int32_t ref = 0;
    // Not found returns false without Remember, so the last error stays what it was.
    if (!table_.SeekKey(keyNr, ref, keyText)) return false;
    table_.GetRecord(ref, image.Bytes().data(), true);
    position = ref;
    return true;
  } catch (const ETableException& e) {
    Remember(e);
    return false;
  }
}

bool TVtaDB::LoadByID(int32_t& position, TRecImage& image, const TRecID& id) {
  return LoadByKey(position, image, id.KeyText(), kKeyRecID);
}

bool TVtaDB::BeginRead() {
  // The read scope is held until EndRead, and a second call does nothing. While it is held, the
  // scopes of other calls see a nonzero depth and take no lock of their own.
  if (readHold_) return true;
  try {
    RequireOpen();
    readHold_ = std::make_unique<TReadScope>(*this);
    return true;
  } catch (const ETableException& e) {
    Remember(e);
    return false;
  }
}

void TVtaDB::EndRead() noexcept {
  readHold_.reset();
}

bool TVtaDB::GetRecord(int32_t position, TRecImage& image) {
  try {
    RequireOpen();
    TReadScope scope(*this);
    table_.GetRecord(position, image.Bytes().data(), true);
    return true;
  } catch (const ETableException& e) {
    Remember(e);
    return false;
  }
}

std::unique_ptr<TVtaQuery> TVtaDB::QueryByKey(int keyNr) {
  auto query = std::make_unique<TVtaQuery>(*this);
  // A database that is not open throws here; it is not reported as false.
  RequireOpen();
  TReadScope scope(*this);
  table_.RewindKey(keyNr);
  int32_t ref = 0;
  std::string key;
  try {
    while (table_.StepKey(keyNr, ref, key)) query->Add(ref);
  } catch (const ETooManyRows&) {
  }
  return query;
}

std::unique_ptr<TVtaQuery> TVtaDB::QueryByPrograms(int keyNr, const std::vector<int32_t>& programs,
                                                   const TRecID& creator) {
  auto query = std::make_unique<TVtaQuery>(*this);
  // No programs give an empty list, and only the first kMaxQueryPrograms programs count. A zero
  // creator means any creator.
  if (programs.empty()) return query;
  std::vector<std::string> texts;
  for (std::size_t i = 0; i < programs.size() && i < kMaxQueryPrograms; ++i)
    texts.push_back(ProgramKeyText(static_cast<int16_t>(programs[i] & 0xFFFF)));
  const bool anyCreator = creator == TRecID{};
  const std::string creatorText = creator.KeyText();
  RequireOpen();
  TReadScope scope(*this);
  table_.RewindKey(keyNr);
  int32_t ref = 0;
  std::string key;
  try {
    while (table_.StepKey(keyNr, ref, key)) {
      if (!anyCreator && !table_.HasKeyEntry(kKeyCreator, ref, creatorText)) continue;
      for (const std::string& p : texts) {
        if (table_.HasKeyEntry(kKeyProgram, ref, p)) {
          query->Add(ref);
          // The break adds each record once, even when it carries several of the programs.
          break;
        }
      }
    }
  } catch (const ETooManyRows&) {
  }
  return query;
}

void TVtaDB::BeginBatch() {
  if (inBatch_) return;
  RequireOpen();
  table_.WriteLockBlock();
  inBatch_ = true;
  // The raised depth makes every operation's scope nested, so the lock stays held and the sync
  // waits for EndBatch.
  ++lockDepth_;
}

void TVtaDB::EndBatch() {
  if (!inBatch_) return;
  // The batch is ended before the sync, so a failing sync still releases the lock, leaves no batch
  // open and is rethrown.
  inBatch_ = false;
  --lockDepth_;
  try {
    table_.SyncFileBlock();
  } catch (...) {
    table_.ReleaseBlockLock();
    throw;
  }
  table_.ReleaseBlockLock();
}

bool TVtaDB::RekeyAll(const TDbProgress& progress) {
  rekeyCount_ = 0;
  usedAtRekey_ = 0;
  bool ok = true;
  bool interrupted = false;
  try {
    RequireOpen();
    ++lockDepth_;
    table_.WriteLockBlock();
    usedAtRekey_ = table_.ActiveRecords();
    // Slots 1 to SlotTotal() - 1 are walked, and slot 0 is never read as a record.
    const int32_t slots = table_.SlotTotal() - 1;
    TRecImage image;
    for (int32_t pos = 1; pos <= slots; ++pos) {
      // Progress is asked at slots 1, 257, 513 and so on. A false answer stops the rekey, which
      // then counts as interrupted.
      if (progress && (pos % 256 == 1) && !progress(pos - 1, slots)) {
        interrupted = true;
        break;
      }
      table_.GetRecord(pos, image.Bytes().data(), true);
      if (FreeSlot(image)) continue;
      if (TouchRecord(image, options_.Touch)) table_.PutRecord(pos, image.Bytes().data(), true);
      // Serials seen here keep later identity blocks above the highest one found (see
      // ReserveIdentities).
      NoteIdentity(image.RecID());
      if (AddKeys(pos, image)) {
        ++rekeyCount_;
      } else {
        ok = false;
        // A refusal of the user class only lowers the result, and the walk goes on. Any graver
        // class stops it.
        if (lastErrorClass_ > kClassUser) {
          interrupted = true;
          break;
        }
      }
    }
    if (!interrupted && progress) progress(slots, slots);
  } catch (const ETableException& e) {
    Remember(e);
    ok = false;
    interrupted = true;
  } catch (const std::exception& e) {
    lastError_ = kErrUndefined;
    lastErrorText_ = e.what();
    ok = false;
    interrupted = true;
  }
  if (interrupted) {
    // Never a clean-looking index that lacks records: the data file stays
    // marked dirty, so the next open rebuilds.
    table_.Abandon();
    --lockDepth_;
    try {
      table_.ReleaseBlockLock();
    } catch (const std::exception&) {
    }
    try {
      table_.DetachFileBlock();
    } catch (const std::exception&) {
    }
    return false;
  }
  --lockDepth_;
  try {
    table_.SyncFileBlock();
    table_.ReleaseBlockLock();
  } catch (const ETableException& e) {
    Remember(e);
    return false;
  }
  // The marks grow with the table but never shrink.
  marked_.SetSize(std::max(marked_.Size(), table_.SlotTotal()));
  return ok;
}

void TVtaDB::Reindex(const TDbProgress& progress) {
  if (inBatch_) EndBatch();
  if (table_.IsOpen()) table_.DetachFileBlock();
  repair_ = TRepairReport{};
  // HoldsRecord decides which slots with a damaged header are taken back. Slots that fail it are
  // set aside, and their bytes go to the side file.
  const int error = table_.RebuildKeys(name_, kDbRecordSize, kDbKeyCount, DatabaseKeyLayout(), true,
                                       &HoldsRecord);
  Remember(error);
  const TRebuildReport& rebuilt = LastRebuildReport();
  repair_.HeaderSlots = rebuilt.HeaderSlots;
  repair_.HeaderActive = rebuilt.HeaderActive;
  repair_.HeaderRewritten = rebuilt.HeaderRewritten;
  repair_.SideFile = rebuilt.SideFile;
  repair_.TakenBack = rebuilt.TakenBack;
  for (const TSetAsideSlot& slot : rebuilt.SetAside) {
    TSetAside aside;
    aside.Slot = slot.Slot;
    // An identity is read only when the bytes reach past its field, and otherwise it stays zero.
    if (slot.Bytes.size() >= RecOffset::kRecID + 8) {
      TRecImage image;
      std::copy(slot.Bytes.begin(), slot.Bytes.end(), image.Bytes().begin());
      aside.ID = image.RecID();
    }
    repair_.SetAside.push_back(aside);
  }
  if (error == 0) {
    openError_ = 0;
    // RekeyAll's result is not looked at here. Callers compare RekeyCount with UsedAtRekey.
    RekeyAll(progress);
    // Found counts what was there, set-aside records included.
    usedAtRekey_ += static_cast<int32_t>(repair_.SetAside.size());
    return;
  }
  // After a failed rebuild the table is attached as it is. When that works, the rebuild error
  // stays only in the last error.
  openError_ = table_.AttachFileBlock(name_, false, true);
  if (openError_ == 0) return;
  std::string message = "Database error " + std::to_string(error) + ": " + EngineErrorText(error);
  if (error == 10215)
    message += ". The data file " + name_ +
               ".DAT is damaged beyond what reindex repairs (it does not hold whole 1024-byte "
               "records); restore it from a backup";
  else if (error == kErrDataNotFound)
    message += ": " + name_ + ".DAT";
  throw EVtaDbException(message);
}

// ---- identities ----

void TVtaDB::NoteIdentity(const TRecID& id) {
  // Installation 0 is ignored. For each other installation only the highest serial is kept.
  if (id.Installation == 0) return;
  auto it = highestSeen_.find(id.Installation);
  if (it == highestSeen_.end() || it->second < id.Serial) highestSeen_[id.Installation] = id.Serial;
}

bool TVtaDB::IdentityTaken(const TRecID& id) {
  if (!table_.IsOpen()) return false;
  int32_t ref = 0;
  try {
    return table_.SeekKey(kKeyRecID, ref, id.KeyText());
  } catch (const ETableException&) {
    // A closed table and a failed lookup both count as free.
    return false;  // the store itself refuses a duplicate later
  }
}

TRecID TVtaDB::NewRecID() {
  // An identity file restored from an older copy would hand out numbers the
  // database already holds: those are skipped, and the file moves on.
  for (;;) {
    // A block is reserved before the first identity and whenever the block is used up. Each taken
    // identity is noted, so the next block starts above it.
    if (idNext_ == 0 || idNext_ >= idEnd_) ReserveIdentities();
    const TRecID id{idInstallation_, idNext_++};
    if (!IdentityTaken(id)) return id;
    NoteIdentity(id);
  }
}

void TVtaDB::ReserveIdentities() {
  // Reserve a block of running numbers in the identity file beside the
  // database, under its lock, durably before any of them is handed out.
  const std::string path = name_ + ".RID";
  platform::TFileDescriptor fd = LockIdentityFile(path);
  uint8_t buf[8] = {};
  const ssize_t got = ::pread(fd.Get(), buf, sizeof buf, 0);
  if (got < 0) throw platform::EOSError(errno, "reading " + path);
  uint32_t installation = 0, next = 0;
  // The file holds two little-endian 32-bit numbers, the installation and the next free serial. A
  // shorter file counts as zeros.
  if (got == 8) {
    installation = static_cast<uint32_t>(buf[0] | buf[1] << 8 | buf[2] << 16) |
                   static_cast<uint32_t>(buf[3]) << 24;
    next = static_cast<uint32_t>(buf[4] | buf[5] << 8 | buf[6] << 16) |
           static_cast<uint32_t>(buf[7]) << 24;
  }
  if (installation < 2) {
    // Numbers 0 and 1 have meanings of their own ("no tag", the distributor tag).
    installation = 2u + static_cast<uint32_t>(platform::RandomUnit() * 4294967290.0);
    next = 1;
  }
  if (auto it = highestSeen_.find(installation); it != highestSeen_.end() && next <= it->second)
    next = it->second + 1;
  // The step above wraps to 0 when the highest seen serial is the largest 32-bit value, and serial
  // 0 is never handed out.
  if (next == 0) next = 1;
  const uint32_t end = next + kIdBlock;
  // The end of the block is stored as the file's next serial. Example: a file holding (7, 100)
  // makes this process hand out 7:100 up to end - 1, and the next reserver starts at end.
  const uint32_t vals[2] = {installation, end};
  for (int i = 0; i < 2; ++i)
    for (int b = 0; b < 4; ++b) buf[4 * i + b] = static_cast<uint8_t>(vals[i] >> (8 * b));
  if (::pwrite(fd.Get(), buf, sizeof buf, 0) != 8)
    throw platform::EOSError(errno, "writing " + path);
  // The block is on disk before any of its numbers is handed out, so a crash cannot hand one out
  // twice.
  if (::fdatasync(fd.Get()) != 0) throw platform::EOSError(errno, "flushing " + path);
  idInstallation_ = installation;
  idNext_ = next;
  idEnd_ = end;
}

// ---- the process-wide database ----

namespace {

std::unique_ptr<TVtaDB>& TheDatabase() {
  // At most one database is open through these functions at a time.
  static std::unique_ptr<TVtaDB> db;
  return db;
}

std::string DbBackText(const TLoc* loc, int n, const char* fallback) {
  if (loc != nullptr) {
    const std::string text = loc->DbBack().Text(n);
    if (!text.empty() && text != "<\?\?\?>") return text;
  }
  return fallback;
}

}  // namespace

std::string ReindexShortfallText(const TVtaDB& db, const TLoc* loc) {
  std::string text =
      msgformat::FillNumbers(DbBackText(loc, 18, "Only %d of %d records could be indexed."),
                             {db.RekeyCount(), db.UsedAtRekey()});
  // Records set aside are named with the file that keeps their bytes.
  const TVtaDB::TRepairReport& repair = db.LastRepair();
  if (!repair.SetAside.empty()) {
    text += "\n";
    for (std::size_t i = 0; i < repair.SetAside.size(); ++i)
      text += (i == 0 ? "" : ", ") + repair.SetAside[i].ID.KeyText();
    text += " -> " + repair.SideFile;
  }
  return text;
}

TVtaDB& OpenDatabase(const std::string& name, int codePage, TVtaDB::TOptions options,
                     const TOpenHandlers& handlers) {
  // The current database is closed first, so at most one stays open.
  CloseDatabase();
  std::unique_ptr<TVtaDB> db;
  try {
    db = std::make_unique<TVtaDB>(name, codePage, std::move(options));
  } catch (const std::exception& e) {
    throw EVtaDbException(std::string("Error initializing VtaDB:") + e.what());
  }
  // An attach error leads to a rebuild. It needs the semaphore exclusively, and when another
  // station holds it the open is abandoned.
  if (db->OpenError() != 0) {
    const int error = db->OpenError();
    if (handlers.ShowError)
      handlers.ShowError(DbBackText(handlers.Loc, 7, "Database error") + " " +
                         std::to_string(error) + ": " + EngineErrorMessage(error, 0, 0));
    if (!db->Semaphore().AcquireExclusive())
      throw EVtaDbAbort(DbBackText(handlers.Loc, 2,
                                   "The database could not be opened and cannot be repaired now, "
                                   "because another station is using it."));
    try {
      db->Reindex(handlers.Progress);
    } catch (const std::exception& e) {
      throw EVtaDbException(std::string("Error initializing VtaDB:") + e.what());
    }
    // Success is reported only when every record found was keyed and the table is open. Any
    // shortfall lists the set-aside identities instead.
    if (db->RekeyCount() == db->UsedAtRekey() && db->IsOpen()) {
      if (handlers.ShowInfo)
        handlers.ShowInfo(
            DbBackText(handlers.Loc, 5, "The database indexes were rebuilt successfully."));
    } else if (handlers.ShowError) {
      handlers.ShowError(ReindexShortfallText(*db, handlers.Loc));
    }
    if (!db->IsOpen()) throw EVtaDbException("Error initializing VtaDB:" + db->LastErrorText());
  }
  // Records written through the proxy wait for the data folder first.
  db->SetBeforeWrite([] { DiskSame::WaitForDisk(true); });
  TheDatabase() = std::move(db);
  return *TheDatabase();
}

void CloseDatabase() noexcept {
  // Destroying the database runs CloseAll.
  TheDatabase().reset();
}

TVtaDB* Database() {
  return TheDatabase().get();
}

TRecID NewRecID() {
  if (!TheDatabase()) throw EVtaDbException("NewRecID: the database is not open");
  return TheDatabase()->NewRecID();
}

// ---- check ----

std::vector<std::string> CheckDatabase(TVtaDB& db) {
  std::vector<std::string> faults;
  db.RequireOpen();
  // The whole check runs under one read lock and changes nothing. An empty list means the keys and
  // the records agree.
  TVtaDB::TReadScope scope(db);
  TTable& table = db.table_;
  // (key, position) -> expected text
  std::map<std::pair<int, int32_t>, std::string> expected;
  const int32_t slots = table.SlotTotal() - 1;
  TRecImage image;
  int32_t live = 0;
  std::set<int32_t> liveSlots;
  for (int32_t pos = 1; pos <= slots; ++pos) {
    table.GetRecord(pos, image.Bytes().data(), true);
    if (FreeSlot(image)) continue;
    ++live;
    liveSlots.insert(pos);
    for (int key : KeysOfKind(image.Kind())) expected[{key, pos}] = db.KeyText(image, key);
  }
  if (live != table.ActiveRecords())
    faults.push_back("the data header counts " + std::to_string(table.ActiveRecords()) +
                     " records, the slots hold " + std::to_string(live));
  std::map<std::pair<int, int32_t>, std::string> found;
  for (int key = 1; key <= kDbKeyCount; ++key) {
    try {
      // Each key's tree is checked before its entries are walked. A broken tree is listed, and the
      // walk still goes on.
      VerifyKey(table.Handle(), key);
      if (!EngineOK())
        faults.push_back("key " + std::to_string(key) + ": its tree breaks a rule (error " +
                         std::to_string(EngineResult()) + ")");
    } catch (const std::exception& e) {
      faults.push_back("key " + std::to_string(key) + ": " + e.what());
    }
    table.RewindKey(key);
    int32_t ref = 0;
    std::string text;
    while (table.StepKey(key, ref, text)) {
      const auto [it, fresh] = found.emplace(std::make_pair(key, ref), text);
      if (!fresh) {
        faults.push_back("key " + std::to_string(key) + ": record " + std::to_string(ref) +
                         " is listed twice");
        continue;
      }
      const auto want = expected.find({key, ref});
      if (want == expected.end()) {
        // This separates an entry on a live record whose kind lacks the key from one on a free or
        // out-of-range slot.
        const bool slotLive = liveSlots.contains(ref);
        faults.push_back(
            "key " + std::to_string(key) + ": entry '" + text + "' points at " +
            (ref < 1 || ref > slots ? "no slot" : "slot " + std::to_string(ref)) +
            (slotLive ? ", which holds no record with that key" : ", which is not a live record"));
      } else if (want->second != text) {
        faults.push_back("key " + std::to_string(key) + ": record " + std::to_string(ref) +
                         " is listed as '" + text + "' but its key text is '" + want->second + "'");
      }
    }
  }
  // Expected entries that no walk found are listed as missing keys.
  for (const auto& [where, text] : expected)
    if (!found.contains(where))
      faults.push_back("record " + std::to_string(where.second) + " lacks key " +
                       std::to_string(where.first) + " ('" + text + "')");
  return faults;
}

// ---- queries ----

void TVtaQuery::Add(int32_t position) {
  // Callers such as QueryByKey catch this to stop filling at kMaxRows.
  if (refs_.size() >= kMaxRows) throw ETooManyRows("The list holds too many records.");
  refs_.push_back(position);
}

bool TVtaQuery::Insert(const TRecImage& image) {
  int32_t position = 0;
  if (!db_->Insert(position, image)) return false;
  try {
    Add(position);
  } catch (const ETooManyRows&) {
    // A record that no longer fits in the list is deleted again, so the database and the list
    // agree.
    db_->Delete(position);
    return false;
  }
  return true;
}

bool TVtaQuery::Delete(int32_t index) {
  if (index < 0 || index >= Count()) return false;
  if (!db_->Delete(Ref(index))) return false;
  // The position leaves the list only after the record is gone, and every later index then names
  // the next record.
  refs_.erase(refs_.begin() + index);
  return true;
}

bool TVtaQuery::GetRecord(int32_t index, TRecImage& image) {
  if (index < 0 || index >= Count()) return false;
  return db_->GetRecord(Ref(index), image);
}

bool TVtaQuery::Update(int32_t index, const TRecImage& image) {
  if (index < 0 || index >= Count()) return false;
  return db_->Update(Ref(index), image);
}

std::unique_ptr<TVtaQuery> TVtaQuery::MarkedOnly() const {
  auto query = std::make_unique<TVtaQuery>(*db_);
  for (int32_t ref : refs_)
    if (db_->Marked().Get(ref)) query->refs_.push_back(ref);
  return query;
}

}  // namespace store
