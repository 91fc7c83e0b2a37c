#include "app/NewReport.h"

#include <QApplication>
#include <QString>

#include "config/Startup.h"
#include "records/Progs.h"
#include "security/UserU.h"
#include "security/Usrmgr.h"
#include "store/TagsDB.h"

namespace app {

namespace {

bool UnderUserAccounts(const UserU::SecurityObject& security) {
  return security.LevelIs(2) && security.IsLoggedIn();
}

// Whether one more record of `progNo` may be created: the same rule that
// spends a count, tried on a copy.
bool MayCreate(const UserU::SecurityObject& security, int16_t progNo) {
  TRecImage user = security.UserRecord();
  return UserU::SpendPermission(user, progNo);
}

}  // namespace

wizui::TWizContext NewReportContext(const TNewReportRun& run) {
  wizui::TWizContext c;
  c.Settings = run.Settings;
  c.Store = run.DB;
  UserU::SecurityObject* security = run.Security;

  // Records print with their own tag only when the options say so; choosing a
  // tag per record matters only then, and only while the tags are unlocked.
  c.TagsInUse = run.Tags != nullptr && run.Settings->Options().UseAssignedTag();
  c.MayChooseTag = !run.TagsLocked || !run.TagsLocked();
  if (TVtaTagDatabase* tags = run.Tags) {
    TSettings* settings = run.Settings;
    c.TagChoices = [tags, settings] {
      const TTagId current = settings->Options().Tag();
      const TRecID marked{static_cast<uint32_t>(current.SN), static_cast<uint32_t>(current.RN)};
      const TTagChoiceList list = TagChoiceList(*tags, marked, false);
      std::vector<wizui::TTagChoice> choices;
      for (const ::TTagChoice& line : list.Lines) {
        const auto index = static_cast<std::size_t>(line.Index);
        TRecImage image;
        if (index >= list.Query.size() || !tags->GetRecord(list.Query[index], image)) continue;
        choices.push_back({line.Text, image.RecID()});
      }
      return choices;
    };
  }

  if (run.Print) {
    auto print = run.Print;
    c.PrintRecord = [print](const TRecImage& image, int32_t) {
      // The dialog opens over the active window (the wizard).
      print(QApplication::activeWindow(), image);
    };
  }

  if (security && UnderUserAccounts(*security)) {
    c.LoggedInUser = security->CurrentID();
    c.MayCreate = [security](int16_t progNo) {
      return !UnderUserAccounts(*security) || MayCreate(*security, progNo);
    };
    TSettings* settings = run.Settings;
    c.AnyProgramAllowed = [security, settings] {
      const TProgList* list = RegisteredProgramList(*settings);
      if (!list) return false;
      for (int i = 0; i < list->Count(); ++i) {
        if (MayCreate(*security, static_cast<int16_t>(list->Item(i).Number))) return true;
      }
      return false;
    };
    auto warn = run.Warn;
    c.AfterInsert = [security, warn](int16_t progNo, int32_t) {
      TRecImage user = security->UserRecord();
      try {
        Usrmgr::SpendProgram(*security, user, security->UserPosition(), progNo);
      } catch (const std::exception& e) {
        if (warn) warn(QString::fromUtf8(e.what()));
      }
    };
  }
  return c;
}

}  // namespace app
