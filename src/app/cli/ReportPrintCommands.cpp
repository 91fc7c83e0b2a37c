#include "app/cli/ReportPrintCommands.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <set>

#include "app/cli/CliSupport.h"
#include "app/cli/DbCommands.h"
#include "app/cli/PrintArgs.h"
#include "config/LangTable.h"
#include "config/Startup.h"
#include "group/Stds.h"
#include "interchange/XML.h"
#include "platform/CodePage.h"
#include "platform/Mail.h"
#include "platform/PathResolver.h"
#include "records/Progs.h"
#include "records/ScoreTEK.h"
#include "render/Pdf.h"
#include "render/RecordDevice.h"
#include "report/FullReport.h"
#include "report/PdfFiles.h"
#include "report/PrintSettings.h"
#include "report/RptContext.h"
#include "store/TagsDB.h"
#include "store/TagsU.h"
#include "store/VtaDB.h"
#include "store/VtaIter.h"

namespace cli {

namespace {

constexpr std::size_t kAnyCount = std::numeric_limits<std::size_t>::max() / 4;
constexpr std::string_view kTypes = "1, 4-7, 12-14, 21-23";

// A device that counts the pages it begins, so a report that drew none is
// told from one that did.
template <class Device>
class TPageCounting : public Device {
 public:
  explicit TPageCounting(int32_t& pages) : pages_(pages) {}

 protected:
  void PutBeginPage() override {
    ++pages_;
    Device::PutBeginPage();
  }

 private:
  int32_t& pages_;
};

using TReportArgs = TReportRequest;

TReportArgs ParseArgs(const std::vector<std::string>& given) {
  TReportArgs a;
  // --standard may be given once per type, so it is taken out before the walk
  // (which refuses a repeated option).
  std::vector<std::string> args;
  for (std::size_t i = 0; i < given.size(); ++i) {
    if (given[i] != "--standard") {
      args.push_back(given[i]);
      continue;
    }
    if (i + 1 >= given.size()) throw EUsage("--standard needs a value");
    const std::string standard = UpperAscii(given[++i]);
    if (standard != "DAD" && !IsRecIdText(standard)) {
      throw EUsage("--standard: '" + given[i] +
                   "' is neither dad nor a record identity (16 hex digits)");
    }
    a.Standards.push_back(standard);
  }
  WalkArgs(args, [&](const std::string& arg, const TArgValue& value) {
    if (arg == "--type") {
      a.Type = ParseReportType(value());
    } else if (arg == "--variants") {
      a.Variants = value();
      if (a.Variants.empty() || a.Variants.size() > 3 ||
          a.Variants.find_first_not_of("123") != std::string::npos) {
        throw EUsage("--variants: '" + a.Variants +
                     "' is not a choice of job-list variants (digits 1, 2, 3, e.g. 13)");
      }
    } else if (arg == "--info") {
      a.Info = value();
    } else if (arg == "--mail") {
      a.Mail = true;
    } else if (!TakePrintArg(arg, value, a)) {
      throw EUsage("unknown option '" + arg + "'");
    }
    if (arg == "--out") a.OutGiven = true;
  });
  CheckPrintArgs(a);
  // The mail's attachments go into a folder of their own, and only PDFs can
  // be mailed.
  if (a.Mail && a.OutGiven) throw EUsage("--mail writes into a folder of its own: no --out");
  if (a.Mail && a.Ops) throw EUsage("--mail sends PDF files: no --format ops");
  CheckReportType(a.Type);
  return a;
}

// The print dialog's data for the standards asked for: each stored standard
// (read as a standard record) in the block of its type, "dad" the built-in
// norm record in block 4; the other blocks stay zero. Two of one type are a
// bad command line; an identity that is no standard fails (exit 1).
std::array<uint8_t, 4 * 1024> StandardsDialogData(const std::vector<std::string>& standards,
                                                  store::TVtaDB& db, const TProgList* programs,
                                                  TSettings& settings) {
  std::array<uint8_t, 4 * 1024> data{};
  std::array<bool, report::kStandardLists> taken{};
  for (const std::string& text : standards) {
    TRecImage image;
    int type = group::kStdSkills;
    if (text == "DAD") {
      const int32_t program = programs != nullptr ? report::NormProgramFor(*programs, 0) : 0;
      const std::unique_ptr<TTEKKey> key = TTEKKey::FromFile(
          platform::ResolvePath(settings.Config().ProgramDir(), "System/TEKKEY.DAT"), program);
      image = report::BuiltInNormRecord(*key);
    } else {
      int32_t position = 0;
      std::optional<group::TStandard> standard;
      if (db.LoadByRecID(position, image, RecIdOfText(text)))
        standard = group::TStandard::FromImage(image);
      if (!standard) throw std::runtime_error("--standard: " + text + ": no such standard");
      type = standard->Type;
    }
    if (taken[static_cast<std::size_t>(type - 1)]) {
      throw EUsage("--standard: two standards of type " + std::to_string(type));
    }
    taken[static_cast<std::size_t>(type - 1)] = true;
    std::copy(image.Bytes().begin(), image.Bytes().end(),
              data.begin() + static_cast<std::ptrdiff_t>(kRecImageSize) * (type - 1));
  }
  return data;
}

// Ctrl-C asks the report to stop after its current section; the report in
// the making is never written.
volatile std::sig_atomic_t gInterrupted = 0;

void OnInterrupt(int) {
  gInterrupted = 1;
}

class TInterruptGuard {
 public:
  TInterruptGuard() {
    gInterrupted = 0;
    struct sigaction action {};
    action.sa_handler = &OnInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, &previous_);
  }
  ~TInterruptGuard() { ::sigaction(SIGINT, &previous_, nullptr); }
  TInterruptGuard(const TInterruptGuard&) = delete;
  TInterruptGuard& operator=(const TInterruptGuard&) = delete;

 private:
  struct sigaction previous_ {};
};

}  // namespace

int32_t ParseReportType(const std::string& text) {
  int32_t type = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), type);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) {
    throw EUsage("--type: '" + text + "' is not a report type (" + std::string(kTypes) + ")");
  }
  return type;
}

void CheckReportType(int32_t type) {
  switch (type) {
    case report::ReportType::kFull:
    case report::ReportType::kEnvironment:
    case 4:
    case 5:
    case 6:
    case 7:
    case 13:
    case 14:
    case 21:
    case 22:
    case 23:
      break;
    default:
      throw EUsage("--type: " + std::to_string(type) + " is not a report type this verb prints (" +
                   std::string(kTypes) + ")");
  }
}

int PrintReports(const TReportRequest& a, const TReportSelector& select, std::ostream& out,
                 std::ostream& err) {
  // The interchange document is read before anything else: a bad one is a
  // bad command line.
  std::shared_ptr<const xml::TDocument> info;
  if (a.Info) {
    const std::string text = ReadInputFile(*a.Info, xml::TDocument::kMaxFileBytes);
    try {
      info = std::make_shared<const xml::TDocument>(text);
    } catch (const xml::EXmlException& e) {
      throw EUsage(*a.Info + ": " + e.what());
    }
    // Well-formed but meant for something else: the reports fall back on
    // their defaults, which the user should know.
    if (info->Find("INFO") == nullptr) {
      PrintError(err,
                 "warning: " + *a.Info + " has no INFO element; the reports use their defaults");
    }
  }

  TCliDatabase cli = OpenCliDatabase();
  if (!cli.DB->IsOpen()) throw std::runtime_error(ReindexMessage(*cli.DB));
  store::TVtaDB& db = *cli.DB;
  TSettings& settings = *cli.Settings;
  const int32_t language = PrintLanguage(a, settings);
  // Seeding writes OPTIONS.INI; where this user may not write, the options
  // stay as they are rather than failing the reports.
  const std::string optionsFolder = platform::DirectoryOf(settings.Options().FileName());
  if (::access(optionsFolder.c_str(), W_OK) == 0) settings.SeedOptions();
  settings.LoadMessages();
  TVtaTagDatabase tags(db);
  TOptionsTagSettings tagSettings(settings.Options(), &settings.WorkingOptions());
  LoadPrintTags(tags, tagSettings, settings, err);
  const uint8_t paper = PrintPaper(a, settings);
  const std::array<uint8_t, 4 * 1024> dialogData =
      StandardsDialogData(a.Standards, db, RegisteredProgramList(settings), settings);

  bool refused = false;
  auto refuse = [&](const std::string& id, const std::string& reason) {
    PrintError(err, id + ": " + reason);
    refused = true;
  };

  const std::unique_ptr<store::TRecIterator> selection = select(settings, db, language, refuse);
  store::TRecIterator& iterator = *selection;
  const TProgList* programs = RegisteredProgramList(settings);
  const TLocConfigSecBase* texts = settings.Loc() != nullptr ? &settings.Loc()->Report() : nullptr;
  const std::string noneProducible =
      texts != nullptr ? texts->Text(36) : "None of the selected records can produce this report.";
  if (iterator.Count() == 0) {
    if (refused) return kExitFailure;
    throw std::runtime_error(noneProducible);
  }

  // With --mail the PDFs go into a new folder left for the mail program,
  // which may read them long after this program has ended.
  std::string folder;
  if (a.Mail) {
    try {
      folder =
          std::filesystem::absolute(platform::MakeMailFolder(platform::TempFolder())).string() +
          "/";
    } catch (const std::exception& e) {
      const std::string text = texts != nullptr
                                   ? Utf8(texts->Text(92))
                                   : "The folder for the e-mail message could not be made: %s";
      throw std::runtime_error(report::FormatText(text, e.what()));
    }
    PrintError(err, "mail folder: " + folder.substr(0, folder.size() - 1));
  } else {
    folder = MakeOutputFolder(a.Out);
  }
  std::vector<std::string> mailed;  // the attachments, in report order

  int32_t pages = 0;
  std::unique_ptr<render::TPdfDeviceBase> device;
  if (a.Ops) {
    device = std::make_unique<TPageCounting<render::TRecordDevice>>(pages);
  } else {
    device = std::make_unique<TPageCounting<render::TPdf>>(pages);
  }
  report::TFullReport rpt(language, report::ReportContextOf(settings), settings.WorkingOptions());
  rpt.SetDevice(*device);
  const bool progress = ::isatty(STDERR_FILENO) == 1;
  const int32_t total = iterator.Count();
  report::TReportCallbacks callbacks;
  callbacks.Respondent = [&](const std::string&, const std::string& name, int32_t) {
    if (progress && !name.empty()) {
      err << "[" << rpt.RespondentIndex() << "/" << total << "] " << Utf8(name) << '\n';
    }
  };
  auto stopWhenAsked = [&] {
    if (gInterrupted != 0 && !rpt.Cancelled) rpt.Cancel();
  };
  callbacks.Section = [&](int32_t, int32_t) { stopWhenAsked(); };
  callbacks.Tick = stopWhenAsked;
  // The report goes on without a picture it cannot place; the user is told.
  callbacks.PictureSkipped = [&](const std::string& file, const std::string& reason) {
    PrintError(err, "warning: the picture " + file + " cannot be placed (" + reason +
                        "); the report is printed without it");
  };
  rpt.SetCallbacks(0, 0, callbacks, 0, 0);

  report::TFullReportJob job;
  job.OutputKind = 1;
  job.Type = a.Type;
  job.PaperSize = paper;
  job.Iterator = &iterator;
  job.Programs = programs;
  job.Texts = texts;
  job.LoadTag = [&](const TRecID& id) {
    TTag tag;
    LoadTag(tags, tag, id);
    return tag;
  };

  job.JobVariants = a.Variants;
  job.Info = info;
  job.DialogData = dialogData;

  // A report type other than the full ones that makes nothing for a
  // respondent (not offered for the program, or every page of it needs
  // results the record lacks): named, it is refused; under --all the
  // respondent is passed over with a line saying so.
  const bool listDriven =
      a.Type == report::ReportType::kFull || a.Type == report::ReportType::kEnvironment;
  auto makesNothing = [&](const std::string& id, int32_t program) {
    const std::string reason = id + ": report type " + std::to_string(a.Type) +
                               " makes nothing for program " + std::to_string(program);
    if (a.All) {
      PrintError(err, reason);
    } else {
      refuse(id, "report type " + std::to_string(a.Type) + " makes nothing for program " +
                     std::to_string(program));
    }
  };
  // Respondents the report stepped over as not producible.
  auto passedOver = [&](int32_t from, int32_t to) {
    TRecImage image;
    for (int32_t at = from; at < to; ++at) {
      if (iterator.GoTo(at) && iterator.GetRecord(image)) {
        makesNothing(image.RecID().KeyText(), image.ProgNo());
      }
    }
  };

  // Writes the document the device holds as `base` + ".pdf" (or ".ops");
  // false when it was not written.
  int32_t written = 0;
  auto writeOut = [&](const std::string& id, const std::string& base) {
    const std::string name = report::SafeFileName(base + (a.Ops ? ".ops" : ".pdf"));
    const std::string path = folder + name;
    if (!a.Force && PathExists(path)) {
      refuse(id, path + " exists (--force replaces it)");
      return false;
    }
    device->OutputDir = folder;
    device->OutputName = name;
    try {
      device->EndDoc();
    } catch (const std::exception& e) {
      refuse(id, "the report was not written: " + std::string(e.what()));
      return false;
    }
    out << path << std::endl;
    mailed.push_back(path);
    ++written;
    return true;
  };

  TInterruptGuard interruptGuard;
  rpt.Start(&job);
  int32_t reached = 0;
  while (gInterrupted == 0 && rpt.NextRespondent()) {
    if (gInterrupted != 0) break;
    const report::TRespondentInfo& r = rpt.Current();
    const bool tally = report::IsTallyType(a.Type);
    // A tally sheet covers the whole selection: it is named by its type.
    const std::string id = tally ? "report type " + std::to_string(a.Type) : r.ID.KeyText();
    if (!tally) {
      passedOver(reached + 1, rpt.RespondentIndex());
      reached = rpt.RespondentIndex();
    }
    const bool drewNothing =
        report::TypeSectionLines(a.Type, r.Program).empty() || (rpt.BuildSucceeded() && pages == 0);
    pages = 0;
    if (!listDriven && !tally && drewNothing) {
      makesNothing(id, r.Program);
      continue;
    }
    if (!rpt.BuildSucceeded()) {
      refuse(id, rpt.ErrorText());
      continue;
    }
    // A tally sheet is named by its section: TALLY-1 .. TALLY-4.
    const std::string name = tally                        ? report::TallySection(a.Type)
                             : rpt.DocumentName().empty() ? "PDF"
                                                          : rpt.DocumentName();
    if (!writeOut(id, name)) continue;
    if (!r.ChecksumOk) {
      refuse(id,
             "the stored answers do not match their checksum; only the checksum page was "
             "written");
    }
  }
  if (gInterrupted != 0) {
    PrintError(err, "interrupted; the report in the making was not written");
    return kExitFailure;
  }
  if (!report::IsTallyType(a.Type)) passedOver(reached + 1, total + 1);
  // A full report printed to the last respondent of its selection ends with
  // the selection's tally sheet when the report options ask for one.
  if (rpt.TallyDue()) {
    report::TFullReport sheet(language, report::ReportContextOf(settings),
                              settings.WorkingOptions());
    sheet.SetDevice(*device);
    report::TFullReportJob tallyJob = job;
    tallyJob.Type = report::ReportType::kTallyCodes;
    sheet.Start(&tallyJob);
    const std::string id = "the tally sheet";
    if (sheet.NextRespondent() && sheet.BuildSucceeded()) {
      writeOut(id, report::TallySection(tallyJob.Type));
    } else {
      refuse(id, sheet.ErrorText());
    }
  }
  if (a.Mail && written == 0) {
    // Nothing to attach: no message, and no empty folder left behind.
    std::error_code ec;
    std::filesystem::remove(folder, ec);
  }
  if (written == 0 && !refused) throw std::runtime_error(noneProducible);
  if (a.Mail && written > 0) {
    platform::TMailMessage message;
    message.Attachments = mailed;
    const platform::TMailResult mail = platform::SendMail(message);
    switch (mail.How) {
      case platform::TMailHandOver::kMailProgram:
        out << "mail: xdg-email" << std::endl;
        break;
      case platform::TMailHandOver::kOpened:
        out << "mail: opened " << mail.EmlPath << std::endl;
        break;
      case platform::TMailHandOver::kSaved: {
        out << "mail: saved " << mail.EmlPath << std::endl;
        const std::string text =
            texts != nullptr ? Utf8(texts->Text(89)) : "The message could only be saved as %s.";
        PrintError(err, report::FormatText(text, mail.EmlPath) + " (" + mail.Error + ")");
        return kExitFailure;
      }
      case platform::TMailHandOver::kFailed:
        PrintError(err, "the message could not be handed over: " + mail.Error);
        return kExitFailure;
    }
  }
  return refused ? kExitFailure : kExitOk;
}

namespace {

int Report(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  return Guarded(err, [&] {
    const TReportArgs a = ParseArgs(args);
    // The respondents, in the order asked for.
    auto select = [&](TSettings&, store::TVtaDB& db, int32_t,
                      const TRefuse& refuse) -> std::unique_ptr<store::TRecIterator> {
      std::unique_ptr<store::TVtaQuery> query;
      if (a.All) {
        query = db.QueryByKey(store::kKeyName);
      } else {
        query = std::make_unique<store::TVtaQuery>(db);
        for (const std::string& text : a.RecIds) {
          int32_t position = 0;
          TRecImage image;
          if (!db.LoadByRecID(position, image, RecIdOfText(text)) ||
              image.Kind() != kKindRespondent) {
            refuse(text, "no such respondent");
            continue;
          }
          query->Add(position);
        }
      }
      return std::make_unique<store::TVtaIterator>(std::move(query));
    };
    return PrintReports(a, select, out, err);
  });
}

constexpr TCommand kCommands[] = {
    {"report",
     "[--type N] [--variants DIGITS] [--info FILE] [--standard RECID|dad]... [--lang CODE] "
     "[--paper letter|a4] [--format pdf|ops] [--out DIR | --mail] [--force] (RECID...|--all)",
     "print respondents' reports into DIR, one PDF (or ops dump) each, named after the report\n"
     "      --type N  1 full (default), 4 name list, 5 feature index, 6 graphs, 7 wheel,\n"
     "                12 environment comparison, 13 job indicator, 14 selling summary,\n"
     "                21-23 tally sheets (one file for the whole selection); a full\n"
     "                report ends with TALLY-2 when REPORT_OPTIONS TALLYSHEET is on\n"
     "      --variants DIGITS  job-list variants 1-3 for type 13 (e.g. 13)\n"
     "      --standard RECID|dad  a stored standard the pages compare with, in the place\n"
     "                of its type as the print dialog puts it (dad: the key's norms for\n"
     "                the sales-situation pages); once per type\n"
     "      --info FILE  an interchange document (XML, root INFO) for every respondent:\n"
     "                the candidate summary's benchmark (INFO/NORM), branch, division,\n"
     "                brand and position, the action plan's $LINKID, $RESPID and\n"
     "                $RPTUSER1-5; XML that does not parse exits 2 with the parser's text\n"
     "      --mail    write the PDFs into a new folder TMPEM... in $TMPDIR (else /tmp),\n"
     "                named on stderr and left for the mail program, and attach them all\n"
     "                to one new message (xdg-email; else message.eml there, opened with\n"
     "                xdg-open); the last stdout line says how: \"mail: xdg-email\",\n"
     "                \"mail: opened PATH\" or \"mail: saved PATH\" (exit 1: only saved)",
     0, &Report, kAnyCount},
};

}  // namespace

std::span<const TCommand> ReportPrintCommands() {
  return kCommands;
}

}  // namespace cli
