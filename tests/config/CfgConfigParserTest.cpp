// Python's configparser, written by others, reads our sectioned files as our
// classes do, on the subset both dialects share: keys without surrounding
// blanks, distinct section names, no continuation lines.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/Cfg2.h"
#include "config/CfgUtil.h"
#include "support/Python.h"
#include "support/TempDir.h"

using testsupport::TTempDir;

namespace {

struct TEntry {
  std::string section, key, value;
};

// Every entry in file order, one JSON array per line; texts stay in code page 1252.
const char* const kDumpScript = R"(
import configparser, json, sys
cp = configparser.ConfigParser(interpolation=None, strict=False, delimiters=('=',),
                               comment_prefixes=(), empty_lines_in_values=False)
cp.optionxform = str
with open(sys.argv[1], encoding='cp1252') as f:
    cp.read_file(f)
for s in cp.sections():
    for k, v in cp.items(s, raw=True):
        line = json.dumps([s, k, v], ensure_ascii=False) + '\n'
        sys.stdout.buffer.write(line.encode('cp1252'))
)";

std::string Quote(const std::string& text) {
  std::string q = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') q += '\\';
    q += c;
  }
  return q + "\"";
}

std::string Dump(const std::vector<TEntry>& entries) {
  std::string out;
  for (const TEntry& e : entries)
    out += "[" + Quote(e.section) + ", " + Quote(e.key) + ", " + Quote(e.value) + "]\n";
  return out;
}

template <class TFile>
std::vector<TEntry> ReadBack(const std::string& path, const std::vector<TEntry>& wanted) {
  TFile file(path, 0);
  std::vector<TEntry> got;
  for (const TEntry& e : wanted)
    got.push_back({e.section, e.key, file.ReadString(e.section, e.key, "<absent>")});
  return got;
}

// Shared by both dialects: '=' inside values, code page 1252 letters, quotes
// and brackets in values, an empty section.
const std::vector<TEntry> kEntries = {
    {"Main", "Name", "Ann \xC9lise"},
    {"Main", "Formula", "A=1=2"},
    {"Main", "Quote", "say \"hi\" \\ [x]"},
    {"Main", "Price", "\x80 5,00"},
    {"Report Options", "Page1", "1"},
    {"Report Options", "Title", "Stil & Werte"},
    {"x", "k", "v"},
};

TEST(ConfigParserAgreement, FileWrittenByUsReadsTheSameEverywhere) {
  TTempDir dir;
  const std::string path = dir.File("OPTIONS.INI");
  {
    Cfg2::TSectionedConfigFile file(Cfg2::CreateEmpty, path, 0);
    for (const TEntry& e : kEntries) file.WriteString(e.section, e.key, e.value);
    file.WriteString("Empty", "k", "");  // leaves an empty section
    file.Save();
  }
  const std::string expected = Dump(kEntries);
  EXPECT_EQ(testsupport::RunPython(kDumpScript, {path}), expected);
  EXPECT_EQ(Dump(ReadBack<Cfg2::TSectionedConfigFile>(path, kEntries)), expected);
  EXPECT_EQ(Dump(ReadBack<CfgUtil::TMemSectionedConfigFile>(path, kEntries)), expected);
}

TEST(ConfigParserAgreement, HandWrittenFileWithMixedLineEndsReadsTheSame) {
  const char* const ends[] = {"\r\n", "\n", "\r"};
  std::string text;
  std::string section;
  int n = 0;
  for (const TEntry& e : kEntries) {
    if (e.section != section) text += "[" + (section = e.section) + "]" + ends[n++ % 3];
    text += e.key + "=" + e.value + ends[n++ % 3];
  }
  TTempDir dir;
  const std::string path = dir.Write("OPTIONS.INI", text);
  const std::string expected = Dump(kEntries);
  EXPECT_EQ(testsupport::RunPython(kDumpScript, {path}), expected);
  EXPECT_EQ(Dump(ReadBack<Cfg2::TSectionedConfigFile>(path, kEntries)), expected);
  EXPECT_EQ(Dump(ReadBack<CfgUtil::TMemSectionedConfigFile>(path, kEntries)), expected);
}

}  // namespace
