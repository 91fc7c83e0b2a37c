// The short behavioural-style pages offscreen, over the demo item file and a
// real holder: four ranks typed per group, the twelve results typed in with
// their ranges and sums, and the German texts.

#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "PagesTestSupport.h"
#include "records/ScoreGAM1.h"
#include "records/ui/WizGAM1.h"

using pagestest::TPagesFixture;
using wizui::TGAM1Pages;
using TStep = wizui::TWizPagesForm::TStep;

class WizGAM1PagesTest : public QObject {
  Q_OBJECT

 private slots:
  // Each slot builds its own fixture, holder and form, so no answers or boxes carry over from one
  // slot to the next.
  void keyboardRanksEveryGroup() {
    TPagesFixture fx;
    TScoreGAM1Inst holder;
    auto items = fx.Items("GAM1");
    TGAM1Pages form(holder, *items, fx.Context(), nullptr);
    fx.Watch(form);
    fx.Show(form);
    for (int page : {32, 33, 34}) QVERIFY(form.OwnsPage(page));
    form.ShowPage(33, false);
    // Showing the page produces commands of its own; they are thrown away so that the loop sees
    // only the commands of its typing.
    fx.TakeCommands();
    QCOMPARE(form.findChild<QLabel*>("Part1Lbl")->text(),
             QString::fromStdString(items->Item(1, 1)));
    for (int i = 1; i <= kGAM1Items; ++i) {
      fx.Type("1234");
      if (i == 1) fx.Shot(form, "WizGAM1-frames");
      fx.Type("\n");
      // Every group expects four command characters and 'N'. Only the last group's string ends
      // "FFN" instead of "ffN".
      QCOMPARE(fx.TakeCommands(), i < kGAM1Items ? QString("ffffN") : QString("ffFFN"));
    }
    QCOMPARE(fx.Steps.back(), TStep::Leave);
    // Group 7 (key 1234) ranked 1, 2, 3, 4: the word ranked 1 counts for D.
    QCOMPARE(holder.Ranks(7), (TScoreGAM1Inst::TItem{1, 2, 3, 4}));
    // The four scores taken together must total 12 once every group has been ranked 1, 2, 3, 4.
    QCOMPARE(holder.Scores()[0] + holder.Scores()[1] + holder.Scores()[2] + holder.Scores()[3], 12);
  }

  void resultsRefuseRangesAndSums() {
    TPagesFixture fx;
    TScoreGAM1Inst holder;
    auto items = fx.Items("GAM1");
    TGAM1Pages form(holder, *items, fx.Context(), nullptr);
    fx.Watch(form);
    fx.Show(form);
    form.ShowPage(34, false);
    form.FocusFirst();
    auto box = [&](int n) { return form.findChild<QLineEdit*>(QString("Direct%1Edit").arg(n)); };
    QCOMPARE(form.findChild<QLabel*>("Column3Lbl")->text(), QString("Combined Style"));
    // Leaving a box above its maximum: 0..12 names the maximum, 12..48 both ends.
    fx.Type("13");
    fx.Key(Qt::Key_Tab);
    QCOMPARE(fx.Boxes, std::vector<QString>{"Please enter a number from 0 to 12."});
    // The short wait lets queued events run, so the focus has returned to the box before it is
    // checked.
    QTest::qWait(20);
    QCOMPARE(QApplication::focusWidget(), box(1));
    box(1)->setText("3");
    box(9)->setFocus();
    box(9)->setText("49");
    fx.Boxes.clear();
    fx.Key(Qt::Key_Tab);
    QCOMPARE(fx.Boxes, std::vector<QString>{"Please enter a number from 12 to 48."});
    QTest::qWait(20);
    QCOMPARE(QApplication::focusWidget(), box(9));
    const int good[12] = {3, 3, 3, 3, 3, 3, 3, 3, 30, 30, 30, 30};
    for (int n = 1; n <= 12; ++n) box(n)->setText(QString::number(good[n - 1]));
    // With box 6 at 4, boxes 5 to 8 add up to 3+4+3+3 = 13. Next names that total, and the focus
    // goes to box 5, the first box of those four.
    box(6)->setText("4");
    fx.Boxes.clear();
    QCOMPARE(form.Next(), TStep::Stay);
    QCOMPARE(fx.Boxes,
             std::vector<QString>{"The totals add up to 13, but they must add up to 12."});
    QCOMPARE(QApplication::focusWidget(), box(5));
    box(6)->setText("3");
    // Once the sums are right, a 5 in box 12 is below its 12..48 range. Next then names the range
    // and puts the focus on box 12.
    box(12)->setText("5");
    fx.Boxes.clear();
    QCOMPARE(form.Next(), TStep::Stay);
    QCOMPARE(fx.Boxes, std::vector<QString>{"Please enter a number from 12 to 48."});
    QCOMPARE(QApplication::focusWidget(), box(12));
    box(12)->setText("30");
    QCOMPARE(form.Next(), TStep::Leave);
    QCOMPARE(holder.Scores()[8], uint8_t(30));
    fx.Shot(form, "WizGAM1-scores");
  }

  void germanTexts() {
    TPagesFixture fx("GR");
    TScoreGAM1Inst holder;
    auto items = fx.Items("GAM1");
    TGAM1Pages form(holder, *items, fx.Context(), nullptr);
    form.ShowPage(34, false);
    QCOMPARE(form.findChild<QLabel*>("Column2Lbl")->text(), QString("Grundstil"));
    // A second, US fixture builds an English form over the same holder and the German item file.
    TPagesFixture us;
    TGAM1Pages english(holder, *items, us.Context(), nullptr);
    // The texts read after Localize must equal those before it, so the English form section must
    // repeat the texts built into the form.
    english.ReloadTexts();
    const QStringList builtIn = TPagesFixture::Texts(english);
    QCOMPARE(TPagesFixture::Unnamed(english), 0);
    english.Localize();
    QCOMPARE(TPagesFixture::Texts(english), builtIn);
  }
};

QTEST_MAIN(WizGAM1PagesTest)
#include "WizGAM1PagesTest.moc"
