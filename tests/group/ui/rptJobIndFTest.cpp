// The education-level question offscreen: the original level first with the
// boxes disabled, the answers OK and Cancel give (through the modal
// AskJobIndicatorLevels too), the English and German windows.

#include "group/ui/rptJobIndF.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <string>

#include "GroupStation.h"
#include "support/WindowCheck.h"

namespace {

using groupui::TJobIndicatorAskForm;

// Runs `answer` on the form once AskJobIndicatorLevels shows it.
std::string AskAndAnswer(TSettings* settings,
                         const std::function<void(TJobIndicatorAskForm&)>& answer) {
  QTimer::singleShot(0, [answer] {
    auto* form = qobject_cast<TJobIndicatorAskForm*>(QApplication::activeModalWidget());
    QVERIFY(form != nullptr);
    answer(*form);
  });
  return groupui::AskJobIndicatorLevels(settings);
}

// Space on a button: a mouse click at the centre of a box stretched across
// the window would miss its text.
void Press(QAbstractButton* b) {
  b->setFocus();
  QTest::keyClick(b, Qt::Key_Space);
}

void Click(TJobIndicatorAskForm& f, const char* name) {
  QAbstractButton* b = f.findChild<QAbstractButton*>(name);
  QVERIFY(b != nullptr);
  Press(b);
}

}  // namespace

class RptJobIndFTest : public QObject {
  Q_OBJECT
 private slots:
  void StartsWithTheOriginalLevelAndTheBoxesDisabled() {
    TJobIndicatorAskForm f(nullptr);
    QVERIFY(f.OriginalRadio()->isChecked());
    for (int level = 1; level <= 3; ++level) QVERIFY(!f.LevelBox(level)->isEnabled());
    Press(f.FollowingRadio());
    for (int level = 1; level <= 3; ++level) QVERIFY(f.LevelBox(level)->isEnabled());
    Press(f.OriginalRadio());
    for (int level = 1; level <= 3; ++level) QVERIFY(!f.LevelBox(level)->isEnabled());
  }

  // The answer by the choice and the boxes ticked; boxes ticked while the
  // original level is chosen do not count.
  void Answers_data() {
    QTest::addColumn<bool>("following");
    QTest::addColumn<QString>("ticked");  // the levels ticked, e.g. "13"
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<QString>("expected");
    QTest::newRow("original") << false << "" << false << "";
    QTest::newRow("original, boxes ticked before") << false << "23" << false << "";
    QTest::newRow("1 and 3") << true << "13" << false << "13";
    QTest::newRow("3 then 1, in level order") << true << "31" << false << "13";
    QTest::newRow("all") << true << "123" << false << "123";
    QTest::newRow("2") << true << "2" << false << "2";
    QTest::newRow("none ticked") << true << "" << false << "";
    QTest::newRow("cancel") << true << "13" << true << "CANCEL";
  }
  void Answers() {
    QFETCH(bool, following);
    QFETCH(QString, ticked);
    QFETCH(bool, cancel);
    QFETCH(QString, expected);
    const std::string answer = AskAndAnswer(nullptr, [&](TJobIndicatorAskForm& f) {
      Press(f.FollowingRadio());
      for (const QChar c : ticked) Press(f.LevelBox(c.digitValue()));
      if (!following) Press(f.OriginalRadio());
      Click(f, cancel ? "CancelBtn" : "OkBtn");
    });
    QCOMPARE(QString::fromStdString(answer), expected);
  }

  // Keyboard: Enter is OK with the original level, Escape is Cancel.
  void EnterAndEscape() {
    QCOMPARE(AskAndAnswer(
                 nullptr,
                 [](TJobIndicatorAskForm& f) { QTest::keyClick(f.focusWidget(), Qt::Key_Return); }),
             std::string());
    QCOMPARE(AskAndAnswer(
                 nullptr,
                 [](TJobIndicatorAskForm& f) { QTest::keyClick(f.focusWidget(), Qt::Key_Escape); }),
             std::string("CANCEL"));
  }

  void EnglishAndGermanWindows_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("third");
    QTest::newRow("English") << "US"
                             << "Job Indicator Education Level"
                             << "B.A. Plus";
    QTest::newRow("German") << "GR" << QString::fromUtf8("Bildungsstand für den Stellenindikator")
                            << QString::fromUtf8("B.A. und höher");
  }
  void EnglishAndGermanWindows() {
    QFETCH(QString, language);
    QFETCH(QString, caption);
    QFETCH(QString, third);
    grouptest::TStation st;
    st.Switch(language.toStdString().c_str());
    TJobIndicatorAskForm f(st.Settings.get());
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    QCOMPARE(f.windowTitle(), caption);
    QCOMPARE(f.LevelBox(3)->text(), third);
    Press(f.FollowingRadio());
    const QStringList faults = testsupport::ClippedTexts(f);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    QVERIFY(f.grab().save(QString(VTA_SHOT_DIR) + "/group-ui-rptjobindf-" + language.toLower() +
                          ".png"));
  }
};

QTEST_MAIN(RptJobIndFTest)
#include "rptJobIndFTest.moc"
