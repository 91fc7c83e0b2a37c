// The Executive Summary window on the offscreen platform, over a copy of the
// demo installation: Layout Order only with Four up, the choices stored back
// on closing, the selection rule's message, four-up printing into a PDF read
// back with pdftotext -bbox (the second page below the first with Down, to
// its right with Across), and the English and German windows, also saved as
// pictures (group-ui-rptbrexsumfm-*.png in the test's build folder).

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QPageSize>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTest>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "group/ui/GroupStation.h"
#include "group/ui/RptBrExSumFm.h"
#include "records/Progs.h"
#include "render/ui/PrPreview.h"
#include "render/ui/PrintJob.h"
#include "render/ui/RunPrinter.h"
#include "store/VtaIter.h"
#include "support/RunProgram.h"
#include "support/WindowCheck.h"

namespace {

namespace fs = std::filesystem;
using grouptest::TBoxes;
using groupui::TBrExSumForm;

// Images held in memory, in the order given.
class TImages : public store::TRecIterator {
 public:
  // Holds copies of the images; `at_` is a zero-based position, while `GoTo` takes a one-based
  // number. A new iterator already stands on the first image, so `GetRecord` works before any
  // `First`.
  explicit TImages(std::vector<TRecImage> images) : images_(std::move(images)) {}
  void First() override { at_ = 0; }
  // With no images this sets `at_` to -1, and `GetRecord` then returns false.
  void Last() override { at_ = Count() - 1; }
  bool IsFirst() const override { return at_ == 0; }
  bool IsLast() const override { return at_ + 1 == Count(); }
  // Moves back only from a position above the first and returns whether it moved; on the first
  // image it returns false and stays put.
  bool Prior() override { return at_ > 0 && --at_ >= 0; }
  // Advances only when a later image exists and returns whether it moved; on the last image it
  // returns false and stays put.
  bool Next() override { return at_ + 1 < Count() && ++at_ > 0; }
  bool GetRecord(TRecImage& image) override {
    // Any position outside 0..Count()-1 reads nothing, which covers an empty list and the -1 that
    // `Last` leaves on one.
    if (at_ < 0 || at_ >= Count()) return false;
    image = images_[static_cast<size_t>(at_)];
    return true;
  }
  // One-based: GoTo(1) puts `at_` at 0 and GoTo(Count()) on the last image. A number outside that
  // range returns false and leaves the position unchanged.
  bool GoTo(int32_t n) override {
    if (n < 1 || n > Count()) return false;
    at_ = n - 1;
    return true;
  }
  int32_t Count() const override { return static_cast<int32_t>(images_.size()); }

 private:
  std::vector<TRecImage> images_;
  int32_t at_ = 0;
};

// Adds to the shared station the record lookups and window context that this window's tests need.
struct TStation : grouptest::TStation {
  // Victoria Hale's records by program.
  std::map<int, TRecImage> Hale() {
    std::map<int, TRecImage> found;
    store::TRecIterator* all = Everyone();
    TRecImage image;
    // Walks every respondent by one-based `GoTo`, reading each record that it reaches.
    for (int32_t i = 1; i <= all->Count(); ++i) {
      if (all->GoTo(i) && all->GetRecord(image) && image.LastName() == "Hale" &&
          image.FirstName() == "Victoria") {
        // Keyed by program number, so a later record of the same program replaces an earlier one.
        // `SelectionRule` expects exactly four keys.
        found[image.ProgNo()] = image;
      }
    }
    return found;
  }
  // Bundles the settings, report context, registered programs and the iterator that the window
  // takes its records from. The caller keeps ownership of the iterator.
  groupui::TExSumContext Context(store::TRecIterator* iterator) {
    groupui::TExSumContext c;
    c.Settings = Settings.get();
    c.ReportContext = ReportInfo();
    c.Programs = RegisteredProgramList(*Settings);
    c.Iterator = iterator;
    return c;
  }
  std::string Option(bool file, const char* key) {
    // `file` true reads the stored options and false reads the working ones.
    TOptions& o = file ? Settings->Options() : Settings->WorkingOptions();
    return o.ReadString("REPORT_OPTIONS", key, "<none>");
  }
};

// The words of pdftotext -bbox on the first sheet: text -> (xMin, yMin).
std::multimap<std::string, std::pair<double, double>> FirstSheetWords(const std::string& pdf) {
  // `-f 1 -l 1` limits the output to the first page, and "-" sends the bbox HTML to standard
  // output.
  const std::string html =
      testsupport::RunProgram({PDFTOTEXT, "-bbox", "-f", "1", "-l", "1", pdf, "-"}).Out;
  std::multimap<std::string, std::pair<double, double>> words;
  // The groups are xMin, yMin and the word's text. A word tag whose attributes come in another
  // order is not matched.
  const std::regex word(R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)"[^>]*>([^<]*)</word>)re");
  for (auto it = std::sregex_iterator(html.begin(), html.end(), word); it != std::sregex_iterator();
       ++it) {
    // A multimap keeps repeated words, and `find` later picks one of them. Example: a word tag
    // with xMin="72.0" yMin="90.5" and text BEHAVIOR is stored as BEHAVIOR -> (72.0, 90.5).
    words.emplace((*it)[3].str(), std::make_pair(std::stod((*it)[1]), std::stod((*it)[2])));
  }
  return words;
}

}  // namespace

class RptBrExSumFmTest : public QObject {
  Q_OBJECT

 private slots:
  void LayoutOrderOnlyWithFourUp() {
    TStation st;
    // Written to the working options before the window is built, so the window opens unchecked and
    // with Across selected.
    st.Settings->WorkingOptions().WriteBool("REPORT_OPTIONS", "EXSUM4UP", false);
    st.Settings->WorkingOptions().WriteInteger("REPORT_OPTIONS", "EXSUM4DOWN", 0);
    TBrExSumForm d(st.Context(st.Everyone()));
    QVERIFY(!d.FourUpBox()->isChecked());
    QVERIFY(d.AcrossRadio()->isChecked());
    // The layout choice follows the Four up box both ways, including back to disabled.
    QVERIFY(!d.LayoutGroup()->isEnabled());
    d.FourUpBox()->setChecked(true);
    QVERIFY(d.LayoutGroup()->isEnabled());
    d.FourUpBox()->setChecked(false);
    QVERIFY(!d.LayoutGroup()->isEnabled());
  }

  // Defaults four up and Down; the choices go to both stores when the window
  // closes, by Cancel as by Escape.
  void ChoicesStoredOnClose() {
    TStation st;
    // Both closing routes run on one station. After each pass, the working store is reset to Down,
    // so the next pass again opens on Down.
    for (const bool escape : {false, true}) {
      TBrExSumForm d(st.Context(st.Everyone()));
      QVERIFY(d.FourUpBox()->isChecked());
      QVERIFY(d.DownRadio()->isChecked());
      d.AcrossRadio()->setChecked(true);
      d.show();
      if (escape) {
        QTest::keyClick(&d, Qt::Key_Escape);
      } else {
        d.CancelButton()->click();
      }
      QVERIFY(!d.isVisible());
      // Both the stored file and the working options must hold the choice.
      for (const bool file : {true, false}) {
        QCOMPARE(st.Option(file, "EXSUM4UP"), std::string("1"));
        QCOMPARE(st.Option(file, "EXSUM4DOWN"), std::string("0"));
      }
      st.Settings->WorkingOptions().WriteInteger("REPORT_OPTIONS", "EXSUM4DOWN", 1);
    }
    // Unchecking Four up and rejecting stores 0 for four-up, while the layout stays at 1 because
    // Down is still selected.
    TBrExSumForm d(st.Context(st.Everyone()));
    d.FourUpBox()->setChecked(false);
    d.reject();
    QCOMPARE(st.Option(true, "EXSUM4UP"), std::string("0"));
    QCOMPARE(st.Option(true, "EXSUM4DOWN"), std::string("1"));
  }

  void SelectionRule() {
    TStation st;
    std::map<int, TRecImage> hale = st.Hale();
    QCOMPARE(hale.size(), std::size_t{4});
    const TProgList* programs = RegisteredProgramList(*st.Settings);
    // `four` holds one record of each program in mixed order. `three` lacks one. `twoValues` has
    // four records but repeats one program and lacks another, so the rule is about one of each and
    // not about the count.
    TImages four({hale[1], hale[243], hale[73], hale[724]});
    TImages three({hale[1], hale[243], hale[73]});
    TImages twoValues({hale[1], hale[243], hale[243], hale[724]});
    TBoxes boxes;
    // No parent widget is given. Passing must show no box at all.
    QVERIFY(groupui::SellingSummarySelectionOk(nullptr, *st.Settings, four, programs));
    QVERIFY(boxes.Shown.empty());
    for (TImages* wrong : {&three, &twoValues}) {
      QVERIFY(!groupui::SellingSummarySelectionOk(nullptr, *st.Settings, *wrong, programs));
      QCOMPARE(boxes.Last(), QString("This report requires one each of Behavior, Values, TEK and "
                                     "VESK Selling Attitude reports."));
    }
  }

  // Four up through the printing window: the first sheet holds the first
  // pages; the attitude page sits below the behaviour page (Down) or to its
  // right (Across).
  void FourUpOnTheSheet() {
    TStation st;
    std::map<int, TRecImage> hale = st.Hale();
    const std::string jobs = st.Dir.File("jobs");
    fs::create_directories(jobs);
    // The guard lives for the whole loop, so both passes print into `jobs`, and it restores the
    // run's printer afterwards.
    const grouptest::TPrintToFolder printing(jobs);
    for (const bool down : {true, false}) {
      // Emptied on each pass, so the single file found belongs to this pass.
      for (const auto& entry : fs::directory_iterator(jobs)) fs::remove(entry.path());
      TImages four({hale[73], hale[1], hale[724], hale[243]});
      TBoxes boxes;
      TBrExSumForm d(st.Context(&four));
      d.FourUpBox()->setChecked(true);
      (down ? d.DownRadio() : d.AcrossRadio())->setChecked(true);
      // Success must also come without any message box. Otherwise the last box's text is reported.
      QVERIFY(d.PrintBtnClick());
      QVERIFY2(boxes.Shown.empty(), qPrintable(boxes.Last()));
      std::vector<std::string> written;
      for (const auto& entry : fs::directory_iterator(jobs)) written.push_back(entry.path());
      QCOMPARE(written.size(), std::size_t{1});
      // qpdf's `--check` exits with 0 only for a well-formed file.
      QCOMPARE(testsupport::RunProgram({QPDF, "--check", written[0]}).Code, 0);
      const auto words = FirstSheetWords(written[0]);
      const auto behaviour = words.find("BEHAVIOR");
      const auto values = words.find("ATTITUDE");
      QVERIFY(behaviour != words.end() && values != words.end());
      const auto [bx, by] = behaviour->second;
      const auto [vx, vy] = values->second;
      if (down) {
        // Down needs the attitude word more than 200 points below the behaviour word and within
        // 150 sideways. Example: BEHAVIOR at (72, 90) and ATTITUDE at (80, 420) pass.
        QVERIFY2(vy > by + 200 && std::abs(vx - bx) < 150,
                 qPrintable(QString("%1,%2 %3,%4").arg(bx).arg(by).arg(vx).arg(vy)));
      } else {
        // Across needs the attitude word more than 150 points to the right and within 150
        // vertically. Example: (72, 90) and (400, 95) pass.
        QVERIFY2(vx > bx + 150 && std::abs(vy - by) < 150,
                 qPrintable(QString("%1,%2 %3,%4").arg(bx).arg(by).arg(vx).arg(vy)));
      }
    }
  }

  // View renders the summary into a preview, the dialog's child.
  void ViewShowsTheSummary() {
    TStation st;
    std::map<int, TRecImage> hale = st.Hale();
    TImages four({hale[1], hale[243], hale[73], hale[724]});
    TBoxes boxes;
    TBrExSumForm d(st.Context(&four));
    renderui::TPrPreviewScr* preview = d.ViewBtnClick();
    QVERIFY(preview != nullptr);
    QVERIFY2(boxes.Shown.empty(), qPrintable(boxes.Last()));
    // At least one page for each of the four records.
    QVERIFY(preview->PageCount() >= 4);
    // Parented to the dialog, so the dialog's destruction also takes the preview with it.
    QCOMPARE(preview->parent(), &d);
    QVERIFY(preview->grab().save(QString(VTA_SHOT_DIR) + "/group-ui-rptbrexsumfm-preview.png"));
    preview->close();
  }

  void EnglishAndGermanWindows() {
    TStation st;
    for (const char* language : {"US", "GR"}) {
      // The language changes on the same station, and each window is built after the switch so
      // that it picks up the new texts.
      st.Switch(language);
      TBrExSumForm d(st.Context(st.Everyone()));
      d.show();
      QVERIFY(QTest::qWaitForWindowExposed(&d));
      const bool german = std::string(language) == "GR";
      // The German title has non-ASCII letters, so it is built from UTF-8.
      QCOMPARE(d.windowTitle(), german
                                    ? QString::fromUtf8("Zusammenfassung für die Geschäftsleitung")
                                    : QString("Executive Summary"));
      QCOMPARE(d.ViewButton()->text(), german ? QString("&Ansehen") : QString("&View"));
      const QStringList clipped = testsupport::ClippedTexts(d);
      QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join('\n')));
      // The language code is lower-cased in the file name, giving group-ui-rptbrexsumfm-us.png and
      // group-ui-rptbrexsumfm-gr.png.
      const QString name = QString("/group-ui-rptbrexsumfm-%1.png").arg(language).toLower();
      QVERIFY(d.grab().save(QString(VTA_SHOT_DIR) + name));
      d.reject();
    }
  }
};

QTEST_MAIN(RptBrExSumFmTest)
#include "RptBrExSumFmTest.moc"
