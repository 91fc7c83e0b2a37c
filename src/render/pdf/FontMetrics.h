#pragma once
// Font metrics for the PDF writer: the 14 standard faces from tables generated
// at build time from Adobe's Core 14 font metrics, any other face from its
// font file (FreeType, found through fontconfig).
//
// Every length is in 1/1000 of the font size (a glyph space unit of a PDF
// font), so a width w at size s points measures w * s / 1000 points.

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace pdf {

struct TFontMetrics {
  // Advance widths of the single-byte codes 0..255. Standard faces: by their
  // PDF encoding (WinAnsi; Symbol and ZapfDingbats by their own codes). Other
  // faces: the code's character in code page 1252.
  std::array<int32_t, 256> Widths{};
  int32_t Ascent = 0;    // above the baseline, positive
  int32_t Descent = 0;   // below the baseline, negative
  int32_t CapHeight = 0;
  int32_t XHeight = 0;
  int32_t ItalicAngle = 0;  // degrees, negative for a forward slant
  std::array<int32_t, 4> FontBBox{};  // left, bottom, right, top
  int32_t MissingWidth = 0;  // width of the face's default character
  int32_t Leading = 0;       // internal leading: Ascent - Descent - 1000, at least 0
  int32_t MaxWidth = 0;
  int32_t AvgWidth = 0;
};

// The metrics of a standard face by its PDF name ("Helvetica", "Times-BoldItalic",
// "ZapfDingbats", ...; compared without regard to ASCII case); nullptr for a
// name that is none of the 14.
const TFontMetrics* StandardFontMetrics(std::string_view baseFont);

// A face that is not one of the 14 (e.g. "DejaVu Sans", or "Arial" with a
// character set other than ANSI) measured from the font file fontconfig
// chooses for `family` with the style words found in `style` ("Bold",
// "Italic"; others ignored). Cached for the life of the process under
// family, style and character set. Throws EFontMetrics when no font file can
// be found or read.
class EFontMetrics : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
const TFontMetrics& TrueTypeFontMetrics(std::string_view family, std::string_view style,
                                        int charset);

// The font file fontconfig chooses for `family` and `style` (the file
// TrueTypeFontMetrics measures); empty when none. For tests and diagnostics.
std::string MatchedFontFile(std::string_view family, std::string_view style);

}  // namespace pdf
