// PDF benchmark: the PDF device (render::TPdf) against cairo's PDF surface,
// both drawing the same 30-page ops dump, in one run.
//
//   cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
//   cmake --build build/release --target pdf_bench
//   build/release/bench/pdf_bench/pdf_bench [OPS] [--runs N] [--dir D] [--keep]
//
// Work: without OPS, the test document (render::DrawTestDocument on Letter
// paper, with one generated 640 x 480 JPEG) recorded into memory, its five
// pages repeated to 30; with OPS, that dump's pages, repeated to 30 when there
// are fewer. Ours replays the dump with render::ReplayOps; cairo gets each op
// as the same drawing (design faces as their Liberation and URW equivalents
// through the toy font API, shapes as paths, each JPEG as an image surface
// carrying the JPEG bytes as mime data, so cairo copies them unchanged as ours
// does). Both sides parse the dump's lines and read their JPEG files inside
// the timed part, once per document.
//
// Both write files in one temporary folder (default: a new folder under
// /dev/shm, else under $TMPDIR or /tmp; --dir D for one under D). Ours saves
// through a temporary file with fdatasync, so on a disk folder its figure
// includes the flush; on tmpfs that is free. --keep leaves ours.pdf and
// cairo.pdf there to check (qpdf --check, pdfinfo, pdfimages -list).
//
// Each side runs --runs times (default 5), interleaved; the best time counts.
// Target: ours/cairo <= 0.1. The ratio is printed, never enforced; so is the
// time of parsing the dump alone, which both figures hold, and the ratio
// without it.

#include <cairo.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/CairoReplay.h"
#include "common/ScratchFolder.h"
#include "render/OpsDump.h"
#include "render/Pdf.h"
#include "render/RecordDevice.h"
#include "render/TestDocument.h"
#include "render/pdf/PdfImages.h"

namespace {

using Clock = std::chrono::steady_clock;
using render::TOp;

constexpr int kPages = 30;

struct TOptions {
  std::string Ops;
  int Runs = 5;
  std::string Dir;
  bool Keep = false;
};

[[noreturn]] void Die(const std::string& what) {
  std::fprintf(stderr, "pdf_bench: %s\n", what.c_str());
  std::exit(1);
}

double Seconds(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

std::vector<std::string> ReadLines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) Die("cannot read " + path);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

std::string MakeFolder(const std::string& parent) {
  try {
    return bench::MakeScratchFolder(parent, "pdf_bench");
  } catch (const std::exception& e) {
    Die(e.what());
  }
}

// A smooth colour picture, so the JPEG is of a realistic size.
std::string WriteTestJpeg(const std::string& folder) {
  constexpr int32_t kWidth = 640;
  constexpr int32_t kHeight = 480;
  std::vector<uint8_t> pixels(static_cast<size_t>(kWidth * kHeight * 3));
  for (int32_t y = 0; y < kHeight; ++y) {
    for (int32_t x = 0; x < kWidth; ++x) {
      uint8_t* p = &pixels[static_cast<size_t>((y * kWidth + x) * 3)];
      p[0] = static_cast<uint8_t>(x * 255 / kWidth);
      p[1] = static_cast<uint8_t>(y * 255 / kHeight);
      p[2] = static_cast<uint8_t>(128 + 127 * std::sin(x * 0.05) * std::cos(y * 0.04));
    }
  }
  const std::string path = folder + "/picture.jpg";
  std::ofstream out(path, std::ios::binary);
  out << pdf::EncodeJpeg(pixels.data(), kWidth, kHeight, 3, 85);
  if (!out.flush()) Die("cannot write " + path);
  return path;
}

std::vector<std::string> RecordTestDocument(const std::string& folder) {
  render::TRecordDevice recorder;
  recorder.OutputDir = folder + "/";
  render::DrawTestDocument(recorder, 0, {WriteTestJpeg(folder)});
  std::filesystem::remove(recorder.OutputPath());
  return recorder.Lines();
}

// The op with its page fields set to `page` (begin_page's number too).
std::string Renumbered(const TOp& op, int64_t page) {
  TOp out;
  const bool begin = op.Text("op") == "begin_page";
  for (const render::TOpField& field : op.Fields()) {
    const bool renumber =
        (field.Key == "page" && op.Int("page") != 0) || (begin && field.Key == "number");
    out.Add(field.Key, renumber ? render::TOpValue(page) : field.Value);
  }
  return render::FormatOpLine(out);
}

// The dump's pages repeated until there are kPages (all of them when there
// are more), renumbered, and a matching end_doc.
std::vector<std::string> RepeatPages(const std::vector<std::string>& dump) {
  if (dump.size() < 2) Die("the dump is too short");
  std::vector<std::vector<TOp>> pages;
  std::vector<TOp> pending;  // ops between pages go with the page after them
  for (size_t i = 1; i < dump.size(); ++i) {
    TOp op = render::ParseOpLine(dump[i]);
    const std::string name = op.Text("op");
    if (name == "end_doc") break;
    pending.push_back(std::move(op));
    if (name == "end_page") pages.push_back(std::move(pending)), pending.clear();
  }
  if (pages.empty()) Die("the dump has no pages");
  const size_t count = std::max<size_t>(kPages, pages.size());
  std::vector<std::string> out{dump[0]};
  for (size_t p = 0; p < count; ++p) {
    for (const TOp& op : pages[p % pages.size()])
      out.push_back(Renumbered(op, static_cast<int64_t>(p + 1)));
  }
  for (const TOp& op : pending) out.push_back(render::FormatOpLine(op));
  TOp end;
  end.Add("op", std::string("end_doc")).Add("pages", static_cast<int64_t>(count));
  out.push_back(render::FormatOpLine(end));
  return out;
}

double RunOurs(const std::vector<std::string>& dump, const std::string& folder) {
  const auto start = Clock::now();
  render::TPdf device;
  device.OutputDir = folder + "/";
  device.OutputName = "ours.pdf";
  render::ReplayOps(dump, device);
  return Seconds(start);
}

double RunCairo(const std::vector<std::string>& dump, const std::string& folder) {
  const auto start = Clock::now();
  {
    bench::TCairoReplay replay(folder + "/cairo.pdf");
    replay.Run(dump);
  }
  return Seconds(start);
}

// The part of both figures that is reading the dump's lines.
double RunParse(const std::vector<std::string>& dump) {
  const auto start = Clock::now();
  size_t fields = 0;
  for (const std::string& line : dump) fields += render::ParseOpLine(line).Fields().size();
  if (fields == 0) Die("an empty dump");
  return Seconds(start);
}

uintmax_t SizeOf(const std::string& path) {
  std::error_code ec;
  const uintmax_t size = std::filesystem::file_size(path, ec);
  return ec ? 0 : size;
}

}  // namespace

int main(int argc, char** argv) {
  TOptions opt;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) Die("missing value for " + arg);
      return argv[++i];
    };
    if (arg == "--runs") {
      opt.Runs = std::max(1, std::atoi(value().c_str()));
    } else if (arg == "--dir") {
      opt.Dir = value();
    } else if (arg == "--keep") {
      opt.Keep = true;
    } else if (!arg.empty() && arg[0] != '-' && opt.Ops.empty()) {
      opt.Ops = arg;
    } else {
      std::fprintf(stderr, "usage: pdf_bench [OPS] [--runs N] [--dir D] [--keep]\n");
      return 2;
    }
  }

  const std::string folder = MakeFolder(opt.Dir);
  std::vector<std::string> dump;
  std::string source;
  try {
    const std::vector<std::string> original =
        opt.Ops.empty() ? RecordTestDocument(folder) : ReadLines(opt.Ops);
    source = opt.Ops.empty() ? std::string("the test document") : opt.Ops;
    dump = RepeatPages(original);
  } catch (const std::exception& e) {
    Die(e.what());
  }
  const size_t pages =
      static_cast<size_t>(std::count_if(dump.begin(), dump.end(), [](const std::string& line) {
        return line.find("\"begin_page\"") != std::string::npos;
      }));
  std::printf("pdf_bench: %zu pages of %s (%zu ops), best of %d, folder %s\n", pages,
              source.c_str(), dump.size(), opt.Runs, folder.c_str());

  double ours = 1e300;
  double theirs = 1e300;
  double parse = 1e300;
  try {
    for (int run = 0; run < opt.Runs; ++run) {
      ours = std::min(ours, RunOurs(dump, folder));
      theirs = std::min(theirs, RunCairo(dump, folder));
      parse = std::min(parse, RunParse(dump));
    }
  } catch (const std::exception& e) {
    Die(e.what());
  }
  const uintmax_t ourSize = SizeOf(folder + "/ours.pdf");
  const uintmax_t theirSize = SizeOf(folder + "/cairo.pdf");
  std::printf("  %-14s %10.2f ms %10ju bytes\n", "ours (TPdf)", ours * 1e3, ourSize);
  std::printf("  %-14s %10.2f ms %10ju bytes\n",
              (std::string("cairo ") + cairo_version_string()).c_str(), theirs * 1e3, theirSize);
  std::printf("  ours/cairo %.3f (target <= 0.1)\n", ours / theirs);
  std::printf("  both include %.2f ms of parsing the dump; without it ours/cairo %.3f\n",
              parse * 1e3, (ours - parse) / (theirs - parse));

  if (opt.Keep) {
    std::printf("  kept in %s\n", folder.c_str());
  } else {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
  return 0;
}
