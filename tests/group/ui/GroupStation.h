#pragma once
// What the group windows' tests share: a copy of the demo installation with
// its settings and database, and the message boxes a window shows.

#include <QMessageBox>
#include <QPageSize>
#include <QPrinter>
#include <QString>
#include <QTest>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "config/ImpLang.h"
#include "config/Startup.h"
#include "config/ui/QtTranslation.h"
#include "config/ui/UiText.h"
#include "platform/CodePage.h"
#include "records/Progs.h"
#include "render/ui/PrintJob.h"
#include "render/ui/RunPrinter.h"
#include "report/RptBase.h"
#include "store/VtaDB.h"
#include "store/VtaIter.h"
#include "support/StationSource.h"
#include "support/TempDir.h"

namespace grouptest {

struct TStation {
  testsupport::TTempDir Dir;
  std::unique_ptr<TSettings> Settings;
  std::unique_ptr<store::TVtaDB> DB;
  std::unique_ptr<store::TVtaIterator> Iterator;

  TStation() {
    std::filesystem::copy(VTA_DEMO_HOME, Dir.Path(),
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing);
    TStartupHooks hooks;
    hooks.LoadPrograms = LoadProgramList;
    Settings = std::make_unique<TSettings>(testsupport::StationSource(Dir.Path()), hooks);
    Settings->LoadMessages();
  }

  // The copy's database, opened on first use.
  store::TVtaDB& Database() {
    if (!DB) {
      store::TVtaDB::TOptions options;
      options.SemaphorePath = Dir.File("VANTORA.LOK");
      DB = std::make_unique<store::TVtaDB>(Settings->Config().Resolve("DATABASE"),
                                           Settings->Options().DbCodePage(), options);
    }
    return *DB;
  }

  // Every respondent, in name order.
  store::TRecIterator* Everyone() {
    if (!Iterator)
      Iterator = std::make_unique<store::TVtaIterator>(Database().QueryByKey(store::kKeyName));
    return Iterator.get();
  }

  // The report context the windows are given.
  report::TConfigInfo ReportInfo() const {
    report::TConfigInfo info;
    info.ProgramDir = Settings->Config().ProgramDir();
    info.DbCodePage = &platform::TCodePage::Ansi();
    info.Konst = &Settings->Konst();
    return info;
  }

  void Switch(const char* language) {
    QVERIFY(SwitchScreenLanguage(Settings->Languages(), *Settings->Loc(), Settings->Options(),
                                 &Settings->WorkingOptions(), language));
  }
};

// While it lives, the run's printer is a PDF printer (Letter, 300 dpi) whose
// jobs land as files in `folder`.
struct TPrintToFolder {
  QPrinter Printer{QPrinter::HighResolution};
  explicit TPrintToFolder(const std::string& folder) {
    Printer.setOutputFormat(QPrinter::PdfFormat);
    Printer.setResolution(300);
    Printer.setPageSize(QPageSize(QPageSize::Letter));
    render::SetRunPrinter(&Printer);
    renderui::TPrintJob::SendJobsToFolderForTesting(QString::fromStdString(folder));
  }
  ~TPrintToFolder() {
    renderui::TPrintJob::SendJobsToFolderForTesting({});
    render::ResetRunPrinter();
  }
  TPrintToFolder(const TPrintToFolder&) = delete;
  TPrintToFolder& operator=(const TPrintToFolder&) = delete;
};

// The message boxes shown; questions answered with `Answer`, the others OK.
struct TBoxes {
  std::vector<std::pair<configui::TBoxKind, QString>> Shown;
  int Answer = QMessageBox::Yes;
  TBoxes() {
    configui::SetMessageBoxForTesting([this](QWidget*, configui::TBoxKind kind, const QString& t) {
      Shown.emplace_back(kind, t);
      return kind == configui::TBoxKind::YesNo || kind == configui::TBoxKind::YesNoDefaultNo ||
                     kind == configui::TBoxKind::YesNoCancel
                 ? Answer
                 : int(QMessageBox::Ok);
    });
  }
  ~TBoxes() { configui::SetMessageBoxForTesting({}); }
  TBoxes(const TBoxes&) = delete;
  TBoxes& operator=(const TBoxes&) = delete;
  QString Last() const { return Shown.empty() ? QString() : Shown.back().second; }
};

}  // namespace grouptest
