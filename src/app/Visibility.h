#pragma once
// Which commands of the main menu show, for the current security level, user,
// edition and options. Plain data in and out, so the rule is testable without
// windows.

#include <functional>

namespace app {

struct TVisibilityInput {
  int Level = 0;  // 0 no security, 1 password protection, 2 user accounts
  bool LoggedIn = false;
  std::function<bool(int)> HasRight;  // the security object's rights test
  bool WdxEdition = false;            // the online-service edition
  bool AllowWdx = true;               // GLOBAL/ALLOWWDX
  bool OptImport = true;              // GLOBAL/Import
  bool OptExport = true;              // GLOBAL/Export
};

struct TVisibility {
  bool Login = false, LoginEnabled = false, Logout = false, LogoutEnabled = false;
  bool ViewPrint = false, NewReport = false, ReIndex = false, Backup = false, Restore = false;
  bool ImportWDX = false, HotSync = false, Connection = false;
  bool Import = false, Export = false;
  bool SecurityLevel = false, LoginMode = false;
  bool Tags = false, UpdateDist = false, ReportDlg = false, Security = false;
  bool InteractiveOpt = false;
  bool OptionsMenu = false, UtilitiesMenu = false;
  int SecurityCaption = 13;  // text of "Main": 13 passwords, 14 user manager
};

TVisibility ComputeVisibility(const TVisibilityInput& in);

}  // namespace app
