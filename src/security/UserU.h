#pragma once
// Users and security levels: the security data file "SECDATA.DAT", the user and
// group records (kinds 2 and 3), the rights test every command asks, the three
// level-1 passwords, login and logout with the per-user "user.lok", and level
// changes. Windows are reached only through the callbacks of TSecurityPrompts.
//
// Stored forms (backups and other stations carry them; keep them exact):
//  - User record (kind 2): login name at 13 (15 code units, no terminating 0
//    when full, up to the rights word), rights word at 43, flag byte at 47,
//    first name at 48 and last name at 116 (34 units each), group identity at
//    573, creator at 581, created at 589, last change at 597, password at 605
//    (19 units), checksum at 645 (16 bits), permission table at 648.
//  - Permission table: 100 entries of 3 bytes from offset 648 (to 947): the
//    program number (16 bits, little-endian; 0 = empty entry) and the count
//    (0..254 saves left; 255 = no limit, never spent). A table without entries
//    leaves the catalogue unfiltered.
//  - User checksum: the step of CrcU over bytes 4..644 (identity, kind, every
//    named field up to the password, in offset order) and then 648..947 (the
//    permission table). Bytes 0..3 belong to the database and are not covered.
//  - Group record (kind 3): name at 13 (15 units), default rights at 45, rights
//    to remove at 49, flag byte at 57.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "config/CfgUtil.h"
#include "records/VtaRec.h"
#include "store/Semaphor.h"

class TConfig;
class TSettings;
namespace store {
class TVtaDB;
}

namespace UserU {

namespace UserOffset {
inline constexpr std::size_t kLogin = 13;
inline constexpr std::size_t kLoginUnits = 15;
inline constexpr std::size_t kRights = 43;
inline constexpr std::size_t kFlag = 47;
inline constexpr std::size_t kFirstName = 48;
inline constexpr std::size_t kLastName = 116;
inline constexpr std::size_t kNameUnits = 34;
inline constexpr std::size_t kGroup = 573;
inline constexpr std::size_t kCreator = 581;
inline constexpr std::size_t kCreated = 589;
inline constexpr std::size_t kLastChange = 597;
inline constexpr std::size_t kPassword = 605;
inline constexpr std::size_t kPasswordUnits = 19;
inline constexpr std::size_t kChecksum = 645;
inline constexpr std::size_t kPermissions = 648;
inline constexpr std::size_t kPermissionEntries = 100;
inline constexpr std::size_t kPermissionEntrySize = 3;
// Group records.
inline constexpr std::size_t kGroupDefaultRights = 45;
inline constexpr std::size_t kGroupRemoveRights = 49;
inline constexpr std::size_t kGroupFlag = 57;
}  // namespace UserOffset

inline constexpr uint8_t kPermissionUnlimited = 255;

// Rights bits.
inline constexpr uint32_t kBitOwnPassword = 8192;
inline constexpr uint32_t kBitMayLogin = 16384;
inline constexpr uint32_t kBitAdministrator = 32768;
inline constexpr uint32_t kBitRight13 = 4096;

// The built-in administrator.
inline constexpr TRecID kBuiltInAdminID{1, 4};
inline constexpr const char* kBuiltInAdminName = "ADMIN";
inline constexpr uint32_t kBuiltInAdminRights = 57855;
// The marker stored for a password that is not set (14 characters).
inline constexpr const char* kPasswordNotSet = "<*NOT*SET*!!*>";
// Wrong entries of a password box before it gives up.
inline constexpr int kPasswordAttempts = 3;

// Password lengths, in code-page characters (what is stored, not UTF-8 bytes).
// The level-1 passwords 1..3 and the tags password are kept in SECDATA.DAT and
// take up to kMaxPasswordLength; password 3 is also the built-in
// administrator's login password. A user account's password is kept in its
// record and takes up to kMaxUserPasswordLength. Every box that asks for a
// password to log in takes kMaxLoginPasswordLength, so that whatever can be
// set can also be typed there.
inline constexpr std::size_t kMaxPasswordLength = 20;
inline constexpr std::size_t kMaxUserPasswordLength = UserOffset::kPasswordUnits;
inline constexpr std::size_t kMaxLoginPasswordLength =
    kMaxPasswordLength > kMaxUserPasswordLength ? kMaxPasswordLength : kMaxUserPasswordLength;

// Field access on user and group images (ANSI text).
std::string LoginName(const TRecImage& image);
void SetLoginName(TRecImage& image, std::string_view name);
std::string Password(const TRecImage& image);
void SetPassword(TRecImage& image, std::string_view password);
uint32_t Rights(const TRecImage& image);
void SetRights(TRecImage& image, uint32_t rights);
using TPermissionTable = std::vector<std::pair<int, int>>;
// The entries in stored order, empty entries left out.
TPermissionTable Permissions(const TRecImage& image);
// Throws std::invalid_argument for more than 100 entries, a program number
// outside 1..65535 or a count outside 0..255.
void SetPermissions(TRecImage& image, const TPermissionTable& table);
// Spends one count of `program`: true when the table allowed it (an empty
// table, an unlimited entry, or a count of at least 1, which drops by one).
bool SpendPermission(TRecImage& image, int program);

// A new user image: rights 16384, flag 255, empty texts; with `group` the
// group's default rights are added, its rights to remove cleared and its flag
// copied, and the group's identity kept at 573.
TRecImage NewUserRecord(const TRecImage* group);
TRecImage NewGroupRecord();

// The bit of a right number, or 0 for a number that has none.
uint32_t RightBit(int right);
// The rights test under user accounts: what a rights word grants.
bool RightsWordGrants(uint32_t rights, int right);

class ESecurityError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What a SECDATA.DAT is found to be.
enum class TSecDataState {
  Missing,  // no file: the fresh state (level 1, no passwords)
  Valid,    // its "K00" matches its content
  Damaged,  // it exists but "K00" does not match: empty, cut short, edited by hand
};

// "SECDATA.DAT": scrambled, synchronised on every read; every write takes the
// lock, stores the value, recomputes "K00" and saves.
class TSecData {
 public:
  explicit TSecData(std::string fileName, int lockTimeoutMs = kLockTimeoutMs);
  const std::string& FileName() const { return file_.FileName(); }
  // Throws platform::EOSError when the file exists but cannot be read.
  TSecDataState State();
  bool Damaged() { return State() == TSecDataState::Damaged; }
  // Throws ESecurityError(DamagedMessage()) when Damaged. Nothing may then
  // trust the level the file holds, nor fall back to a weaker one.
  void CheckIntegrity();
  // The message for a damaged file; it names the file and what to do.
  std::string DamagedMessage() const;
  int Level();
  // nullopt when password n (1..3) is not set.
  std::optional<std::string> Password(int n);
  // Whether the tags are locked ("K42"; true when the file does not say).
  bool TagsLocked();
  // The password chosen when the tags were last locked ("K43"); nullopt when
  // none was chosen.
  std::optional<std::string> TagsPassword();
  // Throw ESecurityError("Could not lock SecData.DAT") when the lock cannot be had.
  // A password (ANSI) longer than kMaxPasswordLength or holding '"' throws
  // std::invalid_argument, and nothing is written.
  void SetLevel(int level);
  void SetPassword(int n, std::string_view password);
  void SetTagsLocked(bool locked);
  // Locks the tags with `password` (empty: none of their own) in one write.
  void LockTags(std::string_view password);
  // Whether "K00" matches the file.
  bool IntegrityValid();
  // The lock wait of a write, in milliseconds (by default).
  static constexpr int kLockTimeoutMs = 5000;

 private:
  // All values in one locked write (one "K00", one save).
  void Write(std::initializer_list<std::pair<const char*, std::string>> values);
  CfgUtil::TConfigFile file_;
  int lockTimeoutMs_;
};

// Writes a complete "SECDATA.DAT" (level, passwords, tags lock, "K00"), afresh
// and as a whole under its lock: on any failure (the lock held elsewhere, a
// full disk) the old file stays as it was. Throws std::invalid_argument for a
// level or password SECDATA.DAT cannot hold.
void WriteSecDataFile(const std::string& fileName, int level,
                      const std::optional<std::string> (&passwords)[3], bool tagsLocked);

enum class LoginResult {
  Success = 0,
  NoSuchUser = 1,
  WrongPassword = 2,
  Elsewhere = 3,
  Disabled = 4,
  Cancelled = 5,
  // The user record's checksum does not match: it was changed outside the
  // program, and its rights cannot be trusted.
  Damaged = 6
};

enum class MessageKind { Information, Warning, Error };

// The windows' side of the security object. Every callback may be empty: an
// empty question is answered as cancelled, an empty message is dropped.
struct TSecurityPrompts {
  // Level 1: the password prompt for `which` (1 data entry, 2 viewing and
  // printing, 3 security settings); nullopt when cancelled.
  std::function<std::optional<std::string>(int which)> AskPassword;
  // The login box: name and password; nullopt when cancelled.
  std::function<std::optional<std::pair<std::string, std::string>>()> AskLogin;
  // A new password entered twice; nullopt when cancelled or the entries differ.
  // `which`: 0 the user's own password, 1..3 as above, 4 the tags password.
  std::function<std::optional<std::string>(int which)> AskNewPassword;
  // The tags password box: the entry and whether the tags stay locked (the box
  // starts ticked); nullopt when cancelled.
  std::function<std::optional<std::pair<std::string, bool>>()> AskTagsPassword;
  // The level dialog: the chosen level, nullopt when cancelled.
  std::function<std::optional<int>(int current, const std::string& title)> AskLevel;
  // Maintain passwords: which password (1..3), nullopt when cancelled.
  std::function<std::optional<int>()> ChoosePassword;
  std::function<void(MessageKind kind, const std::string& text)> Show;
};

// The folder of user `id` (with a trailing '/') in the installation
// `config`: the built-in administrator's and this station's own are the
// system folder, every other user's is Users\<8 hex>\<8 hex>\.
std::string UserFolderOf(const TConfig& config, const TRecID& id, const TRecID& stationID);

class SecurityBase {
 public:
  virtual ~SecurityBase() = default;
  virtual bool HasRight(int right) = 0;
  virtual bool HasRightCallback(const std::function<bool(uint32_t)>& callback, uint32_t bit) {
    return callback ? callback(bit) : false;
  }
  virtual TRecID CurrentID() const = 0;
  virtual uint32_t RightsWord() const { return 0; }
};

struct TSecurityEnv {
  TSettings* Settings = nullptr;  // required
  store::TVtaDB* DB = nullptr;    // required
  TSecurityPrompts Prompts;
  // The station's default identity (current while nobody is logged in).
  TRecID StationID{1, 1};
  // Told after a login or logout that changed the current identity.
  std::function<void(const TRecID&)> OnIdentityChanged;
};

// The security object of one run. Creating it reads the level and takes the
// database's maintenance semaphore shared (ESecurityError with text 0 of
// "Security" under user accounts, text 2 otherwise, when a station holds it
// exclusively). Freeing it logs out.
class SecurityObject : public SecurityBase {
 public:
  explicit SecurityObject(TSecurityEnv env);
  ~SecurityObject() override;
  SecurityObject(const SecurityObject&) = delete;
  SecurityObject& operator=(const SecurityObject&) = delete;

  bool HasRight(int right) override;
  TRecID CurrentID() const override;
  uint32_t RightsWord() const override;

  int Level() const { return level_; }
  bool LevelIs(int level) const { return level_ == level; }
  bool IsLoggedIn() const { return !userName_.empty(); }
  const std::string& UserName() const { return userName_; }
  const TRecImage& UserRecord() const { return user_; }
  int32_t UserPosition() const { return position_; }

  // One login attempt with a name and a password (no window). A stored user
  // record whose checksum fails is Damaged, whatever it grants. The user's
  // folder is created shared (platform::CreateSharedFolders); a user lock file
  // that is a link or no plain file throws platform::EOSError.
  LoginResult TryLogin(const std::string& name, const std::string& password);
  // Up to three attempts through the login box; each failure shows its text.
  bool Login();
  void Logout();
  bool ChangeLevel();
  // Moves to `level` directly (the level dialog's choice); false with the
  // reason shown when refused. Throws ESecurityError when this station's
  // shared hold of the database could not be taken back afterwards.
  bool SetLevel(int level);
  void MaintainPasswords();
  // Restricts the registered catalogue ("PROGLIST") to the programs the
  // logged-in user's permission table has a count left for; a table without
  // entries restricts nothing. Runs after every login.
  void ApplyPermissions();
  // After the logged-in user's record was stored again (a count spent): keeps
  // it and applies its permissions.
  void SetUserRecord(const TRecImage& image);
  bool ChangeOwnPassword();

  // The password that unlocks the tags: the one chosen when they were locked,
  // else the security settings password (password 3); nullopt when neither
  // is set, and then nothing can be asked.
  std::optional<std::string> TagsPassword();
  // Before the tag windows open: while the tags are locked and a tags password
  // is in force, asks for it (at most three attempts, each wrong one shown
  // with text 14 of "Security") and stores whether the tags stay locked. False
  // when cancelled or refused.
  bool UnlockTags();
  // The tag window's lock: a new tags password (entered twice) locks the
  // tags; false when cancelled and nothing changes.
  bool LockTags();

  // The folder of a user (with a trailing '/'), resolved in the installation.
  std::string UserFolder(const TRecID& id) const;
  // Texts of message section `section`.
  std::string Text(const char* section, int n) const;
  TSecData& SecData() { return secData_; }
  store::TVtaDB& DB() { return *env_.DB; }
  TSettings& Settings() { return *env_.Settings; }

 private:
  bool AskLevelOnePassword(int which);
  // This station's shared hold of the maintenance semaphore, taken back after
  // an exclusive one. Throws ESecurityError (text 20 of "Security") when it
  // cannot be had: the station must then stop using the database.
  void KeepSharedHold();
  void Show(MessageKind kind, const std::string& text) const;
  void ReleaseUser() noexcept;
  TSecurityEnv env_;
  TSecData secData_;
  int level_ = 0;
  std::string userName_;
  TRecImage user_;
  int32_t position_ = -1;
  std::unique_ptr<store::TSemaphore> userLock_;
};

}  // namespace UserU
