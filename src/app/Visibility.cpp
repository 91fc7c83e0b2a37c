/*
 * Works out the main menu's visibility flags from plain input. Under user accounts (level 2) the
 * commands follow the user's numbered rights; at the other levels nearly all show. The options,
 * AllowWdx and rights 4, 7, 8 and 14 apply afterwards at every level, and the two menus show when
 * any of their commands shows.
 */
#include "app/Visibility.h"

namespace app {

TVisibility ComputeVisibility(const TVisibilityInput& in) {
  TVisibility v;
  // Without a rights test every right counts as missing.
  auto right = [&](int n) { return in.HasRight ? in.HasRight(n) : false; };
  const bool accounts = in.Level == 2;
  v.Login = accounts;
  v.LoginEnabled = accounts;
  v.Logout = accounts;
  v.LogoutEnabled = accounts && in.LoggedIn;
  v.InteractiveOpt = false;
  if (accounts) {
    v.ViewPrint = right(1) || right(3);
    v.NewReport = right(2) && !in.WdxEdition;
    v.ReIndex = v.ViewPrint;
    v.Backup = right(1) || right(3) || right(6);
    v.Restore = v.ImportWDX = v.HotSync = v.Connection = right(2);
    v.SecurityLevel = in.LoggedIn && right(16);
    v.LoginMode = right(16) && !in.WdxEdition;
    // Right 7 switches the caption to the user manager text.
    v.SecurityCaption = right(7) ? 14 : 13;
  } else {
    v.ViewPrint = v.ReIndex = v.Backup = v.Restore = v.SecurityLevel = true;
    v.NewReport = v.LoginMode = !in.WdxEdition;
    // The WDX commands keep the state the data module's creation gave them.
    v.ImportWDX = v.HotSync = v.Connection = true;
    v.SecurityCaption = 13;
  }
  v.Import = in.OptImport;
  v.Export = in.OptExport;
  v.Tags = right(4);
  v.UpdateDist = v.Tags;
  v.ReportDlg = right(8);
  // Level 0 never shows the Security command, whatever the rights.
  v.Security = in.Level != 0 && (right(7) || right(14));
  // Applied after both branches, so it overrides the WDX commands at every level.
  if (!in.AllowWdx) v.ImportWDX = v.HotSync = v.Connection = false;
  v.OptionsMenu = v.ReportDlg || v.Security;
  v.UtilitiesMenu = v.Backup || v.Restore || v.ImportWDX || v.HotSync || v.Connection || v.Import ||
                    v.Export || v.ReIndex || v.Tags || v.UpdateDist || v.LoginMode;
  return v;
}

}  // namespace app
