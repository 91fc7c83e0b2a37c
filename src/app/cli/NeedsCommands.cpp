#include "app/cli/NeedsCommands.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/cli/CliSupport.h"
#include "app/cli/DbCommands.h"
#include "app/cli/ReportPrintCommands.h"
#include "config/LangTable.h"
#include "config/Startup.h"
#include "platform/CodePage.h"
#include "records/Progs.h"
#include "render/Pdf.h"
#include "render/RecordDevice.h"
#include "report/RptNeeds.h"
#include "store/TagsDB.h"
#include "store/TagsU.h"
#include "store/VtaDB.h"
#include "store/VtaIter.h"

namespace cli {

namespace {

constexpr std::size_t kAnyCount = std::numeric_limits<std::size_t>::max() / 4;
constexpr std::string_view kDocumentBase = "needs-assessment";

struct TNeedsArgs {
  std::optional<int32_t> Program;
  std::array<bool, 3> Tables{true, true, true};
  std::string Title;
  std::optional<std::string> Standard;  // a RECID; none: "dad"
  std::optional<std::string> Lang;
  std::optional<uint8_t> Paper;  // 0 Letter, 1 A4
  bool Ops = false;
  std::string Out = ".";
  bool Force = false;
  bool All = false;
  std::vector<std::string> RecIds;  // upper case, first occurrence only
};

bool IsHex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

std::string UpperAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

bool IsRecId(const std::string& text) {
  return text.size() == 16 && std::all_of(text.begin(), text.end(), IsHex);
}

TRecID ParseRecID(const std::string& text) {
  TRecID id;
  id.Installation = static_cast<uint32_t>(std::stoul(text.substr(0, 8), nullptr, 16));
  id.Serial = static_cast<uint32_t>(std::stoul(text.substr(8), nullptr, 16));
  return id;
}

int32_t ParseProgram(const std::string& text) {
  int32_t number = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || number < 1 ||
      number > 32767) {
    throw EUsage("--program: '" + text + "' is not a program number (1..32767)");
  }
  return number;
}

// "1,3": the tables to print; each 1..3.
std::array<bool, 3> ParseTables(const std::string& text) {
  std::array<bool, 3> tables{};
  size_t at = 0;
  while (true) {
    const size_t comma = text.find(',', at);
    const std::string part = text.substr(at, comma == std::string::npos ? comma : comma - at);
    if (part.size() != 1 || part[0] < '1' || part[0] > '3') {
      throw EUsage("--tables: '" + part + "' is not a table (1 primary, 2 primary and secondary, " +
                   "3 least effective)");
    }
    tables[static_cast<size_t>(part[0] - '1')] = true;
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
  return tables;
}

TNeedsArgs ParseArgs(const std::vector<std::string>& args) {
  TNeedsArgs a;
  std::set<std::string> seen;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw EUsage(arg + " needs a value");
      if (!seen.insert(arg).second) throw EUsage(arg + " given twice");
      return args[++i];
    };
    if (arg == "--program") {
      a.Program = ParseProgram(value());
    } else if (arg == "--tables") {
      a.Tables = ParseTables(value());
    } else if (arg == "--title") {
      a.Title = value();
    } else if (arg == "--standard") {
      const std::string& standard = value();
      if (UpperAscii(standard) == "DAD") {
        a.Standard.reset();
      } else if (IsRecId(standard)) {
        a.Standard = UpperAscii(standard);
      } else {
        throw EUsage("--standard: '" + standard +
                     "' is neither dad nor a record identity (16 hex digits)");
      }
    } else if (arg == "--lang") {
      a.Lang = value();
    } else if (arg == "--paper") {
      const std::string& paper = value();
      if (paper != "letter" && paper != "a4") throw EUsage("--paper takes letter or a4");
      a.Paper = paper == "a4" ? 1 : 0;
    } else if (arg == "--format") {
      const std::string& format = value();
      if (format != "pdf" && format != "ops") throw EUsage("--format takes pdf or ops");
      a.Ops = format == "ops";
    } else if (arg == "--out") {
      a.Out = value();
      if (a.Out.empty()) throw EUsage("--out: an empty folder name was given");
    } else if (arg == "--force") {
      a.Force = true;
    } else if (arg == "--all") {
      a.All = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      throw EUsage("unknown option '" + arg + "'");
    } else {
      if (!IsRecId(arg)) throw EUsage("'" + arg + "' is not a record identity (16 hex digits)");
      const std::string id = UpperAscii(arg);
      if (std::find(a.RecIds.begin(), a.RecIds.end(), id) == a.RecIds.end()) {
        a.RecIds.push_back(id);
      }
    }
  }
  if (!a.Program) throw EUsage("--program N is needed (a program of instrument set 4)");
  if (a.All == !a.RecIds.empty()) throw EUsage("give either record identities or --all");
  struct stat info {};
  if (::stat(a.Out.c_str(), &info) == 0 && !S_ISDIR(info.st_mode)) {
    throw EUsage("--out: " + a.Out + " is a file, not a folder");
  }
  return a;
}

int32_t LanguageOf(const TNeedsArgs& a, TSettings& settings) {
  const std::string code = UpperAscii(a.Lang ? *a.Lang : settings.ReportCode());
  const int language = LanguageIndex(code);
  if (language < 0) {
    std::string codes;
    for (int i = 0; i < kLanguageCount; ++i) codes += (i == 0 ? "" : " ") + LanguageCode(i);
    throw EUsage("--lang: '" + (a.Lang ? *a.Lang : code) + "' is not a language code (" + codes +
                 ")");
  }
  return language;
}

bool Exists(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

int NeedsAssessment(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  return Guarded(err, [&] {
    const TNeedsArgs a = ParseArgs(args);

    TCliDatabase cli = OpenCliDatabase();
    if (!cli.DB->IsOpen()) throw std::runtime_error(ReindexMessage(*cli.DB));
    store::TVtaDB& db = *cli.DB;
    TSettings& settings = *cli.Settings;
    const int32_t language = LanguageOf(a, settings);
    const TProgList* programs = RegisteredProgramList(settings);
    const TProgInfo* program = programs != nullptr ? programs->Find(*a.Program) : nullptr;
    if (program == nullptr) {
      throw EUsage("--program: program " + std::to_string(*a.Program) + " is not installed");
    }
    if (program->InstrumentSet != 4) {
      throw EUsage("--program: program " + std::to_string(*a.Program) +
                   " is not a sales-situation program (instrument set 4)");
    }
    settings.LoadMessages();
    TVtaTagDatabase tags(db);
    TOptionsTagSettings tagSettings(settings.Options(), &settings.WorkingOptions());
    try {
      InitTags(tags, tagSettings, settings.Config().Resolve(settings.Config().FilePath(12)),
               TagInformation());
    } catch (const ETagError& e) {
      PrintError(err, std::string("warning: the tags could not be loaded: ") + e.what());
    }
    const uint8_t paper =
        a.Paper ? *a.Paper
                : (settings.WorkingOptions().ReadInteger("REPORT_OPTIONS", "PDFLETTER", 1) == 0
                       ? uint8_t{1}
                       : uint8_t{0});

    report::TNeedsAssessmentJob job;
    job.Program = *a.Program;
    job.Tables = a.Tables;
    // Typed as UTF-8; the report prints the language's code page.
    job.Title = LanguageCodePageObject(language).FromUtf8(a.Title);
    job.Programs = programs;
    job.PaperSize = paper;
    job.Texts = settings.Loc() != nullptr ? &settings.Loc()->Report() : nullptr;
    if (a.Standard) {
      int32_t position = 0;
      TRecImage image;
      if (!db.LoadByRecID(position, image, ParseRecID(*a.Standard))) {
        throw std::runtime_error("--standard: " + *a.Standard + ": no such record");
      }
      std::optional<report::TSkillStandard> standard = report::StoredSkillStandard(image);
      if (!standard) {
        throw std::runtime_error("--standard: " + *a.Standard +
                                 ": not a sales-situation standard (a standard record of type 4)");
      }
      job.Standard = std::move(*standard);
    }

    // The respondents, in the order asked for.
    std::unique_ptr<store::TVtaQuery> query;
    if (a.All) {
      query = db.QueryByKey(store::kKeyName);
    } else {
      query = std::make_unique<store::TVtaQuery>(db);
      for (const std::string& text : a.RecIds) {
        int32_t position = 0;
        TRecImage image;
        if (!db.LoadByRecID(position, image, ParseRecID(text))) {
          throw std::runtime_error(text + ": no such record");
        }
        query->Add(position);
      }
    }

    std::error_code ec;
    std::filesystem::create_directories(a.Out, ec);
    if (ec) throw std::runtime_error("--out: " + a.Out + ": " + ec.message());
    const std::string folder = a.Out.back() == '/' ? a.Out : a.Out + "/";
    const std::string name = std::string(kDocumentBase) + (a.Ops ? ".ops" : ".pdf");
    const std::string path = folder + name;
    if (!a.Force && Exists(path)) {
      throw std::runtime_error(path + " exists (--force replaces it)");
    }

    std::unique_ptr<render::TPdfDeviceBase> device;
    if (a.Ops) {
      device = std::make_unique<render::TRecordDevice>();
    } else {
      device = std::make_unique<render::TPdf>();
    }
    device->OutputDir = folder;
    device->OutputName = name;
    store::TVtaIterator iterator(std::move(query));
    job.Iterator = &iterator;
    job.LeftOut = [&err](const TRecID& id, const std::string& reason) {
      PrintError(err, id.KeyText() + ": " + reason);
    };

    report::TTEKNAReport rpt(language, ReportContextOf(settings), settings.WorkingOptions());
    rpt.SetDevice(*device);
    if (::isatty(STDERR_FILENO) == 1) {
      report::TReportCallbacks callbacks;
      callbacks.Section = [&](int32_t page, int32_t table) {
        err << "table " << table << " from page " << page << '\n';
      };
      rpt.SetCallbacks(0, 0, callbacks, 0, 0);
    }
    rpt.Start(&job);
    // The document is written (atomically) by Build only when it succeeds.
    if (!rpt.Build()) throw std::runtime_error(rpt.ErrorText());
    out << path << std::endl;
    return kExitOk;
  });
}

constexpr TCommand kCommands[] = {
    {"needs-assessment",
     "--program N [--tables 1,2,3] [--title TEXT] [--standard dad|RECID] [--lang CODE] "
     "[--paper letter|a4] [--format pdf|ops] [--out DIR] [--force] (RECID...|--all)",
     "one needs-assessment document, DIR/needs-assessment.pdf (.ops), of the selected\n"
     "      respondents' sales-situation results against a standard, one table per\n"
     "      results row: 1 primary, 2 primary and secondary, 3 least effective (default all);\n"
     "      --standard dad (default) compares with the key's norms, RECID with a stored\n"
     "      type-4 standard; records outside the program's family are left out and named",
     0, &NeedsAssessment, kAnyCount},
};

}  // namespace

std::span<const TCommand> NeedsCommands() {
  return kCommands;
}

}  // namespace cli
