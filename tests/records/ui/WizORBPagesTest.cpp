// The behavioural-style pages (most/least) offscreen, over the demo item file
// and a real holder: keyboard entry, the refusals and texts of the frames
// page, the edit limit, the direct-score page and the German texts.

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include "PagesTestSupport.h"
#include "records/ScoreORB.h"
#include "records/ui/WizORB.h"

using pagestest::TPagesFixture;
using wizui::TORBPages;
using TStep = wizui::TWizPagesForm::TStep;

namespace {

// The answer the tests give group i: most and least differ.
int MostOf(int i) {
  return i % 4 + 1;
}
int LeastOf(int i) {
  return (i + 1) % 4 + 1;
}

}  // namespace

class WizORBPagesTest : public QObject {
  Q_OBJECT

 private slots:
  void keyboardFillsEveryGroupAndDoneFollowsCompleteness() {
    TPagesFixture fx;
    TScoreORBInst holder;
    auto items = fx.Items("ORB");
    TORBPages form(holder, *items, fx.Context(), nullptr);
    fx.Watch(form);
    fx.Show(form);
    for (int page : {6, 7, 8, 9, 10}) QVERIFY(form.OwnsPage(page));
    QVERIFY(!form.OwnsPage(11));
    form.ShowPage(9, false);
    form.FocusFirst();
    QCOMPARE(fx.TakeCommands(), QString("df"));
    QCOMPARE(form.CurrentItem(), 1);
    auto* group = form.findChild<QGroupBox*>("ItemGrp");
    QCOMPARE(group->title(), QString("#1"));
    QCOMPARE(form.findChild<QLabel*>("Part1Lbl")->text(), QString("Gentle"));
    fx.Shot(form, "WizORB-frames");
    for (int i = 1; i <= kORBItems; ++i) {
      QCOMPARE(form.CurrentItem(), i);
      fx.Type(QString("%1%2\n").arg(MostOf(i)).arg(LeastOf(i)));
      // One 'F'/'f' per answer, then Next by Enter.
      QCOMPARE(fx.TakeCommands(), i < kORBItems ? QString("ffN") : QString("fFN"));
    }
    for (int i = 1; i <= kORBItems; ++i) {
      QCOMPARE(holder.GetAnswer(i, 1), MostOf(i));
      QCOMPARE(holder.GetAnswer(i, 2), LeastOf(i));
    }
    QCOMPARE(fx.Steps.size(), std::size_t(kORBItems));
    QCOMPARE(fx.Steps.back(), TStep::Leave);
    QVERIFY(fx.Boxes.empty());
    // The radio buttons show the holder's answer of the item shown.
    QVERIFY(form.findChild<QRadioButton*>(QString("Most%1RB").arg(MostOf(24)))->isChecked());
    QVERIFY(form.findChild<QRadioButton*>(QString("Least%1RB").arg(LeastOf(24)))->isChecked());
  }

  void incompleteGroupIsRefusedAndBackLeavesOnTheFirst() {
    TPagesFixture fx;
    TScoreORBInst holder;
    auto items = fx.Items("ORB");
    TORBPages form(holder, *items, fx.Context(), nullptr);
    fx.Watch(form);
    fx.Show(form);
    form.ShowPage(9, false);
    // Only "Most" chosen: Enter is refused with the wizard's text 7.
    fx.Type("2\n");
    QCOMPARE(fx.Boxes.size(), std::size_t(1));
    QCOMPARE(fx.Boxes[0], QString("Please answer this item completely before you go on."));
    QCOMPARE(fx.Steps.back(), TStep::Stay);
    QCOMPARE(form.CurrentItem(), 1);
    // "Least" equal to "Most" clears "Most" (the most/least rule), still incomplete.
    fx.Type("2");
    QCOMPARE(holder.GetAnswer(1, 1), 0);
    QCOMPARE(holder.GetAnswer(1, 2), 2);
    // Keys beyond the four words do nothing.
    fx.Type("7");
    QCOMPARE(holder.GetAnswer(1, 2), 2);
    form.findChild<QRadioButton*>("Most3RB")->click();
    QCOMPARE(holder.GetAnswer(1, 1), 3);
    // Left makes "Most" the column the digits act on again, Right "Least".
    fx.Key(Qt::Key_Left);
    fx.Type("4");
    QCOMPARE(holder.GetAnswer(1, 1), 4);
    fx.Key(Qt::Key_Left);
    fx.Type("3");
    QCOMPARE(holder.GetAnswer(1, 1), 3);
    QCOMPARE(holder.GetAnswer(1, 2), 2);
    fx.Type("\n");
    QCOMPARE(form.CurrentItem(), 2);
    fx.Type("14\n");
    QCOMPARE(form.CurrentItem(), 3);
    QCOMPARE(form.Back(), TStep::Stay);
    QCOMPARE(form.CurrentItem(), 2);
    QCOMPARE(form.Back(), TStep::Stay);
    QCOMPARE(form.Back(), TStep::Leave);
    // Entered backwards, the page shows its last group; Done jumps there too.
    form.ShowPage(9, true);
    QCOMPARE(form.CurrentItem(), kORBItems);
    form.ShowPage(9, false);
    fx.Boxes.clear();
    QCOMPARE(form.JumpToEndAndNext(), TStep::Stay);
    QCOMPARE(form.CurrentItem(), kORBItems);
    QCOMPARE(fx.Boxes.size(), std::size_t(1));
    // Text pages are left by Next and Back alike.
    form.ShowPage(7, false);
    form.FocusFirst();
    QVERIFY(fx.TakeCommands().endsWith("Dn"));
    fx.Shot(form, "WizORB-respguide");
    QCOMPARE(form.CurrentItem(), 0);
    QCOMPARE(form.Next(), TStep::Leave);
    QCOMPARE(form.Back(), TStep::Leave);
  }

  // Typing the MOST number again for LEAST moved it there, left MOST empty
  // and sent every later digit to LEAST, and nothing said how to get back.
  // The page now says what happened and that Left returns to MOST; the
  // instructions explain Left and Right.
  void repeatedDigitSaysHowToGetBackToMost() {
    for (const char* language : {"US", "GR"}) {
      TPagesFixture fx(language);
      TScoreORBInst holder;
      auto items = fx.Items("ORB");
      TORBPages form(holder, *items, fx.Context(), nullptr);
      fx.Watch(form);
      fx.Show(form);
      const bool us = std::string(language) == "US";
      QVERIFY(form.findChild<QLabel*>("InstructionsText2Lbl")
                  ->text()
                  .contains(us ? "press Left" : "Pfeiltaste nach links"));
      form.ShowPage(9, false);
      form.FocusFirst();
      auto* hint = form.findChild<QLabel*>("HintLbl");
      QVERIFY(!hint->isVisible());
      fx.Type("1");
      QVERIFY(!hint->isVisible());  // MOST chosen: nothing to explain
      fx.Type("1");
      QCOMPARE(holder.GetAnswer(1, 1), 0);
      QCOMPARE(holder.GetAnswer(1, 2), 1);
      QVERIFY(hint->isVisible());
      QVERIFY2(hint->text().startsWith("1 "), qPrintable(hint->text()));
      QVERIFY2(hint->text().contains(us ? "Press Left" : "Pfeiltaste nach links"),
               qPrintable(hint->text()));
      // As the hint says: Left, then the number for MOST.
      fx.Key(Qt::Key_Left);
      QVERIFY(!hint->isVisible());
      fx.Type("3");
      QCOMPARE(holder.GetAnswer(1, 1), 3);
      QCOMPARE(holder.GetAnswer(1, 2), 1);
      fx.Type("\n");
      QCOMPARE(form.CurrentItem(), 2);
      QVERIFY(!hint->isVisible());
      QVERIFY(fx.Boxes.empty());
    }
  }

  void editLimitRefusesAFourthGroupWithText36() {
    TPagesFixture fx;
    TScoreORBInst holder;
    std::array<uint8_t, kORBItems> stored{};
    for (int i = 1; i <= kORBItems; ++i) {
      stored[static_cast<std::size_t>(i - 1)] = static_cast<uint8_t>(MostOf(i) * 10 + LeastOf(i));
    }
    holder.LoadAnswers(stored);
    auto items = fx.Items("ORB");
    TORBPages form(holder, *items, fx.Context(), nullptr);
    form.SetEditing(true);
    fx.Watch(form);
    fx.Show(form);
    form.ShowPage(9, false);
    // Complete but unchanged: Done stays off in edit mode.
    QCOMPARE(fx.TakeCommands(), QString("df"));
    // Typing the answers a group already holds changes nothing.
    fx.Type(QString("%1%2\n").arg(MostOf(1)).arg(LeastOf(1)));
    QCOMPARE(holder.ChangedCount(), 0);
    QCOMPARE(fx.TakeCommands(), QString("ffN"));
    form.ShowPage(9, false);
    fx.TakeCommands();
    for (int i = 1; i <= 3; ++i) {
      // Swap most and least.
      fx.Type(QString("%1%2\n").arg(LeastOf(i)).arg(MostOf(i)));
    }
    QCOMPARE(holder.ChangedCount(), 3);
    QCOMPARE(fx.TakeCommands(), QString("fFNfFNfFN"));
    QVERIFY(fx.Boxes.empty());
    fx.Type(QString::number(LeastOf(4)));
    QCOMPARE(fx.Boxes.size(), std::size_t(1));
    QVERIFY(fx.Boxes[0].startsWith("You can change the answers of at most three items"));
    QCOMPARE(holder.GetAnswer(4, 1), MostOf(4));
    QCOMPARE(holder.GetAnswer(4, 2), LeastOf(4));
    QVERIFY(form.findChild<QRadioButton*>(QString("Most%1RB").arg(MostOf(4)))->isChecked());
    // A changed group may change again.
    QCOMPARE(form.Back(), TStep::Stay);
    QCOMPARE(form.CurrentItem(), 3);
    fx.Type(QString("%1%2").arg(MostOf(3)).arg(LeastOf(3)));
    QCOMPARE(holder.ChangedCount(), 2);
    QCOMPARE(fx.Boxes.size(), std::size_t(1));
  }

  void directScoresRefuseBoxesAndTotals() {
    TPagesFixture fx;
    TScoreORBInst holder;
    auto items = fx.Items("ORB");
    TORBPages form(holder, *items, fx.Context(), nullptr);
    fx.Watch(form);
    fx.Show(form);
    form.ShowPage(10, false);
    form.FocusFirst();
    QCOMPARE(fx.TakeCommands(), QString("D"));
    auto box = [&](int n) { return form.findChild<QLineEdit*>(QString("Direct%1Edit").arg(n)); };
    QCOMPARE(QApplication::focusWidget(), box(1));
    // Digits only.
    fx.Type("2x5");
    QCOMPARE(box(1)->text(), QString("25"));
    // Leaving a box above its maximum (Most D: 20) says so and keeps the focus.
    fx.Key(Qt::Key_Tab);
    QCOMPARE(fx.Boxes.size(), std::size_t(1));
    QCOMPARE(fx.Boxes[0], QString("Please enter a number from 0 to 20."));
    QTest::qWait(20);
    QCOMPARE(QApplication::focusWidget(), box(1));
    box(1)->setText("007");
    fx.Key(Qt::Key_Tab);
    QCOMPARE(box(1)->text(), QString("7"));
    QCOMPARE(QApplication::focusWidget(), box(2));
    // Each total's first problem, its text and the box that takes the focus.
    struct TCase {
      const char* name;
      std::array<const char*, 8> boxes;
      int text;
      int focus;
      int max;
    };
    const TCase cases[] = {
        {"least C above 16", {"7", "", "", "", "1", "", "", "17"}, 39, 8, 16},
        {"most sum 0", {"", "", "", "", "5", "", "", ""}, 40, 1, 0},
        {"most sum above 24", {"20", "5", "", "", "5", "", "", ""}, 41, 1, 0},
        {"least sum 0", {"7", "", "", "", "", "x", "", ""}, 42, 5, 0},
        {"least sum above 24", {"7", "", "", "", "21", "4", "", ""}, 43, 5, 0},
    };
    for (const TCase& c : cases) {
      for (int n = 1; n <= 8; ++n) box(n)->setText(c.boxes[static_cast<std::size_t>(n - 1)]);
      fx.Boxes.clear();
      QCOMPARE(form.Next(), TStep::Stay);
      QCOMPARE(fx.Boxes.size(), std::size_t(1));
      QString want = fx.Settings->Loc()->Section("App")->Text(c.text).c_str();
      want.replace("%d", QString::number(c.max));
      QVERIFY2(fx.Boxes[0] == want, c.name);
      QVERIFY2(QApplication::focusWidget() == box(c.focus), c.name);
    }
    for (int n = 1; n <= 8; ++n) box(n)->setText(n == 1 || n == 8 ? "12" : "");
    fx.Boxes.clear();
    QCOMPARE(form.Next(), TStep::Leave);
    QVERIFY(fx.Boxes.empty());
    QVERIFY(holder.IsDirect());
    QCOMPARE(holder.Scores().Most[0], uint8_t(12));
    QCOMPARE(holder.Scores().Least[3], uint8_t(12));
    fx.Shot(form, "WizORB-scores");
    // Back keeps what was typed for the return; a cleared holder (the next
    // respondent) shows empty boxes.
    box(2)->setText("3");
    QCOMPARE(form.Back(), TStep::Leave);
    form.ShowPage(9, false);
    form.ShowPage(10, false);
    QCOMPARE(box(2)->text(), QString("3"));
    QCOMPARE(box(1)->text(), QString("12"));
    holder.Clear();
    form.ShowPage(10, false);
    for (int n = 1; n <= 8; ++n) QVERIFY(box(n)->text().isEmpty());
  }

  void englishFormSectionRepeatsTheBuiltInTexts() {
    TPagesFixture fx;
    TScoreORBInst holder;
    auto items = fx.Items("ORB");
    TORBPages form(holder, *items, fx.Context(), nullptr);
    form.ShowPage(9, false);
    const QStringList builtIn = TPagesFixture::Texts(form);
    QCOMPARE(TPagesFixture::Unnamed(form), 0);
    form.Localize();
    QCOMPARE(TPagesFixture::Texts(form), builtIn);
    // A switch of the screen language to German relabels the open form.
    fx.Settings->Languages().ImportLanguages("GR;GR;GR", false);
    form.Localize();
    QCOMPARE(form.findChild<QLabel*>("LeastLbl")->text(), QString("Am wenigsten"));
    QCOMPARE(form.findChild<QGroupBox*>("ItemGrp")->title(), QString("#1"));
  }

  void germanTextsFromTheFormFile() {
    TPagesFixture fx("GR");
    TScoreORBInst holder;
    auto items = fx.Items("ORB");
    TORBPages form(holder, *items, fx.Context(), nullptr);
    fx.Watch(form);
    form.ShowPage(9, false);
    QCOMPARE(form.findChild<QLabel*>("MostLbl")->text(), QString::fromUtf8("Am ehesten"));
    QCOMPARE(form.findChild<QGroupBox*>("ItemGrp")->title(), QString("#1"));
    QCOMPARE(items->Language(), std::string("GR"));
    QVERIFY(form.findChild<QLabel*>("Part1Lbl")->text() != QString("Gentle"));
    fx.Show(form);
    fx.Type("1\n");
    QCOMPARE(fx.Boxes.size(), std::size_t(1));
    QCOMPARE(
        fx.Boxes[0],
        QString::fromUtf8("Bitte beantworten Sie diese Frage vollständig, bevor Sie fortfahren."));
    fx.Shot(form, "WizORB-frames-GR");
  }
};

QTEST_MAIN(WizORBPagesTest)
#include "WizORBPagesTest.moc"
