/*
 * Runs the two drawing verbs: testpage draws the fixed test document through either a PDF device
 * or a recording device, and ops replay feeds the lines of a dump file to a PDF device. Each verb
 * parses its words with ParseOptions and checks every input and the output path before any device
 * exists. It then points the device at OUT with AimAt and prints OUT once drawing returns.
 * Problems are thrown, EUsage for a bad command line and std::runtime_error for a refusal, and
 * Guarded turns them into the message and exit code.
 */
#include "app/cli/RenderCommands.h"

#include <sys/stat.h>

#include <limits>
#include <optional>

#include "app/cli/CliSupport.h"
#include "render/OpsDump.h"
#include "render/Pdf.h"
#include "render/RecordDevice.h"
#include "render/TestDocument.h"

namespace cli {

namespace {

// Used in the command table where the count of further words has no fixed bound, as with
// testpage's repeatable --image.
constexpr std::size_t kAnyCount = std::numeric_limits<std::size_t>::max() / 4;
// Read limit for an ops dump: 256 << 20 is 268435456 bytes.
constexpr std::size_t kMaxDumpBytes = std::size_t{256} << 20;

struct TOptions {
  bool Force = false;
  bool Ops = false;
  // 0 for Letter, 1 for A4.
  uint8_t Paper = 0;
  std::vector<std::string> Images;
  std::vector<std::string> Positional;
};

// The three drawing options exist only when testpage is true; for ops replay they fall through to
// the unknown-option error. A value option takes the next word and fails when there is none.
// Repeating --format or --paper keeps the last one, while --image collects each. A lone "-" counts
// as positional, since only words longer than one character are treated as options.
TOptions ParseOptions(const std::vector<std::string>& args, bool testpage) {
  TOptions o;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw EUsage(a + " needs a value");
      return args[++i];
    };
    if (a == "--force") {
      o.Force = true;
    } else if (testpage && a == "--format") {
      const std::string& format = value();
      if (format != "pdf" && format != "ops") throw EUsage("--format takes pdf or ops");
      o.Ops = format == "ops";
    } else if (testpage && a == "--paper") {
      const std::string& paper = value();
      if (paper != "letter" && paper != "a4") throw EUsage("--paper takes letter or a4");
      o.Paper = paper == "a4" ? 1 : 0;
    } else if (testpage && a == "--image") {
      o.Images.push_back(value());
    } else if (a.size() > 1 && a[0] == '-') {
      throw EUsage("unknown option '" + a + "'");
    } else {
      o.Positional.push_back(a);
    }
  }
  return o;
}

// Lowers only the ASCII capitals of text, so end must be written in lower case: "PHOTO.JPG" ends
// with ".jpg", but nothing ends with ".JPG".
bool EndsWithNoCase(const std::string& text, std::string_view end) {
  if (text.size() < end.size()) return false;
  for (std::size_t i = 0; i < end.size(); ++i) {
    char c = text[text.size() - end.size() + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != end[i]) return false;
  }
  return true;
}

void CheckImage(const std::string& path) {
  if (!EndsWithNoCase(path, ".jpg") && !EndsWithNoCase(path, ".jpeg") &&
      !EndsWithNoCase(path, ".bmp")) {
    throw EUsage("--image " + path + ": not a .jpg, .jpeg or .bmp file");
  }
  ReadInputHead(path, std::numeric_limits<std::size_t>::max(), 0);  // exists, a readable file
}

// OUT checked before any work: a folder is a bad command line, an existing
// file a refusal unless --force.
void CheckTarget(const std::string& path, bool force) {
  CheckOutputFile("OUT", path);
  struct stat info {};
  // lstat does not follow a symbolic link, so a link counts as existing even when it points
  // nowhere.
  if (!force && ::lstat(path.c_str(), &info) == 0) {
    throw std::runtime_error(path + " exists (--force replaces it)");
  }
}

// The device writes OutputDir + OutputName.
void AimAt(render::TPdfDeviceBase& device, const std::string& path) {
  // For "out/a.pdf" the device gets "out/" and "a.pdf"; for "a.pdf" an empty folder; for "/a.pdf"
  // the folder is "/".
  const std::size_t slash = path.find_last_of('/');
  device.OutputDir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  device.OutputName = slash == std::string::npos ? path : path.substr(slash + 1);
}

int TestPage(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  return Guarded(err, [&] {
    const TOptions o = ParseOptions(args, true);
    if (o.Positional.size() != 1) throw EUsage("testpage takes OUT");
    const std::string& target = o.Positional[0];
    // Images are checked before OUT, so a bad --image is reported even when OUT would be refused.
    for (const std::string& image : o.Images) CheckImage(image);
    CheckTarget(target, o.Force);
    std::unique_ptr<render::TPdfDeviceBase> device;
    if (o.Ops) {
      device = std::make_unique<render::TRecordDevice>();
    } else {
      device = std::make_unique<render::TPdf>();
    }
    AimAt(*device, target);
    render::DrawTestDocument(*device, o.Paper, o.Images);
    out << target << '\n';
    return kExitOk;
  });
}

// The newline after the last line adds no empty line: "a\n\nb\n" gives "a", "", "b"; empty text
// gives no lines; a carriage return stays in its line.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

int OpsReplay(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  return Guarded(err, [&] {
    const TOptions o = ParseOptions(args, false);
    if (o.Positional.size() != 2) throw EUsage("ops replay takes IN OUT");
    const std::string& source = o.Positional[0];
    const std::string& target = o.Positional[1];
    // A folder as OUT is a bad command line even before the dump is read, while an existing OUT is
    // refused only after reading succeeds.
    CheckOutputFile("OUT", target);
    std::string dump;
    try {
      dump = ReadInputFile(source, kMaxDumpBytes);
    } catch (const EUsage& e) {
      // An unreadable dump is a refusal, as a broken one is.
      throw std::runtime_error(e.what());
    }
    CheckTarget(target, o.Force);
    render::TPdf device;
    AimAt(device, target);
    try {
      render::ReplayOps(SplitLines(dump), device);
    } catch (const render::EOpsFormat& e) {
      // Puts the dump's path before the format error so that the message names the file.
      throw std::runtime_error(source + ":" + e.what());
    }
    out << target << '\n';
    return kExitOk;
  });
}

constexpr TCommand kCommands[] = {
    {"testpage", "[--format pdf|ops] [--paper letter|a4] [--image FILE]... [--force] OUT",
     "write the five-page test document (PDF, or the ops the PDF device draws)", 1, &TestPage,
     kAnyCount},
    {"ops replay", "[--force] IN OUT", "draw an ops dump into the PDF file OUT", 2, &OpsReplay, 1},
};

}  // namespace

std::span<const TCommand> RenderCommands() {
  return kCommands;
}

}  // namespace cli
