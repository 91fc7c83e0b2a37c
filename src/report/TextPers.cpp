#include "report/TextPers.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "config/LangTable.h"
#include "platform/CodePage.h"
#include "report/TextLine.h"

namespace report {

namespace {

constexpr int kJapanese = 17;
constexpr int kChinese = 18;
constexpr int kHungarian = 19;
constexpr char kNameAt = '@';

bool IsDoubleByte(int language) {
  return language == kJapanese || language == kChinese;
}

const platform::TCodePage& PageOf(int language) {
  return LanguageCodePageObject(language);
}

// ---- characters of the double-byte code pages -------------------------------
// Japanese text is in code page 932, Chinese in 936. A trail byte may look like
// "@" or "s", so searches there step whole characters.

bool IsLeadByte(int language, unsigned char b) {
  if (language == kJapanese) return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
  if (language == kChinese) return b >= 0x81 && b <= 0xFE;
  return false;
}

// Byte offsets of the characters of `text`; a lead byte at the very end counts
// as a character of its own.
std::vector<std::size_t> CharStarts(std::string_view text, int language) {
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < text.size();) {
    starts.push_back(i);
    const bool pair =
        IsLeadByte(language, static_cast<unsigned char>(text[i])) && i + 1 < text.size();
    i += pair ? 2U : 1U;
  }
  return starts;
}

// The offset of the first character `c` at character index `fromChar` or
// later, or npos.
std::size_t FindChar(std::string_view text, char c, int language, std::size_t fromChar = 0) {
  // In a single-byte code page characters are bytes.
  if (!IsDoubleByte(language)) return text.find(c, fromChar);
  const std::vector<std::size_t> starts = CharStarts(text, language);
  for (std::size_t k = fromChar; k < starts.size(); ++k) {
    const std::size_t at = starts[k];
    const std::size_t next = k + 1 < starts.size() ? starts[k + 1] : text.size();
    if (next - at == 1 && text[at] == c) return at;
  }
  return std::string_view::npos;
}

std::string_view LastChar(std::string_view text, int language) {
  if (text.empty()) return {};
  if (!IsDoubleByte(language)) return text.substr(text.size() - 1);
  const std::vector<std::size_t> starts = CharStarts(text, language);
  return text.substr(starts.back());
}

// ---- language tables ---------------------------------------------------------

struct TPronouns {
  const char* Male;
  const char* Female;
};

// Subject pronouns, capitalised, in the language's single-byte code page.
TPronouns PronounsOf(int language) {
  switch (language) {
    case 1:
      return {"Hij", "Zij"};
    case 2:
      return {"Han", "Hon"};
    case 3:
      return {"H\xE4n", "H\xE4n"};
    case 4:
      return {"Er", "Sie"};
    case 5:
    case 8:
      return {"Il", "Elle"};
    case 6:
      return {"Egli", "Ella"};
    case 7:
    case 20:
      return {"El", "Ella"};
    case 9:
    case 10:
      return {"On", "Ona"};
    case 11:
      return {"Ele", "Ela"};
    case 14:
      return {"Han", "Hun"};
    default:
      return {"He", "She"};
  }
}

// The apostrophe of the 0x16 possessive in running text.
std::string_view ApostropheOf(int language) {
  switch (language) {
    case 2:
    case 3:
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
    case 20:
      return "";
    default:
      return "'";
  }
}

// The possessive suffix of "#1s"/"#2s" in short texts.
std::string_view PossessiveSuffixOf(int language) {
  switch (language) {
    case 1:
      return "s'";
    case 2:
    case 3:
    case 5:
    case 6:
    case 7:
    case 9:
    case 20:
      return "s";
    default:
      return "'s";
  }
}

bool IsUpper(const platform::TCodePage& page, char c) {
  return page.Lower(c) != c && page.Upper(c) == c;
}

bool EndsWithS(std::string_view text) {
  return !text.empty() && (text.back() == 's' || text.back() == 'S');
}

// ---- Hungarian ---------------------------------------------------------------
// Code page 1250. A name marker followed by "nak", "val" or "ra" (the back-vowel
// forms of the dative, instrumental and sublative suffixes) takes the suffix in
// the form the name needs.

constexpr std::string_view kBackVowels =
    "a\xE1o\xF3u\xFA"
    "A\xC1O\xD3U\xDA";
constexpr std::string_view kFrontVowels =
    "e\xE9i\xED\xF6\xF5\xFC\xFB"
    "E\xC9I\xCD\xD6\xDC\xDB";

bool IsVowel(char c) {
  return kBackVowels.find(c) != std::string_view::npos ||
         kFrontVowels.find(c) != std::string_view::npos;
}

struct TSuffix {
  std::string_view Back;
  std::string_view Front;
  bool Instrumental;
};

constexpr std::array<TSuffix, 3> kHungarianSuffixes{{
    {"nak", "nek", false},
    {"val", "vel", true},
    {"ra", "re", false},
}};

// The name with the consonant the instrumental assimilates to doubled: the
// last letter, or the first letter of a final digraph (Kovács -> Kováccs,
// Ferenc -> Ferencc); nothing is added to a final double letter (Bernadett).
std::string DoubleFinalConsonant(std::string name, const platform::TCodePage& page) {
  auto lower = [&](std::size_t i) { return page.Lower(name[i]); };
  const std::size_t n = name.size();
  if (n >= 2 && lower(n - 1) == lower(n - 2)) return name;
  if (n >= 3 && lower(n - 3) == 'd' && lower(n - 2) == 'z' && lower(n - 1) == 's') {
    // The trigraph dzs doubles as ddzs.
    if (n >= 4 && lower(n - 4) == 'd') return name;
    name.insert(n - 3, 1, name[n - 3]);
    return name;
  }
  if (n >= 2) {
    static constexpr std::array<std::string_view, 8> kDigraphs{"cs", "dz", "gy", "ly",
                                                               "ny", "sz", "ty", "zs"};
    const char a = lower(n - 2);
    const char b = lower(n - 1);
    for (std::string_view d : kDigraphs) {
      if (a != d[0] || b != d[1]) continue;
      if (n >= 3 && lower(n - 3) == a) return name;  // already doubled: ssz, ccs
      name.insert(n - 2, 1, name[n - 2]);
      return name;
    }
  }
  if (n >= 1) name.push_back(name[n - 1]);
  return name;
}

std::string HungarianNameWord(std::string word, char marker, std::string name) {
  const platform::TCodePage& page = PageOf(kHungarian);
  const std::size_t at = word.find(marker);
  if (at == std::string::npos) return word;
  for (const TSuffix& suffix : kHungarianSuffixes) {
    if (word.compare(at + 1, suffix.Back.size(), suffix.Back) != 0) continue;
    const bool hasBack = name.find_first_of(kBackVowels) != std::string::npos;
    const bool upperName = !name.empty() && IsUpper(page, name.back());
    std::string back(suffix.Back);
    std::string front(suffix.Front);
    if (upperName) {
      back = page.Upper(back);
      front = page.Upper(front);
    }
    if (!name.empty()) {
      char& last = name.back();
      if (last == 'e')
        last = '\xE9';
      else if (last == 'E')
        last = '\xC9';
      else if (last == 'a')
        last = '\xE1';
      else if (last == 'A')
        last = '\xC1';
    }
    if (suffix.Instrumental && !name.empty() && !IsVowel(name.back())) {
      back.erase(0, 1);
      front.erase(0, 1);
      if (page.Upper(name.back()) == 'X') {
        const std::string sz = upperName ? "SZ" : "sz";
        back.insert(0, sz);
        front.insert(0, sz);
      } else {
        name = DoubleFinalConsonant(std::move(name), page);
      }
    }
    word.replace(at + 1, suffix.Back.size(), hasBack ? back : front);
    break;
  }
  word.replace(at, 1, name);
  return word;
}

// ---- name words ----------------------------------------------------------------

// The word with its name marker (0x16, 0x17, or "@" for Japanese and Chinese)
// replaced by the respondent's name.
std::string NameWord(std::string word, char marker, const TNameContext& names) {
  const int language = names.Language;
  std::string name = names.FirstName.empty() ? std::string(kBlankFirstName) : names.FirstName;
  if (language == kHungarian) return HungarianNameWord(std::move(word), marker, std::move(name));

  const std::size_t at = FindChar(word, marker, language);
  if (at == std::string::npos) return word;
  const std::string_view apostrophe = ApostropheOf(language);
  if (marker == kPossessiveMarker) word.insert(at + 1, std::string(apostrophe) + "s");
  if (language == kGerman && !names.LastName.empty())
    name = (name + " " + names.LastName).substr(0, 36);

  if (FindChar(word, 's', language, 1) == std::string::npos) {
    word.replace(at, 1, name);
    return word;
  }
  // A name ending in "s" takes the apostrophe alone (James', Chris'), keeping
  // a closing mark after the possessive.
  if (EndsWithS(name)) {
    std::string_view last = LastChar(word, language);
    if (last == "s") last = {};
    return name + std::string(apostrophe) + std::string(last);
  }
  word.replace(at, 1, name);
  return word;
}

// ---- splitting -------------------------------------------------------------------

// Blank, tab and line feed separate words; a 0x18 run of alternatives is never
// broken; CR stays part of its word: the single-byte rule of TTextLine.
// `visit` gets each word as a view of the text, in order.
template <class Visit>
void ForEachWord(std::string_view text, Visit&& visit) {
  ForEachSingleByteToken(text,
                         [&](size_t offset, size_t length) { visit(text.substr(offset, length)); });
}

bool IsMarker(char c) {
  return c == kPronounMarker || c == kPossessiveMarker || c == kNameMarker;
}

// ---- the usual form of a paragraph -------------------------------------------------
// Most texts are words one blank apart with no tab, line feed or alternatives
// run: their words are the text itself, so only the words starting with a
// marker need any work. The text is checked eight bytes at a time.

using detail::kBlanks;
using detail::ZeroBytes;
constexpr uint64_t kAboveControls = 0xE0E0E0E0E0E0E0E0ULL;
constexpr size_t kMaxUsualMarkers = 32;

struct TUsualForm {
  std::array<size_t, kMaxUsualMarkers> Markers{};  // offsets of marker words
  size_t MarkerCount = 0;
};

// True when `text` is in the usual form; fills the offsets of the words that
// start with a marker. A control byte inside a word (CR, a marker) is text.
bool FindUsualForm(std::string_view text, TUsualForm& form) {
  const size_t size = text.size();
  if (size == 0 || text.front() == ' ' || text.back() == ' ') return false;
  auto control = [&](size_t i) {
    const char c = text[i];
    if (c == '\t' || c == '\n' || c == '\x18') return false;
    if (IsMarker(c) && (i == 0 || text[i - 1] == ' ')) {
      if (form.MarkerCount == kMaxUsualMarkers) return false;
      form.Markers[form.MarkerCount++] = i;
    }
    return true;
  };
  bool blankBefore = false;
  size_t i = 0;
  if constexpr (std::endian::native == std::endian::little) {
    for (; i + 8 <= size; i += 8) {
      uint64_t chunk;
      std::memcpy(&chunk, text.data() + i, 8);
      const uint64_t blanks = ZeroBytes(chunk ^ kBlanks);
      if ((blanks & (blanks >> 8)) != 0 || (blankBefore && (blanks & 0x80) != 0)) return false;
      blankBefore = (blanks >> 63) != 0;
      for (uint64_t controls = ZeroBytes(chunk & kAboveControls); controls != 0;
           controls &= controls - 1) {
        if (!control(i + static_cast<size_t>(std::countr_zero(controls)) / 8)) return false;
      }
    }
  }
  for (; i < size; ++i) {
    const char c = text[i];
    const bool blank = c == ' ';
    if (blank && blankBefore) return false;
    blankBefore = blank;
    if (static_cast<unsigned char>(c) < 0x20 && !control(i)) return false;
  }
  return true;
}

// Personalise of a text in the usual form (single-byte languages but UK
// English): the text with each marker word resolved.
std::string PersonaliseUsualForm(std::string_view text, const TUsualForm& form,
                                 const TNameContext& names, bool blankAfterLast) {
  std::string out;
  out.reserve(text.size() + 1 + form.MarkerCount * kFirstNameLength);
  size_t copied = 0;
  for (size_t k = 0; k < form.MarkerCount; ++k) {
    const size_t start = form.Markers[k];
    const size_t end = std::min(text.find(' ', start), text.size());
    out.append(text.substr(copied, start - copied));
    out += PersonaliseWord(text.substr(start, end - start), names);
    copied = end;
  }
  out.append(text.substr(copied));
  if (blankAfterLast) out += ' ';
  return out;
}

std::string Personalise(std::string_view text, const TNameContext& names, bool blankAfterLast) {
  const bool blankGap = !IsDoubleByte(names.Language);
  // Outside UK English a word without a marker comes back as it stands.
  const bool plainWordsStay = names.Language != kUK;
  if (plainWordsStay && blankGap) {
    TUsualForm form;
    if (FindUsualForm(text, form)) return PersonaliseUsualForm(text, form, names, blankAfterLast);
  }
  std::string out;
  out.reserve(text.size() + 1);
  // Consecutive plain words one blank apart are copied from the text as one
  // run (blanks included) instead of word by word.
  const char* runStart = nullptr;
  const char* runEnd = nullptr;
  auto flushRun = [&] {
    if (runStart == nullptr) return;
    out.append(runStart, static_cast<size_t>(runEnd - runStart));
    if (blankGap) out += ' ';
    runStart = nullptr;
  };
  ForEachWord(text, [&](std::string_view word) {
    if (plainWordsStay && !IsMarker(word.front())) {
      if (runStart != nullptr && blankGap && word.data() == runEnd + 1 && *runEnd == ' ') {
        runEnd = word.data() + word.size();
        return;
      }
      flushRun();
      if (blankGap) {
        runStart = word.data();
        runEnd = word.data() + word.size();
      } else {
        out += word;
      }
      return;
    }
    flushRun();
    out += PersonaliseWord(word, names);
    if (blankGap) out += ' ';
  });
  flushRun();
  if (!blankAfterLast && !out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// ---- British spelling ----------------------------------------------------------

struct TSpelling {
  std::string_view Us;
  std::string_view Uk;
  bool Contraction;  // matches only where a word starts
};

// Tried in order; the first that matches is the only one applied. The leading
// entries map to themselves: they keep words that merely contain a later US
// form ("laboratory" holds "labor", "fulfilling" holds "fulfill").
constexpr std::array<TSpelling, 47> kSpellings{{
    {"laborator", "laborator", false},
    {"laborious", "laborious", false},
    {"collaborat", "collaborat", false},
    {"elaborat", "elaborat", false},
    {"humorous", "humorous", false},
    {"fulfilling", "fulfilling", false},
    {"behavior", "behaviour", false},
    {"humor", "humour", false},
    {"favorable", "favourable", false},
    {"fulfilled", "fulfilled", false},
    {"demeanor", "demeanour", false},
    {"neighbor", "neighbour", false},
    {"skeptical", "sceptical", false},
    {"endeavor", "endeavour", false},
    {"skillful", "skilful", false},
    {"analyzing", "analysing", false},
    {"favorite", "favourite", false},
    {"verbalizer", "verbaliser", false},
    {"traveling", "travelling", false},
    {"ensure", "insure", false},
    {"aren't", "are not", true},
    {"isn't", "is not", true},
    {"I'll", "I will", true},
    {"you're", "you are", true},
    {"hasn't", "has not", true},
    {"doesn't", "does not", true},
    {"don't", "do not", true},
    {"won't", "will not", true},
    {"can't", "cannot", true},
    {"I'm", "I am", true},
    {"you'll", "you will", true},
    {"Here's", "Here is", true},
    {"what's", "what is", true},
    {"it's", "it is", true},
    {"labor", "labour", false},
    {"fulfill", "fulfil", false},
    {"zapped", "challenged", false},
    {"vacations", "time out", false},
    {"physicals", "health checks", false},
    {"didn't", "did not", true},
    {"haven't", "have not", true},
    {"cataloging", "cataloguing", false},
    {"nervy", "daring", false},
    {"he'll", "he will", true},
    {"she'll", "she will", true},
    {"he's", "he is", true},
    {"she's", "she is", true},
}};

// Bytes that may stand before a word's first letter: opening quotes and
// brackets (code page 1252 curly quotes and guillemet included).
bool IsOpening(char c) {
  switch (c) {
    case '"':
    case '\'':
    case '(':
    case '[':
    case '{':
    case '\x91':
    case '\x93':
    case '\xAB':
      return true;
    default:
      return false;
  }
}

std::size_t FindContraction(std::string_view word, std::string_view us) {
  std::size_t start = 0;
  while (start < word.size() && IsOpening(word[start])) ++start;
  return word.compare(start, us.size(), us) == 0 ? start : std::string_view::npos;
}

// The case a word's spelling is matched and replaced in.
enum class TSpellingCase { AsStored, Capitalised, Upper };

struct TSpellingForms {
  std::array<std::string, 3> Us;  // by TSpellingCase
  std::array<std::string, 3> Uk;
  bool Contraction;
};

// kSpellings in each case, made once: every word of a UK report is tried
// against all of them. Never changed after it is made.
const std::vector<TSpellingForms>& SpellingForms() {
  static const std::vector<TSpellingForms> forms = [] {
    const platform::TCodePage& page = PageOf(kUK);
    auto inCase = [&](std::string_view text, TSpellingCase spellingCase) {
      std::string out(text);
      if (spellingCase == TSpellingCase::Upper) {
        out = page.Upper(out);
      } else if (spellingCase == TSpellingCase::Capitalised) {
        out[0] = page.Upper(out[0]);
      }
      return out;
    };
    std::vector<TSpellingForms> made;
    for (const TSpelling& spelling : kSpellings) {
      TSpellingForms f;
      for (const TSpellingCase c :
           {TSpellingCase::AsStored, TSpellingCase::Capitalised, TSpellingCase::Upper}) {
        f.Us[static_cast<size_t>(c)] = inCase(spelling.Us, c);
        f.Uk[static_cast<size_t>(c)] = inCase(spelling.Uk, c);
      }
      f.Contraction = spelling.Contraction;
      made.push_back(std::move(f));
    }
    return made;
  }();
  return forms;
}

}  // namespace

TNameContext MakeNameContext(bool male, std::string_view firstName, std::string_view lastName,
                             int language) {
  TNameContext names;
  names.Male = male;
  names.FirstName = std::string(firstName.substr(0, kFirstNameLength));
  names.LastName = std::string(lastName.substr(0, kLastNameLength));
  names.Language = language;
  return names;
}

std::string ConvertToUK(std::string_view word) {
  const platform::TCodePage& page = PageOf(kUK);
  // Case is read from the first letters after any opening quotes or brackets.
  std::size_t lead = 0;
  while (lead < word.size() && IsOpening(word[lead])) ++lead;
  const std::string_view letters = word.substr(lead);
  const bool allUpper =
      letters.size() >= 2 && IsUpper(page, letters[0]) && IsUpper(page, letters[1]);
  const bool capitalised = !allUpper && !letters.empty() && IsUpper(page, letters[0]);
  const TSpellingCase spellingCase = allUpper      ? TSpellingCase::Upper
                                     : capitalised ? TSpellingCase::Capitalised
                                                   : TSpellingCase::AsStored;
  for (const TSpellingForms& forms : SpellingForms()) {
    const std::string& us = forms.Us[static_cast<size_t>(spellingCase)];
    const std::size_t at = forms.Contraction ? FindContraction(word, us) : word.find(us);
    if (at == std::string_view::npos) continue;
    std::string out(word);
    out.replace(at, us.size(), forms.Uk[static_cast<size_t>(spellingCase)]);
    return out;
  }
  return std::string(word);
}

std::string ConvertStringToUK(std::string_view text) {
  std::string out;
  ForEachWord(text, [&](std::string_view word) {
    if (!out.empty()) out += ' ';
    out += ConvertToUK(word);
  });
  return out;
}

std::string PersonaliseWord(std::string_view word, const TNameContext& names) {
  if (word.empty()) return {};
  std::string out = names.Language == kUK ? ConvertToUK(word) : std::string(word);
  const char first = out[0];
  if (first == kPossessiveMarker || first == kNameMarker)
    return NameWord(std::move(out), first, names);
  if (first != kPronounMarker) return out;
  if (IsDoubleByte(names.Language)) {
    // No pronoun: the name goes where the text has "@" and the marker is
    // dropped; a word without "@" takes the name in the marker's place.
    const std::string name =
        names.FirstName.empty() ? std::string(kBlankFirstName) : names.FirstName;
    const std::size_t at = FindChar(out, kNameAt, names.Language, 1);
    if (at == std::string::npos) {
      out.replace(0, 1, name);
    } else {
      out.replace(at, 1, name);
      out.erase(0, 1);
    }
    return out;
  }
  const TPronouns pronouns = PronounsOf(names.Language);
  out.replace(0, 1, names.Male ? pronouns.Male : pronouns.Female);
  return out;
}

std::string PersonaliseString(std::string_view text, const TNameContext& names) {
  return Personalise(text, names, false);
}

std::string PersonaliseParagraph(std::string_view text, const TNameContext& names) {
  return Personalise(text, names, true);
}

std::string FullName(std::string_view first, std::string_view last, int language) {
  if (language == kHungarian) {
    const platform::TCodePage& page = PageOf(language);
    const std::string upperLast = page.Upper(last);
    const std::string upperFirst = page.Upper(first);
    if (upperLast.size() >= upperFirst.size() &&
        upperLast.compare(upperLast.size() - upperFirst.size(), upperFirst.size(), upperFirst) == 0)
      return std::string(last);
    std::swap(first, last);
  }
  if (first.empty()) return std::string(last);
  if (last.empty()) return std::string(first);
  return std::string(first) + " " + std::string(last);
}

std::string InsertNames(std::string_view text, std::string_view primaryFirst,
                        std::string_view primaryLast, int language, bool fullName,
                        std::string_view secondaryFirst, std::string_view secondaryLast) {
  if (primaryFirst.empty() && primaryLast.empty()) {
    primaryFirst = secondaryFirst;
    primaryLast = secondaryLast;
  }
  const platform::TCodePage& page = PageOf(language);
  auto nameOf = [&](std::string_view first, std::string_view last) {
    if (language == kHungarian) return FullName(first, last, language);
    if (last.empty()) return std::string(first);
    if (fullName || language == kGerman) return FullName(first, last, language);
    return std::string(first);
  };
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    const bool placeholder =
        text[i] == '#' && i + 1 < text.size() && (text[i + 1] == '1' || text[i + 1] == '2');
    if (!placeholder) {
      out.push_back(text[i++]);
      continue;
    }
    std::string name = text[i + 1] == '1' ? nameOf(primaryFirst, primaryLast)
                                          : nameOf(secondaryFirst, secondaryLast);
    i += 2;
    if (i < text.size() && text[i] == 's') {
      ++i;
      std::string suffix(PossessiveSuffixOf(language));
      if (!name.empty() && IsUpper(page, name.back())) suffix = page.Upper(suffix);
      if (EndsWithS(name)) std::erase_if(suffix, [](char c) { return c == 's' || c == 'S'; });
      name += suffix;
    }
    out += name;
  }
  return out;
}

}  // namespace report
