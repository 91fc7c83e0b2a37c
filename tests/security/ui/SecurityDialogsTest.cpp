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
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <deque>
#include <functional>

#include "config/ImpLang.h"
#include "config/ui/UiText.h"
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
  // Each window gets a step from the front of Steps. Once Steps is empty, later windows are left
  // for the code under test to handle.
  TModalScript() {
    // The timer polls rather than waiting for a signal. The windows are opened by calls such as
    // Login() that block in their own event loops, and those loops still deliver this timer's
    // timeouts.
    QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
    timer_.start(10);
  }

 private:
  // Works out which modal window is active, records it in Seen, then runs the next step on it. A
  // window that stays open after its step is not handled again, because it still equals last_.
  void Tick() {
    QWidget* modal = QApplication::activeModalWidget();
    // Returns when there is no modal window, when it is the one already handled, or when there are
    // no steps left. In that last case last_ is not updated, so a window that appears after Steps
    // is refilled is still handled.
    if (!modal || modal == last_ || Steps.empty()) return;
    // last_ is set before the step runs, so the step may leave its window open (as a refused
    // accept() does) without a later tick running the next step on the same window.
    last_ = modal;
    if (auto* box = qobject_cast<QMessageBox*>(modal))
      Seen.push_back("box:" + box->text());
    else
      Seen.push_back(modal->objectName());
    // The step is copied and popped before it is called. A window opened while it runs is
    // therefore matched with the following step, not with this one.
    auto step = Steps.front();
    Steps.pop_front();
    step(modal);
  }
  QTimer timer_;
  QWidget* last_ = nullptr;
};

// adjustSize() first, so the picture shows the window at its size hint rather than its default
// size. For example, Snap(form, "login") writes /tmp/security-ui-login.png.
void Snap(QWidget& w, const char* name) {
  w.adjustSize();
  w.grab().save(QString("/tmp/security-ui-%1.png").arg(name));
}

// Captures name and password by value, because the step runs later, after the caller's temporaries
// are gone. A failed QVERIFY returns only from this lambda; it records the failure and leaves the
// window open.
std::function<void(QWidget*)> FillLogin(const QString& name, const QString& password) {
  return [name, password](QWidget* w) {
    auto* form = qobject_cast<securityui::TLoginForm*>(w);
    QVERIFY(form);
    form->NameEdit()->setText(name);
    form->PasswordEdit()->setText(password);
    form->accept();
  };
}
// Accepts whatever dialog is active; a QMessageBox is also a QDialog, so the cast holds for the
// boxes the scripts close with this.
void CloseBox(QWidget* w) {
  qobject_cast<QDialog*>(w)->accept();
}

// Builds an installation in a temporary directory at the given level, with password 3 set (or
// absent when nullopt). It then replaces the station's security object with one whose prompts come
// from securityui::MakePrompts, so the security code asks through real windows.
struct TQtStation {
  testsupport::TTempDir Dir;
  std::unique_ptr<sectest::TStation> Station;
  explicit TQtStation(int level, std::optional<std::string> password3 = "boss") {
    sectest::MakeInstallation(Dir.Path(), VTA_DEMO_HOME, level, password3);
    Station = std::make_unique<sectest::TStation>(Dir.Path(), false);
    // env holds raw pointers into Station's Settings and DB, so the new SecurityObject depends on
    // Station keeping them alive.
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
  // Script order: the login form gets the wrong password, the "not correct" box is closed, then
  // the login form opens again and gets the right one. Seen must hold exactly these three windows.
  void LoginBoxLogsInAfterAFailedAttempt() {
    TQtStation qt(2);
    TRecImage user = NewUserRecord(nullptr);
    // fifteen-letters has 15 characters, the longest name the name edit keeps, as the truncation
    // check below shows.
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

    // A form built directly and never executed, so its fields can be checked without a script.
    securityui::TLoginForm form(qt.Settings());
    form.NameEdit()->setText("a-name-longer-than-fifteen");
    // setText is cut to the first 15 characters: "a-name-longer-than-fifteen" becomes
    // "a-name-longer-t".
    QCOMPARE(form.NameEdit()->text(), QString("a-name-longer-t"));
    QCOMPARE(form.PasswordEdit()->echoMode(), QLineEdit::Password);
    QCOMPARE(form.windowTitle(), QString("Login"));
    Snap(form, "login");
  }

  // At level 1, password 2 is set through the passwords window and then the new-password window. A
  // first try with "vieW" does not match, so the window stays open and shows MismatchLbl. The
  // third window is closed with CloseBox.
  void LevelOnePromptAndMaintenance() {
    TQtStation qt(1);
    TModalScript script;
    // set password 2 through the maintenance windows
    script.Steps = {[](QWidget* w) {
                      auto* form = qobject_cast<securityui::TPasswordsForm*>(w);
                      QVERIFY(form);
                      Snap(*form, "passwords");
                      // Button(2) picks password 2. The new-password window that follows sets that
                      // password.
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
    // Password(2) is optional. Comparing against "view" also proves it was set, not left empty.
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
    // HasRight(1) now opens the prompt, which takes password 2. steps.empty() afterwards proves
    // the prompt was shown and handled exactly once.
    QVERIFY(qt.Security().HasRight(1));
    QVERIFY(script.Steps.empty());
  }

  // At level 0, ChangeLevel first asks for password 3 ("boss" from TQtStation's default). Only
  // after that does the level window open, with level 0 checked; choosing 2 must change both the
  // live level and the stored one.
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

  // The manager's hooks replace its modal parts. ShowError collects texts, Confirm always answers
  // yes, and RunWindow fills the edit window in place and returns true as if OK were pressed. Page
  // 1 holds groups, page 0 users.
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
      // Check-box indexes are the right number minus one: index 0 is right 1 here, index 3 is
      // right 4 below.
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
      // Index 1 selects the group "Team" created above. HasRight(1) after login holds only through
      // that group.
      user.GroupCB()->setCurrentIndex(1);
      user.RightChk(3)->setChecked(true);  // right 4, tags
      user.findChild<QPushButton*>("AddRowBtn")->click();
      // The row added by AddRowBtn is filled with 69 and 2, which must come back as the single
      // entry {69, 2} of the user's permission table.
      user.PermissionTable()->item(0, 0)->setText("69");
      user.PermissionTable()->item(0, 1)->setText("2");
      Snap(user, "useredit");
      return true;
    };
    form.NewClick();
    QVERIFY(errors.empty());
    QCOMPARE(form.UsersList()->count(), 1);
    QCOMPARE(form.UsersList()->item(0)->text(), QString("lena"));
    // TryLogin logs lena in, so the HasRight calls and UserRecord below refer to her; Logout ends
    // that before the next cases.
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
    // "LENA" differs from "lena" only in case and is still refused. Exactly one error is
    // collected, and the list keeps one user.
    form.NewClick();
    QCOMPARE(errors.size(), std::size_t{1});
    QCOMPARE(errors[0], QString("A user or group with this login name already exists. Please "
                                "choose another name."));
    QCOMPARE(form.UsersList()->count(), 1);
    // two different passwords: the window says so and is shown again
    int shown = 0;
    // When the window is refused, RunWindow runs again. The first pass confirms with "b"
    // (mismatch), the second with "a", so shown ends at 2 and the last error is the mismatch text.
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
    // Confirm answers yes, so the deletion goes ahead and leaves one user.
    form.DeleteClick();
    QCOMPARE(form.UsersList()->count(), 1);
    Snap(form, "usermanager");
  }

  // Password 3 may be as long as a level-1 password, and it is the built-in
  // administrator's login password: typed in full at login, it logs in.
  void LongestPassword3TypedAtLoginLogsIn() {
    // 10 letters plus 10 digits make 20 characters, which the next line requires to equal
    // kMaxPasswordLength.
    const QString password = "Abcdefghij0123456789";
    QCOMPARE(password.size(), qsizetype(kMaxPasswordLength));
    TQtStation accounts(2, password.toStdString());
    TModalScript script;
    bool typed = false;
    // keyClicks types key by key as a user would, and typed records whether the whole password
    // survived the edit. The CloseBox and reject steps only run if the login is refused: reject
    // then cancels the repeated login form, so Login() returns false and the test fails instead of
    // waiting.
    script.Steps = {[&](QWidget* w) {
                      auto* form = qobject_cast<securityui::TLoginForm*>(w);
                      QVERIFY(form);
                      QTest::keyClicks(form->NameEdit(), "ADMIN");
                      QTest::keyClicks(form->PasswordEdit(), password);
                      typed = form->PasswordEdit()->text() == password;
                      form->accept();
                    },
                    CloseBox,  // only when refused
                    [](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); }};
    QVERIFY(accounts.Security().Login());
    QVERIFY(typed);
    QCOMPARE(accounts.Security().UserName(), std::string("ADMIN"));
  }

  // Every password box refuses a character the code page cannot hold, with
  // a message naming it, instead of storing or comparing a '?' (which would
  // let any password of the same length match); the box stays open.
  void PasswordBoxesRefuseCharactersOutsideTheCodePage() {
    // The message-box hook records each text and answers Ok. The scope guard removes it on every
    // exit, including an early return from a failed QVERIFY.
    TQtStation qt(1);
    QStringList shown;
    configui::SetMessageBoxForTesting([&](QWidget*, configui::TBoxKind, const QString& text) {
      shown << text;
      return int(QMessageBox::Ok);
    });
    const auto restore = qScopeGuard([] { configui::SetMessageBoxForTesting({}); });
    securityui::TLoginForm login(qt.Settings());
    securityui::TPasswordForm prompt(qt.Settings(), 1);
    securityui::TNewPasswordForm fresh(qt.Settings(), int(kMaxPasswordLength));
    securityui::TTagsPasswordForm tags(qt.Settings());
    // A valid name is set, so only the password field carries the unstorable text.
    login.NameEdit()->setText("ADMIN");
    struct TCase {
      const char* name;
      QDialog* form;
      std::vector<QLineEdit*> edits;
    };
    const TCase cases[] = {{"login", &login, {login.PasswordEdit()}},
                           {"prompt", &prompt, {prompt.PasswordEdit()}},
                           {"new password", &fresh, {fresh.NewEdit(), fresh.AgainEdit()}},
                           {"tags password", &tags, {tags.PasswordEdit()}}};
    // For each form, the Cyrillic text must block accept(): no accepted signal, the window stays
    // visible, and exactly one message names the first character. Plain text must then be
    // accepted.
    for (const TCase& c : cases) {
      shown.clear();
      for (QLineEdit* edit : c.edits) edit->setText(QString::fromUtf8("абвгде"));
      c.form->show();
      // The spy is created after the text is set and before the first accept(), so it counts only
      // this form's acceptance.
      QSignalSpy accepted(c.form, &QDialog::accepted);
      c.form->accept();
      QVERIFY2(accepted.isEmpty(), c.name);
      QVERIFY2(c.form->isVisible(), c.name);
      QCOMPARE(shown.size(), 1);
      QVERIFY2(shown[0].contains(QString::fromUtf8("\"а\" cannot be stored")),
               qPrintable(shown[0]));
      for (QLineEdit* edit : c.edits) edit->setText("plain");
      c.form->accept();
      QVERIFY2(!accepted.isEmpty(), c.name);
    }
    // Set through the maintenance windows: refused, then cancelled; the stored
    // password stays unset.
    TModalScript script;
    // The first step accepts the passwords window with its preset choice, password 1. The
    // new-password window then refuses "пароль" and is cancelled, so one message is shown and
    // password 1 stays unset.
    script.Steps = {[](QWidget* w) { qobject_cast<QDialog*>(w)->accept(); },  // password 1
                    [](QWidget* w) {
                      auto* form = qobject_cast<securityui::TNewPasswordForm*>(w);
                      QVERIFY(form);
                      form->NewEdit()->setText(QString::fromUtf8("пароль"));
                      form->AgainEdit()->setText(QString::fromUtf8("пароль"));
                      form->accept();
                      QVERIFY(form->isVisible());
                      form->reject();
                    }};
    shown.clear();
    qt.Security().MaintainPasswords();
    QCOMPARE(shown.size(), 1);
    QVERIFY(!qt.Security().SecData().Password(1));
  }

  // The user and group windows refuse names and passwords the code page cannot
  // hold, and control characters, with the message naming them.
  void UserManagerRefusesUnstorableText() {
    // For each field, the first RunWindow call fills it and the second returns false as a cancel.
    // shown == 2 proves the window reopened after the refusal. Control characters are named by
    // code, e.g. the escape in "Jo\x1b[2J" as U+001B and the tab as U+0009.
    TQtStation qt(2);
    securityui::TUserManagerForm form(qt.Security());
    std::vector<QString> errors;
    form.ShowError = [&](const QString& text) { errors.push_back(text); };
    struct TCase {
      const char* field;
      QString text;
      const char* named;
    };
    const TCase cases[] = {{"LoginEdit", QString::fromUtf8("Żaneta"), "\"Ż\""},
                           {"FirstNameEdit", QString::fromUtf8("Jo\x1b[2J"), "U+001B"},
                           {"LastNameEdit", QString::fromUtf8("Smith\tJr"), "U+0009"},
                           {"PasswordEdit", QString::fromUtf8("абвгде"), "\"а\""}};
    for (const TCase& c : cases) {
      errors.clear();
      int shown = 0;
      form.RunWindow = [&](QDialog& d) {
        if (++shown > 1) return false;  // cancelled after the refusal
        auto& user = dynamic_cast<securityui::TUserEditForm&>(d);
        user.LoginEdit()->setText("nina");
        user.findChild<QLineEdit*>(c.field)->setText(c.text);
        // The confirmation gets the same text, so the refusal comes from the characters and not
        // from a password mismatch.
        if (QString(c.field) == "PasswordEdit") user.ConfirmEdit()->setText(c.text);
        return true;
      };
      form.NewClick();
      QCOMPARE(shown, 2);
      QCOMPARE(errors.size(), std::size_t{1});
      QVERIFY2(errors[0].contains(c.named), qPrintable(errors[0]));
      QCOMPARE(form.UsersList()->count(), 0);
    }
    errors.clear();
    // The same check on the groups page: the refused group name is cancelled on the second call,
    // and no group is created.
    form.Pages()->setCurrentIndex(1);
    int shown = 0;
    form.RunWindow = [&](QDialog& d) {
      if (++shown > 1) return false;
      dynamic_cast<securityui::TGroupEditForm&>(d).NameEdit()->setText(QString::fromUtf8("Büro→2"));
      return true;
    };
    form.NewClick();
    QCOMPARE(errors.size(), std::size_t{1});
    QCOMPARE(form.GroupsList()->count(), 0);
  }

  // Without the security settings password, user accounts cannot be chosen
  // at level 0; the message names the way that exists there: Password
  // Protection first, then the password under Options > Passwords.
  void UserAccountsWithoutPassword3NameTheWayThere() {
    // Without password 3 there is no prompt before the level window, so the script starts with the
    // level form. Choosing user accounts (Button(2)) must fail with one message and leave level 0.
    TQtStation qt(0, std::nullopt);
    TModalScript script;
    script.Steps = {[](QWidget* w) {
                      auto* form = qobject_cast<securityui::TLevelForm*>(w);
                      QVERIFY(form);
                      form->Button(2)->setChecked(true);
                      form->accept();
                    },
                    CloseBox};
    QStringList shown;
    configui::SetMessageBoxForTesting([&](QWidget*, configui::TBoxKind, const QString& text) {
      shown << text;
      return int(QMessageBox::Ok);
    });
    const auto restore = qScopeGuard([] { configui::SetMessageBoxForTesting({}); });
    QVERIFY(!qt.Security().ChangeLevel());
    QCOMPARE(qt.Security().Level(), 0);
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown[0].contains("choose Password Protection first") &&
                 shown[0].contains("Options > Passwords"),
             qPrintable(shown[0]));
    // The command it names exists at level 1: the Options menu's Passwords.
    QCOMPARE(securityui::LocText(qt.Settings().Loc(), "Main", 13), QString("&Passwords..."));
  }

  // The level dialog opens with the checked level focused, so the arrow keys
  // move the check (and not only the focus); the levels have accelerators.
  void LevelDialogArrowKeysMoveTheCheck() {
    // The form is shown and activated so that focus and key events reach it. Key_Up from the
    // focused, checked button 2 must check button 1, and Alt+N must select level 0.
    TQtStation qt(2);
    securityui::TLevelForm form(qt.Settings(), 2, "Security Level");
    form.show();
    QApplication::setActiveWindow(&form);
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QCOMPARE(QApplication::focusWidget(), form.Button(2));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    QVERIFY(form.Button(1)->isChecked());
    QCOMPARE(form.Level(), 1);
    QTest::keyClick(&form, Qt::Key_N, Qt::AltModifier);  // "&No Security"
    // QTRY_COMPARE polls until the value matches or the timeout passes, because the accelerator's
    // click is delivered later.
    QTRY_COMPARE(form.Level(), 0);  // an accelerator's click lands after its animation
  }

  // The mismatch text of the new-password box is shown whole: the window is
  // laid out again once it shows.
  void PasswordMismatchTextIsNotClipped() {
    // For English and German, a mismatching pair is submitted and the event loop is run once so
    // the new layout applies. The label must then be tall enough for its text at its width, and
    // must lie inside the window.
    TQtStation qt(1);
    for (const char* language : {"US", "GR"}) {
      TSettings& s = qt.Settings();
      QVERIFY(SwitchScreenLanguage(s.Languages(), *s.Loc(), s.Options(), &s.WorkingOptions(),
                                   language));
      securityui::TNewPasswordForm form(s, int(kMaxPasswordLength));
      form.show();
      QVERIFY(QTest::qWaitForWindowExposed(&form));
      form.NewEdit()->setText("abc");
      form.AgainEdit()->setText("abd");
      form.accept();
      QApplication::processEvents();
      auto* label = form.findChild<QLabel*>("MismatchLbl");
      QVERIFY(label->isVisible());
      QVERIFY2(!label->text().contains("not changed") && !label->text().contains("nicht geändert"),
               qPrintable(label->text()));
      QVERIFY2(
          label->height() >= label->heightForWidth(label->width()),
          qPrintable(
              QString("%1 < %2").arg(label->height()).arg(label->heightForWidth(label->width()))));
      QVERIFY(form.rect().contains(label->geometry()));
      // Each language's picture gets its own name, from the first letter of the language code.
      Snap(form, language[0] == 'U' ? "mismatch-us" : "mismatch-gr");
    }
  }

  // After switching to German, fixed controls must show translated texts. The administrator check
  // box (index 9, right 10) keeps the same text in both languages.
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
    QCOMPARE(edit.RightChk(9)->text(), QString("Adminis&trator"));
    QVERIFY(edit.RightChk(0)->text() != QString("View and print all records"));
    Snap(edit, "useredit-gr");
  }
};

// QTEST_MAIN creates the QApplication and runs each private slot of the class as a test.
QTEST_MAIN(SecurityDialogsTest)
#include "SecurityDialogsTest.moc"
