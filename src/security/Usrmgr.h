#pragma once
// The user manager's work without its window: lists of users and groups, and
// creating, editing and deleting them. Texts for the user come from message
// section "UsrMgr"; failures throw EUserManager with that text.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "records/VtaRec.h"
#include "security/UserU.h"

namespace Usrmgr {

class EUserManager : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct TEntry {
  int32_t Position = -1;
  TRecImage Image;
  // Users: "login (First Last)" (without the parentheses when both names
  // are empty); groups: the name.
  std::string Caption;
};

// Records of kind 2 in login-name order, or of kind 3 in group-name order.
std::vector<TEntry> ListUsers(UserU::SecurityObject& security);
std::vector<TEntry> ListGroups(UserU::SecurityObject& security);

// Stores a new user (identity given here, stamps, creator, checksum), creates
// its folder and copies the current options file into it. When the record
// cannot be inserted the folder is removed again and EUserManager carries the
// duplicate-name text (error 10230) or the database error text. Returns the
// position; `image` receives what was stored.
int32_t CreateUser(UserU::SecurityObject& security, TRecImage& image);
// Replaces a user or group record (last-change stamp, checksum for users).
void UpdateRecord(UserU::SecurityObject& security, int32_t position, TRecImage& image);
// Stores a new group.
int32_t CreateGroup(UserU::SecurityObject& security, TRecImage& image);

// Deletes a user: refused (EUserManager) while its "user.lok" is held by a
// running station. The options file, the lock file and the folder go with it;
// other files in the folder keep the folder, and the result says so (true =
// the folder is gone).
bool DeleteUser(UserU::SecurityObject& security, int32_t position);
void DeleteGroup(UserU::SecurityObject& security, int32_t position);

// After a new record was saved under user accounts: spends one count of
// `program` in the logged-in user's permission table and stores the user.
// False when the table does not allow the program. When `user` is the
// logged-in user, the catalogue is restricted again (the wizard closes when no
// program is left).
bool SpendProgram(UserU::SecurityObject& security, TRecImage& user, int32_t position, int program);

}  // namespace Usrmgr
