// The profile pages offscreen, over the demo item file and a real holder:
// 18 ranks per profile typed with one or two digits, a waiting 1 committed by
// Tab, the warning page of an inconsistent profile, the gender alternative
// and the German texts.

#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "PagesTestSupport.h"
#include "records/ScoreAxio.h"
#include "records/ui/WizAxio.h"

using pagestest::TPagesFixture;
using wizui::TAxioPages;
using TStep = wizui::TWizPagesForm::TStep;

class WizAxioPagesTest : public QObject {
  Q_OBJECT

 private slots:
  void keyboardRanksFourProfiles() {
    TPagesFixture fx;
    TScoreAxioInst holder;
    auto items = fx.Items("AXIO");
    TAxioPages form(holder, *items, fx.Context(), nullptr);
    fx.Watch(form);
    fx.Show(form);
    for (int page : {43, 44, 45}) QVERIFY(form.OwnsPage(page));
    form.ShowPage(44, false);
    fx.TakeCommands();
    QCOMPARE(form.findChild<QLabel*>("Stem1Lbl")->text(),
             QString::fromStdString(items->Item(1, 1)));
    // Profile 1: every rank as two digits, the reference order.
    for (int s = 1; s <= kAxioStatements; ++s) {
      fx.Type(QString("%1").arg(AxioKey::ReferenceRank(1, s), 2, 10, QChar('0')));
    }
    QCOMPARE(fx.TakeCommands(), QString(18, 'f'));
    fx.Type("\n");
    QCOMPARE(form.CurrentItem(), 2);
    // Profile 2: single digits where they suffice, a lone 1 ended by Tab; the
    // last statement fills itself and typing it anyway changes nothing.
    for (int s = 1; s <= kAxioStatements; ++s) {
      const int rank = AxioKey::ReferenceRank(2, s);
      fx.Type(QString::number(rank));
      if (rank == 1) fx.Key(Qt::Key_Tab);
      if (s == 17) QCOMPARE(holder.GetAnswer(2, 18), AxioKey::ReferenceRank(2, 18));
    }
    for (int s = 1; s <= kAxioStatements; ++s) {
      QCOMPARE(holder.GetAnswer(2, s), AxioKey::ReferenceRank(2, s));
    }
    fx.Shot(form, "WizAxio-frames");
    fx.Type("\n");
    // Profiles 3 and 4: reversed reference order (inconsistent), a lone 1
    // ended by Enter on the last statement typed.
    for (int p = 3; p <= 4; ++p) {
      QCOMPARE(form.CurrentItem(), p);
      int last = 0;
      for (int s = 1; s <= kAxioStatements; ++s) {
        if (19 - AxioKey::ReferenceRank(p, s) == 1) last = s;
      }
      for (int s = 1; s <= kAxioStatements; ++s) {
        if (s == last) continue;
        fx.Type(QString("%1").arg(19 - AxioKey::ReferenceRank(p, s), 2, 10, QChar('0')));
      }
      QVERIFY(holder.ItemComplete(p));
      form.findChild<QLineEdit*>(QString("Rank%1Box").arg(last))->setFocus();
      fx.Type("1\n");
    }
    QCOMPARE(fx.Steps.back(), TStep::Leave);
    QVERIFY(holder.AllComplete());
    QCOMPARE(fx.Commands.right(3), QString("FFN"));
    QVERIFY(holder.ProfileConsistent(1));
    QVERIFY(holder.ProfileConsistent(2));
    QCOMPARE(holder.FirstInconsistent(), 3);
    form.ShowWarning(3);
    QCOMPARE(form.CurrentPage(), 45);
    QCOMPARE(form.findChild<QLabel*>("WarningTitleLbl")->text(), QString("Inconsistent Profile 3"));
    QCOMPARE(form.Next(), TStep::Leave);
    // Back into the frames shows the last profile; Back steps through them.
    form.ShowPage(44, true);
    QCOMPARE(form.CurrentItem(), 4);
    QCOMPARE(form.Back(), TStep::Stay);
    QCOMPARE(form.CurrentItem(), 3);
  }

  void waitingDigitAndArrowKeys() {
    TPagesFixture fx;
    TScoreAxioInst holder;
    auto items = fx.Items("AXIO");
    TAxioPages form(holder, *items, fx.Context(), nullptr);
    fx.Watch(form);
    fx.Show(form);
    form.ShowPage(44, false);
    auto box = [&](int n) { return form.findChild<QLineEdit*>(QString("Rank%1Box").arg(n)); };
    fx.Type("1");
    QCOMPARE(holder.GetAnswer(1, 1), 0);
    QCOMPARE(box(1)->text(), QString("1"));
    // Moving the focus elsewhere makes the waiting 1 a rank; the focus stays
    // where it went and the next digits rank that statement.
    box(9)->setFocus();
    QCOMPARE(holder.GetAnswer(1, 1), 1);
    fx.Type("17");
    QCOMPARE(holder.GetAnswer(1, 9), 17);
    QCOMPARE(QApplication::focusWidget(), box(10));
    // Up and Down move between the statements, round the ends.
    fx.Key(Qt::Key_Up);
    fx.Key(Qt::Key_Up);
    QCOMPARE(QApplication::focusWidget(), box(8));
    box(18)->setFocus();
    fx.Key(Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), box(1));
    // A rank above 18 is not taken: "19" leaves the 1 waiting.
    fx.Type("19");
    QCOMPARE(holder.GetAnswer(1, 1), 1);
    fx.Type("0");
    QCOMPARE(holder.GetAnswer(1, 1), 10);
  }

  void genderAlternativeAndGermanTexts() {
    {
      TPagesFixture fx;
      TScoreAxioInst holder;
      auto items = fx.Items("AXIO");
      TAxioPages form(holder, *items, fx.Context(), nullptr);
      form.ShowPage(44, false);
      form.SetMale(true);
      QVERIFY(form.findChild<QLabel*>("Part11Lbl")->text().startsWith("As a salesman,"));
      form.SetMale(false);
      QVERIFY(form.findChild<QLabel*>("Part11Lbl")->text().startsWith("As a saleswoman,"));
      form.ShowWarning(2);
      const QStringList builtIn = TPagesFixture::Texts(form);
      QCOMPARE(TPagesFixture::Unnamed(form), 0);
      form.Localize();
      QCOMPARE(TPagesFixture::Texts(form), builtIn);
    }
    TPagesFixture fx("GR");
    TScoreAxioInst holder;
    auto items = fx.Items("AXIO");
    TAxioPages form(holder, *items, fx.Context(), nullptr);
    form.ShowWarning(4);
    QCOMPARE(form.findChild<QLabel*>("WarningTitleLbl")->text(),
             QString::fromUtf8("Widersprüchliches Profil 4"));
    QCOMPARE(form.WarningProfile(), 4);
  }
};

QTEST_MAIN(WizAxioPagesTest)
#include "WizAxioPagesTest.moc"
