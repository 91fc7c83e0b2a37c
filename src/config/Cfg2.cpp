/*
 * Wraps CfgSections::TSectionList as Cfg2::TSectionedConfigFile, forwarding reads, writes, section
 * operations, saving and loading to it. Both constructors that name a file use the same rules,
 * exact header matching and trimmed values; one reads the file through Open, the other leaves it
 * unread. A protected constructor adopts an existing list, which is how Clone and
 * CloneEmptySection build their results. The destructor's Close runs for every object.
 */
#include "config/Cfg2.h"

namespace Cfg2 {
namespace {

// Shared by both constructors that name a file: headers matched exactly, values trimmed.
constexpr CfgSections::TSectionRules kRules{CfgSections::THeaderRule::Exact,
                                            CfgValue::TValueTrim::Trim};

}  // namespace

TSectionedConfigFile::TSectionedConfigFile(std::string fileName, int saveMode)
    : sections_(std::move(fileName), saveMode, kRules) {
  sections_.Open();
}

// Builds the same list as the first constructor but skips Open, so nothing is read from fileName.
TSectionedConfigFile::TSectionedConfigFile(TCreateEmpty, std::string fileName, int saveMode)
    : sections_(std::move(fileName), saveMode, kRules) {}

// Adopts a list made by TSectionList::Clone or CloneEmptySection; no file is opened.
TSectionedConfigFile::TSectionedConfigFile(CfgSections::TSectionList sections)
    : sections_(std::move(sections)) {}

TSectionedConfigFile::~TSectionedConfigFile() {
  sections_.Close();
}

std::string TSectionedConfigFile::ReadString(std::string_view section, std::string_view key,
                                             std::string_view def) const {
  return sections_.ReadString(section, key, def);
}
int TSectionedConfigFile::ReadInteger(std::string_view section, std::string_view key,
                                      int def) const {
  return sections_.ReadInteger(section, key, def);
}
bool TSectionedConfigFile::ReadBool(std::string_view section, std::string_view key,
                                    bool def) const {
  return sections_.ReadBool(section, key, def);
}
void TSectionedConfigFile::WriteString(std::string_view section, std::string_view key,
                                       std::string_view value) {
  sections_.WriteString(section, key, value);
}
void TSectionedConfigFile::WriteInteger(std::string_view section, std::string_view key, int value) {
  sections_.WriteInteger(section, key, value);
}
void TSectionedConfigFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  sections_.WriteBool(section, key, value);
}
void TSectionedConfigFile::ReadSection(std::string_view section,
                                       std::vector<std::string>& lines) const {
  sections_.ReadSection(section, lines);
}
void TSectionedConfigFile::WriteSection(std::string_view section,
                                        const std::vector<std::string>& lines) {
  sections_.WriteSection(section, lines);
}
void TSectionedConfigFile::EraseSection(std::string_view section) {
  sections_.EraseSection(section);
}
const std::vector<std::string>* TSectionedConfigFile::GetSection(std::string_view section) const {
  return sections_.GetSection(section);
}

// `lines` starts empty and ReadSection leaves it untouched when source lacks the section, so that
// case writes an empty destSection.
void TSectionedConfigFile::CopySection(const TSectionedConfigFile& source,
                                       std::string_view destSection,
                                       std::string_view sourceSection) {
  std::vector<std::string> lines;
  source.ReadSection(sourceSection, lines);
  WriteSection(destSection, lines);
}

// The constructor taking a list is protected, so the result is built with new inside the class
// rather than with std::make_unique.
std::unique_ptr<TSectionedConfigFile> TSectionedConfigFile::Clone(int saveMode) const {
  return std::unique_ptr<TSectionedConfigFile>(new TSectionedConfigFile(sections_.Clone(saveMode)));
}

std::unique_ptr<TSectionedConfigFile> TSectionedConfigFile::CloneEmptySection(
    std::string_view section, int saveMode) const {
  return std::unique_ptr<TSectionedConfigFile>(
      new TSectionedConfigFile(sections_.CloneEmptySection(section, saveMode)));
}

void TSectionedConfigFile::Save() {
  sections_.Save();
}
void TSectionedConfigFile::SaveToFile(const std::string& fileName) const {
  sections_.SaveToFile(fileName);
}
void TSectionedConfigFile::SaveToStream(std::ostream& out) const {
  sections_.SaveToStream(out);
}
void TSectionedConfigFile::GetAllLines(std::vector<std::string>& lines) const {
  sections_.GetAllLines(lines);
}
void TSectionedConfigFile::LoadFromFile(const std::string& fileName) {
  sections_.LoadFromFile(fileName);
}
void TSectionedConfigFile::LoadFromLines(const std::vector<std::string>& lines) {
  sections_.LoadFromLines(lines);
}

}  // namespace Cfg2
