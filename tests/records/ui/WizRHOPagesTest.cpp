// The values pages offscreen, over the demo item file and a real holder: six
// ranks typed per item (the last one fills itself), the refusals, the edit
// limit, the direct totals, the gender alternative and the German texts.

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "PagesTestSupport.h"
#include "records/ScoreRHO.h"
#include "records/ui/WizRHO.h"

using pagestest::TPagesFixture;
using wizui::TRHOPages;
using TStep = wizui::TWizPagesForm::TStep;

namespace {

// The rank the tests give statement k (1..6) of item i: a permutation per item.
int RankOf(int i, int k) {
  // Each item gets a rotation of 1..6, so every rank appears exactly once per item; for item 1,
  // statements 1..6 get 3, 4, 5, 6, 1, 2.
  return (k + i) % 6 + 1;
}

// One key per statement in statement order: for item 1 this gives "345612".
QString RanksTyped(int i) {
  QString keys;
  for (int k = 1; k <= 6; ++k) keys += QString::number(RankOf(i, k));
  return keys;
}

}  // namespace

// Each slot builds its own fixture, holder and pages form, so no answers or settings carry over
// from one slot to the next.
class WizRHOPagesTest : public QObject {
  Q_OBJECT

 private slots:
  // Pages 11 to 14 belong to the form and page 9 does not; page 13 takes every item by keyboard
  // and ends with a Leave step.
  void keyboardRanksEveryItem() {
    TPagesFixture fx;
    TScoreRHOInst holder;
    auto items = fx.Items("RHO");
    TRHOPages form(holder, *items, fx.Context(), nullptr);
    fx.Watch(form);
    fx.Show(form);
    for (int page : {11, 12, 13, 14}) QVERIFY(form.OwnsPage(page));
    QVERIFY(!form.OwnsPage(9));
    form.ShowPage(13, false);
    form.FocusFirst();
    QCOMPARE(fx.TakeCommands(), QString("df"));
    QCOMPARE(form.findChild<QLabel*>("Stem1Lbl")->text(),
             QString("When I have a free afternoon, I would most like to ..."));
    // After item 12 the form stays on its last item, so the rank boxes keep showing item 12's
    // ranks.
    for (int i = 1; i <= kRHOItems; ++i) {
      QCOMPARE(form.CurrentItem(), i);
      fx.Type(RanksTyped(i));
      if (i == 1) fx.Shot(form, "WizRHO-frames");
      fx.Type("\n");
      // The fifth rank completes the item; the sixth typed anyway changes nothing.
      QCOMPARE(fx.TakeCommands(), i < kRHOItems ? QString("ffffffN") : QString("ffffFFN"));
    }
    QVERIFY(fx.Boxes.empty());
    QCOMPARE(fx.Steps.back(), TStep::Leave);
    for (int i = 1; i <= kRHOItems; ++i) {
      for (int k = 1; k <= 6; ++k) QCOMPARE(holder.GetAnswer(i, k), RankOf(i, k));
    }
    // The boxes show the ranks of the item shown.
    QCOMPARE(form.findChild<QLineEdit*>("Rank1Box")->text(), QString::number(RankOf(12, 1)));
  }

  // One item is walked through the rank-moving rule, the ignored keys, the refusal of an
  // incomplete item, Backspace, and Back.
  void ranksFollowTheRuleAndIncompleteItemsAreRefused() {
    TPagesFixture fx;
    TScoreRHOInst holder;
    auto items = fx.Items("RHO");
    TRHOPages form(holder, *items, fx.Context(), nullptr);
    fx.Watch(form);
    fx.Show(form);
    form.ShowPage(13, false);
    // A rank typed twice moves: statement 1 loses it to statement 2.
    fx.Type("11");
    QCOMPARE(holder.GetAnswer(1, 1), 0);
    QCOMPARE(holder.GetAnswer(1, 2), 1);
    // Ranks beyond six and letters do nothing; the focus stays on statement 3.
    fx.Type("7x");
    QCOMPARE(holder.GetAnswer(1, 3), 0);
    QCOMPARE(QApplication::focusWidget(), form.findChild<QLineEdit*>("Rank3Box"));
    fx.Type("\n");
    QCOMPARE(fx.Boxes.size(), std::size_t(1));
    QCOMPARE(fx.Boxes[0], QString("Please answer this item completely before you go on."));
    QCOMPARE(form.CurrentItem(), 1);
    // The refusal puts the focus on the first open statement.
    QCOMPARE(QApplication::focusWidget(), form.findChild<QLineEdit*>("Rank1Box"));
    // Statement 1 gets rank 2, and the focus moves on to statement 2, which still holds rank 1
    // from the "11" typed above.
    fx.Type("2");
    // Backspace clears a rank again.
    QCOMPARE(QApplication::focusWidget(), form.findChild<QLineEdit*>("Rank2Box"));
    fx.Key(Qt::Key_Backspace);
    QCOMPARE(holder.GetAnswer(1, 2), 0);
    form.findChild<QLineEdit*>("Rank2Box")->setFocus();
    // Statements 2 to 5 take 1, 3, 4, 5 after statement 1's 2, so the only rank left, 6, fills
    // statement 6 by itself.
    fx.Type("1345\n");
    QCOMPARE(holder.GetAnswer(1, 6), 6);
    QCOMPARE(form.CurrentItem(), 2);
    // From item 2 the first Back stays on the page and shows item 1; on item 1 a second Back
    // leaves the page.
    QCOMPARE(form.Back(), TStep::Stay);
    QCOMPARE(form.Back(), TStep::Leave);
    QCOMPARE(form.CurrentItem(), 1);
  }

  // The seed holder gets five ranks per item, and its packed answers are loaded into a second
  // holder; AllComplete then confirms that each loaded item is whole before editing starts.
  void editLimitRefusesAFourthItemWithText36() {
    TPagesFixture fx;
    TScoreRHOInst seed;
    for (int i = 1; i <= kRHOItems; ++i) {
      for (int k = 1; k <= 5; ++k) seed.SetAnswer(i, k, RankOf(i, k));
    }
    TScoreRHOInst holder;
    const auto packed = seed.PackAnswers();
    holder.LoadAnswers(packed);
    QVERIFY(holder.AllComplete());
    auto items = fx.Items("RHO");
    TRHOPages form(holder, *items, fx.Context(), nullptr);
    form.SetEditing(true);
    fx.Watch(form);
    fx.Show(form);
    form.ShowPage(13, false);
    QCOMPARE(fx.TakeCommands(), QString("df"));
    // Retyping an item as it stands changes nothing.
    fx.Type(RanksTyped(1) + "\n");
    QCOMPARE(holder.ChangedCount(), 0);
    QVERIFY(fx.Boxes.empty());
    // Showing page 13 again starts the typing below from item 1.
    form.ShowPage(13, false);
    for (int i = 1; i <= 3; ++i) {
      // Statements 1 and 2 swap their ranks.
      fx.Type(QString("%1%2\n").arg(RankOf(i, 2)).arg(RankOf(i, 1)));
    }
    QCOMPARE(holder.ChangedCount(), 3);
    fx.TakeCommands();
    // Item 4 would become a fourth changed item, so the refusal leaves its answer and its box as
    // they were.
    fx.Type(QString::number(RankOf(4, 2)));
    QCOMPARE(fx.Boxes.size(), std::size_t(1));
    QVERIFY(fx.Boxes[0].startsWith("You can change the answers of at most three items"));
    QCOMPARE(holder.GetAnswer(4, 1), RankOf(4, 1));
    QCOMPARE(form.findChild<QLineEdit*>("Rank1Box")->text(), QString::number(RankOf(4, 1)));
    QCOMPARE(fx.TakeCommands(), QString("F"));
    // A changed item may change again: item 3 back as loaded.
    QCOMPARE(form.Back(), TStep::Stay);
    // Item 3 already counts as changed, so this key is accepted without a second box; the count
    // falls from 3 to 2.
    fx.Type(QString::number(RankOf(3, 1)));
    QCOMPARE(holder.ChangedCount(), 2);
    QCOMPARE(fx.Boxes.size(), std::size_t(1));
  }

  void directTotalsRefuseBoxesAndSums() {
    TPagesFixture fx;
    TScoreRHOInst holder;
    auto items = fx.Items("RHO");
    TRHOPages form(holder, *items, fx.Context(), nullptr);
    fx.Watch(form);
    fx.Show(form);
    form.ShowPage(14, false);
    form.FocusFirst();
    auto box = [&](int n) { return form.findChild<QLineEdit*>(QString("Direct%1Edit").arg(n)); };
    QCOMPARE(form.findChild<QLabel*>("Row1Lbl")->text(), QString("The."));
    QCOMPARE(form.findChild<QLabel*>("Row6Lbl")->text(), QString("Tra."));
    // 73 is one above the allowed range of 12 to 72, so leaving the box with Tab is refused.
    fx.Type("73");
    fx.Key(Qt::Key_Tab);
    QCOMPARE(fx.Boxes, std::vector<QString>{"Please enter a number from 12 to 72."});
    // The short wait lets pending events run before the test checks where the focus is.
    QTest::qWait(20);
    QCOMPARE(QApplication::focusWidget(), box(1));
    // Five boxes hold 42 and box 6 holds 5. Next refuses the 5 as out of range and puts the focus
    // on box 6.
    const char* low[] = {"42", "42", "42", "42", "42", "5"};
    for (int n = 1; n <= 6; ++n) box(n)->setText(low[n - 1]);
    fx.Boxes.clear();
    QCOMPARE(form.Next(), TStep::Stay);
    QCOMPARE(fx.Boxes, std::vector<QString>{"Please enter a number from 12 to 72."});
    QCOMPARE(QApplication::focusWidget(), box(6));
    box(6)->setText("40");
    fx.Boxes.clear();
    // 5 × 42 + 40 = 250, while the six totals must add up to 6 × 42 = 252; the sum refusal puts
    // the focus on box 1.
    QCOMPARE(form.Next(), TStep::Stay);
    QCOMPARE(fx.Boxes,
             std::vector<QString>{"The totals add up to 250, but they must add up to 252."});
    QCOMPARE(QApplication::focusWidget(), box(1));
    box(6)->setText("42");
    fx.Boxes.clear();
    QCOMPARE(form.Next(), TStep::Leave);
    QVERIFY(fx.Boxes.empty());
    QCOMPARE(holder.Scores(), (TRHOTotals{42, 42, 42, 42, 42, 42}));
  }

  void genderAlternativeAndGermanTexts() {
    {
      TPagesFixture fx;
      TScoreRHOInst holder;
      auto items = fx.Items("RHO");
      TRHOPages form(holder, *items, fx.Context(), nullptr);
      form.SetMale(true);
      form.ShowPage(13, true);
      while (form.CurrentItem() > 3) form.Back();
      QCOMPARE(form.findChild<QLabel*>("Part6Lbl")->text(),
               QString("stayed true to his convictions"));
      // Switching the gender changes the label on the shown item without showing the page again.
      form.SetMale(false);
      QCOMPARE(form.findChild<QLabel*>("Part6Lbl")->text(),
               QString("stayed true to her convictions"));
      const QStringList builtIn = TPagesFixture::Texts(form);
      QCOMPARE(TPagesFixture::Unnamed(form), 0);
      // With the English texts loaded, Localize must give back the same texts the form was built
      // with.
      form.Localize();
      QCOMPARE(TPagesFixture::Texts(form), builtIn);
    }
    TPagesFixture fx("GR");
    TScoreRHOInst holder;
    auto items = fx.Items("RHO");
    TRHOPages form(holder, *items, fx.Context(), nullptr);
    fx.Watch(form);
    form.ShowPage(12, false);
    QCOMPARE(form.findChild<QLabel*>("InstructionsTitleLbl")->text(), QString("Anleitung"));
    form.ShowPage(13, false);
    form.SetMale(false);
    while (form.CurrentItem() < 3) {
      // The ranks are set directly on the holder, so Next has complete items to move past until it
      // reaches item 3.
      for (int k = 1; k <= 5; ++k) holder.SetAnswer(form.CurrentItem(), k, k);
      form.Next();
    }
    QVERIFY(form.findChild<QLabel*>("Part6Lbl")->text().contains("ihren"));
    fx.Shot(form, "WizRHO-frames-GR");
  }
};

QTEST_MAIN(WizRHOPagesTest)
#include "WizRHOPagesTest.moc"
