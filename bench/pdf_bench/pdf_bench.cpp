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

#include <cairo-pdf.h>
#include <cairo.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <numbers>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "render/OpsDump.h"
#include "render/Pdf.h"
#include "render/RecordDevice.h"
#include "render/TestDocument.h"
#include "render/pdf/PdfImages.h"

namespace {

using Clock = std::chrono::steady_clock;
using render::TOp;

constexpr int kPages = 30;
constexpr double kPointsPerUnit = 72.0 / 1000.0;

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

double Pt(int64_t units) {
  return static_cast<double>(units) * kPointsPerUnit;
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
  std::string base = parent;
  if (base.empty()) {
    struct stat info {};
    const char* tmp = std::getenv("TMPDIR");
    base = stat("/dev/shm", &info) == 0 && S_ISDIR(info.st_mode) ? "/dev/shm"
           : tmp != nullptr && *tmp != '\0'                      ? tmp
                                                                 : "/tmp";
  }
  std::string path = base + "/pdf_bench-XXXXXX";
  if (mkdtemp(path.data()) == nullptr) Die("cannot create a folder under " + base);
  return std::filesystem::absolute(path).string();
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

bool IsRegularFile(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The file the PDF device would place for `given`: "x.jpg" beside "x.bmp",
// else the name itself; "" when neither exists (nothing is drawn).
std::string ResolveImage(const std::string& given) {
  const size_t slash = given.find_last_of('/');
  const size_t dot = given.find_last_of('.');
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  const std::string jpg = given.substr(0, hasExtension ? dot : given.size()) + ".jpg";
  if (IsRegularFile(jpg)) return jpg;
  return IsRegularFile(given) ? given : std::string();
}

const char* CairoFamily(const std::string& name) {
  static const std::pair<std::string_view, const char*> kFaces[] = {
      {"Arial", "Liberation Sans"},
      {"Times New Roman", "Liberation Serif"},
      {"Courier New", "Liberation Mono"},
      {"Wingdings", "D050000L"}};
  for (const auto& [design, family] : kFaces)
    if (name == design) return family;
  return name.c_str();
}

// One document drawn on cairo's PDF surface, op by op.
class TCairoReplay {
 public:
  explicit TCairoReplay(std::string path) : path_(std::move(path)) {}
  ~TCairoReplay() {
    for (auto& [file, image] : images_)
      if (image != nullptr) cairo_surface_destroy(image);
    if (cr_ != nullptr) cairo_destroy(cr_);
    if (surface_ != nullptr) cairo_surface_destroy(surface_);
  }
  TCairoReplay(const TCairoReplay&) = delete;
  TCairoReplay& operator=(const TCairoReplay&) = delete;

  void Run(const std::vector<std::string>& dump) {
    for (size_t i = 1; i < dump.size(); ++i) {
      const TOp op = render::ParseOpLine(dump[i]);
      const std::string& name = op.Text("op");
      if (name == "end_doc") break;
      if (name == "begin_page") {
        BeginPage(op);
      } else if (name == "end_page") {
        cairo_show_page(cr_);
      } else if (name == "font") {
        // Every text names its own font.
      } else if (name == "text") {
        Text(op);
      } else if (name == "line") {
        Pen(op);
        cairo_move_to(cr_, Pt(op.Int("x1")), Pt(op.Int("y1")));
        cairo_line_to(cr_, Pt(op.Int("x2")), Pt(op.Int("y2")));
        cairo_stroke(cr_);
      } else if (name == "rect") {
        Pen(op);
        cairo_rectangle(cr_, Pt(op.Int("x")), Pt(op.Int("y")), Pt(op.Int("w")), Pt(op.Int("h")));
        cairo_stroke(cr_);
      } else if (name == "fill_rect") {
        Color(op.Text("color"));
        cairo_rectangle(cr_, Pt(op.Int("x")), Pt(op.Int("y")), Pt(op.Int("w")), Pt(op.Int("h")));
        cairo_fill(cr_);
      } else if (name == "circle") {
        cairo_new_path(cr_);
        cairo_arc(cr_, Pt(op.Int("cx")), Pt(op.Int("cy")), Pt(op.Int("r")), 0,
                  2 * std::numbers::pi);
        cairo_close_path(cr_);
        Paint(op, true);
      } else if (name == "pie") {
        Pie(op);
      } else if (name == "ring_sector") {
        RingSector(op);
      } else if (name == "image") {
        Image(op);
      } else {
        throw render::EOpsFormat("an unknown op \"" + name + "\"");
      }
    }
    if (surface_ == nullptr) throw std::runtime_error("cairo: a dump without pages");
    cairo_surface_finish(surface_);
    if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS)
      throw std::runtime_error(std::string("cairo: ") +
                               cairo_status_to_string(cairo_surface_status(surface_)));
  }

 private:
  static double Rad(double degrees) { return degrees * std::numbers::pi / 180.0; }

  void BeginPage(const TOp& op) {
    const double width = Pt(op.Int("width"));
    const double height = Pt(op.Int("height"));
    if (surface_ == nullptr) {
      surface_ = cairo_pdf_surface_create(path_.c_str(), width, height);
      cr_ = cairo_create(surface_);
      cairo_set_line_width(cr_, 0.007 * 72);
    } else {
      cairo_pdf_surface_set_size(surface_, width, height);
    }
  }

  void Color(const std::string& text) {
    const uint32_t c = render::ParseColorText(text);
    cairo_set_source_rgb(cr_, (c & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0,
                         ((c >> 16) & 0xFF) / 255.0);
  }

  // The pen of a line or rectangle stays for the circles and pies after it,
  // as on the PDF device.
  void Pen(const TOp& op) {
    cairo_set_line_width(cr_, (op.Int("thickness") == 1 ? 0.025 : 0.007) * 72);
    static const double kDots[] = {2, 2};
    static const double kDashes[] = {3};
    switch (op.Int("style")) {
      case 1:
        cairo_set_dash(cr_, kDots, 2, 0);
        break;
      case 3:
        cairo_set_dash(cr_, kDashes, 1, 0);
        break;
      default:
        cairo_set_dash(cr_, nullptr, 0, 0);
        break;
    }
    Color(op.Text("color"));
  }

  // Fills the path in fill_color when the op says so, then strokes it in color.
  void Paint(const TOp& op, bool stroke) {
    const bool fill = op.Int("fill") != 0;
    if (fill) {
      Color(op.Text("fill_color"));
      if (stroke) {
        cairo_fill_preserve(cr_);
      } else {
        cairo_fill(cr_);
      }
    }
    if (stroke) {
      Color(op.Text("color"));
      cairo_stroke(cr_);
    }
    cairo_new_path(cr_);
  }

  // Angles are counter-clockwise on the page, which is negative in cairo's
  // y-down space; an end below the start runs on through 0 degrees.
  void Pie(const TOp& op) {
    const double start = static_cast<double>(op.Int("start"));
    double sweep = static_cast<double>(op.Int("end")) - start;
    if (sweep == 0) return;
    if (sweep < 0) sweep += 360;
    const double cx = Pt(op.Int("cx"));
    const double cy = Pt(op.Int("cy"));
    cairo_new_path(cr_);
    cairo_move_to(cr_, cx, cy);
    cairo_arc_negative(cr_, cx, cy, Pt(op.Int("r")), Rad(-start), Rad(-(start + sweep)));
    cairo_close_path(cr_);
    Paint(op, true);
  }

  // The band between two radii, outer arc start to end, inner arc back; the
  // PDF device only fills it, so an unfilled one draws nothing.
  void RingSector(const TOp& op) {
    const double start = op.Real("start");
    const double end = op.Real("end");
    if (start == end || op.Int("fill") == 0) return;
    const double cx = Pt(op.Int("cx"));
    const double cy = Pt(op.Int("cy"));
    const double r1 = Pt(op.Int("r1"));
    const double r2 = Pt(op.Int("r2"));
    cairo_new_path(cr_);
    if (end > start) {
      cairo_arc_negative(cr_, cx, cy, r1, Rad(-start), Rad(-end));
      cairo_arc(cr_, cx, cy, r2, Rad(-end), Rad(-start));
    } else {
      cairo_arc(cr_, cx, cy, r1, Rad(-start), Rad(-end));
      cairo_arc_negative(cr_, cx, cy, r2, Rad(-end), Rad(-start));
    }
    cairo_close_path(cr_);
    Paint(op, false);
  }

  void SelectFont(const std::string& name, const std::string& style, int64_t size) {
    if (name == fontName_ && style == fontStyle_ && size == fontSize_) return;
    fontName_ = name;
    fontStyle_ = style;
    fontSize_ = size;
    const bool bold = style.find('B') != std::string::npos;
    const bool italic = style.find('I') != std::string::npos;
    cairo_select_font_face(cr_, CairoFamily(name),
                           italic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr_, static_cast<double>(size));
    fontHeight_ = -1;
  }

  double FontHeight() {
    if (fontHeight_ < 0) {
      cairo_font_extents_t extents;
      cairo_font_extents(cr_, &extents);
      fontHeight_ = extents.ascent + extents.descent;
    }
    return fontHeight_;
  }

  // Top-aligned text sits a font height lower, as the PDF device sets it.
  void Text(const TOp& op) {
    const std::string& text = op.Text("text");
    if (text.empty()) return;
    SelectFont(op.Text("font"), op.Text("style"), op.Int("size"));
    Color(op.Text("color"));
    const double drop = op.Int("align") == 1 ? FontHeight() : 0;
    const double x = Pt(op.Int("x"));
    const double y = Pt(op.Int("y"));
    const int64_t angle = op.Int("angle");
    if (angle == 0) {
      cairo_move_to(cr_, x, y + drop);
      cairo_show_text(cr_, text.c_str());
      return;
    }
    cairo_save(cr_);
    cairo_translate(cr_, x, y);
    cairo_rotate(cr_, Rad(-static_cast<double>(angle)));
    cairo_move_to(cr_, 0, drop);
    cairo_show_text(cr_, text.c_str());
    cairo_restore(cr_);
  }

  // Read once per document, as the PDF writer reads each file once.
  cairo_surface_t* ImageOf(const std::string& file) {
    auto it = images_.find(file);
    if (it != images_.end()) return it->second;
    pdf::TJpegImage jpeg = pdf::LoadImageFile(file);
    cairo_surface_t* image =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, jpeg.Width, jpeg.Height);
    auto* bytes = new std::string(std::move(jpeg.Bytes));
    const cairo_status_t status = cairo_surface_set_mime_data(
        image, CAIRO_MIME_TYPE_JPEG, reinterpret_cast<const unsigned char*>(bytes->data()),
        bytes->size(), [](void* data) { delete static_cast<std::string*>(data); }, bytes);
    if (status != CAIRO_STATUS_SUCCESS) {
      delete bytes;
      cairo_surface_destroy(image);
      throw std::runtime_error("cairo: cannot attach the JPEG data of " + file);
    }
    images_.emplace(file, image);
    return image;
  }

  void Image(const TOp& op) {
    const std::string file = ResolveImage(op.Text("file"));
    if (file.empty()) return;
    cairo_surface_t* image = ImageOf(file);
    const int width = cairo_image_surface_get_width(image);
    const int height = cairo_image_surface_get_height(image);
    const int64_t w = op.Int("w");
    const int64_t h = op.Int("h");
    cairo_save(cr_);
    cairo_translate(cr_, Pt(op.Int("x")), Pt(op.Int("y")));
    // A size that is not positive takes the picture's pixels as points.
    cairo_scale(cr_, w > 0 ? Pt(w) / width : 1.0, h > 0 ? Pt(h) / height : 1.0);
    cairo_set_source_surface(cr_, image, 0, 0);
    cairo_paint(cr_);
    cairo_restore(cr_);
  }

  std::string path_;
  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
  std::map<std::string, cairo_surface_t*> images_;
  std::string fontName_;
  std::string fontStyle_;
  int64_t fontSize_ = -1;
  double fontHeight_ = -1;  // not measured yet
};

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
    TCairoReplay replay(folder + "/cairo.pdf");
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
