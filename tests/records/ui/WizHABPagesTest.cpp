// The work-environment pages offscreen, in both settings (a single
// questionnaire; the present and the ideal environment), over the demo item
// file and real holders: the subject choice, keyboard ranks with the focus
// going round, the headings, the direct totals and their titles, the gender
// alternative and the German texts.

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include "PagesTestSupport.h"
#include "records/ScoreHAB.h"
#include "records/ui/WizHAB.h"

using pagestest::TPagesFixture;
using wizui::THABPages;
using TStep = wizui::TWizPagesForm::TStep;

namespace {

// Gives statement k of group i the rank (k+i) mod 4 + 1, so each group gets a permutation of 1 to
// 4 that depends on i. For example, i=1 gives 3, 4, 1, 2.
int RankOf(int i, int k) {
  return (k + i) % 4 + 1;
}

// Builds the digit keys for group i in statement order, e.g. "3412" for group 1.
QString RanksTyped(int i) {
  QString keys;
  for (int k = 1; k <= 4; ++k) keys += QString::number(RankOf(i, k));
  return keys;
}

}  // namespace

class WizHABPagesTest : public QObject {
  Q_OBJECT

 private slots:
  void singleQuestionnaireBySubjectAndKeyboard() {
    TPagesFixture fx;
    TScoreHABInst holder;
    auto items = fx.Items("HAB");
    // With no ideal holder (nullptr), the form runs as a single questionnaire.
    THABPages form(holder, nullptr, *items, fx.Context(), nullptr);
    fx.Watch(form);
    fx.Show(form);
    // The single questionnaire owns pages 18 and 20 to 22 but none of the pages that belong to the
    // present-and-ideal setting.
    for (int page : {18, 20, 21, 22}) QVERIFY(form.OwnsPage(page));
    for (int page : {19, 25, 27, 30}) QVERIFY(!form.OwnsPage(page));
    form.ShowPage(18, false);
    // Nothing is chosen yet, so Subject is 0. Next must then stay and show one box.
    QCOMPARE(form.Subject(), int16_t(0));
    QCOMPARE(form.Next(), TStep::Stay);
    QCOMPARE(fx.Boxes, std::vector<QString>{"Please choose what this questionnaire describes."});
    form.findChild<QRadioButton*>("PersonRB")->click();
    QCOMPARE(form.Subject(), kHABSubjectPerson);
    QCOMPARE(form.Next(), TStep::Leave);
    form.ShowPage(21, false);
    // The commands produced by showing page 21 are dropped, so each comparison in the loop covers
    // only one group's typing.
    fx.TakeCommands();
    QCOMPARE(form.findChild<QLabel*>("HeadingLbl")->text(),
             QString::fromStdString(items->Header(1)));
    for (int i = 1; i <= kHABItems; ++i) {
      fx.Type(RanksTyped(i));
      // After the fourth statement the focus is back on the first.
      QCOMPARE(QApplication::focusWidget(), form.findChild<QLineEdit*>("Rank1Box"));
      if (i == 1) fx.Shot(form, "WizHAB-frames");
      fx.Type("\n");
      QCOMPARE(fx.TakeCommands(), i < kHABItems ? QString("ffffN") : QString("ffFFN"));
    }
    QCOMPARE(fx.Steps.back(), TStep::Leave);
    // Every stored answer must equal the rank typed for it, so no key went to the wrong statement.
    for (int i = 1; i <= kHABItems; ++i) {
      for (int k = 1; k <= 4; ++k) QCOMPARE(holder.GetAnswer(i, k), RankOf(i, k));
    }
    // The score page's title follows the subject.
    form.ShowPage(22, false);
    // isVisible is true only when every ancestor is shown as well, which is why the form was put
    // in its own window by Show.
    QVERIFY(form.findChild<QLabel*>("PersonScoresLbl")->isVisible());
    QVERIFY(!form.findChild<QLabel*>("JobScoresLbl")->isVisible());
    form.SetSubject(kHABSubjectJob);
    // The page is shown again after SetSubject, and the titles are then checked in their new
    // state.
    form.ShowPage(22, false);
    QVERIFY(form.findChild<QLabel*>("JobScoresLbl")->isVisible());
    QVERIFY(!form.findChild<QLabel*>("PersonScoresLbl")->isVisible());
  }

  void directTotalsRefuseOutsideFourteenToFiftySix() {
    TPagesFixture fx;
    TScoreHABInst holder;
    auto items = fx.Items("HAB");
    THABPages form(holder, nullptr, *items, fx.Context(), nullptr);
    fx.Watch(form);
    fx.Show(form);
    form.ShowPage(22, false);
    form.FocusFirst();
    auto box = [&](int n) { return form.findChild<QLineEdit*>(QString("Direct%1Edit").arg(n)); };
    // A value below 14 and a value above 56 give the same message, and both keep the focus on box
    // 1.
    for (const char* typed : {"13", "57"}) {
      box(1)->setFocus();
      box(1)->setText(typed);
      fx.Boxes.clear();
      fx.Key(Qt::Key_Tab);
      QCOMPARE(fx.Boxes, std::vector<QString>{"Please enter a number from 14 to 56."});
      QTest::qWait(20);
      QCOMPARE(QApplication::focusWidget(), box(1));
    }
    // An empty box may be left; Next counts it 0 and names the range.
    box(1)->clear();
    fx.Boxes.clear();
    fx.Key(Qt::Key_Tab);
    QVERIFY(fx.Boxes.empty());
    // Four boxes of 35 make 140. Clearing box 2 makes it count as 0, so Next names the range and
    // focuses box 2.
    for (int n = 1; n <= 4; ++n) box(n)->setText("35");
    box(2)->clear();
    QCOMPARE(form.Next(), TStep::Stay);
    QCOMPARE(fx.Boxes, std::vector<QString>{"Please enter a number from 14 to 56."});
    QCOMPARE(QApplication::focusWidget(), box(2));
    // 35+30+35+35 = 135, which falls short of the required 140.
    box(2)->setText("30");
    fx.Boxes.clear();
    QCOMPARE(form.Next(), TStep::Stay);
    QCOMPARE(fx.Boxes,
             std::vector<QString>{"The totals add up to 135, but they must add up to 140."});
    // "035" is accepted as 35, so the sum is 140 and Next leaves.
    box(2)->setText("035");
    fx.Boxes.clear();
    QCOMPARE(form.Next(), TStep::Leave);
    QCOMPARE(holder.Scores(), (THABTotals{35, 35, 35, 35}));
  }

  void presentAndIdealEnvironmentsFillTheirOwnHolders() {
    TPagesFixture fx;
    TScoreHABInst present;
    TScoreHABInst ideal;
    auto items = fx.Items("HAB");
    // Passing an ideal holder switches the form to the present-and-ideal setting, with pages 25 to
    // 31 and none of the single ones.
    THABPages form(present, &ideal, *items, fx.Context(), nullptr);
    fx.Watch(form);
    fx.Show(form);
    for (int page = 25; page <= 31; ++page) QVERIFY(form.OwnsPage(page));
    for (int page : {18, 20, 21, 22}) QVERIFY(!form.OwnsPage(page));
    form.ShowPage(30, false);
    QCOMPARE(form.findChild<QLabel*>("IdealHeadingLbl")->text(),
             QString::fromStdString(items->Header(2)));
    // The keys "3412\n" go to the ideal frames on page 30. Only the ideal holder gets group 1's
    // ranks, and the present holder stays at 0.
    fx.Type(RanksTyped(1) + "\n");
    QCOMPARE(form.CurrentItem(), 2);
    QCOMPARE(ideal.GetAnswer(1, 1), RankOf(1, 1));
    QCOMPARE(present.GetAnswer(1, 1), 0);
    form.ShowPage(27, false);
    QCOMPARE(form.findChild<QLabel*>("HeadingLbl")->text(),
             QString::fromStdString(items->Header(1)));
    // On the present frames (page 27), "4321" gives statement 1 rank 4 in the present holder, and
    // the ideal answer stays as it was.
    fx.Type("4321\n");
    QCOMPARE(present.GetAnswer(1, 1), 4);
    QCOMPARE(ideal.GetAnswer(1, 1), RankOf(1, 1));
    // Each score page writes its own holder.
    form.ShowPage(31, false);
    // The ideal boxes get 56+28+28+28 = 140, the same total the single questionnaire needs. Only
    // the ideal holder becomes direct.
    for (int n = 1; n <= 4; ++n) {
      form.findChild<QLineEdit*>(QString("IdealDirect%1Edit").arg(n))
          ->setText(n == 1 ? "56" : "28");
    }
    QCOMPARE(form.Next(), TStep::Leave);
    QVERIFY(ideal.IsDirect());
    QVERIFY(!present.IsDirect());
    QCOMPARE(ideal.Scores(), (THABTotals{56, 28, 28, 28}));
  }

  // Page 18 put the focus on its first kind with nothing checked, and Down
  // moved only the focus: an option looked chosen and Next then asked to
  // choose. The arrow keys now move the check with the focus, and the focus
  // starts on the chosen kind (else on the first).
  void reportKindFollowsTheArrowKeysAndStartsOnTheChosenKind() {
    TPagesFixture fx;
    TScoreHABInst holder;
    auto items = fx.Items("HAB");
    THABPages form(holder, nullptr, *items, fx.Context(), nullptr);
    fx.Watch(form);
    fx.Show(form);
    form.ShowPage(18, false);
    form.FocusFirst();
    auto* job = form.findChild<QRadioButton*>("JobRB");
    auto* person = form.findChild<QRadioButton*>("PersonRB");
    QCOMPARE(QApplication::focusWidget(), job);
    // Down and Right lead to the person option, Up and Left to the job option. Each key must check
    // the option it moves the focus to.
    const struct {
      int key;
      QRadioButton* chosen;
    } steps[] = {{Qt::Key_Down, person},
                 {Qt::Key_Up, job},
                 {Qt::Key_Right, person},
                 {Qt::Key_Left, job},
                 {Qt::Key_Down, person}};
    for (const auto& step : steps) {
      fx.Key(step.key);
      QVERIFY(step.chosen->isChecked());
      // Exactly one option is checked after each key.
      QVERIFY((step.chosen == job ? person : job)->isChecked() == false);
      QCOMPARE(QApplication::focusWidget(), step.chosen);
    }
    QCOMPARE(form.Subject(), kHABSubjectPerson);
    QCOMPARE(form.Next(), TStep::Leave);
    QVERIFY(fx.Boxes.empty());
    // Back on the page: the focus is on the chosen kind.
    form.ShowPage(20, false);
    form.ShowPage(18, true);
    form.FocusFirst();
    QCOMPARE(QApplication::focusWidget(), person);
  }

  void genderAlternativeAndGermanTexts() {
    {
      TPagesFixture fx;
      TScoreHABInst holder;
      auto items = fx.Items("HAB");
      THABPages form(holder, nullptr, *items, fx.Context(), nullptr);
      // Entering page 21 backwards shows the last group. Back then steps down to group 2, where
      // the part labels are checked.
      form.ShowPage(21, true);
      while (form.CurrentItem() > 2) form.Back();
      form.SetMale(true);
      QVERIFY(form.findChild<QLabel*>("Part1Lbl")->text().startsWith("He is expected"));
      form.SetMale(false);
      QVERIFY(form.findChild<QLabel*>("Part1Lbl")->text().startsWith("She is expected"));
      const QStringList builtIn = TPagesFixture::Texts(form);
      QCOMPARE(TPagesFixture::Unnamed(form), 0);
      form.Localize();
      QCOMPARE(TPagesFixture::Texts(form), builtIn);
      TScoreHABInst ideal;
      // A second form has the ideal holder. ReloadTexts fills its texts before they are compared,
      // without the form ever being shown.
      THABPages both(holder, &ideal, *items, fx.Context(), nullptr);
      both.ReloadTexts();
      QCOMPARE(TPagesFixture::Unnamed(both), 0);
      const QStringList bothBuiltIn = TPagesFixture::Texts(both);
      both.Localize();
      QCOMPARE(TPagesFixture::Texts(both), bothBuiltIn);
    }
    TPagesFixture fx("GR");
    TScoreHABInst present;
    TScoreHABInst ideal;
    auto items = fx.Items("HAB");
    THABPages form(present, &ideal, *items, fx.Context(), nullptr);
    form.ShowPage(29, false);
    QCOMPARE(form.findChild<QLabel*>("FocusIdealTitleLbl")->text(),
             QString("Das ideale Arbeitsumfeld"));
    THABPages single(present, nullptr, *items, fx.Context(), nullptr);
    // The '&' in the radio text marks the mnemonic letter and is part of the expected text.
    QCOMPARE(single.findChild<QRadioButton*>("JobRB")->text(), QString("Nur die S&telle"));
    // The German item file with its own gender alternatives.
    QCOMPARE(items->Language(), std::string("GR"));
    single.ShowPage(21, false);
    single.SetMale(false);
    // Only three of the four ranks of group 1 are set, so Next stays on the group while the German
    // gender wording is checked.
    present.SetAnswer(1, 1, 1);
    present.SetAnswer(1, 2, 2);
    present.SetAnswer(1, 3, 3);
    QCOMPARE(single.Next(), TStep::Stay);
    QVERIFY(single.findChild<QLabel*>("Part1Lbl")->text().startsWith("Sie soll"));
    single.SetMale(true);
    QVERIFY(single.findChild<QLabel*>("Part1Lbl")->text().startsWith("Er soll"));
    fx.Shot(single, "WizHAB-frames-GR");
  }
};

QTEST_MAIN(WizHABPagesTest)
#include "WizHABPagesTest.moc"
