/*
 * Keeps user and group records, the three level passwords and the tags lock of SECDATA.DAT, and a
 * SecurityObject that logs users in and answers rights questions at the installation's security
 * level. TSecData reads the level, passwords and tags lock from SECDATA.DAT, and every write
 * recomputes the K00 checksum, so a file changed outside these writers reads as damaged.
 * SecurityObject refuses a damaged file at construction and holds the database's maintenance
 * semaphore shared for its whole life. A login takes an exclusive lock file in the user's folder
 * and reopens the options for that user; Logout and the destructor give both back.
 */
#include "security/UserU.h"

#include <cstdio>
#include <filesystem>
#include <mutex>

#include <fcntl.h>

#include "config/CfgValue.h"
#include "config/Startup.h"
#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "platform/ErrorSink.h"
#include "platform/OsError.h"
#include "platform/PathResolver.h"
#include "platform/SharedFile.h"
#include "records/CrcU.h"
#include "records/Progs.h"
#include "store/VtaDB.h"

namespace UserU {

namespace {

// Keys of passwords 1, 2 and 3, indexed by n - 1; values are stored between double quotes.
const char* const kPasswordKeys[3] = {"K28", "K29", "K30"};
// The tags password, chosen when the tags are locked; quoted like the others.
const char* const kTagsPasswordKey = "K43";

std::string Quoted(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

// Strips one pair of quotes only when both ends carry one; a lone '"' stays as it is.
std::string Unquoted(std::string text) {
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
    return text.substr(1, text.size() - 2);
  return text;
}

// Only the first "%s" is replaced; text without one comes back unchanged.
std::string Format(std::string text, std::string_view arg) {
  if (const std::size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, arg);
  return text;
}

TStamp Now() {
  return TStamp::FromDateTime(platform::NowDateTime());
}

void Seal(TRecImage& image) {
  CrcU::SealRecord(image);
}

// A level-1 password or the tags password as SECDATA.DAT can keep it.
void CheckSecDataPassword(std::string_view password) {
  // Checked before any write, so a refused password leaves the file untouched.
  if (password.find('"') != std::string_view::npos)
    throw std::invalid_argument("A password cannot hold a double quote");
  if (password.size() > kMaxPasswordLength)
    throw std::invalid_argument("A password has at most " + std::to_string(kMaxPasswordLength) +
                                " characters");
}

}  // namespace

// ---- records ----

std::string LoginName(const TRecImage& image) {
  return image.Text(UserOffset::kLogin, UserOffset::kLoginUnits);
}
void SetLoginName(TRecImage& image, std::string_view name) {
  image.SetText(UserOffset::kLogin, UserOffset::kLoginUnits, name);
}
std::string Password(const TRecImage& image) {
  return image.Text(UserOffset::kPassword, UserOffset::kPasswordUnits);
}
void SetPassword(TRecImage& image, std::string_view password) {
  // Clear the whole field first: no trace of a longer old password stays.
  for (std::size_t i = 0; i < 2 * UserOffset::kPasswordUnits; ++i)
    image.SetU8(UserOffset::kPassword + i, 0);
  image.SetText(UserOffset::kPassword, UserOffset::kPasswordUnits, password);
}
uint32_t Rights(const TRecImage& image) {
  return image.U32(UserOffset::kRights);
}
void SetRights(TRecImage& image, uint32_t rights) {
  image.SetU32(UserOffset::kRights, rights);
}

// Slots whose program number is 0 are empty and skipped, so the table lists only used slots, in
// slot order.
TPermissionTable Permissions(const TRecImage& image) {
  TPermissionTable table;
  for (std::size_t i = 0; i < UserOffset::kPermissionEntries; ++i) {
    const std::size_t at = UserOffset::kPermissions + i * UserOffset::kPermissionEntrySize;
    const int program = image.U16(at);
    if (program != 0) table.emplace_back(program, image.U8(at + 2));
  }
  return table;
}

// Every entry is checked before any byte is written, so a bad table leaves the image as it was.
// Slots past the table's end are zeroed, which drops entries of a longer old table.
void SetPermissions(TRecImage& image, const TPermissionTable& table) {
  if (table.size() > UserOffset::kPermissionEntries)
    throw std::invalid_argument("A permission table holds at most 100 programs");
  for (const auto& [program, count] : table) {
    if (program < 1 || program > 65535)
      throw std::invalid_argument("Program number " + std::to_string(program) +
                                  " cannot be in a permission table");
    if (count < 0 || count > 255)
      throw std::invalid_argument("Count " + std::to_string(count) + " is outside 0..255");
  }
  for (std::size_t i = 0; i < UserOffset::kPermissionEntries; ++i) {
    const std::size_t at = UserOffset::kPermissions + i * UserOffset::kPermissionEntrySize;
    const bool used = i < table.size();
    image.SetU16(at, used ? static_cast<uint16_t>(table[i].first) : 0);
    image.SetU8(at + 2, used ? static_cast<uint8_t>(table[i].second) : 0);
  }
}

// Works on the image only; the caller must store it. An empty table restricts nothing, and a
// program missing from a non-empty table is refused. Example: {73, 2} becomes {73, 1} and returns
// true; {73, 0} returns false and changes nothing.
bool SpendPermission(TRecImage& image, int program) {
  TPermissionTable table = Permissions(image);
  if (table.empty()) return true;
  for (auto& [number, count] : table) {
    if (number != program) continue;
    if (count == kPermissionUnlimited) return true;
    if (count < 1) return false;
    --count;
    SetPermissions(image, table);
    return true;
  }
  return false;
}

// The group's default rights are added before its removed rights are cleared, so removal wins,
// even over the login bit. Without a group the flag is 255 and no group ID is set.
TRecImage NewUserRecord(const TRecImage* group) {
  TRecImage image;
  image.SetKind(kKindUser);
  uint32_t rights = kBitMayLogin;
  uint8_t flag = 255;
  if (group) {
    rights |= group->U32(UserOffset::kGroupDefaultRights);
    rights &= ~group->U32(UserOffset::kGroupRemoveRights);
    flag = group->U8(UserOffset::kGroupFlag);
    image.SetID(UserOffset::kGroup, group->RecID());
  }
  SetRights(image, rights);
  image.SetU8(UserOffset::kFlag, flag);
  return image;
}

TRecImage NewGroupRecord() {
  TRecImage image;
  image.SetKind(kKindUserGroup);
  image.SetU8(UserOffset::kGroupFlag, 255);
  return image;
}

// Right numbers 1 to 9 map to single bits, not in their order (right 2 is bit 1). Rights 10 to 12
// and unknown numbers give 0, which RightsWordGrants treats as not granted.
uint32_t RightBit(int right) {
  switch (right) {
    case 1:
      return 4;
    case 2:
      return 1;
    case 3:
      return 2;
    case 4:
      return 64;
    case 5:
      return 8;
    case 6:
      return 32;
    case 7:
      return 16;
    case 8:
      return 128;
    case 9:
      return 256;
    case 13:
      return kBitRight13;
    case 14:
      return kBitOwnPassword;
    case 15:
      return kBitMayLogin;
    case 16:
      return kBitAdministrator;
    default:
      return 0;
  }
}

// The administrator bit grants rights 1 to 8 and 14 whatever their own bits say. Right 13 is
// granted only when its bit is set and the word is not an administrator's. Rights 9, 15 and 16
// always need their own bit.
bool RightsWordGrants(uint32_t rights, int right) {
  const uint32_t bit = RightBit(right);
  if (bit == 0) return false;
  const bool admin = (rights & kBitAdministrator) != 0;
  if (right == 13) return (rights & kBitRight13) != 0 && !admin;
  if (admin && ((right >= 1 && right <= 8) || right == 14)) return true;
  return (rights & bit) != 0;
}

// ---- SECDATA.DAT ----

TSecData::TSecData(std::string fileName, int lockTimeoutMs)
    : file_(std::move(fileName), true, true), lockTimeoutMs_(lockTimeoutMs) {}

// Missing when the whole file cannot be read; otherwise the checksum decides.
TSecDataState TSecData::State() {
  if (!platform::ReadWholeFile(FileName())) return TSecDataState::Missing;
  return IntegrityValid() ? TSecDataState::Valid : TSecDataState::Damaged;
}

std::string TSecData::DamagedMessage() const {
  return FileName() +
         " is damaged: its integrity value does not match; restore it or set the security level "
         "again with 'vantora-cli security secdata'";
}

void TSecData::CheckIntegrity() {
  if (Damaged()) throw ESecurityError(DamagedMessage());
}

// A missing or out-of-range K31 counts as level 1.
int TSecData::Level() {
  const int level = file_.ReadInteger("K31", 1);
  return level >= 0 && level <= 2 ? level : 1;
}

// A missing key reads as the not-set marker, so an absent password and a cleared one both give
// nullopt.
std::optional<std::string> TSecData::Password(int n) {
  if (n < 1 || n > 3) throw std::invalid_argument("There are three passwords");
  const std::string value =
      Unquoted(file_.ReadString(kPasswordKeys[n - 1], Quoted(kPasswordNotSet)));
  if (value == kPasswordNotSet) return std::nullopt;
  return value;
}

// A file without K42 counts as locked.
bool TSecData::TagsLocked() {
  return file_.ReadBool("K42", true);
}

// An empty stored value counts as no tags password, as does the marker.
std::optional<std::string> TSecData::TagsPassword() {
  const std::string value = Unquoted(file_.ReadString(kTagsPasswordKey, Quoted(kPasswordNotSet)));
  if (value == kPasswordNotSet || value.empty()) return std::nullopt;
  return value;
}

void TSecData::SetTagsLocked(bool locked) {
  Write({{"K42", CfgValue::FromBool(locked)}});
}

// An empty password stores the marker: the tags are locked, and TagsPassword then falls back to
// password 3.
void TSecData::LockTags(std::string_view password) {
  CheckSecDataPassword(password);
  Write({{kTagsPasswordKey, Quoted(password.empty() ? kPasswordNotSet : password)},
         {"K42", CfgValue::FromBool(true)}});
}

// The checksum is written after the values so that it covers them; it spans every key but K00. Any
// failure reverts the unsaved changes and rethrows, so a half-made write never reaches the disk.
void TSecData::Write(std::initializer_list<std::pair<const char*, std::string>> values) {
  if (!file_.Lock(lockTimeoutMs_)) throw ESecurityError("Could not lock SecData.DAT");
  try {
    for (const auto& [key, value] : values) file_.WriteString(key, value);
    file_.WriteInteger("K00", file_.Checksum({"K00"}));
  } catch (...) {
    file_.Revert();
    throw;
  }
  file_.Unlock();  // saves; rethrows a failed save
}

void TSecData::SetLevel(int level) {
  if (level < 0 || level > 2) throw std::invalid_argument("Security levels are 0, 1 and 2");
  Write({{"K31", std::to_string(level)}});
}

void TSecData::SetPassword(int n, std::string_view password) {
  if (n < 1 || n > 3) throw std::invalid_argument("There are three passwords");
  CheckSecDataPassword(password);
  Write({{kPasswordKeys[n - 1], Quoted(password.empty() ? kPasswordNotSet : password)}});
}

// A missing or empty K00 makes the file invalid, so a file that never had a checksum counts as
// damaged.
bool TSecData::IntegrityValid() {
  const std::string stored = file_.ReadString("K00", "");
  return !stored.empty() && stored == std::to_string(file_.Checksum({"K00"}));
}

// Level and passwords are all checked before the lock is taken. Clear drops every old key, K43
// included, so the rewritten file has no tags password of its own and TagsPassword falls back to
// password 3.
void WriteSecDataFile(const std::string& fileName, int level,
                      const std::optional<std::string> (&passwords)[3], bool tagsLocked) {
  if (level < 0 || level > 2) throw std::invalid_argument("Security levels are 0, 1 and 2");
  for (const std::optional<std::string>& password : passwords)
    if (password) CheckSecDataPassword(*password);
  // The file is written afresh under its lock and replaced as a whole: until
  // the new content is complete and flushed, the old file stays as it was.
  CfgUtil::TConfigFile file(fileName, true, true);
  if (!file.Lock(TSecData::kLockTimeoutMs)) throw ESecurityError("Could not lock SecData.DAT");
  try {
    file.Clear();
    file.WriteInteger("K31", level);
    for (int i = 0; i < 3; ++i)
      file.WriteString(kPasswordKeys[i], Quoted(passwords[i] ? *passwords[i] : kPasswordNotSet));
    file.WriteBool("K42", tagsLocked);
    file.WriteInteger("K00", file.Checksum({"K00"}));
  } catch (...) {
    file.Revert();
    throw;
  }
  file.Unlock();
}

// ---- the security object ----

namespace {
// Throws before SECDATA.DAT is opened when settings or database are missing; the file's path is
// file path 10 of the configuration, resolved.
std::string SecDataPath(const TSecurityEnv& env) {
  if (!env.Settings || !env.DB)
    throw std::invalid_argument("The security object needs settings and a database");
  return env.Settings->Config().Resolve(env.Settings->Config().FilePath(10));
}
}  // namespace

SecurityObject::SecurityObject(TSecurityEnv env)
    : env_(std::move(env)), secData_(SecDataPath(env_)) {
  // A damaged file is refused: its level cannot be trusted, and falling back
  // to a weaker one would open the installation.
  secData_.CheckIntegrity();
  level_ = secData_.Level();
  // Every running station holds the maintenance semaphore shared; only a
  // station holding it exclusively (maintenance) keeps another from starting.
  // An exclusive hold of this station (its database was just repaired at
  // opening) becomes shared, so that other stations can start again.
  store::TSemaphore& semaphore = env_.DB->Semaphore();
  // Shared is taken when nothing is held and also when the hold is exclusive; an existing shared
  // hold is kept. On refusal the message is text 0 at level 2, otherwise text 2.
  if ((!semaphore.Held() || semaphore.HeldExclusive()) && !semaphore.AcquireShared())
    throw ESecurityError(Text("Security", level_ == 2 ? 0 : 2));
}

// A destructor must not throw, so a failing logout is reported, and the user lock is released in
// every case.
SecurityObject::~SecurityObject() {
  try {
    if (IsLoggedIn()) Logout();
  } catch (const std::exception& e) {
    platform::ReportBackgroundError(std::string("Security: ") + e.what());
  }
  ReleaseUser();
}

std::string SecurityObject::Text(const char* section, int n) const {
  const TLoc* loc = env_.Settings->Loc();
  const auto* sec = loc ? loc->Section(section) : nullptr;
  return sec ? sec->Text(n) : "<?\?\?>";
}

void SecurityObject::Show(MessageKind kind, const std::string& text) const {
  if (env_.Prompts.Show) env_.Prompts.Show(kind, text);
}

// Before login, and after logout, the identity is the station's.
TRecID SecurityObject::CurrentID() const {
  return IsLoggedIn() ? user_.RecID() : env_.StationID;
}

uint32_t SecurityObject::RightsWord() const {
  return IsLoggedIn() ? Rights(user_) : 0;
}

// With no stored password nothing is asked. With no prompt callback, or when the user cancels, the
// answer is false. After kPasswordAttempts wrong entries the answer is also false.
bool SecurityObject::AskLevelOnePassword(int which) {
  const std::optional<std::string> stored = secData_.Password(which);
  if (!stored) return true;
  // A few attempts, not an endless loop: the box cannot be used to try
  // passwords one after another without end.
  for (int attempt = 0; attempt < kPasswordAttempts; ++attempt) {
    std::optional<std::string> entered;
    if (env_.Prompts.AskPassword) entered = env_.Prompts.AskPassword(which);
    if (!entered) return false;
    if (*entered == *stored) return true;
    Show(MessageKind::Error, Text("Security", 14));
  }
  return false;
}

// Level 1 guards only rights 1 and 2, with passwords 2 and 1 respectively; every other right is
// free. At level 2 the logged-in user's rights word decides, and nobody has any right while logged
// out.
bool SecurityObject::HasRight(int right) {
  switch (level_) {
    case 0:
      return true;
    case 1:
      if (right == 2) return AskLevelOnePassword(1);
      if (right == 1) return AskLevelOnePassword(2);
      return true;
    default:
      return IsLoggedIn() && RightsWordGrants(Rights(user_), right);
  }
}

// The built-in administrator and the station share directory 1. Any other ID gets a subfolder of
// directory 2 named by two 8-digit hex numbers: installation 0x1A, serial 5 gives
// "0000001A\00000005\". A '/' is added when the resolved folder does not end with one.
std::string UserFolderOf(const TConfig& config, const TRecID& id, const TRecID& stationID) {
  std::string folder;
  if (id == kBuiltInAdminID || id == stationID) {
    folder = config.Resolve(config.DirPath(1));
  } else {
    char text[32];
    std::snprintf(text, sizeof text, "%08X\\%08X\\", id.Installation, id.Serial);
    folder = config.Resolve(config.DirPath(2) + text);
  }
  if (!folder.ends_with('/')) folder += '/';
  return folder;
}

std::string SecurityObject::UserFolder(const TRecID& id) const {
  return UserFolderOf(env_.Settings->Config(), id, env_.StationID);
}

void SecurityObject::ReleaseUser() noexcept {
  if (userLock_) userLock_->Release();
  userLock_.reset();
}

// The login key is built from a probe record holding only name and kind, so the lookup normalises
// the name the way the index does. A record found under the key counts only when it is a user
// record.
LoginResult SecurityObject::TryLogin(const std::string& name, const std::string& password) {
  if (IsLoggedIn()) Logout();
  store::TVtaDB& db = *env_.DB;
  TRecImage image;
  int32_t position = -1;
  TRecImage probe;
  SetLoginName(probe, name);
  probe.SetKind(kKindUser);
  const std::string key = db.KeyText(probe, store::kKeyLogin);
  const bool found = !key.empty() && db.LoadByKey(position, image, key, store::kKeyLogin) &&
                     image.Kind() == kKindUser;
  if (!found) {
    TRecImage builtIn;
    SetLoginName(builtIn, kBuiltInAdminName);
    builtIn.SetKind(kKindUser);
    // Only the built-in administrator's name, compared by key text, may sign in without a record.
    if (key != db.KeyText(builtIn, store::kKeyLogin)) return LoginResult::NoSuchUser;
    // The built-in administrator signs in with password 3; without one it
    // cannot sign in at all (an empty password must not open the installation).
    const std::optional<std::string> third = secData_.Password(3);
    if (!third || *third != password) return LoginResult::WrongPassword;
    image = builtIn;
    image.SetRecID(kBuiltInAdminID);
    SetRights(image, kBuiltInAdminRights);
    image.SetU8(UserOffset::kFlag, 255);
    // Position -1 marks a user with no database record; ChangeOwnPassword and ReopenOptionsForUser
    // rely on it.
    position = -1;
  } else if (!CrcU::VerifyRecord(image)) {
    // Rights and password of a record changed outside the program are not
    // trusted, whatever they grant.
    return LoginResult::Damaged;
  } else if (Password(image) != password) {
    return LoginResult::WrongPassword;
  }
  std::string folder = UserFolder(image.RecID());
  while (folder.size() > 1 && folder.ends_with('/')) folder.pop_back();
  platform::CreateSharedFolders(folder);
  const std::string lockPath = platform::JoinPath(folder, "user.lok");
  // Refuses a link or anything but a plain file planted as the lock file.
  platform::OpenSharedFile(lockPath, O_RDWR | O_CREAT);
  auto lock = std::make_unique<store::TSemaphore>(lockPath);
  // The lock file is held exclusively for the whole login, so a user still logged in at another
  // station is refused here.
  if (!lock->AcquireExclusive()) return LoginResult::Elsewhere;
  // The login bit is checked only after the lock is won, so the lock must be released before
  // returning.
  if ((Rights(image) & kBitMayLogin) == 0) {
    lock->Release();
    return LoginResult::Disabled;
  }
  // The login is recorded before the options are reopened. If reopening throws, everything is
  // undone and the lock released, so the object stays logged out.
  userLock_ = std::move(lock);
  user_ = image;
  position_ = position;
  userName_ = LoginName(image);
  try {
    env_.Settings->ReopenOptionsForUser(image.RecID().Installation, image.RecID().Serial,
                                        position == -1);
  } catch (...) {
    userName_.clear();
    user_.Clear();
    position_ = -1;
    ReleaseUser();
    throw;
  }
  ApplyPermissions();
  if (env_.OnIdentityChanged) env_.OnIdentityChanged(image.RecID());
  return LoginResult::Success;
}

// An empty table restricts nothing, so the program list is left as it is.
void SecurityObject::ApplyPermissions() {
  if (!IsLoggedIn()) return;
  const TPermissionTable table = Permissions(user_);
  if (table.empty()) return;
  if (TProgList* list = RegisteredProgramList(*env_.Settings)) list->ApplyPermissions(table);
}

// Ignored when logged out or when the record belongs to someone else.
void SecurityObject::SetUserRecord(const TRecImage& image) {
  if (!IsLoggedIn() || image.RecID() != user_.RecID()) return;
  user_ = image;
  ApplyPermissions();
}

// Three entries at most; each failure shows its own message, and after the third comes text 17.
// Cancelling the prompt, or having no prompt, ends at once with false.
bool SecurityObject::Login() {
  for (int attempt = 0; attempt < 3; ++attempt) {
    std::optional<std::pair<std::string, std::string>> entered;
    if (env_.Prompts.AskLogin) entered = env_.Prompts.AskLogin();
    if (!entered) return false;
    switch (TryLogin(entered->first, entered->second)) {
      case LoginResult::Success:
        return true;
      case LoginResult::NoSuchUser:
        Show(MessageKind::Warning, Text("Security", 12));
        break;
      case LoginResult::WrongPassword:
        Show(MessageKind::Error, Text("Security", 14));
        break;
      case LoginResult::Elsewhere:
        Show(MessageKind::Warning, Format(Text("Security", 13), entered->first));
        break;
      case LoginResult::Disabled:
        Show(MessageKind::Warning, Text("Security", 15));
        break;
      case LoginResult::Damaged:
        Show(MessageKind::Error, Format(Text("Security", 19), entered->first));
        break;
      case LoginResult::Cancelled:
        return false;
    }
  }
  Show(MessageKind::Error, Text("Security", 17));
  return false;
}

// After clearing the user, the station's options are reopened and listeners get the station's ID.
void SecurityObject::Logout() {
  if (!IsLoggedIn()) return;
  user_.Clear();
  position_ = -1;
  userName_.clear();
  ReleaseUser();
  env_.Settings->ReopenOptionsForUser(env_.StationID.Installation, env_.StationID.Serial, true);
  if (env_.OnIdentityChanged) env_.OnIdentityChanged(env_.StationID);
}

// At level 2 only an administrator (right 16) may change the level; at levels 0 and 1 password 3
// is asked. Example: at level 1 the title joins texts 3 and 5. Choosing the current level, or
// cancelling, returns false.
bool SecurityObject::ChangeLevel() {
  const bool allowed = level_ == 2 ? HasRight(16) : AskLevelOnePassword(3);
  if (!allowed) return false;
  std::string title = Text("Security", 3) + " " + Text("Security", 4 + level_);
  if (level_ == 2 && IsLoggedIn()) title += " - " + userName_;
  std::optional<int> chosen;
  if (env_.Prompts.AskLevel) chosen = env_.Prompts.AskLevel(level_, title);
  if (!chosen || *chosen == level_) return false;
  return SetLevel(*chosen);
}

// Raising to level 2 needs password 3 and the exclusive hold, which another running station's
// shared hold refuses. The hold is back to shared on every way out. Lowering from 2 logs out
// first, so nobody keeps level-2 rights at the lower level.
bool SecurityObject::SetLevel(int level) {
  if (level < 0 || level > 2) throw std::invalid_argument("Security levels are 0, 1 and 2");
  if (level == level_) return true;
  store::TSemaphore& semaphore = env_.DB->Semaphore();
  if (level == 2) {
    if (!secData_.Password(3)) {
      Show(MessageKind::Warning, Text("Security", 18));
      return false;
    }
    // The hold changes mode in place: a refused exclusive hold keeps the
    // shared one, and going back to shared never lets go in between.
    if (!semaphore.AcquireExclusive()) {
      KeepSharedHold();
      Show(MessageKind::Warning, Text("Security", 8));
      return false;
    }
    try {
      secData_.SetLevel(2);
    } catch (...) {
      KeepSharedHold();
      throw;
    }
    KeepSharedHold();
    level_ = 2;
    return true;
  }
  if (level_ == 2) Logout();
  secData_.SetLevel(level);
  level_ = level;
  KeepSharedHold();
  return true;
}

// Returns at once when the hold is already shared; otherwise it turns an exclusive hold, or none,
// into a shared one, and throws with text 20 when refused.
void SecurityObject::KeepSharedHold() {
  store::TSemaphore& semaphore = env_.DB->Semaphore();
  if (semaphore.Held() && !semaphore.HeldExclusive()) return;
  if (!semaphore.AcquireShared()) throw ESecurityError(Text("Security", 20));
}

// A password already set must be entered before it can be changed. An empty new password clears
// it, because SetPassword stores the marker.
void SecurityObject::MaintainPasswords() {
  std::optional<int> which;
  if (env_.Prompts.ChoosePassword) which = env_.Prompts.ChoosePassword();
  if (!which) return;
  if (secData_.Password(*which) && !AskLevelOnePassword(*which)) return;
  std::optional<std::string> fresh;
  if (env_.Prompts.AskNewPassword) fresh = env_.Prompts.AskNewPassword(*which);
  if (!fresh) return;
  secData_.SetPassword(*which, *fresh);
  Show(MessageKind::Information, Text("Password", 13));
}

// Needs a login and right 14; a new password equal to the old one writes nothing and returns
// false.
bool SecurityObject::ChangeOwnPassword() {
  if (!IsLoggedIn() || !HasRight(14)) return false;
  std::optional<std::string> fresh;
  if (env_.Prompts.AskNewPassword) fresh = env_.Prompts.AskNewPassword(0);
  if (!fresh || *fresh == Password(user_)) return false;
  // The built-in administrator has no record: password 3 in SECDATA.DAT is changed, along with the
  // image held in memory.
  if (position_ == -1) {
    // The built-in administrator's password is password 3.
    secData_.SetPassword(3, *fresh);
    SetPassword(user_, *fresh);
    return true;
  }
  TRecImage updated = user_;
  SetPassword(updated, *fresh);
  updated.SetStamp(UserOffset::kLastChange, Now());
  // The record is sealed again after the change, so VerifyRecord accepts it at the next login.
  // user_ is replaced only after the database update succeeds.
  Seal(updated);
  if (!env_.DB->Update(position_, updated)) {
    Show(MessageKind::Error, Text("Security", 16));
    return false;
  }
  user_ = updated;
  return true;
}

// The tags' own password comes first, then password 3; nullopt when neither is set.
std::optional<std::string> SecurityObject::TagsPassword() {
  if (std::optional<std::string> own = secData_.TagsPassword()) return own;
  return secData_.Password(3);
}

// When the flag entered with the password is false, the lock is lifted in SECDATA.DAT for good.
// Otherwise the tags stay locked and only this call succeeds.
bool SecurityObject::UnlockTags() {
  if (!secData_.TagsLocked()) return true;
  const std::optional<std::string> stored = TagsPassword();
  if (!stored) return true;  // no password protects them: nothing to ask
  for (int attempt = 0; attempt < kPasswordAttempts; ++attempt) {
    std::optional<std::pair<std::string, bool>> entered;
    if (env_.Prompts.AskTagsPassword) entered = env_.Prompts.AskTagsPassword();
    if (!entered) return false;
    if (entered->first == *stored) {
      if (!entered->second) secData_.SetTagsLocked(false);
      return true;
    }
    Show(MessageKind::Error, Text("Security", 14));
  }
  return false;
}

// Prompt 4 asks for the tags password; cancelling changes nothing and returns false.
bool SecurityObject::LockTags() {
  std::optional<std::string> fresh;
  if (env_.Prompts.AskNewPassword) fresh = env_.Prompts.AskNewPassword(4);
  if (!fresh) return false;
  secData_.LockTags(*fresh);
  return true;
}

}  // namespace UserU
