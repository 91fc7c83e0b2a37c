/*
 * Carries out the user manager's record work on the database reached through the security object:
 * listing users or groups by key, inserting, replacing and deleting records, and spending
 * permission counts. Every insert or replace goes through Stamp, which writes the change stamp
 * (plus creator and creation stamp on new records) and, for users, seals the checksum last.
 * Creating a user first prepares the user's folder with a copy of the current options, then
 * inserts the record. When a later step fails, a folder this call created is removed again.
 * Database failures become EUserManager carrying a "UsrMgr" text.
 */
#include "security/Usrmgr.h"

#include <filesystem>

#include "config/Startup.h"
#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "platform/FileLock.h"
#include "platform/PathResolver.h"
#include "platform/SharedFile.h"
#include "records/CrcU.h"
#include "store/EngineError.h"
#include "store/VtaDB.h"

namespace Usrmgr {

namespace {

namespace fs = std::filesystem;
using UserU::SecurityObject;

TStamp Now() {
  return TStamp::FromDateTime(platform::NowDateTime());
}

// Walks the key's query in its stored order and keeps only readable records of `kind`. A user's
// caption adds the first and last names in parentheses when either is present.
std::vector<TEntry> List(SecurityObject& security, int keyNr, uint8_t kind) {
  std::vector<TEntry> entries;
  auto query = security.DB().QueryByKey(keyNr);
  for (int32_t i = 0; i < query->Count(); ++i) {
    TEntry entry;
    if (!query->GetRecord(i, entry.Image) || entry.Image.Kind() != kind) continue;
    entry.Position = query->Ref(i);
    entry.Caption = UserU::LoginName(entry.Image);
    if (kind == kKindUser) {
      std::string first =
          entry.Image.Text(UserU::UserOffset::kFirstName, UserU::UserOffset::kNameUnits);
      const std::string last =
          entry.Image.Text(UserU::UserOffset::kLastName, UserU::UserOffset::kNameUnits);
      // A space is added only when both names are present: "Ann" and "Lee" give "Ann Lee", "Ann"
      // and "" give "Ann", and two empty names leave the caption as the bare login.
      const std::string name = first.empty() || last.empty() ? first + last : first + " " + last;
      if (!name.empty()) entry.Caption += " (" + name + ")";
    }
    entries.push_back(std::move(entry));
  }
  return entries;
}

// A duplicate key gets text 9. Any other code is written in place of the first "%d" of text 10; a
// text without "%d" is returned unchanged.
std::string InsertError(SecurityObject& security) {
  const int32_t error = security.DB().LastError();
  if (error == store::kErrDuplicate) return security.Text("UsrMgr", 9);
  std::string text = security.Text("UsrMgr", 10);
  if (const std::size_t at = text.find("%d"); at != std::string::npos)
    text.replace(at, 2, std::to_string(error));
  return text;
}

// Creator and stamps are written before SealRecord, because the checksum covers bytes 4..644,
// which include offsets 581..604. Sealing first would store a user whose checksum fails, and its
// login would then be refused as Damaged. Group records are not sealed.
void Stamp(SecurityObject& security, TRecImage& image, bool fresh) {
  const TStamp now = Now();
  if (fresh) {
    image.SetID(UserU::UserOffset::kCreator, security.CurrentID());
    image.SetStamp(UserU::UserOffset::kCreated, now);
  }
  image.SetStamp(UserU::UserOffset::kLastChange, now);
  if (image.Kind() == kKindUser) CrcU::SealRecord(image);
}

}  // namespace

std::vector<TEntry> ListUsers(SecurityObject& security) {
  return List(security, store::kKeyLogin, kKindUser);
}
std::vector<TEntry> ListGroups(SecurityObject& security) {
  return List(security, store::kKeyGroup, kKindUserGroup);
}

int32_t CreateUser(SecurityObject& security, TRecImage& image) {
  store::TVtaDB& db = security.DB();
  image.SetKind(kKindUser);
  // The identity is given before sealing: the checksum covers it.
  if (image.RecID() == TRecID{}) image.SetRecID(db.NewRecID());
  Stamp(security, image, true);
  const std::string folder = security.UserFolder(image.RecID());
  // Remembered so that the failure paths below remove only a folder this call created, never one
  // that was already there with its files.
  const bool existed = fs::exists(folder);
  std::error_code ec;
  try {
    std::string path = folder;
    while (path.size() > 1 && path.ends_with('/')) path.pop_back();
    platform::CreateSharedFolders(path);
  } catch (const std::exception&) {
    throw EUserManager(security.Text("UsrMgr", 11));
  }
  TOptions& options = security.Settings().Options();
  try {
    // The new user starts from the options as they are now, changes of this
    // run included (the current tag among them).
    if (!fs::exists(options.FileName()) || options.Modified()) options.Save();
    const std::optional<std::string> bytes = platform::ReadWholeFile(options.FileName());
    // An unreadable options file is copied as an empty OPTIONS.INI rather than failing.
    platform::WriteFileAtomic(platform::JoinPath(folder, "OPTIONS.INI"), bytes.value_or(""));
  } catch (const std::exception&) {
    // `ec` swallows removal errors, so the EUserManager below is the exception that leaves.
    if (!existed) fs::remove_all(folder, ec);
    throw EUserManager(security.Text("UsrMgr", 11));
  }
  int32_t position = 0;
  // The insert comes last, so the record is never stored without its folder. The message is built
  // before the cleanup.
  if (!db.InsertImage(position, image)) {
    const std::string message = InsertError(security);
    if (!existed) fs::remove_all(folder, ec);
    throw EUserManager(message);
  }
  return position;
}

// Restamps and, for users, reseals. Any field change must therefore be made before this call, or
// the stored checksum will not match. `image` keeps the new stamps even when the update fails.
void UpdateRecord(SecurityObject& security, int32_t position, TRecImage& image) {
  Stamp(security, image, false);
  if (!security.DB().Update(position, image)) throw EUserManager(InsertError(security));
}

int32_t CreateGroup(SecurityObject& security, TRecImage& image) {
  store::TVtaDB& db = security.DB();
  image.SetKind(kKindUserGroup);
  if (image.RecID() == TRecID{}) image.SetRecID(db.NewRecID());
  Stamp(security, image, true);
  int32_t position = 0;
  if (!db.InsertImage(position, image)) throw EUserManager(InsertError(security));
  return position;
}

bool DeleteUser(SecurityObject& security, int32_t position) {
  store::TVtaDB& db = security.DB();
  TRecImage image;
  if (!db.GetRecord(position, image) || image.Kind() != kKindUser)
    throw EUserManager(security.Text("UsrMgr", 12));
  const std::string folder = security.UserFolder(image.RecID());
  const std::string lockPath = platform::JoinPath(folder, "user.lok");
  // Held by a running station (this one included): the user is logged in.
  std::optional<platform::THeldLockFile> lock;
  // No lock file means nobody has logged in as this user, so nothing is checked. Otherwise the
  // exclusive lock fails while any station holds it.
  if (fs::exists(lockPath)) {
    lock = platform::THeldLockFile::TryAcquire(lockPath, platform::LockMode::Exclusive);
    if (!lock) {
      std::string text = security.Text("UsrMgr", 32);
      if (const std::size_t at = text.find("%s"); at != std::string::npos)
        text.replace(at, 2, UserU::LoginName(image));
      throw EUserManager(text);
    }
  }
  if (!db.Delete(position)) {
    // The lock is released with false when the delete fails and with true after it succeeds, so it
    // is never left held.
    if (lock) lock->Release(false);
    throw EUserManager(InsertError(security));
  }
  std::error_code ec;
  fs::remove(platform::JoinPath(folder, "OPTIONS.INI"), ec);
  if (lock) lock->Release(true);
  // Removing a non-empty folder fails into `ec` and leaves it, so false tells the caller that
  // other files remain.
  fs::remove(folder, ec);  // only when empty
  return !fs::exists(folder);
}

void DeleteGroup(SecurityObject& security, int32_t position) {
  if (!security.DB().Delete(position)) throw EUserManager(InsertError(security));
}

// Works on a copy, so `user` changes only after UpdateRecord (which throws on failure) has stored
// it.
bool SpendProgram(SecurityObject& security, TRecImage& user, int32_t position, int program) {
  TRecImage updated = user;
  if (!UserU::SpendPermission(updated, program)) return false;
  // An empty table or an unlimited entry leaves the copy unchanged, so nothing is written.
  if (updated == user) return true;
  UpdateRecord(security, position, updated);
  user = updated;
  security.SetUserRecord(updated);
  return true;
}

}  // namespace Usrmgr
