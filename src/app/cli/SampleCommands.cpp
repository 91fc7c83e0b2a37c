/*
 * The `sample` verb builds one made-up respondent of a chosen report program and either writes
 * that record's image to a file or prints its report through PrintReports, the same run `report`
 * uses for stored records. ParseArgs checks the whole command line first: --program is required,
 * and the output and the report type are checked before any database is opened. SampleOf needs the
 * open settings, because it checks the program catalogue and registers the keys before it makes
 * the record. In both paths the sample is built again from the settings of the run, never read
 * from the database.
 */
#include "app/cli/SampleCommands.h"

#include <charconv>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/cli/CliSupport.h"
#include "app/cli/DbCommands.h"
#include "app/cli/GroupArgs.h"
#include "app/cli/PrintArgs.h"
#include "app/cli/ReportPrintCommands.h"
#include "config/Startup.h"
#include "group/rptSamp.h"
#include "platform/AtomicFile.h"
#include "records/Progs.h"
#include "records/ScoreTEK.h"
#include "store/VtaIter.h"

namespace cli {

namespace {

// Report holds the output options shared with `report`. Program stays empty until --program is
// seen, and ParseArgs requires it. Male starts true, so a missing --sex gives the M sample.
struct TSampleArgs {
  TReportRequest Report;
  std::optional<int16_t> Program;
  bool Male = true;
  std::optional<std::string> Image;
};

int16_t ParseProgram(const std::string& text) {
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The parse must use the whole text and give 1..32767: "12x" stops at 'x' and is refused, and so
  // are "0", "-3" and "40000".
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value < 1 ||
      value > std::numeric_limits<int16_t>::max()) {
    throw EUsage("--program: '" + text + "' is not a program number");
  }
  return static_cast<int16_t>(value);
}

TSampleArgs ParseArgs(const std::vector<std::string>& args) {
  TSampleArgs a;
  // Options this verb does not know itself fall through to TakeOutputArg, which files the shared
  // output options into a.Report. Anything it does not take either is refused.
  WalkArgs(args, [&](const std::string& arg, const TArgValue& value) {
    if (arg == "--program") {
      a.Program = ParseProgram(value());
    } else if (arg == "--sex") {
      // --sex is upper-cased before the test, so "m" and "f" are accepted as well.
      const std::string sex = UpperAscii(value());
      if (sex != "M" && sex != "F") throw EUsage("--sex: '" + sex + "' is neither M nor F");
      a.Male = sex == "M";
    } else if (arg == "--type") {
      a.Report.Type = ParseReportType(value());
    } else if (arg == "--image") {
      a.Image = value();
      CheckOutputFile("--image", *a.Image);
    } else if (!TakeOutputArg(arg, value, a.Report)) {
      throw EUsage("unknown option '" + arg + "'");
    }
  });
  // These checks run after the whole walk, so they hold whatever order the options came in.
  if (!a.Program) throw EUsage("--program N is required");
  CheckOutput(a.Report);
  CheckReportType(a.Report.Type);
  return a;
}

// The sample of the chosen program under the installation's keys; a program
// the catalogue does not hold is a bad command line.
TRecImage SampleOf(const TSampleArgs& a, TSettings& settings, int32_t language) {
  const TProgList* programs = RegisteredProgramList(settings);
  if (programs == nullptr || programs->Find(*a.Program) == nullptr) {
    throw EUsage("--program: " + std::to_string(*a.Program) + " is not in the catalogue");
  }
  // Start-up of the window program registers the keys; a command line does
  // not, so the sales-situation sample registers them itself.
  LoadTEKKeys(settings);
  return group::MakeSampleRecord({*a.Program, a.Male, language},
                                 group::RegisteredTEKKeys(settings.ObjectRegistry()));
}

int Sample(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  return Guarded(err, [&] {
    const TSampleArgs a = ParseArgs(args);
    if (a.Image) {
      TCliDatabase cli = OpenCliDatabase();
      // The program is checked against the catalogue before the existing-file test. A program the
      // catalogue lacks is therefore reported as a bad command line even when FILE exists.
      const TRecImage image = SampleOf(a, *cli.Settings, PrintLanguage(a.Report, *cli.Settings));
      if (!a.Report.Force && PathExists(*a.Image)) {
        throw std::runtime_error(*a.Image + " exists (--force replaces it)");
      }
      platform::WriteFileAtomic(*a.Image, image.ToBytes());
      out << *a.Image << std::endl;
      return kExitOk;
    }
    // The selector ignores the database and the refuse callback. PrintReports gives it the run's
    // settings and print language, so the sample's name follows --lang.
    auto select = [&](TSettings& settings, store::TVtaDB&, int32_t language,
                      const TRefuse&) -> std::unique_ptr<store::TRecIterator> {
      return group::SampleSelection(SampleOf(a, settings, language));
    };
    return PrintReports(a.Report, select, out, err);
  });
}

constexpr TCommand kCommands[] = {
    {"sample",
     "--program N [--sex M|F] [--type T] [--image FILE] [--lang CODE] [--paper letter|a4] "
     "[--format pdf|ops] [--out DIR] [--force]",
     "print the report of a sample respondent of program N into DIR, as 'report' prints a\n"
     "      record (named and refused alike; never stored)\n"
     "      --sex M|F  the sample's sex (default M); its name is that of --lang\n"
     "      --type T   the report type, as 'report --type' (default 1)\n"
     "      --image FILE  write only the sample's 1024-byte image to FILE",
     0, &Sample, 32},
};

}  // namespace

std::span<const TCommand> SampleCommands() {
  return kCommands;
}

}  // namespace cli
