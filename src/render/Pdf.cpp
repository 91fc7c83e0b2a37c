/*
 * Carries each drawing call of the PDF device base over to the PDF writer, turning 1/1000-inch
 * units into inches and colors into 24-bit values. PutBeginDoc creates the writer, and the page,
 * drawing and state calls use it until PutEndDoc saves it or PutAbandonDoc drops it. The other Put
 * calls dereference writer_ and so need a document to be open.
 */
#include "render/Pdf.h"

namespace render {

namespace {

constexpr int kLetterStyle = 0;
constexpr int kA4Style = 2;

// Units (1/1000 inch) to the writer's inches.
double In(int32_t units) {
  return units / 1000.0;
}

// Keeps the low 24 bits, dropping the top byte: 0x02C0C0C0 becomes 0xC0C0C0.
int32_t Color(uint32_t color) {
  return static_cast<int32_t>(color & 0xFFFFFF);
}

}  // namespace

TPdf::TPdf() = default;
TPdf::~TPdf() = default;

pdf::TPageStyle TPdf::PageStyle() const {
  // Paper size 1 is A4 and any other value Letter; orientation 1 is landscape and any other
  // portrait.
  return pdf::TPageStyle::Paper(PaperSize == 1 ? kA4Style : kLetterStyle, Orientation == 1 ? 1 : 0);
}

void TPdf::PutBeginDoc() {
  auto writer = std::make_unique<pdf::TPdfWriter>();
  writer->SetUnits(pdf::kInches);
  writer->SetStrokeColor(0);
  writer->SetTextColor(0);
  // The document opens in portrait whatever Orientation says; each page takes its own orientation
  // from PageStyle in PutBeginPage.
  writer->OpenDocument(pdf::TPageStyle::Paper(PaperSize == 1 ? kA4Style : kLetterStyle, 0));
  // writer_ is set only after every setup step has passed, so a throwing step leaves the previous
  // writer_ untouched.
  writer_ = std::move(writer);
}

void TPdf::PutEndDoc(const std::string& path) {
  // The writer goes whatever happens.
  const std::unique_ptr<pdf::TPdfWriter> writer = std::move(writer_);
  writer->CloseDocument();
  writer->File().SaveAtomic(path);
}

void TPdf::PutAbandonDoc() {
  writer_.reset();
}

void TPdf::PutBeginPage() {
  writer_->OpenPage(PageStyle());
}

void TPdf::PutEndPage() {
  writer_->ClosePage();
}

void TPdf::PutFont(int32_t /*index*/, const TFontSpec& spec) {
  const TPdfFontChoice& choice = FontChoice();
  writer_->SetPdfFont(choice.Face, choice.StyleWords, choice.Subtype, choice.Encoding,
                      Color(TextColor), spec.Size);
}

void TPdf::PutMove() {
  writer_->MoveTo(In(X), In(Y));
}

void TPdf::PutText(std::string_view text) {
  writer_->ShowText(text, TextAngle);
}

// The writer sums the text's widths to advance its pen; with the device's
// own metrics that sum is the device's, and the text need not be summed twice.
int64_t TPdf::PutMeasuredText(std::string_view text) {
  writer_->ShowText(text, TextAngle);
  if (writer_->FontMetrics() == Metrics()) return writer_->LastWidthSum();
  return WidthSum(text);
}

void TPdf::PutLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  writer_->MoveTo(In(x1), In(y1));
  writer_->LineTo(In(x2), In(y2));
}

void TPdf::PutRect(int32_t x, int32_t y, int32_t width, int32_t height) {
  // The stroke color is set again for every rectangle; the rectangle is stroked, not filled.
  writer_->SetStrokeColor(Color(PenColor));
  writer_->DrawRect(true, false, In(x), In(y), In(width), In(height));
}

void TPdf::PutFillRect(int32_t x, int32_t y, int32_t width, int32_t height) {
  // Filled only, with the fill color last set through PutBrushColor.
  writer_->DrawRect(false, true, In(x), In(y), In(width), In(height));
}

void TPdf::PutCircle(int32_t cx, int32_t cy, int32_t radius, bool fill) {
  writer_->DrawCircle(true, fill, In(cx), In(cy), In(radius));
}

void TPdf::PutPie(int32_t cx, int32_t cy, int32_t radius, uint16_t startAngle, uint16_t endAngle,
                  bool fill) {
  writer_->DrawPie(true, fill, In(cx), In(cy), In(radius), startAngle, endAngle);
}

void TPdf::PutRingSector(int32_t cx, int32_t cy, int32_t radius1, int32_t radius2,
                         double startAngle, double endAngle, bool fill) {
  // Ring sectors are never stroked, only filled when asked.
  writer_->DrawArcBand(false, fill, In(cx), In(cy), In(radius1), In(radius2), startAngle, endAngle);
}

void TPdf::PutImage(int32_t x, int32_t y, int32_t width, int32_t height, const std::string& file,
                    const std::string& /*asGiven*/) {
  writer_->PlaceImage(file, In(x), In(y), In(width), In(height));
}

void TPdf::PutTextColor() {
  writer_->SetTextColor(Color(TextColor));
}

void TPdf::PutPenColor() {
  writer_->SetStrokeColor(Color(PenColor));
}

void TPdf::PutBrushColor() {
  writer_->SetFillColor(Color(BrushColor));
}

void TPdf::PutPen() {
  // Style 1 gives the dash pattern {2, 2}, style 3 gives {3}, and every other style draws solid.
  switch (PenStyle) {
    case 1:
      writer_->SetDash({2, 2}, 0);
      break;
    case 3:
      writer_->SetDash({3}, 0);
      break;
    default:
      writer_->SetDash({}, 0);
      break;
  }
  // Thickness 1 gives 0.025 and any other value 0.007, in the writer's units.
  writer_->SetLineWidth(PenThickness == 1 ? 0.025 : 0.007);
}

void TPdf::PutTextAlign() {
  writer_->SetTextAlignment(TextAlign());
}

}  // namespace render
