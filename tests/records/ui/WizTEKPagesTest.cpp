// The sales-situation pages offscreen, over the demo item file and key: the
// category page into the record's categories (kept through a language
// switch), as many frames as the program's key has, keyboard ranks, the
// refusals and the German texts.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "PagesTestSupport.h"
#include "records/ScoreTEK.h"
#include "records/ui/WizTEK.h"

using pagestest::TPagesFixture;
using wizui::TTEKPages;
using TStep = wizui::TWizPagesForm::TStep;

class WizTEKPagesTest : public QObject {
  Q_OBJECT

 private slots:
  void framesFollowTheProgramsKey() {
    TPagesFixture fx;
    const auto key = TTEKKey::FromFile(fx.Dir.Path() + "/System/TEKKEY.DAT", 73);
    QCOMPARE(key->FrameCount(), 21);
    TScoreTEKInst holder(key.get());
    TTEKCategories categories;
    auto items = fx.Items("TEK");
    TTEKPages form(holder, categories, *items, fx.Context(), nullptr);
    fx.Watch(form);
    fx.Show(form);
    for (int page : {15, 16, 17}) QVERIFY(form.OwnsPage(page));
    QVERIFY(!form.OwnsPage(18));
    form.ShowPage(17, false);
    fx.TakeCommands();
    QCOMPARE(form.findChild<QLabel*>("Stem1Lbl")->text(),
             QString::fromStdString(items->Item(1, 1)));
    QCOMPARE(form.findChild<QLabel*>("Part4Lbl")->text(),
             QString::fromStdString(items->Item(1, 5)));
    fx.Type("4\n");
    QCOMPARE(fx.Boxes,
             std::vector<QString>{"Please answer this item completely before you go on."});
    for (int f = 1; f <= key->FrameCount(); ++f) {
      QCOMPARE(form.CurrentItem(), f);
      if (f == 1) {
        // The refused 4 stays with the first answer, the focus on the second.
        fx.Type("21");  // the last answer takes rank 3 by itself
        fx.Shot(form, "WizTEK-frames");
      } else {
        fx.Type("2134");
      }
      fx.Type("\n");
    }
    QCOMPARE(fx.Steps.back(), TStep::Leave);
    QCOMPARE(form.CurrentItem(), 21);
    QVERIFY(holder.AllComplete());
    QCOMPARE(fx.Commands.right(3), QString("FFN"));
    QCOMPARE(holder.Ranks(1), (TScoreTEKInst::TItem{4, 2, 1, 3}));
    for (int f = 2; f <= 21; ++f) QCOMPARE(holder.Ranks(f), (TScoreTEKInst::TItem{2, 1, 3, 4}));
    // Without a key there are no frames to answer.
    TScoreTEKInst empty;
    TTEKPages none(empty, categories, *items, fx.Context(), nullptr);
    none.ShowPage(17, false);
    QCOMPARE(empty.ItemCount(), 0);
    QCOMPARE(none.Next(), TStep::Leave);
    QCOMPARE(none.JumpToEndAndNext(), TStep::Leave);
    QCOMPARE(none.Back(), TStep::Leave);
  }

  void categoriesAreStoredAndSurviveALanguageSwitch() {
    TPagesFixture fx("GR");
    TScoreTEKInst holder;
    TTEKCategories categories;
    categories.GrossIncome = 3;
    auto items = fx.Items("TEK");
    TTEKPages form(holder, categories, *items, fx.Context(), nullptr);
    fx.Watch(form);
    fx.Show(form);
    form.ShowPage(15, false);
    auto* years = form.findChild<QComboBox*>("YearsCB");
    auto* income = form.findChild<QComboBox*>("IncomeCB");
    QCOMPARE(years->itemText(0), QString("Unbekannt"));
    QCOMPARE(income->currentIndex(), 3);
    QCOMPARE(form.findChild<QLabel*>("CompensationLbl")->text(), QString::fromUtf8("&Vergütung:"));
    QCOMPARE(items->Language(), std::string("GR"));
    years->setFocus();
    fx.Key(Qt::Key_Down);
    fx.Key(Qt::Key_Down);
    QCOMPARE(categories.YearsOfExperience, uint8_t(2));
    form.findChild<QComboBox*>("CompensationCB")->setCurrentIndex(5);
    form.findChild<QComboBox*>("ProductsCB")->setCurrentIndex(2);
    QCOMPARE(form.Next(), TStep::Leave);
    QCOMPARE(categories, (TTEKCategories{2, 3, 2, 5}));
    fx.Shot(form, "WizTEK-category-GR");
    // The drop-downs get their lists again: the choices stay.
    fx.Settings->Languages().ImportLanguages("US;US;US", false);
    form.Localize();
    QCOMPARE(years->itemText(0), QString("Unknown"));
    QCOMPARE(years->currentIndex(), 2);
    QCOMPARE(categories, (TTEKCategories{2, 3, 2, 5}));
    const QStringList english = TPagesFixture::Texts(form);
    TPagesFixture us;
    TTEKPages builtIn(holder, categories, *items, us.Context(), nullptr);
    builtIn.ReloadTexts();
    QCOMPARE(TPagesFixture::Unnamed(builtIn), 0);
    QCOMPARE(TPagesFixture::Texts(builtIn), english);
  }
};

QTEST_MAIN(WizTEKPagesTest)
#include "WizTEKPagesTest.moc"
