/*
 * Builds and caches converters for single-byte code pages. TableFor yields a 256-entry
 * byte-to-UTF-16 table; the TCodePage constructor derives upper- and lower-case byte tables from
 * it through SimpleUpper and FromUnicode. Get creates each page once under the registry mutex and
 * keeps it for the life of the process; Ansi caches the chosen page in an atomic pointer. Bytes
 * convert to UTF-16 or UTF-8 by direct lookup, while the reverse decodes each code point and
 * searches the table, giving a fallback byte for anything unmapped.
 */
#include "platform/CodePage.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <utility>
#include <vector>

namespace platform {
namespace {

// Windows-1252 from 0x80 to 0x9F; the rest of the page is Latin-1. The five
// bytes the code page leaves undefined map to the C1 controls of the same
// value, as Windows maps them.
constexpr char16_t k1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  //
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  //
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  //
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Starts from the identity map, which is Latin-1, and overwrites only the 32 bytes from 0x80 with
// the table above.
std::array<char16_t, 256> Table1252() {
  std::array<char16_t, 256> t{};
  for (unsigned i = 0; i < 256; ++i) t[i] = static_cast<char16_t>(i);
  for (unsigned i = 0; i < 32; ++i) t[0x80 + i] = k1252High[i];
  return t;
}

// Simple (one-to-one) upper-casing of the letters the Windows single-byte code
// pages hold: Latin, Greek and Cyrillic.
char32_t SimpleUpper(char32_t u) {
  if (u >= 'a' && u <= 'z') return u - 32;
  // Lower-case letters in this range sit 32 above their capitals; 0xF7 is excluded and maps to
  // itself.
  if (u >= 0xE0 && u <= 0xFE && u != 0xF7) return u - 32;
  if (u == 0xFF) return 0x178;
  if (u >= 0x100 && u <= 0x17F) {
    if (u == 0x131) return 'I';
    if (u == 0x17F) return 'S';
    // In this block each pair usually has its capital on the even code point, so an odd one steps
    // down; in the two oddUpper spans the pairing is shifted. Example: 0x101 lies outside those
    // spans and gives 0x100, while 0x13A lies inside 0x139–0x148 and gives 0x139.
    const bool oddUpper = (u >= 0x139 && u <= 0x148) || (u >= 0x179 && u <= 0x17E);
    // These three have no capital partner and stay as they are.
    if (u == 0x138 || u == 0x149 || u == 0x178) return u;
    if (oddUpper ? (u % 2 == 0) : (u % 2 == 1)) return u - 1;
    return u;
  }
  if (u == 0x192) return 0x191;
  if (u == 0x3C2) return 0x3A3;
  if ((u >= 0x3B1 && u <= 0x3C1) || (u >= 0x3C3 && u <= 0x3CB)) return u - 32;
  if (u == 0x3AC) return 0x386;
  if (u >= 0x3AD && u <= 0x3AF) return u - 37;
  if (u == 0x3CC) return 0x38C;
  if (u == 0x3CD || u == 0x3CE) return u - 63;
  if (u >= 0x430 && u <= 0x44F) return u - 32;
  // Example: 0x450 - 80 = 0x400, while the 0x430–0x44F block sits only 32 above its capitals.
  if (u >= 0x450 && u <= 0x45F) return u - 80;
  if (u == 0x491) return 0x490;
  return u;
}

// Pages live in unique_ptr values inside a node-based map and are never erased, so a reference
// handed out by Get stays valid while other pages are added.
struct TRegistry {
  std::mutex Mutex;
  std::map<int, std::unique_ptr<TCodePage>> Pages;
};

TRegistry& Registry() {
  static TRegistry r;
  return r;
}

// The tables we carry; a new single-byte code page is one more entry here.
std::array<char16_t, 256> TableFor(int codePage) {
  // Any other number throws; Get has already inserted an empty slot by then, and that slot stays
  // null, so a later call tries again.
  switch (codePage) {
    case 1252:
      return Table1252();
    default:
      throw std::invalid_argument("No table for code page " + std::to_string(codePage));
  }
}

// Null until Ansi or SetAnsi first stores a page; after that, Ansi reads it without taking the
// registry lock.
std::atomic<const TCodePage*> gAnsi{nullptr};

// Example: 0xE9 is below 0x800, so it becomes two bytes, 0xC0|3 = 0xC3 and 0x80|0x29 = 0xA9.
void AppendUtf8(std::string& out, char32_t u) {
  if (u < 0x80) {
    out += static_cast<char>(u);
  } else if (u < 0x800) {
    out += static_cast<char>(0xC0 | (u >> 6));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else if (u < 0x10000) {
    out += static_cast<char>(0xE0 | (u >> 12));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (u >> 18));
    out += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  }
}

// Above 0x10FFFF, so no decoded code point can equal it.
constexpr char32_t kBad = 0xFFFFFFFF;

// Decodes one code point at text[i], advancing i; kBad for malformed input.
char32_t NextUtf8(std::string_view text, size_t& i) {
  // Callers guarantee i < text.size(). A stray continuation byte or a lead of 0xF8 or above
  // consumes only that one byte before returning kBad.
  const auto lead = static_cast<unsigned char>(text[i++]);
  if (lead < 0x80) return lead;
  int extra;
  char32_t u;
  if ((lead & 0xE0) == 0xC0) {
    extra = 1;
    u = lead & 0x1Fu;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2;
    u = lead & 0x0Fu;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3;
    u = lead & 0x07u;
  } else {
    return kBad;
  }
  for (int k = 0; k < extra; ++k) {
    // A missing or broken continuation byte is not consumed, so the next call decodes it afresh as
    // a lead.
    if (i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return kBad;
    u = (u << 6) | (static_cast<unsigned char>(text[i++]) & 0x3Fu);
  }
  static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
  // Rejects overlong forms, values past U+10FFFF and surrogates. Example: C0 80 decodes to 0,
  // which is below kMin[1] = 0x80, so it gives kBad.
  if (u < kMin[extra] || u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) return kBad;
  return u;
}

// Decodes one code point at text[i], advancing i; unpaired surrogates give U+FFFD.
char32_t NextUtf16(std::u16string_view text, size_t& i) {
  const char16_t unit = text[i++];
  if (unit >= 0xD800 && unit <= 0xDBFF && i < text.size() && text[i] >= 0xDC00 && text[i] <= 0xDFFF)
    return 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (text[i++] - 0xDC00u);
  // Reached for a low surrogate alone, or a high surrogate with no low one after it (including at
  // the end of the text).
  if (unit >= 0xD800 && unit <= 0xDFFF) return 0xFFFD;
  return unit;
}

}  // namespace

TCodePage::TCodePage(int number, const std::array<char16_t, 256>& toUnicode)
    : number_(number), toUnicode_(toUnicode) {
  for (unsigned b = 0; b < 256; ++b) {
    // When the capital has no byte in this page, FromUnicode returns '\0' and the byte maps to
    // itself.
    const char up = FromUnicode(SimpleUpper(toUnicode_[b]), '\0');
    upper_[b] = up != '\0' ? static_cast<unsigned char>(up) : static_cast<unsigned char>(b);
    lower_[b] = static_cast<unsigned char>(b);
  }
  // The lower-case partner of b is the byte that upper-cases to b; when there
  // are several (I: i and dotless i) the one with the lowest code point wins.
  for (unsigned b = 256; b-- > 0;) {
    const unsigned up = upper_[b];
    // lower_[up] == up means no partner has been chosen yet; bytes whose upper form is themselves
    // are skipped, so capitals and non-letters keep their identity entry.
    if (up != b && (lower_[up] == up || toUnicode_[b] < toUnicode_[lower_[up]]))
      lower_[up] = static_cast<unsigned char>(b);
  }
}

const TCodePage& TCodePage::Get(int codePage) {
  TRegistry& r = Registry();
  std::lock_guard<std::mutex> guard(r.Mutex);
  // operator[] inserts a null slot for a new number; building under the lock means each page is
  // constructed once.
  auto& slot = r.Pages[codePage];
  if (!slot) slot = std::make_unique<TCodePage>(codePage, TableFor(codePage));
  return *slot;
}

const TCodePage& TCodePage::Ansi() {
  const TCodePage* page = gAnsi.load();
  if (!page) {
    page = &Get(1252);
    gAnsi.store(page);
  }
  return *page;
}

void TCodePage::SetAnsi(int codePage) {
  gAnsi.store(&Get(codePage));
}

char TCodePage::FromUnicode(char32_t u, char fallback) const {
  // Most text is ASCII or sits at its own value (Latin-1); test that first.
  if (u < 256 && toUnicode_[u] == u) return static_cast<char>(u);
  for (unsigned b = 0x80; b < 256; ++b)
    if (toUnicode_[b] == u) return static_cast<char>(b);
  return fallback;
}

std::u16string TCodePage::ToUtf16(std::string_view text) const {
  std::u16string out;
  out.reserve(text.size());
  // Every table entry is a single UTF-16 unit, so the output has exactly one unit per input byte.
  for (char c : text) out += toUnicode_[static_cast<unsigned char>(c)];
  return out;
}

std::string TCodePage::FromUtf16(std::u16string_view text, char fallback) const {
  std::string out;
  out.reserve(text.size());
  // A surrogate pair decodes to one code point and so yields one byte; the output can therefore be
  // shorter than the input.
  for (size_t i = 0; i < text.size();) out += FromUnicode(NextUtf16(text, i), fallback);
  return out;
}

std::string TCodePage::ToUtf8(std::string_view text) const {
  std::string out;
  out.reserve(text.size());
  for (char c : text) AppendUtf8(out, toUnicode_[static_cast<unsigned char>(c)]);
  return out;
}

std::string TCodePage::FromUtf8(std::string_view utf8, char fallback) const {
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    const char32_t u = NextUtf8(utf8, i);
    // Each malformed sequence yields one fallback byte.
    out += u == kBad ? fallback : FromUnicode(u, fallback);
  }
  return out;
}

std::string TCodePage::Upper(std::string_view text) const {
  std::string out(text);
  for (char& c : out) c = Upper(c);
  return out;
}

std::string TCodePage::Lower(std::string_view text) const {
  std::string out(text);
  for (char& c : out) c = Lower(c);
  return out;
}

int TCodePage::CompareText(std::string_view a, std::string_view b) const {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    // Compares upper-cased bytes as unsigned values. Example: "abc" against "ABD" gives 'C' - 'D'
    // = -1; when one text is a prefix of the other, the shorter one is less.
    const int x = upper_[static_cast<unsigned char>(a[i])];
    const int y = upper_[static_cast<unsigned char>(b[i])];
    if (x != y) return x - y;
  }
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

bool TCodePage::SameText(std::string_view a, std::string_view b) const {
  // Case mapping is byte for byte, so texts of different lengths can never match.
  return a.size() == b.size() && CompareText(a, b) == 0;
}

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) AppendUtf8(out, NextUtf16(text, i));
  return out;
}

std::u16string Utf8ToUtf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    char32_t u = NextUtf8(text, i);
    // Each malformed sequence becomes one U+FFFD.
    if (u == kBad) u = 0xFFFD;
    if (u >= 0x10000) {
      // Example: 0x1F600 - 0x10000 = 0xF600 splits into D800 + 0x3D = D83D and DC00 + 0x200 =
      // DE00.
      out += static_cast<char16_t>(0xD800 + ((u - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((u - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(u);
    }
  }
  return out;
}

}  // namespace platform
