/*
 * Holds a configuration file as an ordered list of named sections and keeps a baseline copy of
 * them as last loaded or saved. LoadFromFile and LoadFromLines parse lines into sections. The Read
 * and Write calls work on the first section of a name through the CfgLines helpers, and every
 * Write, WriteSection and EraseSection ends in Changed, which saves at once under save mode 1.
 * Save writes the whole list or, with merging on, locks the file, rereads it and applies only the
 * difference between the baseline and the current sections. A TReadGuard makes Save refuse to
 * overwrite a file whose last load failed.
 */
#include "config/CfgSections.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <utility>

#include "config/CfgFlat.h"
#include "config/CfgLines.h"
#include "platform/CodePage.h"

namespace CfgSections {
std::optional<std::string> HeaderName(std::string& line, THeaderRule rule) {
  // Under StripTrailing, only a line that already looks like a header loses its trailing blanks.
  // Example: "[Main] \t" becomes "[Main]", while a line such as "a = b " or "[a " is left alone.
  if (rule == THeaderRule::StripTrailing && !line.empty() && line.front() == '[' &&
      line.find(']', 2) != std::string::npos) {
    while (CfgValue::IsBlank(line.back())) line.pop_back();
  }
  // Exact test: at least one character must lie between the brackets, so "[]" is no header. The
  // name is kept untrimmed, so "[ Main ]" names " Main ".
  if (line.size() > 2 && line.front() == '[' && line.back() == ']')
    return line.substr(1, line.size() - 2);
  return std::nullopt;
}

TSectionList::TSectionList(std::string fileName, int saveMode, TSectionRules rules)
    : fileName_(std::move(fileName)), saveMode_(saveMode), rules_(rules) {
  // Save modes 0 to 2 are contiguous, so one range test rejects every other value.
  if (saveMode < kSaveExplicitly || saveMode > kSaveAtDestruction)
    throw std::invalid_argument("save mode must be 0, 1 or 2");
}

void TSectionList::Open() {
  if (!fileName_.empty()) LoadFromFile(fileName_);
}

void TSectionList::LoadFromFile(const std::string& path) {
  CfgText::TReadGuard guard;
  LoadFromLines(guard.Read(path));
  // LoadFromLines clears readGuard_ itself, so this read's guard is stored only afterwards.
  // Reversing the order would forget a failed read and let Save overwrite the unread file.
  readGuard_ = guard;
}

void TSectionList::LoadFromLines(const CfgText::TLines& lines) {
  sections_.clear();
  readGuard_.Forget();
  modified_ = false;
  // Each line is copied because HeaderName may shorten it. Lines before the first header belong to
  // no section and are dropped, and a repeated header starts a second section of the same name.
  for (std::string line : lines) {
    if (std::optional<std::string> name = HeaderName(line, rules_.Header))
      sections_.push_back(TSection{std::move(*name), {}});
    else if (!sections_.empty())
      sections_.back().Lines.push_back(std::move(line));
  }
  // The parsed content becomes the baseline that a merging Save compares against.
  baseline_ = sections_;
}

const TSection* TSectionList::Find(std::string_view name) const {
  const platform::TCodePage& ansi = platform::TCodePage::Ansi();
  for (const TSection& s : sections_)
    if (ansi.SameText(s.Name, name)) return &s;
  return nullptr;
}

TSection* TSectionList::Find(std::string_view name) {
  // The non-const overload reuses the const search and only casts away the const that
  // std::as_const added.
  return const_cast<TSection*>(std::as_const(*this).Find(name));
}

TSection& TSectionList::FindOrAppend(std::string_view name) {
  if (TSection* s = Find(name)) return *s;
  // A new section keeps the caller's spelling of the name and goes to the end of the list.
  return sections_.emplace_back(TSection{std::string(name), {}});
}

void TSectionList::Changed() {
  modified_ = true;
  // Under save mode 1, a failing Save throws out of the Write call while Modified stays true.
  if (saveMode_ == kSaveEveryChange) Save();
}

const CfgText::TLines* TSectionList::GetSection(std::string_view section) const {
  const TSection* s = Find(section);
  return s ? &s->Lines : nullptr;
}

namespace {
std::optional<std::string_view> Raw(const CfgText::TLines* lines, std::string_view key) {
  if (!lines) return std::nullopt;
  return CfgLines::Lookup(*lines, key);
}
}  // namespace

std::string TSectionList::ReadString(std::string_view section, std::string_view key,
                                     std::string_view def) const {
  return CfgValue::AsString(Raw(GetSection(section), key), def, rules_.Trim);
}

int TSectionList::ReadInteger(std::string_view section, std::string_view key, int def) const {
  return CfgValue::AsInteger(Raw(GetSection(section), key), def, rules_.Trim);
}

bool TSectionList::ReadBool(std::string_view section, std::string_view key, bool def) const {
  return CfgValue::AsBool(Raw(GetSection(section), key), def, rules_.Trim);
}

void TSectionList::WriteString(std::string_view section, std::string_view key,
                               std::string_view value) {
  CfgLines::Assign(FindOrAppend(section).Lines, key, value);
  Changed();
}

void TSectionList::WriteInteger(std::string_view section, std::string_view key, int value) {
  WriteString(section, key, CfgValue::FromInteger(value));
}

void TSectionList::WriteBool(std::string_view section, std::string_view key, bool value) {
  WriteString(section, key, CfgValue::FromBool(value));
}

void TSectionList::ReadSection(std::string_view section, CfgText::TLines& lines) const {
  if (const CfgText::TLines* found = GetSection(section)) lines = *found;
}

void TSectionList::WriteSection(std::string_view section, const CfgText::TLines& lines) {
  FindOrAppend(section).Lines = lines;
  Changed();
}

void TSectionList::EraseSection(std::string_view section) {
  // The found pointer minus data() gives its index. Only the first section of that name goes, and
  // Changed runs even when none was found.
  if (const TSection* s = Find(section))
    sections_.erase(sections_.begin() + (s - sections_.data()));
  Changed();
}

void TSectionList::ReadSections(std::vector<std::string>& names) const {
  names.clear();
  for (const TSection& s : sections_) names.push_back(s.Name);
}

TSectionList TSectionList::Clone(int saveMode) const {
  TSectionList copy(std::string(), saveMode, rules_);
  copy.sections_ = sections_;
  // The copy has no file name, so its Save returns at once. Its baseline stays empty, and the
  // merge settings are not copied.
  return copy;
}

TSectionList TSectionList::CloneEmptySection(std::string_view section, int saveMode) const {
  TSectionList copy(std::string(), saveMode, rules_);
  // The copy's section keeps the name as stored here, not as the caller spelled it, and gets no
  // lines. A missing section gives an empty copy.
  if (const TSection* s = Find(section)) copy.sections_.push_back(TSection{s->Name, {}});
  return copy;
}

void TSectionList::GetAllLines(CfgText::TLines& lines) const {
  for (const TSection& s : sections_) {
    // Headers are rebuilt from the names, so a header whose trailing blanks were stripped is
    // written back without them.
    lines.push_back("[" + s.Name + "]");
    lines.insert(lines.end(), s.Lines.begin(), s.Lines.end());
  }
}

void TSectionList::Save() {
  if (fileName_.empty()) return;
  // Nothing changed here since the last load or save (a change taken back
  // after a failed save, say): there is nothing to merge into the file.
  if (mergeOnSave_ && sections_ == baseline_) {
    modified_ = false;
    return;
  }
  // The check runs before both kinds of save, so a list loaded from a failed read is never
  // written, merged or not.
  readGuard_.CheckSave(fileName_);
  if (mergeOnSave_) {
    MergeSave();
    return;
  }
  SaveToFile(fileName_);
  // A plain save also resets the baseline, so turning merging on later compares against what was
  // written.
  baseline_ = sections_;
  modified_ = false;
}

namespace {

const TSection* FindIn(const std::vector<TSection>& sections, std::string_view name) {
  const platform::TCodePage& ansi = platform::TCodePage::Ansi();
  for (const TSection& s : sections)
    if (ansi.SameText(s.Name, name)) return &s;
  return nullptr;
}

CfgText::TLines LinesWithoutKeys(const CfgText::TLines& lines) {
  CfgText::TLines plain;
  for (const std::string& line : lines)
    if (!CfgLines::KeyOf(line)) plain.push_back(line);
  return plain;
}

// Applies to `disk` what changed from `base` to `mine`.
void ApplyChanges(const std::vector<TSection>& base, const std::vector<TSection>& mine,
                  std::vector<TSection>& disk,
                  const std::function<bool(std::string_view)>& isListSection) {
  // Sections are matched by name without regard to letter case, and only the first of a name on
  // each side. A section absent from disk is appended whole.
  for (const TSection& section : mine) {
    const TSection* before = FindIn(base, section.Name);
    if (before && before->Lines == section.Lines) continue;  // not changed here
    TSection* target = const_cast<TSection*>(FindIn(disk, section.Name));
    if (!target) {
      disk.push_back(section);
      continue;
    }
    const CfgText::TLines none;
    const CfgText::TLines& old = before ? before->Lines : none;
    // A section is replaced whole when it is marked as a list or when its keyless lines differ
    // between the baseline and now. For a section new here, old is empty, so any keyless line
    // forces this.
    if ((isListSection && isListSection(section.Name)) ||
        LinesWithoutKeys(old) != LinesWithoutKeys(section.Lines)) {
      target->Lines = section.Lines;  // a list: its lines belong together
      continue;
    }
    // Example: baseline [Opt] holds A=1 and B=2, mine holds A=3, and disk holds A=1, B=2 and C=5
    // from another process. A is set to 3 because it differs from the baseline, B is removed
    // because mine lacks it, and C is kept, giving A=3 and C=5.
    for (const std::string& line : section.Lines) {
      const std::optional<std::string_view> key = CfgLines::KeyOf(line);
      if (!key) continue;
      const std::string_view value = std::string_view(line).substr(key->size() + 1);
      // A key absent from the baseline compares as nullopt, which never equals a value, so keys
      // new here are always written.
      if (CfgLines::Lookup(old, *key) != value) CfgLines::Assign(target->Lines, *key, value);
    }
    for (const std::string& line : old) {
      const std::optional<std::string_view> key = CfgLines::KeyOf(line);
      // Assign with an empty value deletes the first matching line in the disk copy.
      if (key && !CfgLines::Find(section.Lines, *key)) CfgLines::Assign(target->Lines, *key, "");
    }
  }
  // A baseline section that is gone from mine was erased here, and every disk section of that name
  // is removed, not only the first.
  for (const TSection& section : base) {
    if (FindIn(mine, section.Name)) continue;
    const platform::TCodePage& ansi = platform::TCodePage::Ansi();
    disk.erase(
        std::remove_if(disk.begin(), disk.end(),
                       [&](const TSection& s) { return ansi.SameText(s.Name, section.Name); }),
        disk.end());
  }
}

}  // namespace

void TSectionList::MergeSave() {
  // The lock file alone: nothing is loaded or saved through it.
  CfgFlat::TFlatRules rules;
  // Waits in steps of at most 20 ms, never past the deadline that Lock passes as msLeft.
  rules.WaitForLock = [](int64_t msLeft) {
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min<int64_t>(msLeft, 20)));
  };
  // With autoSync on and empty hooks, Lock's load hook does nothing. Unlock's save hook never
  // runs, since nothing marks this object modified. If anything below throws, the destructor of
  // lock still releases the lock file.
  CfgFlat::TFlatFile lock(
      fileName_, true, false, rules, [] {}, [] {});
  // Lock waits up to kMergeLockTimeoutMs, 5000 ms, for another holder before giving up.
  if (!lock.Lock(kMergeLockTimeoutMs)) {
    throw CfgText::EConfigFileError(CfgFlat::TFlatFile::LockFilePath(fileName_) +
                                    " is held by another program");
  }
  TSectionList disk(fileName_, kSaveExplicitly, rules_);
  // ReadLines is used directly instead of a TReadGuard, so an unreadable file throws here and
  // nothing is written.
  disk.LoadFromLines(CfgText::ReadLines(fileName_));
  ApplyChanges(baseline_, sections_, disk.sections_, isListSection_);
  // The file is written while the lock is still held, so no other merging saver can read it in
  // between.
  disk.SaveToFile(fileName_);
  lock.Unlock();
  // This object takes the merged result, so changes other processes saved become visible here, and
  // the new baseline matches the file.
  sections_ = std::move(disk.sections_);
  baseline_ = sections_;
  modified_ = false;
}

void TSectionList::SaveToFile(const std::string& path) const {
  CfgText::TLines lines;
  GetAllLines(lines);
  CfgText::WriteLines(path, lines);
}

void TSectionList::SaveToStream(std::ostream& out) const {
  CfgText::TLines lines;
  GetAllLines(lines);
  const std::string text = CfgText::JoinLines(lines);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  // The stream's state is tested after the write, so a stream that was already failing is reported
  // too.
  if (!out) throw CfgText::EConfigFileError("Cannot write the configuration text to the stream");
}

void TSectionList::Close() noexcept {
  // Only save mode 2 saves here, and any error from Save is reported, not thrown.
  if (modified_ && saveMode_ == kSaveAtDestruction)
    CfgText::SaveReportingErrors(fileName_, [this] { Save(); });
}

}  // namespace CfgSections
