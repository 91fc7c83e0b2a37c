// The ranked behavioural-style pages offscreen, over the ORB item file and a
// real holder: four ranks typed per group, the counts typed in with the
// behavioural-style checks, and the German texts.

#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "PagesTestSupport.h"
#include "records/ScoreORB.h"
#include "records/ui/WizORB4.h"

using pagestest::TPagesFixture;
using wizui::TORB4Pages;
using TStep = wizui::TWizPagesForm::TStep;

class WizORB4PagesTest : public QObject {
  Q_OBJECT

 private slots:
  void keyboardRanksEveryGroupAndCountsAreChecked() {
    TPagesFixture fx;
    TScoreORB4Inst holder;
    auto items = fx.Items("ORB4");
    // The ORB4 item file reports the code "ORB".
    QCOMPARE(items->Code(), std::string("ORB"));
    TORB4Pages form(holder, *items, fx.Context(), nullptr);
    fx.Watch(form);
    fx.Show(form);
    // This form owns pages 38 to 42 and not page 9, the frames page of the most/least pages.
    for (int page : {38, 39, 40, 41, 42}) QVERIFY(form.OwnsPage(page));
    QVERIFY(!form.OwnsPage(9));
    form.ShowPage(41, false);
    fx.TakeCommands();
    QCOMPARE(form.findChild<QLabel*>("Part1Lbl")->text(), QString("Gentle"));
    for (int i = 1; i <= kORBItems; ++i) {
      // "3142" gives the first word of each group rank 3 and the fourth word rank 2, which is what
      // the loop below checks.
      fx.Type("3142");
      if (i == 1) fx.Shot(form, "WizORB4-frames");
      fx.Type("\n");
      QCOMPARE(fx.TakeCommands(), i < kORBItems ? QString("ffffN") : QString("ffFFN"));
    }
    QCOMPARE(fx.Steps.back(), TStep::Leave);
    for (int i = 1; i <= kORBItems; ++i) {
      QCOMPARE(holder.GetAnswer(i, 1), 3);
      QCOMPARE(holder.GetAnswer(i, 4), 2);
    }
    // The counts page checks as the behavioural-style one does.
    form.ShowPage(42, false);
    auto box = [&](int n) { return form.findChild<QLineEdit*>(QString("Direct%1Edit").arg(n)); };
    // Most boxes 1 and 2 at 20 and 5 add up to 25, above 24. Next must show App text 41, the same
    // text as the "most sum above 24" case of the most/least pages.
    box(1)->setText("20");
    box(2)->setText("5");
    box(5)->setText("20");
    fx.Boxes.clear();
    QCOMPARE(form.Next(), TStep::Stay);
    QCOMPARE(fx.Boxes.size(), std::size_t(1));
    QCOMPARE(fx.Boxes[0], QString::fromStdString(fx.Settings->Loc()->Section("App")->Text(41)));
    // 20+4 = 24 is within the limit, so Next leaves, and the second most score is stored as 4.
    box(2)->setText("4");
    QCOMPARE(form.Next(), TStep::Leave);
    QCOMPARE(holder.Scores().Most[1], uint8_t(4));
  }

  void germanTexts() {
    TPagesFixture fx("GR");
    TScoreORB4Inst holder;
    auto items = fx.Items("ORB4");
    TORB4Pages form(holder, *items, fx.Context(), nullptr);
    form.ShowPage(39, false);
    QCOMPARE(form.findChild<QLabel*>("RespGuideTitleLbl")->text(), QString("So antworten Sie"));
    form.ShowPage(41, false);
    QCOMPARE(form.findChild<QLabel*>("Part1Lbl")->text(), QString("Sanft"));
    form.ShowPage(42, false);
    QCOMPARE(form.findChild<QLabel*>("Column1Lbl")->text(), QString("Am ehesten"));
    TPagesFixture us;
    // An English form over the German item file must repeat its built-in texts when Localize runs.
    TORB4Pages english(holder, *items, us.Context(), nullptr);
    english.ReloadTexts();
    const QStringList builtIn = TPagesFixture::Texts(english);
    QCOMPARE(TPagesFixture::Unnamed(english), 0);
    english.Localize();
    QCOMPARE(TPagesFixture::Texts(english), builtIn);
  }
};

QTEST_MAIN(WizORB4PagesTest)
#include "WizORB4PagesTest.moc"
