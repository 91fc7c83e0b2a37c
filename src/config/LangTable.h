#pragma once
// The table of the 23 languages the program knows, addressed by index or by
// their two-letter code. Every language-dependent choice (file extensions, date
// formats, character sets, the bullet of reports) is keyed by it. Texts are in
// Windows-1252; "US" (index 0) is the built-in language.

#include <string>
#include <string_view>

#include "platform/CodePage.h"

inline constexpr int kLanguageCount = 23;
inline constexpr int kUS = 0;
inline constexpr int kGerman = 4;
inline constexpr int kUK = 12;
inline constexpr int kArabic = 15;

// The index of an internal or external code, or -1. External codes are
// translated first ("IE" -> "UK", "ES" -> "SP", "ESP" -> "ES", "DE" -> "GR");
// the comparison is exact and case-sensitive, so "de" gives -1.
int LanguageIndex(std::string_view code);
// The index of an internal code only (a language file's extension), compared
// exactly: "ES" is Spanish-Spain (20) here, where LanguageIndex reads it as the
// external code of Spanish-Americas (7). Use it for codes that come from file
// names, so that choosing Spanish-Spain stores 20.
int InternalLanguageIndex(std::string_view code);

// Every accessor below gives "" (or 0 / false) for an index outside 0..22.
std::string LanguageCode(int index);
std::string LanguageNativeName(int index);  // Windows-1252
std::string LanguageEnglishName(int index);
std::string LanguageExternalCode(int index);
std::string LanguageDateFormat(int index);
int LanguageCharset(int index);
bool LanguageRightToLeft(int index);
std::string LanguageSeparator(int index);
std::string LanguageBullet(int index);
// The extension of report-language files, with its dot (UK English uses ".US").
std::string LanguageFileExt(int index);
// "F" for Arabic when `flag` is false; "" otherwise.
std::string LanguageFileSuffix(int index, bool flag);
// The Windows code page of the language's text, from its character set: 1252
// for the default set, 1250 Central European, 1254 Turkish, 1256 Arabic, 932
// Japanese, 936 Chinese.
int LanguageCodePage(int index);
// The converter for the language's code page; the program's own (ANSI) one for
// a language whose code page has no single-byte table (Japanese, Chinese) and
// for an index outside the table.
const platform::TCodePage& LanguageCodePageObject(int index);
