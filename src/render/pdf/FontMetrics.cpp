#include "render/pdf/FontMetrics.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "platform/CodePage.h"

// fontconfig keeps part of its parsed configuration for the life of the
// process and never frees it; under the leak checker of a sanitized build
// those blocks would fail every program that measures a TrueType face. Only
// allocations made inside fontconfig itself are forgiven.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}
// A program's error output stays its own: no list of the suppressions used.
extern "C" const char* __lsan_default_options() {
  return "print_suppressions=0";
}
#endif

namespace pdf {

namespace detail {
// Defined in the source tools/afm_tables.py generates at build time.
std::size_t StandardFontCount();
const std::pair<std::string_view, TFontMetrics>& StandardFontTable(std::size_t index);
}  // namespace detail

namespace {

char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameAsciiText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}

bool HasWord(std::string_view text, std::string_view word) {
  for (std::size_t i = 0; i + word.size() <= text.size(); ++i)
    if (SameAsciiText(text.substr(i, word.size()), word)) return true;
  return false;
}

// fontconfig's own configuration is shared by the whole process.
std::mutex& FontconfigMutex() {
  static std::mutex m;
  return m;
}

struct TMatchedFile {
  std::string Path;
  int Index = 0;  // face within a collection
};

TMatchedFile MatchFile(std::string_view family, std::string_view style) {
  std::lock_guard lock(FontconfigMutex());
  if (!FcInit()) return {};
  std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> pattern(FcPatternCreate(),
                                                                  &FcPatternDestroy);
  if (!pattern) return {};
  const std::string name(family);
  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
  FcPatternAddInteger(pattern.get(), FC_WEIGHT,
                      HasWord(style, "Bold") ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern.get(), FC_SLANT,
                      HasWord(style, "Italic") ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  // Bitmap faces have no em to scale widths by.
  FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> match(
      FcFontMatch(nullptr, pattern.get(), &result), &FcPatternDestroy);
  TMatchedFile found;
  FcChar8* file = nullptr;
  if (match && FcPatternGetString(match.get(), FC_FILE, 0, &file) == FcResultMatch && file) {
    found.Path = reinterpret_cast<const char*>(file);
    if (FcPatternGetInteger(match.get(), FC_INDEX, 0, &found.Index) != FcResultMatch)
      found.Index = 0;
  }
  return found;
}

class TFreeTypeFace {
 public:
  TFreeTypeFace(const std::string& path, int index) {
    if (FT_Init_FreeType(&library_) != 0) throw EFontMetrics("FreeType cannot start");
    if (FT_New_Face(library_, path.c_str(), index, &face_) != 0) {
      FT_Done_FreeType(library_);
      throw EFontMetrics("Cannot read the font file " + path);
    }
  }
  ~TFreeTypeFace() {
    FT_Done_Face(face_);
    FT_Done_FreeType(library_);
  }
  TFreeTypeFace(const TFreeTypeFace&) = delete;
  TFreeTypeFace& operator=(const TFreeTypeFace&) = delete;
  FT_Face operator->() const { return face_; }
  FT_Face Get() const { return face_; }

 private:
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
};

TFontMetrics Measure(const TMatchedFile& file) {
  const TFreeTypeFace face(file.Path, file.Index);
  const std::string& path = file.Path;
  if (!FT_IS_SCALABLE(face.Get()) || face->units_per_EM == 0)
    throw EFontMetrics("Not a scalable font: " + path);
  const double em = face->units_per_EM;
  const auto scale = [em](long v) {
    return static_cast<int32_t>(std::lround(static_cast<double>(v) * 1000.0 / em));
  };
  const auto advance = [&](FT_UInt glyph) {
    FT_Fixed units = 0;
    if (FT_Get_Advance(face.Get(), glyph, FT_LOAD_NO_SCALE, &units) != 0)
      throw EFontMetrics("Cannot read the glyph widths of " + path);
    return scale(units);
  };
  // The top of a glyph's outline, for fonts whose OS/2 table predates the
  // cap and x heights.
  const auto glyphTop = [&](char32_t c) -> int32_t {
    const FT_UInt glyph = FT_Get_Char_Index(face.Get(), c);
    if (glyph == 0 || FT_Load_Glyph(face.Get(), glyph, FT_LOAD_NO_SCALE) != 0) return 0;
    return scale(face->glyph->metrics.horiBearingY);
  };

  TFontMetrics m;
  const auto& cp = platform::TCodePage::Get(1252);
  for (std::size_t code = 0; code < m.Widths.size(); ++code)
    m.Widths[code] =
        advance(FT_Get_Char_Index(face.Get(), cp.ToUnicode(static_cast<unsigned char>(code))));
  m.MissingWidth = advance(0);
  m.FontBBox = {scale(face->bbox.xMin), scale(face->bbox.yMin), scale(face->bbox.xMax),
                scale(face->bbox.yMax)};
  m.MaxWidth = scale(face->max_advance_width);

  long ascent = face->ascender;
  long descent = -face->descender;
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face.Get(), FT_SFNT_OS2));
  if (os2 && os2->version != 0xFFFF) {
    ascent = os2->usWinAscent;
    descent = os2->usWinDescent;
    m.AvgWidth = scale(os2->xAvgCharWidth);
  } else {
    // No OS/2 table (old Mac fonts): hhea's extent, and the mean of the
    // drawn widths stands in for the average.
    long sum = 0;
    long count = 0;
    for (const int32_t w : m.Widths)
      if (w > 0) {
        sum += w;
        ++count;
      }
    m.AvgWidth = count ? static_cast<int32_t>(
                             std::lround(static_cast<double>(sum) / static_cast<double>(count)))
                       : 0;
  }
  m.Ascent = scale(ascent);
  m.Descent = -scale(descent);
  m.Leading = scale(std::max(0L, ascent + descent - static_cast<long>(face->units_per_EM)));
  if (os2 && os2->version != 0xFFFF && os2->version >= 2) {
    m.CapHeight = scale(os2->sCapHeight);
    m.XHeight = scale(os2->sxHeight);
  } else {
    m.CapHeight = glyphTop(U'H');
    m.XHeight = glyphTop(U'x');
  }
  const auto* post = static_cast<const TT_Postscript*>(FT_Get_Sfnt_Table(face.Get(), FT_SFNT_POST));
  if (post)
    m.ItalicAngle =
        static_cast<int32_t>(std::lround(static_cast<double>(post->italicAngle) / 65536.0));
  return m;
}

}  // namespace

std::string MatchedFontFile(std::string_view family, std::string_view style) {
  return MatchFile(family, style).Path;
}

const TFontMetrics& TrueTypeFontMetrics(std::string_view family, std::string_view style,
                                        int charset) {
  static std::mutex mutex;
  static std::map<std::string, std::unique_ptr<const TFontMetrics>, std::less<>> cache;
  const std::string key =
      std::string(family) + "," + std::string(style) + "," + std::to_string(charset);
  // Held while measuring, so two threads never read the same file twice; a
  // failure is not cached and is tried again next time.
  std::lock_guard lock(mutex);
  if (const auto it = cache.find(key); it != cache.end()) return *it->second;
  const TMatchedFile file = MatchFile(family, style);
  if (file.Path.empty())
    throw EFontMetrics("No font file for " + std::string(family) + " " + std::string(style));
  auto metrics = std::make_unique<const TFontMetrics>(Measure(file));
  return *cache.emplace(key, std::move(metrics)).first->second;
}

const TFontMetrics* StandardFontMetrics(std::string_view baseFont) {
  for (std::size_t i = 0; i < detail::StandardFontCount(); ++i) {
    const auto& [name, metrics] = detail::StandardFontTable(i);
    if (SameAsciiText(name, baseFont)) return &metrics;
  }
  return nullptr;
}

}  // namespace pdf
