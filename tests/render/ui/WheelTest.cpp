// The wheel position selector offscreen: where each position's box lies (its
// style column, checked against the wheel's sectors in records), typing
// commands, clicking style names, Tab and Space, the sets in and out and
// IsChanged. The control is saved as PNGs beside the test program.

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include "records/DerivedWheel.h"
#include "render/ui/Wheel.h"

using renderui::TWheelBox;

namespace {

// Both ends are included, so Range(1, 60) holds 60 numbers; if from is greater than to, the set is
// empty.
std::set<int> Range(int from, int to) {
  std::set<int> s;
  for (int i = from; i <= to; ++i) s.insert(i);
  return s;
}

// Looks the box up by its object name "Position<n>". A missing box ends the whole run through
// qFatal instead of returning null, so callers can dereference the result without a check.
QCheckBox* Box(QWidget& w, int number) {
  auto* box = w.findChild<QCheckBox*>(QString("Position%1").arg(number));
  if (box == nullptr) qFatal("no box %d", number);
  return box;
}
// Style labels are numbered from 0: Style7 reads "IMPLEMENTOR", and the tests use indices 0 to 7.
QLabel* Style(QWidget& w, int style) {
  auto* label = w.findChild<QLabel*>(QString("Style%1").arg(style));
  if (label == nullptr) qFatal("no style label %d", style);
  return label;
}

// Keys go where a user's would: to the widget holding the focus. "\n" is
// Enter, "\b" backspace.
void Type(const QString& keys) {
  // The focus widget is fetched again for every character because a key can move the focus. The
  // first letter typed on a box hands the focus to the input field. On failure, QVERIFY returns
  // only from this helper, so the calling test carries on to its own checks.
  for (const QChar c : keys) {
    QWidget* target = QApplication::focusWidget();
    QVERIFY(target != nullptr);
    if (c == '\n')
      QTest::keyClick(target, Qt::Key_Return);
    else if (c == '\b')
      QTest::keyClick(target, Qt::Key_Backspace);
    else
      QTest::keyClick(target, c.toLatin1());
  }
}

// Saves to VTA_SHOT_DIR/<name>.png. A failed save fails the current test row, but only this helper
// returns early.
void Shot(QWidget& w, const char* name) {
  QVERIFY(w.grab().save(QString(VTA_SHOT_DIR) + "/" + name + ".png"));
}

}  // namespace

// Qt Test calls init before each test function and each data row, and cleanup after it, so every
// case starts with a new, unticked wheel.
class TWheelTest : public QObject {
  Q_OBJECT

  std::unique_ptr<TWheelBox> wheel_;

  // Key clicks reach a widget only while its window is active, so the test waits for activation
  // before setting the focus. Focus given to the wheel must land on box 1, because Type and the
  // Tab test start from there.
  void Activate() {
    wheel_->show();
    QApplication::setActiveWindow(wheel_.get());
    wheel_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(wheel_.get()));
    wheel_->setFocus();
    QVERIFY(Box(*wheel_, 1)->hasFocus());
  }

 private slots:
  void init() {
    wheel_ = std::make_unique<TWheelBox>();
    wheel_->SetTitle("Natural style");
    Activate();
  }
  // Destroying the wheel here keeps the ticks, title and names of one row out of the next.
  void cleanup() { wheel_.reset(); }

  // The default and smallest sizes are asked of a separate, never-shown TWheelBox, so they match
  // what the fixture's wheel would report at the same settings.
  void BoxesStandInTheirStylesColumn_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("default") << TWheelBox().sizeHint();
    QTest::newRow("smallest") << TWheelBox().minimumSizeHint();
    QTest::newRow("large") << QSize(700, 560);
  }
  void BoxesStandInTheirStylesColumn() {
    QFETCH(QSize, size);
    TWheelBox& w = *wheel_;
    w.resize(size);
    QCOMPARE(Style(w, 7)->text(), QString("IMPLEMENTOR"));
    // Boxes 9, 25 and 41 share box 8's x, which puts them in one style's column.
    for (int n : {9, 25, 41}) QCOMPARE(Box(w, n)->x(), Box(w, 8)->x());
    // Every position below its own style's name, as the wheel's sectors
    // have it; names and boxes inside the area, apart from each other and
    // wide and high enough for their texts.
    const QRect area = w.findChild<QWidget*>("BoxArea")->rect();
    // Holds every label and box geometry checked so far, so each new widget is tested for overlap
    // against all of the earlier ones.
    std::vector<QRect> seen;
    for (int k = 0; k < 8; ++k) {
      const QLabel* label = Style(w, k);
      QVERIFY(area.contains(label->geometry()));
      // The comparison is strict, so a text exactly as wide as its label fails.
      QVERIFY(label->fontMetrics().horizontalAdvance(label->text()) < label->width());
      for (const QRect& r : seen) QVERIFY(!r.intersects(label->geometry()));
      seen.push_back(label->geometry());
    }
    for (int n = 1; n <= 60; ++n) {
      QCheckBox* box = Box(w, n);
      QVERIFY(box->isVisible());
      QCOMPARE(box->text(), QString::number(n));
      // Derived::Sector is 1-based and the labels are 0-based. For example, box 8 lies in sector
      // 8, so it must sit under Style7.
      const int style = Derived::Sector(n) - 1;
      QCOMPARE(Style(w, style)->text(), QString(Derived::StyleName(style + 1)));
      const QLabel* label = Style(w, style);
      // Each box is indented exactly 40 pixels from its style's name.
      QCOMPARE(box->x(), label->x() + 40);
      QVERIFY(box->y() > label->y());
      QVERIFY(area.contains(box->geometry()));
      QVERIFY(box->sizeHint().width() <= box->width());
      QVERIFY(box->fontMetrics().height() <= box->height());
      for (const QRect& r : seen) QVERIFY(!r.intersects(box->geometry()));
      seen.push_back(box->geometry());
    }
    // The four styles without an eighth position show no box there.
    int hidden = 0;
    // Counts every hidden QCheckBox child, not only the Position boxes, so any other hidden check
    // box would change the total.
    for (QCheckBox* box : w.findChildren<QCheckBox*>())
      if (!box->isVisible()) ++hidden;
    QCOMPARE(hidden, 4);
    // The screenshot is taken only for the smallest row, with four boxes ticked so that ticked
    // boxes show in the picture.
    if (size == w.minimumSizeHint()) {
      w.SetPositions({2, 13, 45, 59});
      Shot(w, "WheelBox-small");
    }
  }

  void TypedCommands_data() {
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QList<int>>("ticked");
    const QList<int> conductor = {1, 10, 11, 26, 27, 42, 43, 57};
    QList<int> all;
    for (int i = 1; i <= 60; ++i) all << i;
    QTest::newRow("a number") << "9\n" << QList<int>{9};
    // Typing a number toggles its box, so entering it a second time unticks it again.
    QTest::newRow("a number twice") << "9\n9\n" << QList<int>{};
    QTest::newRow("leading zero") << "025\n" << QList<int>{25};
    // The command is case-insensitive. The field shows what is typed in upper case.
    QTest::newRow("all") << "ALL\n" << all;
    QTest::newRow("all in lower case") << "all\n" << all;
    QTest::newRow("all then none") << "ALL\nNONE\n" << QList<int>{};
    QTest::newRow("a style") << "conductor\n" << conductor;
    QTest::newRow("a style twice") << "CONDUCTOR\nCONDUCTOR\n" << QList<int>{};
    // Only exact names count: an extra letter or a shortened name ticks nothing.
    QTest::newRow("a longer word") << "CONDUCTORX\n" << QList<int>{};
    QTest::newRow("part of a name") << "CONDUCT\n" << QList<int>{};
    // Numbers outside 1..60 are ignored.
    QTest::newRow("no such box") << "61\n0\n" << QList<int>{};
    // Backspace removes the "2", leaving "9" to be entered.
    QTest::newRow("backspace") << "92\b\n" << QList<int>{9};
    // Characters other than digits and letters are dropped, so only "4" reaches the command.
    QTest::newRow("other keys swallowed") << "4-+.\n" << QList<int>{4};
  }
  void TypedCommands() {
    QFETCH(QString, keys);
    QFETCH(QList<int>, ticked);
    // The spy is attached before typing, so it catches every Changed emitted during the row.
    QSignalSpy changed(wheel_.get(), &TWheelBox::Changed);
    Type(keys);
    const std::set<int> expected(ticked.begin(), ticked.end());
    QCOMPARE(wheel_->Positions(), expected);
    // The row passes only when IsChanged and the emission of Changed agree, whichever way that is.
    QCOMPARE(wheel_->IsChanged(), !changed.isEmpty());
  }

  void InputShownWhileTyping() {
    auto* input = wheel_->findChild<QLineEdit*>("InputEdit");
    QVERIFY(!input->isVisible());
    Type("al");
    QVERIFY(input->isVisible());
    QVERIFY(input->hasFocus());
    QCOMPARE(input->text(), QString("AL"));
    // The field is 50 pixels wide and 4 pixels lower than the title panel.
    QCOMPARE(input->width(), 50);
    QCOMPARE(input->height(), wheel_->findChild<QLabel*>("TitlePanel")->height() - 4);
    Shot(*wheel_, "WheelBox-typing");
    // Leaving the field hides it and drops what was typed.
    QTest::keyClick(input, Qt::Key_Tab);
    QVERIFY(!input->isVisible());
    QVERIFY(!input->hasFocus());
    // Had "AL" been kept, this "L" would complete ALL and tick all 60 boxes. An empty set shows
    // the typed text was dropped.
    Type("L\n");
    QVERIFY(wheel_->Positions().empty());
    // Escape goes back to the box typing started from.
    Box(*wheel_, 30)->setFocus();
    Type("3");
    // The key goes to the current focus holder, which is the input field opened by "3".
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(Box(*wheel_, 30)->hasFocus());
    QVERIFY(!input->isVisible());
  }

  void SetPositionsTicksExactlyTheSet_data() {
    QTest::addColumn<QList<int>>("set");
    QTest::addColumn<QList<int>>("ticked");
    QTest::newRow("nothing on the wheel") << QList<int>{0, 61, 200} << QList<int>{};
    QTest::newRow("ends") << QList<int>{0, 1, 60, 61} << QList<int>{1, 60};
    // The rows are given out of order. Because a std::set is built from them, the order cannot
    // matter.
    QTest::newRow("a column") << QList<int>{8, 24, 9, 40, 25, 56, 41}
                              << QList<int>{8, 9, 24, 25, 40, 41, 56};
    QTest::newRow("empty") << QList<int>{} << QList<int>{};
  }
  void SetPositionsTicksExactlyTheSet() {
    QFETCH(QList<int>, set);
    QFETCH(QList<int>, ticked);
    // Every box is ticked first, so each row also proves that SetPositions unticks what its set
    // leaves out.
    Type("ALL\n");  // something to replace
    QVERIFY(wheel_->IsChanged());
    QSignalSpy changed(wheel_.get(), &TWheelBox::Changed);
    wheel_->SetPositions(std::set<int>(set.begin(), set.end()));
    QCOMPARE(wheel_->Positions(), std::set<int>(ticked.begin(), ticked.end()));
    // A set made through code becomes the new baseline: IsChanged is cleared and no Changed is
    // emitted.
    QVERIFY(!wheel_->IsChanged());
    QCOMPARE(changed.count(), 0);
  }

  void ClickingAStyleNameFlipsItsBoxes() {
    QSignalSpy changed(wheel_.get(), &TWheelBox::Changed);
    QLabel* implementor = Style(*wheel_, 7);
    QTest::mouseClick(implementor, Qt::LeftButton);
    QCOMPARE(wheel_->Positions(), (std::set<int>{8, 9, 24, 25, 40, 41, 56}));
    QVERIFY(wheel_->IsChanged());
    QCOMPARE(changed.count(), 1);
    QTest::mouseClick(implementor, Qt::LeftButton);
    QVERIFY(wheel_->Positions().empty());
    // A partly ticked style is ticked whole first.
    wheel_->SetPositions({3, 30});
    QTest::mouseClick(Style(*wheel_, 2), Qt::LeftButton);
    QCOMPARE(wheel_->Positions(), (std::set<int>{3, 14, 15, 30, 31, 46, 47, 58}));
    // The flag is set by the click even though SetPositions cleared it just before.
    QVERIFY(wheel_->IsChanged());
  }

  void IsChangedOnlyWhenTheSelectionChanges() {
    TWheelBox& w = *wheel_;
    QVERIFY(!w.IsChanged());
    w.SetPositions(Range(1, 60));
    // CheckAll on a fully ticked wheel changes nothing, so IsChanged stays false.
    w.CheckAll();  // already all ticked
    QVERIFY(!w.IsChanged());
    Type("CONDUCTORX\n");
    QVERIFY(!w.IsChanged());
    // Every box was ticked, so the click unticks box 33.
    QTest::mouseClick(Box(w, 33), Qt::LeftButton);
    QVERIFY(w.IsChanged());
    QCOMPARE(w.Positions(), [] {
      auto s = Range(1, 60);
      s.erase(33);
      return s;
    }());
    // The empty set is the new baseline, so the UncheckAll that follows has nothing to change.
    w.SetPositions({});
    QVERIFY(!w.IsChanged());
    w.UncheckAll();
    QVERIFY(!w.IsChanged());
    w.CheckAll();
    QVERIFY(w.IsChanged());
    QCOMPARE(w.Positions(), Range(1, 60));
  }

  void TabAndSpaceReachEveryBox() {
    // From the first box, Tab visits all 60 boxes (the hidden ones never)
    // and Space ticks the one holding the focus.
    std::set<QString> visited;
    for (int i = 0; i < 60; ++i) {
      QWidget* focused = QApplication::focusWidget();
      QVERIFY(focused != nullptr);
      visited.insert(focused->objectName());
      // Each name is visited once, so Space is pressed once and box 40 ends up as the only ticked
      // box.
      if (focused->objectName() == "Position40") QTest::keyClick(focused, Qt::Key_Space);
      QTest::keyClick(focused, Qt::Key_Tab);
    }
    // Sixty distinct names after sixty Tabs means no box was reached twice. Together with the next
    // check, it also means neither the input field nor a hidden box took the focus.
    QCOMPARE(int(visited.size()), 60);
    for (const QString& name : visited) QVERIFY(name.startsWith("Position"));
    QCOMPARE(wheel_->Positions(), std::set<int>{40});
    QVERIFY(wheel_->IsChanged());
  }

  void OwnNamesAndCommands() {
    TWheelBox& w = *wheel_;
    // Renames only style 0, keeping the other seven names.
    QStringList names = w.PieNames();
    names[0] = "DIRIGENT";
    w.SetPieNames(names);
    // Replaces the words for ALL and NONE.
    w.SetInputText({"ALLE", "KEINE"});
    QCOMPARE(Style(w, 0)->text(), QString("DIRIGENT"));
    Type("ALLE\n");
    QCOMPARE(w.Positions(), Range(1, 60));
    Type("DIRIGENT\n");
    // Every box was ticked, so the fully ticked style 0 is unticked as a whole: 60 minus its 8
    // boxes {1, 10, 11, 26, 27, 42, 43, 57} leaves 52.
    QCOMPARE(int(w.Positions().size()), 52);
    Type("KEINE\n");
    QVERIFY(w.Positions().empty());
    Type("ALL\n");  // the old command means nothing now
    QVERIFY(w.Positions().empty());
    w.SetTitle(QString(70, 'T'));
    // The title is cut to 63 characters: 70 'T's come back as 63.
    QCOMPARE(w.Title().size(), 63);
  }

  void ColoursOnSilver() {
    TWheelBox& w = *wheel_;
    w.SetPositions({1, 9, 25, 41, 18, 33, 60});
    const QImage img = w.grab().toImage();
    auto* area = w.findChild<QWidget*>("BoxArea");
    // The point (6, 6) inside BoxArea is mapped into the wheel's coordinates, because the grabbed
    // image is the whole wheel.
    const QPoint corner = area->mapTo(&w, QPoint(6, 6));
    QCOMPARE(img.pixelColor(corner), QColor(192, 192, 192));
    // Each style's name is written in its colour: some pixel of the label
    // comes close to it.
    const QColor colours[] = {{255, 0, 0}, {255, 0, 255}, {255, 255, 0}, {0, 128, 128},
                              {0, 128, 0}, {0, 255, 255}, {0, 0, 128},   {0, 0, 255}};
    for (int k = 0; k < 8; ++k) {
      const QLabel* label = Style(w, k);
      const QRect r(label->mapTo(&w, QPoint(0, 0)), label->size());
      bool found = false;
      // The scan stops at the first pixel within 40 of the colour on every channel. The margin
      // allows for antialiased text edges.
      for (int y = r.top(); y <= r.bottom() && !found; ++y)
        for (int x = r.left(); x <= r.right() && !found; ++x) {
          const QColor c = img.pixelColor(x, y);
          found = std::abs(c.red() - colours[k].red()) < 40 &&
                  std::abs(c.green() - colours[k].green()) < 40 &&
                  std::abs(c.blue() - colours[k].blue()) < 40;
        }
      // The failure message is the label's text, which names the style whose colour was not found.
      if (!found) QFAIL(qPrintable(label->text()));
    }
    Shot(w, "WheelBox-ticked");
    w.SetUseColor(false);
    // With colour off, the background at the same point is no longer silver.
    QVERIFY(w.grab().toImage().pixelColor(corner) != QColor(192, 192, 192));
    Shot(w, "WheelBox-no-colour");
  }
};

// QTEST_MAIN builds the QApplication and runs every private slot. The .moc include is needed
// because a Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TWheelTest)
#include "WheelTest.moc"
