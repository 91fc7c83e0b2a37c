// The security windows on the offscreen platform: the login box drives a real
// login (with its message boxes), the password windows, the level dialog, the
// user manager creating users with rights and a permission table, and the
// German window texts. Each window is also saved as a picture in /tmp for a
// look by eye (security-ui-*.png).

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <deque>
#include <functional>

#include "config/ImpLang.h"
#include "security/SecurityFixture.h"
#include "security/ui/LoginMod.h"
#include "security/ui/UsrmgrForm.h"
#include "support/TempDir.h"

namespace {

using namespace UserU;

// Handles the modal windows as they open, one step per window.
class TModalScript {
 public:
  std::deque<std::function<void(QWidget*)>> Steps;
  std::vector<QString> Seen;  // class name and text of each window handled
  TModalScript() {
    QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
    timer_.start(10);
  }

 private:
  void Tick() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal == last_ || Steps.empty()) return;
    last_ = modal;
    if (auto* box = qobject_cast<QMessageBox*>(modal))
      Seen.push_back("box:" + box->text());
    else
      Seen.push_back(modal->objectName());
    auto step = Steps.front();
    Steps.pop_front();
    step(modal);
  }
  QTimer timer_;
  QWidget* last_ = nullptr;
};

void Snap(QWidget& w, const char* name) {
  w.adjustSize();
  w.grab().save(QString("/tmp/security-ui-%1.png").arg(name));
}

std::function<void(QWidget*)> FillLogin(const QString& name, const QString& password) {
  return [name, password](QWidget* w) {
    auto* form = qobject_cast<securityui::TLoginForm*>(w);
    QVERIFY(form);
    form->NameEdit()->setText(name);
    form->PasswordEdit()->setText(password);
    form->accept();
  };
}
void CloseBox(QWidget* w) {
  qobject_cast<QDialog*>(w)->accept();
}

struct TQtStation {
  testsupport::TTempDir Dir;
  std::unique_ptr<sectest::TStation> Station;
  explicit TQtStation(int level) {
    sectest::MakeInstallation(Dir.Path(), VTA_DEMO_HOME, level);
    Station = std::make_unique<sectest::TStation>(Dir.Path(), false);
    TSecurityEnv env;
    env.Settings = Station->Settings.get();
    env.DB = Station->DB.get();
    env.Prompts = securityui::MakePrompts(*Station->Settings, nullptr);
    Station->Security = std::make_unique<SecurityObject>(std::move(env));
  }
  SecurityObject& Security() { return *Station->Security; }
  TSettings& Settings() { return *Station->Settings; }
};

}  // namespace

class SecurityDialogsTest : public QObject {
  Q_OBJECT
 private slots:
  void LoginBoxLogsInAfterAFailedAttempt() {
    TQtStation qt(2);
    TRecImage user = NewUserRecord(nullptr);
    SetLoginName(user, "fifteen-letters");
    SetPassword(user, "pw");
    Usrmgr::CreateUser(qt.Security(), user);
    TModalScript script;
    script.Steps = {FillLogin("fifteen-letters", "bad"), CloseBox,
                    FillLogin("fifteen-letters", "pw")};
    QVERIFY(qt.Security().Login());
    QCOMPARE(qt.Security().UserName(), std::string("fifteen-letters"));
    QCOMPARE(script.Seen.size(), std::size_t{3});
    QCOMPARE(script.Seen[0], QString("LoginForm"));
    QCOMPARE(script.Seen[1], QString("box:The password is not correct."));

    securityui::TLoginForm form(qt.Settings());
    form.NameEdit()->setText("a-name-longer-than-fifteen");
    QCOMPARE(form.NameEdit()->text(), QString("a-name-longer-t"));
    QCOMPARE(form.PasswordEdit()->echoMode(), QLineEdit::Password);
    QCOMPARE(form.windowTitle(), QString("Login"));
    Snap(form, "login");
  }

  void LevelOnePromptAndMaintenance() {
    TQtStation qt(1);
    TModalScript script;
    // set password 2 through the maintenance windows
    script.Steps = {[](QWidget* w) {
                      auto* form = qobject_cast<securityui::TPasswordsForm*>(w);
                      QVERIFY(form);
                      Snap(*form, "passwords");
                      form->Button(2)->setChecked(true);
                      form->accept();
                    },
                    [](QWidget* w) {
                      auto* form = qobject_cast<securityui::TNewPasswordForm*>(w);
                      QVERIFY(form);
                      form->NewEdit()->setText("view");
                      form->AgainEdit()->setText("vieW");
                      form->accept();  // differs: stays open
                      QVERIFY(form->isVisible());
                      QVERIFY(form->findChild<QLabel*>("MismatchLbl")->isVisibleTo(form));
                      Snap(*form, "newpassword");
                      form->AgainEdit()->setText("view");
                      form->accept();
                    },
                    CloseBox};
    qt.Security().MaintainPasswords();
    QCOMPARE(qt.Security().SecData().Password(2), std::optional<std::string>("view"));
    // viewing now asks for it
    script.Steps = {[](QWidget* w) {
      auto* form = qobject_cast<securityui::TPasswordForm*>(w);
      QVERIFY(form);
      QCOMPARE(form->findChild<QLabel*>("PromptLbl")->text(),
               QString("Please enter the password for viewing and printing:"));
      Snap(*form, "prompt");
      form->PasswordEdit()->setText("view");
      form->accept();
    }};
    QVERIFY(qt.Security().HasRight(1));
    QVERIFY(script.Steps.empty());
  }

  void LevelDialogMovesToUserAccounts() {
    TQtStation qt(0);
    TModalScript script;
    script.Steps = {[](QWidget* w) {
                      // password 3 guards the level under levels 0 and 1
                      auto* prompt = qobject_cast<securityui::TPasswordForm*>(w);
                      QVERIFY(prompt);
                      prompt->PasswordEdit()->setText("boss");
                      prompt->accept();
                    },
                    [](QWidget* w) {
                      auto* form = qobject_cast<securityui::TLevelForm*>(w);
                      QVERIFY(form);
                      QCOMPARE(form->windowTitle(), QString("Security Level: No Security"));
                      QVERIFY(form->Button(0)->isChecked());
                      Snap(*form, "level");
                      form->Button(2)->setChecked(true);
                      form->accept();
                    }};
    QVERIFY(qt.Security().ChangeLevel());
    QCOMPARE(qt.Security().Level(), 2);
    QCOMPARE(qt.Security().SecData().Level(), 2);
  }

  void UserManagerCreatesEditsAndRefuses() {
    TQtStation qt(2);
    securityui::TUserManagerForm form(qt.Security());
    std::vector<QString> errors;
    form.ShowError = [&](const QString& text) { errors.push_back(text); };
    form.Confirm = [](const QString&) { return true; };
    // a group first
    form.Pages()->setCurrentIndex(1);
    form.RunWindow = [](QDialog& d) {
      auto& group = dynamic_cast<securityui::TGroupEditForm&>(d);
      group.NameEdit()->setText("Team");
      group.DefaultChk(0)->setChecked(true);  // right 1
      Snap(group, "groupedit");
      return true;
    };
    form.NewClick();
    QCOMPARE(form.GroupsList()->count(), 1);
    // a user in that group with right 4 and a permission table
    form.Pages()->setCurrentIndex(0);
    form.RunWindow = [](QDialog& d) {
      auto& user = dynamic_cast<securityui::TUserEditForm&>(d);
      user.LoginEdit()->setText("lena");
      user.PasswordEdit()->setText("pw");
      user.ConfirmEdit()->setText("pw");
      user.GroupCB()->setCurrentIndex(1);
      user.RightChk(3)->setChecked(true);  // right 4, tags
      user.findChild<QPushButton*>("AddRowBtn")->click();
      user.PermissionTable()->item(0, 0)->setText("69");
      user.PermissionTable()->item(0, 1)->setText("2");
      Snap(user, "useredit");
      return true;
    };
    form.NewClick();
    QVERIFY(errors.empty());
    QCOMPARE(form.UsersList()->count(), 1);
    QCOMPARE(form.UsersList()->item(0)->text(), QString("lena"));
    QCOMPARE(qt.Security().TryLogin("lena", "pw"), LoginResult::Success);
    QVERIFY(qt.Security().HasRight(1));   // from the group
    QVERIFY(qt.Security().HasRight(4));   // checked
    QVERIFY(!qt.Security().HasRight(7));  // not given
    QCOMPARE(Permissions(qt.Security().UserRecord()), (TPermissionTable{{69, 2}}));
    qt.Security().Logout();
    // the same name in other case is refused with the duplicate-name text
    form.RunWindow = [](QDialog& d) {
      auto& user = dynamic_cast<securityui::TUserEditForm&>(d);
      user.LoginEdit()->setText("LENA");
      return true;
    };
    form.NewClick();
    QCOMPARE(errors.size(), std::size_t{1});
    QCOMPARE(errors[0], QString("A user or group with this login name already exists. Please "
                                "choose another name."));
    QCOMPARE(form.UsersList()->count(), 1);
    // two different passwords: the window says so and is shown again
    int shown = 0;
    form.RunWindow = [&](QDialog& d) {
      auto& user = dynamic_cast<securityui::TUserEditForm&>(d);
      user.LoginEdit()->setText("max");
      user.PasswordEdit()->setText("a");
      user.ConfirmEdit()->setText(++shown == 1 ? "b" : "a");
      return true;
    };
    form.NewClick();
    QCOMPARE(shown, 2);
    QCOMPARE(errors.back(), QString("The two passwords do not match."));
    QCOMPARE(form.UsersList()->count(), 2);
    // delete
    form.UsersList()->setCurrentRow(1);
    form.DeleteClick();
    QCOMPARE(form.UsersList()->count(), 1);
    Snap(form, "usermanager");
  }

  void GermanWindowTexts() {
    TQtStation qt(2);
    TSettings& s = qt.Settings();
    QVERIFY(SwitchScreenLanguage(s.Languages(), *s.Loc(), s.Options(), &s.WorkingOptions(), "GR"));
    securityui::TLoginForm login(s);
    QCOMPARE(login.findChild<QPushButton*>("CancelBtn")->text(), QString("Abbrechen"));
    QVERIFY(login.findChild<QLabel*>("NameLbl")->text() != QString("&User name:"));
    Snap(login, "login-gr");
    securityui::TUserManagerForm manager(qt.Security());
    QVERIFY(manager.findChild<QPushButton*>("CloseBtn")->text() != QString("Close"));
    securityui::TUserEditForm edit(s, NewUserRecord(nullptr), {}, true);
    QCOMPARE(edit.RightChk(9)->text(), QString("Administrator"));
    QVERIFY(edit.RightChk(0)->text() != QString("View and print all records"));
    Snap(edit, "useredit-gr");
  }
};

QTEST_MAIN(SecurityDialogsTest)
#include "SecurityDialogsTest.moc"
