// The sample reports dialog offscreen: the stored choice preselected, OK
// storing it and handing the print dialog a one-record selection of the
// sample (the sample's program, sex and print-language name), Cancel leaving
// everything as it was; the English and German windows.

#include "group/ui/rptSampFm.h"

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "GroupStation.h"
#include "records/CrcU.h"
#include "records/ScoreBlock.h"
#include "records/ScoreTEK.h"
#include "store/VtaIter.h"
#include "support/AcceleratorCheck.h"
#include "support/WindowCheck.h"

namespace {

using groupui::TSampleRptContext;
using groupui::TSampleRptDlg;

// What the print dialog was handed.
struct THanded {
  // Calls counts how often the print callback ran. Parent is the widget it was given. Images
  // holds, in order, each record of the handed selection that could be reached and read.
  int Calls = 0;
  QWidget* Parent = nullptr;
  std::vector<TRecImage> Images;
};

// Context() builds the dialog's context from the station's Settings, with a print callback that
// records into Handed and opens no print dialog. Store and Option read and write the
// REPORT_OPTIONS section of those settings.
struct TStation : grouptest::TStation {
  THanded Handed;

  TSampleRptContext Context() {
    return groupui::SampleRptContextOf(
        *Settings, [this](QWidget* parent, std::shared_ptr<store::TRecIterator> selection) {
          ++Handed.Calls;
          Handed.Parent = parent;
          // The selection is moved to First() before the walk. Then GoTo(n) runs for n from 1 to
          // Count(). A record that cannot be reached or read is skipped, so Images can end up
          // shorter than Count().
          selection->First();
          for (int32_t n = 1; n <= selection->Count(); ++n) {
            TRecImage image;
            if (selection->GoTo(n) && selection->GetRecord(image)) Handed.Images.push_back(image);
          }
        });
  }
  void Store(const char* key, const std::string& value) {
    // Only the working options are written, before the dialog is built, so the dialog finds the
    // stored choice in the working store.
    Settings->WorkingOptions().WriteString("REPORT_OPTIONS", key, value);
  }
  std::string Option(bool file, const char* key) {
    TOptions& o = file ? Settings->Options() : Settings->WorkingOptions();
    return o.ReadString("REPORT_OPTIONS", key, "<none>");
  }
};

void Show(QDialog& d) {
  // The test waits until the dialog is the active window so that QTest key clicks reach it. A
  // QVERIFY failure here only returns from Show; the test itself goes on, with the failure
  // recorded.
  d.show();
  QApplication::setActiveWindow(&d);
  QVERIFY(QTest::qWaitForWindowActive(&d));
}

int ProgramAt(const TSampleRptDlg& d, int row) {
  // Each list item carries its program number as Qt::UserRole data, so a row is checked by that
  // number and not by its text.
  return d.ProgramList()->item(row)->data(Qt::UserRole).toInt();
}

}  // namespace

class RptSampFmTest : public QObject {
  Q_OBJECT
 private slots:
  // The list is the catalogue's, in its order; the stored program and gender
  // come up chosen, an unknown or missing program leaves the first chosen.
  void StoredChoiceIsPreselected_data() {
    // An empty program or male string means nothing is stored under that key. Expected 0 means the
    // number of the first catalogue entry, whatever it is.
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("male");
    QTest::addColumn<int>("expected");  // 0: the first entry
    QTest::addColumn<bool>("maleChecked");
    // With nothing stored, male comes up checked. So a missing LASTSAMP_MALE counts as male, while
    // "0" gives female.
    QTest::newRow("nothing stored") << ""
                                    << "" << 0 << true;
    QTest::newRow("243 female") << "243"
                                << "0" << 243 << false;
    QTest::newRow("73 male") << "73"
                             << "1" << 73 << true;
    // Program 9999 is not in the catalogue, so the current row must fall back to the first entry,
    // while the stored "0" still selects female.
    QTest::newRow("unknown program") << "9999"
                                     << "0" << 0 << false;
  }
  void StoredChoiceIsPreselected() {
    QFETCH(QString, program);
    QFETCH(QString, male);
    QFETCH(int, expected);
    QFETCH(bool, maleChecked);
    TStation st;
    if (!program.isEmpty()) st.Store("LASTSAMP_NO", program.toStdString());
    if (!male.isEmpty()) st.Store("LASTSAMP_MALE", male.toStdString());
    TSampleRptDlg d(st.Context());
    const TProgList& programs = *RegisteredProgramList(*st.Settings);
    // The rows are compared one by one with the registered program list: same count, same order,
    // names converted with FromAnsi, same numbers.
    QCOMPARE(d.ProgramList()->count(), programs.Count());
    for (int i = 0; i < programs.Count(); ++i) {
      QCOMPARE(d.ProgramList()->item(i)->text(), configui::FromAnsi(programs.Item(i).Name));
      QCOMPARE(ProgramAt(d, i), int(programs.Item(i).Number));
    }
    QCOMPARE(ProgramAt(d, d.ProgramList()->currentRow()),
             expected == 0 ? int(programs.Item(0).Number) : expected);
    QCOMPARE(d.MaleRadio()->isChecked(), maleChecked);
    QCOMPARE(d.FemaleRadio()->isChecked(), !maleChecked);
  }

  // By keyboard: the list takes the arrows, Alt+F the gender, Enter is OK.
  // The choice goes to both option stores and the print dialog gets the
  // sample alone, made for the print language.
  void OkStoresTheChoiceAndHandsOverTheSample_data() {
    // printLanguage goes to LANG/Print in the working options. first is the first name the sample
    // record is expected to carry when built for that print language.
    QTest::addColumn<int>("printLanguage");
    QTest::addColumn<QString>("first");
    QTest::newRow("US") << 0 << QString("Laura");
    QTest::newRow("5") << 5 << QString("Sophie");
    QTest::newRow("19") << 19 << QString("Katalin");
  }
  void OkStoresTheChoiceAndHandsOverTheSample() {
    QFETCH(int, printLanguage);
    QFETCH(QString, first);
    TStation st;
    LoadTEKKeys(*st.Settings);
    st.Store("LASTSAMP_NO", "243");
    st.Settings->WorkingOptions().WriteInteger("LANG", "Print", printLanguage);
    // owner is the dialog's parent; the check below expects it to be the very widget handed to the
    // print callback.
    QWidget owner;
    TSampleRptDlg d(st.Context(), &owner);
    Show(d);
    // Down from 243 to the next program of the list.
    const int row = d.ProgramList()->currentRow();
    QVERIFY(row + 1 < d.ProgramList()->count());
    QTest::keyClick(d.ProgramList(), Qt::Key_Down);
    const int program = ProgramAt(d, row + 1);
    // Alt+F is the mnemonic of the female radio ("&Female" in the English window).
    QTest::keyClick(&d, Qt::Key_F, Qt::AltModifier);
    QTRY_VERIFY(d.FemaleRadio()->isChecked());  // a mnemonic clicks after a moment
    // Return goes to whichever widget has focus, so the dialog is accepted through its default
    // button, as a user would do it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QCOMPARE(st.Handed.Calls, 1);
    QCOMPARE(st.Handed.Parent, &owner);
    QCOMPARE(int(st.Handed.Images.size()), 1);
    const TRecImage& sample = st.Handed.Images[0];
    QCOMPARE(int(sample.ProgNo()), program);
    // Sex 0 is the female choice just made. The handed record's kind is 0.
    QCOMPARE(int(sample.Sex()), 0);
    QCOMPARE(int(sample.Kind()), 0);
    QCOMPARE(QString::fromStdU16String(sample.TextUnits(RecOffset::kFirstName, 15)), first);
    // The CRC is checked on a copy whose kind is set to kKindRespondent, since the handed image
    // itself keeps kind 0.
    TRecImage sealed = sample;
    sealed.SetKind(kKindRespondent);
    QVERIFY(CrcU::VerifyRecord(sealed));
    // The choice must reach both the option file (true) and the working options (false), as
    // strings: the program number and "0" for female.
    for (const bool file : {true, false}) {
      QCOMPARE(st.Option(file, "LASTSAMP_NO"), std::to_string(program));
      QCOMPARE(st.Option(file, "LASTSAMP_MALE"), std::string("0"));
    }
  }

  // The sales-situation sample carries the answers of the registered key.
  void SalesSituationSampleHasAnswers() {
    TStation st;
    LoadTEKKeys(*st.Settings);
    st.Store("LASTSAMP_NO", "73");
    TSampleRptDlg d(st.Context());
    Show(d);
    // OK is clicked by its object name "OkBtn", without changing the stored program 73.
    QTest::mouseClick(d.findChild<QPushButton*>("OkBtn"), Qt::LeftButton);
    QCOMPARE(int(st.Handed.Images.size()), 1);
    const TTEKKey* key = FindTEKKey(st.Settings->ObjectRegistry(), 73);
    QVERIFY(key != nullptr && key->FrameCount() > 0);
    // Frame 1 ranks 2, 3, 4, 1: ranks minus one, two bits each.
    QCOMPARE(int(st.Handed.Images[0].U8(BlockOffset::kTEKAnswers)), 0x6C);
    // The results byte at this offset must be non-zero, so the sample carries results and not only
    // answers.
    QVERIFY(st.Handed.Images[0].U8(BlockOffset::kTEKResults + 8 * 3 +
                                   static_cast<std::size_t>(key->CategoryCount())) > 0);
  }

  // Escape: nothing handed over, nothing stored.
  void CancelChangesNothing() {
    TStation st;
    TSampleRptDlg d(st.Context());
    Show(d);
    QTest::keyClick(d.ProgramList(), Qt::Key_Down);
    QTest::keyClick(&d, Qt::Key_F, Qt::AltModifier);
    QTRY_VERIFY(d.FemaleRadio()->isChecked());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QCOMPARE(d.result(), int(QDialog::Rejected));
    QCOMPARE(st.Handed.Calls, 0);
    for (const bool file : {true, false}) {
      QCOMPARE(st.Option(file, "LASTSAMP_NO"), std::string("<none>"));
      QCOMPARE(st.Option(file, "LASTSAMP_MALE"), std::string("<none>"));
    }
  }

  void EnglishAndGermanWindows_data() {
    // language is the code passed to Switch and to the accelerator check. caption and female are
    // the expected texts in that language, the radio text keeping its & mnemonic.
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("female");
    QTest::newRow("English") << "US"
                             << "Sample Reports"
                             << "&Female";
    QTest::newRow("German") << "GR"
                            << "Beispielberichte"
                            << "&Weiblich";
  }
  void EnglishAndGermanWindows() {
    QFETCH(QString, language);
    QFETCH(QString, caption);
    QFETCH(QString, female);
    TStation st;
    st.Switch(language.toStdString().c_str());
    TSampleRptDlg d(st.Context());
    Show(d);
    QCOMPARE(d.windowTitle(), caption);
    QCOMPARE(d.FemaleRadio()->text(), female);
    // Each text that does not fit its widget is one line of faults. All of them are printed if any
    // is found.
    const QStringList faults = testsupport::ClippedTexts(d);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    // The accelerator faults are checked for the switched language, since mnemonics differ between
    // "&Female" and "&Weiblich".
    const QStringList keys =
        testsupport::DialogAcceleratorFaults(&d, language.toStdString().c_str());
    QVERIFY2(keys.isEmpty(), qPrintable(keys.join('\n')));
    // A screenshot is saved under VTA_SHOT_DIR, named by the lower-cased code, e.g.
    // group-ui-rptsamp-gr.png. A failed save fails the test.
    QVERIFY(
        d.grab().save(QString(VTA_SHOT_DIR) + "/group-ui-rptsamp-" + language.toLower() + ".png"));
  }
};

QTEST_MAIN(RptSampFmTest)
#include "rptSampFmTest.moc"
