// Report benchmark: behavioural reports composed and written as PDF through
// the real report path (TFullReport on the PDF device, set up as
// 'vantora-cli report' sets it up), held against cairo drawing the same pages.
//
//   cmake -S . -B build/rbench -G Ninja -DCMAKE_BUILD_TYPE=Release
//   cmake --build build/rbench --target report_bench    (builds the demo tree too)
//   build/rbench/bench/report_bench/report_bench [--count N] [--runs N] [--home DIR]
//                                                [--dir D] [--keep] [--profile N]
//
// Setting: a scratch copy of the demo installation (--home, default the demo
// tree of this build) in a new temporary folder (under /dev/shm, else $TMPDIR
// or /tmp; --dir D for one under D), made the installation through
// VANTORA_HOME. The batch is --count respondents (default 100): the demo's
// behavioural respondents (programs with a behavioural questionnaire and an
// installed report text) in name order, then generated ones, stored in the
// scratch database: the demo's behavioural programs in turn, both sexes,
// random valid answers and random non-zero statement seeds, all from fixed
// seeds, so every run reports the same people.
//
// Figures:
//  - ours: the batch as type 1 reports, PDF, one file each: from moving to the
//    respondent (read, prepare, compose) to the file written (EndDoc);
//    reports/s and pages/s. Goal: at least 20 reports/s.
//  - the same batch on the recording device (compose + ops dump), for where
//    the time goes; its dumps feed cairo.
//  - cairo: each dump, parsed beforehand, drawn on cairo's PDF surface (draw
//    only, same faces as pdf_bench). Ratio ours/cairo for the batch and for
//    the longest report (most pages). Goal: at most 0.1.
// Each pass runs --runs times (default 3), interleaved; the best batch time
// and the best time of the longest report count. Goals are printed, never
// enforced. --keep leaves the folder (PDFs in out/, cairo's in cairo/) to check.
// --profile N runs only the PDF pass, N times, and prints nothing more: a
// steady load for a profiler (perf record -g ... --profile 20).

#include <cairo.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/cli/DbCommands.h"
#include "common/CairoReplay.h"
#include "common/ScratchFolder.h"
#include "config/LangTable.h"
#include "config/Startup.h"
#include "platform/CodePage.h"
#include "records/CrcU.h"
#include "records/Progs.h"
#include "records/ScoreBlock.h"
#include "records/VtaRec.h"
#include "records/WizFlow.h"
#include "render/Pdf.h"
#include "render/RecordDevice.h"
#include "report/FullReport.h"
#include "report/RptContext.h"
#include "store/TagsDB.h"
#include "store/TagsU.h"
#include "store/VtaDB.h"
#include "store/VtaIter.h"

#ifndef VTA_BENCH_DEMO_HOME
#define VTA_BENCH_DEMO_HOME ""
#endif

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

struct TBenchOptions {
  std::string Home = VTA_BENCH_DEMO_HOME;
  int Count = 100;
  int Runs = 3;
  std::string Dir;
  bool Keep = false;
  int ProfilePasses = 0;
};

[[noreturn]] void Die(const std::string& what) {
  std::fprintf(stderr, "report_bench: %s\n", what.c_str());
  std::exit(1);
}

double Seconds(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

std::string MakeFolder(const std::string& parent) {
  try {
    return bench::MakeScratchFolder(parent, "report_bench");
  } catch (const std::exception& e) {
    Die(e.what());
  }
}

// The PDF device, counting the pages it begins.
class TCountingPdf : public render::TPdf {
 public:
  int32_t Pages = 0;

 protected:
  void PutBeginPage() override {
    ++Pages;
    render::TPdf::PutBeginPage();
  }
};

// Names in the database's code page (Windows-1252).
const char* const kFirst[] = {"Olivia", "Noah",      "Emma", "Liam", "Ava", "Mateo",
                              "Zo\xeb", "J\xfcrgen", "Ines", "Ravi", "Mei", "Tom\xe1s"};
const char* const kLast[] = {"Walker", "Nguyen",    "Brennan", "Haddad", "Kowalski", "Fischer",
                             "Silva",  "O'Connell", "Lind",    "Ortega", "Sato",     "Bj\xf6rk"};
const char* const kPosition[] = {"Account Manager", "Team Lead", "Nurse",
                                 "Developer",       "Buyer",     "Office Manager"};

// Every questionnaire of the block answered at random: most and least two
// different words of each behavioural group, rankings a shuffle.
void AnswerAtRandom(TInstrumentBlock& block, std::mt19937& rng) {
  const std::vector<std::string> codes = block.Questionnaires();
  const std::vector<TScoreBase*> holders = block.Holders();
  for (size_t q = 0; q < codes.size(); ++q) {
    TScoreBase& holder = *holders[q];
    const bool mostLeast = codes[q] == QCode::kORB;
    for (int item = 1; item <= holder.ItemCount(); ++item) {
      std::vector<int> values(static_cast<size_t>(mostLeast ? 4 : holder.PositionCount()));
      for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<int>(i) + 1;
      std::shuffle(values.begin(), values.end(), rng);
      const int positions = mostLeast ? 2 : holder.PositionCount();
      for (int p = 1; p <= positions; ++p)
        if (!holder.SetAnswer(item, p, values[static_cast<size_t>(p - 1)]))
          Die(codes[q] + ": a generated answer was refused");
    }
    if (!holder.AllComplete()) Die(codes[q] + ": generated answers are incomplete");
  }
}

// A behavioural program whose report text is installed: the demo also holds
// respondents of programs whose report is still to be written.
bool IsBehavioural(const TProgList& programs, int32_t program, const std::string& home) {
  const int index = programs.IndexOf(program);
  if (index < 0) return false;
  const TProgInfo& info = programs.Item(index);
  TInstrumentBlock block(info.InstrumentSet);
  if (block.ORBAny() == nullptr) return false;
  std::error_code ec;
  return fs::exists(report::ResolveReportFiles(home, info.FileCode, 0, false).TextFile, ec);
}

// The batch: positions in the scratch database, demo respondents first.
std::vector<int32_t> PrepareBatch(store::TVtaDB& db, TSettings& settings, const TProgList& programs,
                                  const std::string& home, int count, int& fromDemo) {
  std::vector<int32_t> batch;
  std::vector<int32_t> behaviouralPrograms;
  auto query = db.QueryByKey(store::kKeyName);
  TRecImage image;
  for (int32_t i = 0; i < query->Count() && static_cast<int>(batch.size()) < count; ++i) {
    if (!query->GetRecord(i, image) || image.Kind() != kKindRespondent) continue;
    if (!IsBehavioural(programs, image.ProgNo(), home)) continue;
    batch.push_back(query->Ref(i));
    if (std::find(behaviouralPrograms.begin(), behaviouralPrograms.end(), image.ProgNo()) ==
        behaviouralPrograms.end())
      behaviouralPrograms.push_back(image.ProgNo());
  }
  fromDemo = static_cast<int>(batch.size());
  if (behaviouralPrograms.empty()) Die("the installation has no behavioural respondents");
  std::sort(behaviouralPrograms.begin(), behaviouralPrograms.end());

  std::mt19937 rng(17);
  std::uniform_int_distribution<int> seed(1, 32767);
  const TTagId tag = settings.Options().Tag();
  for (int n = 0; static_cast<int>(batch.size()) < count; ++n) {
    const size_t k = static_cast<size_t>(n);
    const int32_t program = behaviouralPrograms[k % behaviouralPrograms.size()];
    TInstrumentBlock block(programs.Item(programs.IndexOf(program)).InstrumentSet);
    AnswerAtRandom(block, rng);
    TWizRespondent who;
    who.FirstName = kFirst[k % std::size(kFirst)];
    who.LastName = kLast[(k / std::size(kFirst) + k) % std::size(kLast)];
    who.Company = "Benchmark Holdings";
    who.Position = kPosition[k % std::size(kPosition)];
    who.Male = n % 2 == 0;
    std::optional<TRecImage> made = ComposeNewRecord(
        static_cast<int16_t>(program), block, true, who,
        {static_cast<uint32_t>(tag.SN), static_cast<uint32_t>(tag.RN)}, std::nullopt);
    if (!made) Die("program " + std::to_string(program) + ": no record layout");
    for (int i = 0; i < kSeedCount; ++i) made->SetSeed(i, static_cast<int16_t>(seed(rng)));
    CrcU::SealRecord(*made);
    int32_t position = 0;
    if (!db.InsertImage(position, *made)) Die("a generated respondent could not be stored");
    batch.push_back(position);
  }
  return batch;
}

struct TInstallation {
  std::unique_ptr<cli::TCliDatabase> Cli;
  std::unique_ptr<TVtaTagDatabase> Tags;
  const TProgList* Programs = nullptr;
  std::vector<int32_t> Batch;
  int32_t Language = 0;
  uint8_t Paper = 0;
};

struct TReport {
  std::string Name;
  int32_t Pages = 0;
  double Seconds = 0;
  std::vector<std::string> Ops;  // the recording pass only
};

struct TBatch {
  double Seconds = 0;
  std::vector<TReport> Reports;
};

// One pass over the batch on `device`, as the command line runs it.
template <class Device>
TBatch RunBatch(TInstallation& inst, Device& device, const std::string& folder, bool keepOps) {
  TSettings& settings = *inst.Cli->Settings;
  auto query = std::make_unique<store::TVtaQuery>(*inst.Cli->DB);
  for (const int32_t position : inst.Batch) query->Add(position);
  store::TVtaIterator iterator(std::move(query));
  report::TFullReport rpt(inst.Language, report::ReportContextOf(settings),
                          settings.WorkingOptions());
  rpt.SetDevice(device);
  report::TFullReportJob job;
  job.OutputKind = 1;
  job.Type = report::ReportType::kFull;
  job.PaperSize = inst.Paper;
  job.Iterator = &iterator;
  job.Programs = inst.Programs;
  job.Texts = settings.Loc() != nullptr ? &settings.Loc()->Report() : nullptr;
  job.LoadTag = [&](const TRecID& id) {
    TTag tag;
    LoadTag(*inst.Tags, tag, id);
    return tag;
  };
  const char* extension = keepOps ? ".ops" : ".pdf";

  TBatch out;
  const auto start = Clock::now();
  auto mark = start;
  int32_t pagesBefore = device.Pages;
  rpt.Start(&job);
  while (rpt.NextRespondent()) {
    const std::string id = rpt.Current().ID.KeyText();
    if (!rpt.BuildSucceeded()) Die(id + ": " + rpt.ErrorText());
    TReport r;
    r.Name = report::SafeFileName(rpt.DocumentName() + extension);
    device.OutputDir = folder + "/";
    device.OutputName = r.Name;
    device.EndDoc();
    r.Pages = device.Pages - pagesBefore;
    pagesBefore = device.Pages;
    const auto now = Clock::now();
    r.Seconds = std::chrono::duration<double>(now - mark).count();
    mark = now;
    if constexpr (requires { device.Lines(); }) {
      if (keepOps) r.Ops = device.Lines();
    }
    out.Reports.push_back(std::move(r));
  }
  out.Seconds = Seconds(start);
  if (out.Reports.size() != inst.Batch.size())
    Die(std::to_string(inst.Batch.size() - out.Reports.size()) + " respondents gave no report");
  return out;
}

// The recording device, counting pages from its dump.
class TCountingRecorder : public render::TRecordDevice {
 public:
  int32_t Pages = 0;

 protected:
  void PutBeginPage() override {
    ++Pages;
    render::TRecordDevice::PutBeginPage();
  }
};

void PrintLine(const char* what, double seconds, size_t reports, int64_t pages) {
  std::printf("  %-30s %9.1f ms %8.1f reports/s %9.1f pages/s\n", what, seconds * 1e3,
              static_cast<double>(reports) / seconds, static_cast<double>(pages) / seconds);
}

}  // namespace

int main(int argc, char** argv) {
  TBenchOptions opt;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) Die("missing value for " + arg);
      return argv[++i];
    };
    if (arg == "--count") {
      opt.Count = std::max(1, std::atoi(value().c_str()));
    } else if (arg == "--runs") {
      opt.Runs = std::max(1, std::atoi(value().c_str()));
    } else if (arg == "--home") {
      opt.Home = value();
    } else if (arg == "--dir") {
      opt.Dir = value();
    } else if (arg == "--keep") {
      opt.Keep = true;
    } else if (arg == "--profile") {
      opt.ProfilePasses = std::max(1, std::atoi(value().c_str()));
    } else {
      std::fprintf(stderr,
                   "usage: report_bench [--count N] [--runs N] [--home DIR] [--dir D] [--keep] "
                   "[--profile N]\n");
      return 2;
    }
  }
  if (opt.Home.empty() || !fs::is_directory(opt.Home + "/System"))
    Die("no demo installation at '" + opt.Home + "' (build the demo-home target, or --home DIR)");

  const std::string folder = MakeFolder(opt.Dir);
  const std::string home = folder + "/home";
  const std::string ours = folder + "/out";
  const std::string dumps = folder + "/ops";
  const std::string theirs = folder + "/cairo";
  TInstallation inst;
  int fromDemo = 0;
  try {
    fs::copy(opt.Home, home, fs::copy_options::recursive);
    for (const std::string& f : {ours, dumps, theirs}) fs::create_directories(f);
    ::setenv("VANTORA_HOME", home.c_str(), 1);

    inst.Cli = std::make_unique<cli::TCliDatabase>(cli::OpenCliDatabase());
    if (!inst.Cli->DB->IsOpen()) Die(cli::ReindexMessage(*inst.Cli->DB));
    TSettings& settings = *inst.Cli->Settings;
    settings.SeedOptions();
    settings.LoadMessages();
    inst.Tags = std::make_unique<TVtaTagDatabase>(*inst.Cli->DB);
    TOptionsTagSettings tagSettings(settings.Options(), &settings.WorkingOptions());
    InitTags(*inst.Tags, tagSettings, settings.Config().Resolve(settings.Config().FilePath(12)),
             TagInformation());
    inst.Programs = RegisteredProgramList(settings);
    if (inst.Programs == nullptr) Die("no program catalogue");
    std::string code = settings.ReportCode();
    for (char& c : code) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    inst.Language = LanguageIndex(code);
    if (inst.Language < 0) inst.Language = 0;
    inst.Paper =
        settings.WorkingOptions().ReadInteger("REPORT_OPTIONS", "PDFLETTER", 1) == 0 ? 1 : 0;
    inst.Batch = PrepareBatch(*inst.Cli->DB, settings, *inst.Programs, home, opt.Count, fromDemo);
  } catch (const std::exception& e) {
    Die(e.what());
  }
  std::printf(
      "report_bench: %zu behavioural respondents (%d demo, %zu generated), best of %d,\n"
      "  folder %s\n",
      inst.Batch.size(), fromDemo, inst.Batch.size() - static_cast<size_t>(fromDemo), opt.Runs,
      folder.c_str());

  TBatch pdf;
  TBatch ops;
  std::vector<double> cairo;  // per report, best
  double cairoBatch = 1e300;
  pdf.Seconds = ops.Seconds = 1e300;
  try {
    for (int pass = 0; pass < opt.ProfilePasses; ++pass) {
      TCountingPdf pdfDevice;
      RunBatch(inst, pdfDevice, ours, false);
    }
    for (int run = 0; opt.ProfilePasses == 0 && run < opt.Runs; ++run) {
      TCountingPdf pdfDevice;
      TBatch p = RunBatch(inst, pdfDevice, ours, false);
      TCountingRecorder recorder;
      TBatch o = RunBatch(inst, recorder, dumps, true);
      if (run == 0) {
        pdf.Reports = p.Reports;
        ops.Reports = std::move(o.Reports);
        cairo.assign(ops.Reports.size(), 1e300);
      } else {
        for (size_t i = 0; i < p.Reports.size(); ++i)
          pdf.Reports[i].Seconds = std::min(pdf.Reports[i].Seconds, p.Reports[i].Seconds);
      }
      pdf.Seconds = std::min(pdf.Seconds, p.Seconds);
      ops.Seconds = std::min(ops.Seconds, o.Seconds);

      double total = 0;
      for (size_t i = 0; i < ops.Reports.size(); ++i) {
        const std::vector<render::TOp> parsed = bench::ParseDump(ops.Reports[i].Ops);
        const auto start = Clock::now();
        {
          bench::TCairoReplay replay(theirs + "/" + std::to_string(i + 1) + ".pdf");
          replay.Run(parsed);
        }
        const double took = Seconds(start);
        cairo[i] = std::min(cairo[i], took);
        total += took;
      }
      cairoBatch = std::min(cairoBatch, total);
    }
  } catch (const std::exception& e) {
    Die(e.what());
  }

  auto removeFolder = [&] {
    inst.Tags.reset();
    inst.Cli.reset();
    std::error_code ec;
    fs::remove_all(folder, ec);
  };
  if (opt.ProfilePasses > 0) {
    removeFolder();
    return 0;
  }

  int64_t pages = 0;
  size_t longest = 0;
  for (size_t i = 0; i < pdf.Reports.size(); ++i) {
    pages += pdf.Reports[i].Pages;
    if (pdf.Reports[i].Pages != ops.Reports[i].Pages)
      Die(pdf.Reports[i].Name + ": " + std::to_string(pdf.Reports[i].Pages) + " pages as PDF, " +
          std::to_string(ops.Reports[i].Pages) + " recorded");
    if (pdf.Reports[i].Pages > pdf.Reports[longest].Pages) longest = i;
  }
  const size_t n = pdf.Reports.size();
  PrintLine("ours: compose + PDF", pdf.Seconds, n, pages);
  PrintLine("compose + ops dump", ops.Seconds, n, pages);
  PrintLine((std::string("cairo ") + cairo_version_string() + ": draw only").c_str(), cairoBatch, n,
            pages);
  const double rate = static_cast<double>(n) / pdf.Seconds;
  std::printf("  reports/s %.1f (goal >= 20: %s)\n", rate, rate >= 20 ? "met" : "MISSED");
  const double batchRatio = pdf.Seconds / cairoBatch;
  const TReport& big = pdf.Reports[longest];
  const double bigRatio = big.Seconds / cairo[longest];
  std::printf("  ours/cairo, batch:          %.3f (goal <= 0.1: %s)\n", batchRatio,
              batchRatio <= 0.1 ? "met" : "MISSED");
  std::printf(
      "  ours/cairo, longest report: %.3f (goal <= 0.1: %s), %d pages, %.1f ms vs %.1f "
      "ms, %s\n",
      bigRatio, bigRatio <= 0.1 ? "met" : "MISSED", big.Pages, big.Seconds * 1e3,
      cairo[longest] * 1e3, big.Name.c_str());

  if (opt.Keep) {
    std::printf("  kept in %s\n", folder.c_str());
  } else {
    removeFolder();
  }
  return 0;
}
