/*
 * Replays render ops on one cairo PDF surface so its output can be compared with the PDF device's.
 * Draw dispatches each op by its "op" name. The first begin_page creates the surface and context,
 * and every later page reuses them. Finish writes the file once end_doc or the end of the ops is
 * reached. Coordinates arrive as integer units and go through Pt, colors go through Color, and the
 * pen set by Pen stays on the context for the shapes after it. The current font, its measured
 * height and each JPEG surface are cached until they change or the object is destroyed.
 */
#include "CairoReplay.h"

#include <cairo-pdf.h>
#include <sys/stat.h>

#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "render/RecordDevice.h"
#include "render/pdf/PdfImages.h"

namespace bench {

namespace {

using render::TOp;

// 1000 units make 72 points, one inch: a page width of 8500 units becomes 612 points.
constexpr double kPointsPerUnit = 72.0 / 1000.0;

double Pt(int64_t units) {
  return static_cast<double>(units) * kPointsPerUnit;
}

double Rad(double degrees) {
  return degrees * std::numbers::pi / 180.0;
}

// stat follows symbolic links, so a link to a regular file counts; a missing path or a folder
// gives false.
bool IsRegularFile(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The file the PDF device would place for `given`: "x.jpg" beside "x.bmp",
// else the name itself; "" when neither exists (nothing is drawn).
std::string ResolveImage(const std::string& given) {
  // A dot counts as an extension only after the last slash: "pics/a.bmp" tries "pics/a.jpg" first,
  // while "pics.v/a" has no extension and tries "pics.v/a.jpg".
  const size_t slash = given.find_last_of('/');
  const size_t dot = given.find_last_of('.');
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  const std::string jpg = given.substr(0, hasExtension ? dot : given.size()) + ".jpg";
  if (IsRegularFile(jpg)) return jpg;
  return IsRegularFile(given) ? given : std::string();
}

// Names missing from the table pass through unchanged, and the pointer returned for them lives
// only as long as `name`.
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

}  // namespace

// The whole dump is parsed up front, skipping index 0 as the header, so timing Run on the result
// measures drawing alone.
std::vector<TOp> ParseDump(const std::vector<std::string>& lines) {
  std::vector<TOp> ops;
  ops.reserve(lines.size());
  for (size_t i = 1; i < lines.size(); ++i) ops.push_back(render::ParseOpLine(lines[i]));
  return ops;
}

TCairoReplay::TCairoReplay(std::string path) : path_(std::move(path)) {}

// Cached image surfaces are released first, then the context before the surface it draws on;
// either may be null when no page was ever begun.
TCairoReplay::~TCairoReplay() {
  for (auto& [file, image] : images_)
    if (image != nullptr) cairo_surface_destroy(image);
  if (cr_ != nullptr) cairo_destroy(cr_);
  if (surface_ != nullptr) cairo_surface_destroy(surface_);
}

// Lines are parsed only as they are reached, so lines after end_doc are never parsed; Finish runs
// after the loop either way.
void TCairoReplay::Run(const std::vector<std::string>& dump) {
  for (size_t i = 1; i < dump.size(); ++i)
    if (!Draw(render::ParseOpLine(dump[i]))) break;
  Finish();
}

void TCairoReplay::Run(const std::vector<TOp>& ops) {
  for (const TOp& op : ops)
    if (!Draw(op)) break;
  Finish();
}

bool TCairoReplay::Draw(const TOp& op) {
  const std::string& name = op.Text("op");
  // Returning false makes Run leave its loop and call Finish.
  if (name == "end_doc") return false;
  if (name == "begin_page") {
    BeginPage(op);
  } else if (name == "end_page") {
    // cairo_show_page emits the page and starts a fresh one on the same surface, which the next
    // begin_page may resize.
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
    // A full circle from 0 to 2π; Paint then fills it when asked and strokes it with the pen left
    // by the last line or rect.
    cairo_arc(cr_, Pt(op.Int("cx")), Pt(op.Int("cy")), Pt(op.Int("r")), 0, 2 * std::numbers::pi);
    cairo_close_path(cr_);
    Paint(op, true);
  } else if (name == "pie") {
    Pie(op);
  } else if (name == "ring_sector") {
    RingSector(op);
  } else if (name == "image") {
    Image(op);
  } else {
    // Any other name aborts the replay with an exception instead of being skipped.
    throw render::EOpsFormat("an unknown op \"" + name + "\"");
  }
  return true;
}

void TCairoReplay::Finish() {
  // Without a begin_page there is no surface to finish, so a dump with no pages throws instead of
  // writing an empty file.
  if (surface_ == nullptr) throw std::runtime_error("cairo: a dump without pages");
  // Finishing flushes the PDF to path_, and errors show in the surface status only afterwards,
  // hence the check after it.
  cairo_surface_finish(surface_);
  if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS)
    throw std::runtime_error(std::string("cairo: ") +
                             cairo_status_to_string(cairo_surface_status(surface_)));
}

void TCairoReplay::BeginPage(const TOp& op) {
  const double width = Pt(op.Int("width"));
  const double height = Pt(op.Int("height"));
  // The first page creates the surface at its size and sets a default line width of 0.007 × 72 ≈
  // 0.5 points; later pages only change the size, which cairo applies to the page begun by the
  // last show_page.
  if (surface_ == nullptr) {
    surface_ = cairo_pdf_surface_create(path_.c_str(), width, height);
    cr_ = cairo_create(surface_);
    cairo_set_line_width(cr_, 0.007 * 72);
  } else {
    cairo_pdf_surface_set_size(surface_, width, height);
  }
}

void TCairoReplay::Color(const std::string& text) {
  // The low byte is red, the next green, the third blue: 0x00FF00 gives (0, 1, 0), pure green.
  const uint32_t c = render::ParseColorText(text);
  cairo_set_source_rgb(cr_, (c & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0,
                       ((c >> 16) & 0xFF) / 255.0);
}

// The pen of a line or rectangle stays for the circles and pies after it,
// as on the PDF device.
void TCairoReplay::Pen(const TOp& op) {
  // Thickness 1 gives 1.8 points; any other value gives 0.504.
  cairo_set_line_width(cr_, (op.Int("thickness") == 1 ? 0.025 : 0.007) * 72);
  static const double kDots[] = {2, 2};
  static const double kDashes[] = {3};
  // Style 1 gives 2-point dots with 2-point gaps, style 3 a single 3-point on/off dash, and every
  // other style a solid line.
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
void TCairoReplay::Paint(const TOp& op, bool stroke) {
  // With a stroke to follow, fill_preserve keeps the path so the outline is drawn on the same
  // shape; the final new_path leaves no path for the next op.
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
void TCairoReplay::Pie(const TOp& op) {
  const double start = static_cast<double>(op.Int("start"));
  double sweep = static_cast<double>(op.Int("end")) - start;
  // Equal start and end draw nothing rather than a full circle.
  if (sweep == 0) return;
  // Example: start 350 and end 10 give a sweep of −340, corrected to 20, so the cairo arc runs
  // from −350° to −370° and passes through 0.
  if (sweep < 0) sweep += 360;
  const double cx = Pt(op.Int("cx"));
  const double cy = Pt(op.Int("cy"));
  cairo_new_path(cr_);
  // Starting at the centre makes close_path draw both radii, so the result is a wedge, not a
  // chord.
  cairo_move_to(cr_, cx, cy);
  cairo_arc_negative(cr_, cx, cy, Pt(op.Int("r")), Rad(-start), Rad(-(start + sweep)));
  cairo_close_path(cr_);
  Paint(op, true);
}

// The band between two radii, outer arc start to end, inner arc back; the
// PDF device only fills it, so an unfilled one draws nothing.
void TCairoReplay::RingSector(const TOp& op) {
  const double start = op.Real("start");
  const double end = op.Real("end");
  // Unlike pie, these angles are real numbers, and an unfilled sector returns before any path is
  // built.
  if (start == end || op.Int("fill") == 0) return;
  const double cx = Pt(op.Int("cx"));
  const double cy = Pt(op.Int("cy"));
  const double r1 = Pt(op.Int("r1"));
  const double r2 = Pt(op.Int("r2"));
  cairo_new_path(cr_);
  // When end is above start, the r1 arc runs counter-clockwise on the page and the r2 arc comes
  // back clockwise; otherwise both directions swap, so the band closes without crossing itself.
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

void TCairoReplay::SelectFont(const std::string& name, const std::string& style, int64_t size) {
  // Consecutive texts in the same font skip the cairo calls; any change clears the cached height.
  if (name == fontName_ && style == fontStyle_ && size == fontSize_) return;
  fontName_ = name;
  fontStyle_ = style;
  fontSize_ = size;
  const bool bold = style.find('B') != std::string::npos;
  const bool italic = style.find('I') != std::string::npos;
  cairo_select_font_face(cr_, CairoFamily(name),
                         italic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                         bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  // The size goes to cairo as given, not through Pt, so it counts in points.
  cairo_set_font_size(cr_, static_cast<double>(size));
  fontHeight_ = -1;
}

double TCairoReplay::FontHeight() {
  // The height is measured only when top-aligned text needs it, and kept until SelectFont changes
  // the font.
  if (fontHeight_ < 0) {
    cairo_font_extents_t extents;
    cairo_font_extents(cr_, &extents);
    fontHeight_ = extents.ascent + extents.descent;
  }
  return fontHeight_;
}

// Top-aligned text sits a font height lower, as the PDF device sets it.
void TCairoReplay::Text(const TOp& op) {
  const std::string& text = op.Text("text");
  // Empty text returns before touching the font, so the cached font stays as it was.
  if (text.empty()) return;
  SelectFont(op.Text("font"), op.Text("style"), op.Int("size"));
  Color(op.Text("color"));
  // Align 1 drops the baseline by ascent plus descent; every other alignment puts the baseline at
  // y.
  const double drop = op.Int("align") == 1 ? FontHeight() : 0;
  const double x = Pt(op.Int("x"));
  const double y = Pt(op.Int("y"));
  const int64_t angle = op.Int("angle");
  if (angle == 0) {
    cairo_move_to(cr_, x, y + drop);
    cairo_show_text(cr_, text.c_str());
    return;
  }
  // Rotated text is drawn in a frame moved to (x, y) and turned by −angle, so the drop follows the
  // text's direction; save and restore put the matrix back for the next op.
  cairo_save(cr_);
  cairo_translate(cr_, x, y);
  cairo_rotate(cr_, Rad(-static_cast<double>(angle)));
  cairo_move_to(cr_, 0, drop);
  cairo_show_text(cr_, text.c_str());
  cairo_restore(cr_);
}

// Read once per document, as the PDF writer reads each file once.
cairo_surface_t* TCairoReplay::ImageOf(const std::string& file) {
  // The cache is keyed by the resolved name, so ops naming x.bmp and x.jpg share one surface when
  // x.jpg exists.
  auto it = images_.find(file);
  if (it != images_.end()) return it->second;
  pdf::TJpegImage jpeg = pdf::LoadImageFile(file);
  // The RGB24 surface only supplies the size; the JPEG bytes attached to it as mime data are what
  // the PDF output embeds.
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, jpeg.Width, jpeg.Height);
  // The bytes move to the heap so they outlive this call, and cairo frees them through the
  // callback when it drops the mime data.
  auto* bytes = new std::string(std::move(jpeg.Bytes));
  const cairo_status_t status = cairo_surface_set_mime_data(
      image, CAIRO_MIME_TYPE_JPEG, reinterpret_cast<const unsigned char*>(bytes->data()),
      bytes->size(), [](void* data) { delete static_cast<std::string*>(data); }, bytes);
  if (status != CAIRO_STATUS_SUCCESS) {
    delete bytes;
    cairo_surface_destroy(image);
    throw std::runtime_error("cairo: cannot attach the JPEG data of " + file);
  }
  // images_ now owns the surface, and the destructor releases it.
  images_.emplace(file, image);
  return image;
}

void TCairoReplay::Image(const TOp& op) {
  const std::string file = ResolveImage(op.Text("file"));
  // An image found under neither name is skipped silently.
  if (file.empty()) return;
  cairo_surface_t* image = ImageOf(file);
  const int width = cairo_image_surface_get_width(image);
  const int height = cairo_image_surface_get_height(image);
  const int64_t w = op.Int("w");
  const int64_t h = op.Int("h");
  cairo_save(cr_);
  // Example: a w of 1000 units is 72 points, so a picture 144 pixels wide is scaled by 0.5 in x
  // and each pixel becomes half a point.
  cairo_translate(cr_, Pt(op.Int("x")), Pt(op.Int("y")));
  // A size that is not positive takes the picture's pixels as points.
  cairo_scale(cr_, w > 0 ? Pt(w) / width : 1.0, h > 0 ? Pt(h) / height : 1.0);
  cairo_set_source_surface(cr_, image, 0, 0);
  cairo_paint(cr_);
  cairo_restore(cr_);
}

}  // namespace bench
