/*
 * Reads, writes and stores tags, which are record images of kind kKindTag whose text lines, print
 * flags, identity and creator sit at fixed offsets. Tags arrive through a tag disk file (one tag
 * plus an optional distributor tag, imported at start by InitTags), through tag files of any
 * number of records, and through a text source parsed into images. All storage goes through
 * ITagDatabase. The current tag's identity is kept by ITagSettings, and TTagInformation holds the
 * loaded current and distributor tags, which the routines reload whenever they change what it
 * reflects. Failures are thrown as ETagError with a text number, and InitTags uses that number to
 * tell a damaged disk from other errors.
 */
#include "store/TagsU.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <sstream>

#include "config/OptionsU.h"
#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "platform/CodePage.h"
#include "platform/DateTime.h"
#include "platform/ErrorSink.h"

namespace {

std::size_t LineIndex(TTagLine line) {
  return static_cast<std::size_t>(line);
}

TStamp Now() {
  return TStamp::FromDateTime(platform::NowDateTime());
}

std::string IdText(const TRecID& id) {
  return id.KeyText();
}

// The file's bytes; ETagError(textNo) when it is missing or unreadable.
std::string ReadBytes(const std::string& path, int textNo) {
  std::optional<std::string> bytes;
  try {
    bytes = platform::ReadWholeFile(path);
  } catch (const std::exception& e) {
    throw ETagError(textNo, e.what());
  }
  // A missing file (no result) and an unreadable one (an exception) both give the same text
  // number, so callers handle them alike.
  if (!bytes) throw ETagError(textNo, "The file " + path + " does not exist");
  return *std::move(bytes);
}

void WriteBytes(const std::string& path, const std::string& bytes, int textNo) {
  try {
    platform::WriteFileAtomic(path, bytes);
  } catch (const std::exception& e) {
    throw ETagError(textNo, e.what());
  }
}

// Copies record `index`: kRecImageSize bytes starting at index * kRecImageSize. The caller must
// make sure the bytes are long enough, since nothing is checked here.
TRecImage ImageAt(const std::string& bytes, std::size_t index) {
  TRecImage image;
  std::memcpy(image.Bytes().data(), bytes.data() + index * kRecImageSize, kRecImageSize);
  return image;
}

// The kind of the stored record with `id` when it is not a tag (a tag may
// never take the identity of another record); nullopt otherwise.
std::optional<int> ForeignKind(ITagDatabase& db, const TRecID& id) {
  int32_t position = 0;
  TRecImage stored;
  // Only the kind byte is compared. A missing record, or a stored tag with the same identity,
  // gives nullopt and lets the import proceed.
  if (db.LoadByID(position, stored, id) && stored.U8(RecOffset::kKind) != kKindTag) {
    return stored.U8(RecOffset::kKind);
  }
  return std::nullopt;
}

}  // namespace

std::string TagText(const TRecImage& image, TTagLine line) {
  return image.Text(kTagLineOffsets[LineIndex(line)], kTagLineCapacities[LineIndex(line)]);
}

void SetTagText(TRecImage& image, TTagLine line, std::string_view ansi) {
  image.SetText(kTagLineOffsets[LineIndex(line)], kTagLineCapacities[LineIndex(line)], ansi);
}

uint16_t TagFlags(const TRecImage& image) {
  return image.U16(TagOffset::kFlags);
}

void SetTagFlags(TRecImage& image, uint16_t flags) {
  image.SetU16(TagOffset::kFlags, flags);
}

TRecImage NewTagImage() {
  TRecImage image;
  image.SetU8(RecOffset::kKind, kKindTag);
  return image;
}

// Both the zero header and the tag kind are required. The import paths set both explicitly before
// storing an image.
bool IsTagImage(const TRecImage& image) {
  return image.U32(RecOffset::kHeader) == 0 && image.U8(RecOffset::kKind) == kKindTag;
}

// An all-zero record marks the empty distributor slot of a tag disk, as WriteTagDisk writes it.
bool IsZeroImage(const TRecImage& image) {
  for (uint8_t b : image.Bytes()) {
    if (b != 0) return false;
  }
  return true;
}

TTag TTag::FromImage(const TRecImage& image) {
  TTag tag;
  for (int i = 0; i < kTagLineCount; ++i) {
    tag.Texts[static_cast<std::size_t>(i)] = TagText(image, static_cast<TTagLine>(i));
  }
  const uint16_t flags = TagFlags(image);
  tag.Prints = (flags & kTagPrints) != 0;
  tag.PrintCompany = (flags & kTagPrintCompany) != 0;
  tag.PrintAddress = (flags & kTagPrintAddress) != 0;
  tag.PrintLocale = (flags & kTagPrintLocale) != 0;
  tag.PrintPhone = (flags & kTagPrintPhone) != 0;
  tag.PrintEmail = (flags & kTagPrintEmail) != 0;
  tag.ID = image.RecID();
  return tag;
}

// One shared instance, created on first call and living until the program ends.
TTagInformation& TagInformation() {
  static TTagInformation info;
  return info;
}

void LoadTag(ITagDatabase& db, TTag& info, const TRecID& id) {
  // Reset first, so kNoTagID, a missing record or a non-tag record all leave an empty TTag rather
  // than stale values.
  info = TTag{};
  if (id == kNoTagID) return;
  int32_t position = 0;
  TRecImage image;
  if (db.LoadByID(position, image, id) && IsTagImage(image)) info = TTag::FromImage(image);
}

// The current tag is found through the identity kept in the settings, while the distributor tag
// always has the fixed identity kDistributorTagID.
void LoadTagInformation(ITagDatabase& db, const ITagSettings& settings, TTagInformation& info) {
  LoadTag(db, info.Current, settings.CurrentTag());
  LoadTag(db, info.Distributor, kDistributorTagID);
}

TTagDisk ReadTagDisk(const std::string& path) {
  const std::string bytes = ReadBytes(path, TagsText::kFileUnreadable);
  // A tag disk is exactly two records. Any other size, including an empty file, is refused as
  // unreadable.
  if (bytes.size() != 2 * kRecImageSize) {
    throw ETagError(TagsText::kFileUnreadable, "The tag disk file " + path + " holds " +
                                                   std::to_string(bytes.size()) +
                                                   " bytes instead of two records of 1024 bytes");
  }
  TTagDisk disk;
  disk.Tag = ImageAt(bytes, 0);
  const TRecImage second = ImageAt(bytes, 1);
  // An all-zero second record means there is no distributor tag.
  if (!IsZeroImage(second)) disk.Distributor = second;
  return disk;
}

void WriteTagDisk(const std::string& path, const TRecImage& tag,
                  const std::optional<TRecImage>& distributor) {
  std::string bytes = tag.ToBytes();
  // A missing distributor is written as a zero record, which ReadTagDisk reads back as none, so
  // the two functions round-trip.
  bytes += distributor ? distributor->ToBytes() : std::string(kRecImageSize, '\0');
  WriteBytes(path, bytes, TagsText::kDiskNotWritten);
}

void ImportTagDisk(ITagDatabase& db, ITagSettings& settings, const std::string& path,
                   bool deleteAfter) {
  TTagDisk disk = ReadTagDisk(path);
  // The tag may not carry either reserved identity. The header and kind are checked here but,
  // unlike the distributor's, are not rewritten.
  if (!IsTagImage(disk.Tag) || disk.Tag.RecID() == kNoTagID ||
      disk.Tag.RecID() == kDistributorTagID) {
    throw ETagError(TagsText::kFileUnreadable, "The first record of " + path +
                                                   " is not a tag (kind " +
                                                   std::to_string(disk.Tag.U8(RecOffset::kKind)) +
                                                   ", identity " + IdText(disk.Tag.RecID()) + ")");
  }
  if (disk.Distributor) {
    TRecImage& dist = *disk.Distributor;
    if (dist.RecID() != kDistributorTagID) {
      throw ETagError(TagsText::kFileUnreadable, "The second record of " + path +
                                                     " is not a distributor tag (identity " +
                                                     IdText(dist.RecID()) + ")");
    }
    // The distributor's header and kind are forced to those of a tag and its stamp becomes now, so
    // only its identity has to be right on the disk.
    dist.SetU32(RecOffset::kHeader, 0);
    dist.SetU8(RecOffset::kKind, kKindTag);
    dist.SetStamp(TagOffset::kStamp, Now());
  }
  // Both identities are checked before either record is merged, so a clash with a non-tag record
  // stores nothing. A null entry stands for the absent distributor.
  for (const TRecImage* image : {&disk.Tag, disk.Distributor ? &*disk.Distributor : nullptr}) {
    if (image == nullptr) continue;
    if (const std::optional<int> kind = ForeignKind(db, image->RecID())) {
      throw ETagError(TagsText::kMergeFailed, "The identity " + IdText(image->RecID()) +
                                                  " belongs to a stored record of kind " +
                                                  std::to_string(*kind));
    }
  }
  int32_t position = 0;
  if (!db.Merge(position, disk.Tag)) {
    throw ETagError(TagsText::kMergeFailed, "The tag " + TagText(disk.Tag, TTagLine::Name) +
                                                " could not be stored: " + db.LastErrorText());
  }
  // If this merge fails the tag itself stays merged, but the current tag is not changed, because
  // that step below is never reached.
  if (disk.Distributor && !db.Merge(position, *disk.Distributor)) {
    throw ETagError(TagsText::kMergeFailed,
                    "The distributor tag could not be stored: " + db.LastErrorText());
  }
  // The current tag changes only after every record has been stored.
  settings.SetCurrentTag(disk.Tag.RecID());
  // A file that is already gone (ENOENT) counts as deleted.
  if (deleteAfter && std::remove(path.c_str()) != 0 && errno != ENOENT) {
    // This error carries kFileUnreadable, so at start InitTags handles it like a damaged disk and
    // tries to rename the file aside.
    throw ETagError(TagsText::kFileUnreadable,
                    "The tag disk file " + path +
                        " was imported but could not be deleted: " + std::strerror(errno));
  }
}

namespace {

// Moves a waiting tag disk that holds no tag disk out of the way, so that it
// no longer blocks every start; its content stays for whoever wants it.
void SetAsideDamagedDisk(const std::string& path, const std::string& why) {
  // The aside name is the path plus ".damaged-" and the local time as YYYYMMDD-HHMMSS, so repeated
  // set-asides in different seconds do not collide.
  const platform::TLocalDateTime now = platform::DecodeDateTime(platform::NowDateTime());
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d", now.Year, now.Month, now.Day,
                now.Hour, now.Minute, now.Second);
  const std::string aside = path + ".damaged-" + stamp;
  // When the rename fails the error is thrown and start stops, because the file would otherwise
  // block every later start.
  if (std::rename(path.c_str(), aside.c_str()) != 0) {
    throw ETagError(TagsText::kFileUnreadable,
                    why + "; remove or replace the file " + path +
                        " (it could not be set aside: " + std::strerror(errno) + ")");
  }
  // Reported, not thrown, so InitTags goes on to load the tags.
  platform::ReportBackgroundError(why + "; it was set aside as " + aside +
                                  " and the tags were loaded without it");
}

}  // namespace

void InitTags(ITagDatabase& db, ITagSettings& settings, const std::string& tagDiskPath,
              TTagInformation& info) {
  try {
    std::optional<std::string> waiting;
    // The content is only used to see whether a disk is waiting; ImportTagDisk reads the file
    // again itself.
    waiting = platform::ReadWholeFile(tagDiskPath);
    if (waiting) {
      try {
        ImportTagDisk(db, settings, tagDiskPath, true);
      } catch (const ETagError& e) {
        // Only a disk that cannot be read as a tag disk is set aside. A merge failure or a clash
        // of identities is rethrown, so the disk stays in place for the next start.
        if (e.TextNo() != TagsText::kFileUnreadable) throw;
        SetAsideDamagedDisk(tagDiskPath, std::string("Damaged tag disk: ") + e.what());
      }
    }
    LoadTagInformation(db, settings, info);
  } catch (const std::exception& e) {
    // Every failure, including one from setting a disk aside, becomes kLoadFailed and keeps the
    // original message.
    throw ETagError(TagsText::kLoadFailed, e.what());
  }
}

std::vector<TRecImage> ReadTagFile(const std::string& path) {
  const std::string bytes = ReadBytes(path, TagsText::kImportFailed);
  // Any whole number of records is accepted; an empty file gives an empty list.
  if (bytes.size() % kRecImageSize != 0) {
    throw ETagError(TagsText::kImportFailed, "The tag file " + path + " holds " +
                                                 std::to_string(bytes.size()) +
                                                 " bytes, not a whole number of 1024-byte records");
  }
  std::vector<TRecImage> images;
  for (std::size_t i = 0; i < bytes.size() / kRecImageSize; ++i)
    images.push_back(ImageAt(bytes, i));
  return images;
}

void WriteTagFile(const std::string& path, const std::vector<TRecImage>& tags) {
  std::string bytes;
  bytes.reserve(tags.size() * kRecImageSize);
  for (const TRecImage& image : tags) bytes += image.ToBytes();
  WriteBytes(path, bytes, TagsText::kExportFailed);
}

TTagImportResult ImportTagFile(ITagDatabase& db, const std::string& path) {
  return ImportTagRecords(db, ReadTagFile(path));
}

TTagImportResult ImportTagRecords(ITagDatabase& db, const std::vector<TRecImage>& images) {
  TTagImportResult result;
  // Records are handled in order and each failure is listed with its 1-based record number.
  // Merged, Refused and NotTried always add up to the number of images.
  for (std::size_t i = 0; i < images.size(); ++i) {
    const TRecImage& image = images[i];
    const std::string where = "record " + std::to_string(i + 1);
    if (!IsTagImage(image)) {
      ++result.Refused;
      result.Faults.push_back(where + ": not a tag (kind " +
                              std::to_string(image.U8(RecOffset::kKind)) + ")");
      continue;
    }
    // Neither reserved identity may be imported, so a tag file cannot replace the distributor tag.
    if (image.RecID() == kNoTagID || image.RecID() == kDistributorTagID) {
      ++result.Refused;
      result.Faults.push_back(where + ": a tag may not have the identity " + IdText(image.RecID()));
      continue;
    }
    if (const std::optional<int> kind = ForeignKind(db, image.RecID())) {
      ++result.Refused;
      result.Faults.push_back(where + ": the identity " + IdText(image.RecID()) +
                              " belongs to a stored record of kind " + std::to_string(*kind));
      continue;
    }
    int32_t position = 0;
    if (!db.Merge(position, image)) {
      ++result.Refused;
      result.Faults.push_back(where + " (" + TagText(image, TTagLine::Name) +
                              "): " + db.LastErrorText());
      if (db.LastErrorStops()) {
        // Every further record would fail the same way: stop with one line.
        result.NotTried = static_cast<int>(images.size() - i - 1);
        break;
      }
      continue;
    }
    ++result.Merged;
  }
  return result;
}

void ExportTags(ITagDatabase& db, const std::vector<int32_t>& positions, const std::string& path) {
  std::vector<TRecImage> images;
  // Every position is read and checked before anything is written, so a single bad position leaves
  // no file behind.
  for (int32_t position : positions) {
    TRecImage image;
    if (!db.GetRecord(position, image) || !IsTagImage(image)) {
      throw ETagError(TagsText::kExportFailed,
                      "The record at position " + std::to_string(position) + " is not a tag");
    }
    images.push_back(image);
  }
  WriteTagFile(path, images);
}

TTagChoiceList TagChoiceList(ITagDatabase& db, const TRecID& markedIdentity, bool withNoTag,
                             std::string_view unreadableText) {
  TTagChoiceList list;
  // The Lines entries carry an index into Query, not a database position.
  list.Query = db.TagPositions();
  if (withNoTag) list.Lines.push_back({" No Tag", 0});
  for (std::size_t i = 0; i < list.Query.size(); ++i) {
    TRecImage image;
    const int index = static_cast<int>(i);
    if (!db.GetRecord(list.Query[i], image) || !IsTagImage(image)) {
      // A record that cannot be read still gets a line, with the given text between "#" signs, so
      // the user can see that it exists.
      list.Lines.push_back({"#" + std::string(unreadableText) + "#", index});
      continue;
    }
    // The distributor tag is never offered as a choice.
    if (image.RecID() == kDistributorTagID) continue;
    std::string text = TagText(image, TTagLine::Name);
    // The marked tag is shown with a trailing "*". kNoTagID marks none, even if a record were to
    // carry it.
    if (image.RecID() == markedIdentity && markedIdentity != kNoTagID) text += "*";
    list.Lines.push_back({std::move(text), index});
  }
  return list;
}

int32_t CreateTag(ITagDatabase& db, TRecImage& image, const TRecID& creator) {
  // The image is changed in place: the caller gets back the new identity, creator, header and kind
  // along with the returned position.
  image.SetU32(RecOffset::kHeader, 0);
  image.SetU8(RecOffset::kKind, kKindTag);
  try {
    // Only a failure to get a new identity is caught here; a failed insert is reported through the
    // database's last error.
    image.SetRecID(db.NewRecID());
  } catch (const std::exception& e) {
    throw ETagError(TagsText::kCreateFailed, e.what());
  }
  image.SetID(TagOffset::kCreator, creator);
  int32_t position = 0;
  if (!db.Insert(position, image)) {
    throw ETagError(TagsText::kCreateFailed, "The tag " + TagText(image, TTagLine::Name) +
                                                 " could not be stored: " + db.LastErrorText());
  }
  return position;
}

void UpdateTag(ITagDatabase& db, const ITagSettings& settings, TTagInformation& info,
               int32_t position, const TRecImage& image) {
  if (!db.Update(position, image)) {
    throw ETagError(TagsText::kMergeFailed, "The tag " + TagText(image, TTagLine::Name) +
                                                " could not be stored: " + db.LastErrorText());
  }
  // Only the current tag is reloaded into info; updating any other tag leaves info unchanged.
  if (image.RecID() == settings.CurrentTag()) LoadTag(db, info.Current, image.RecID());
}

void MakeCurrentTag(ITagDatabase& db, ITagSettings& settings, TTagInformation& info,
                    const TRecID& id) {
  // The settings are saved first. If saving throws, info is not touched and still describes the
  // previous tag.
  settings.SetCurrentTag(id);
  LoadTag(db, info.Current, id);
}

void ClearCurrentTag(ITagDatabase& db, ITagSettings& settings, TTagInformation& info) {
  MakeCurrentTag(db, settings, info, kNoTagID);
}

void DeleteTag(ITagDatabase& db, ITagSettings& settings, TTagInformation& info, int32_t position) {
  TRecImage image;
  // The record is read before it is deleted so its identity is known. If that read fails, the
  // current tag is never cleared, even if the deleted record was the current one.
  const bool known = db.GetRecord(position, image) && IsTagImage(image);
  if (!db.Delete(position)) {
    throw ETagError(TagsText::kMergeFailed, "The tag could not be deleted: " + db.LastErrorText());
  }
  if (known && image.RecID() == settings.CurrentTag()) ClearCurrentTag(db, settings, info);
}

void SaveDistributorTag(ITagDatabase& db, const ITagSettings& settings, TTagInformation& info,
                        TRecImage image) {
  (void)settings;
  image.SetU32(RecOffset::kHeader, 0);
  image.SetU8(RecOffset::kKind, kKindTag);
  image.SetRecID(kDistributorTagID);
  int32_t position = 0;
  TRecImage stored;
  const bool ok = db.LoadByID(position, stored, kDistributorTagID) ? db.Update(position, image)
                                                                   : db.Insert(position, image);
  if (!ok) {
    throw ETagError(TagsText::kDistributorNotSaved,
                    "The distributor tag could not be stored: " + db.LastErrorText());
  }
  LoadTag(db, info.Distributor, kDistributorTagID);
}

std::optional<TRecImage> LoadDistributorTag(ITagDatabase& db) {
  int32_t position = 0;
  TRecImage image;
  if (db.LoadByID(position, image, kDistributorTagID) && IsTagImage(image)) return image;
  return std::nullopt;
}

TRecID TOptionsTagSettings::CurrentTag() const {
  // The working options are preferred when present, but SetCurrentTag saves to options_. The two
  // TTagId fields map in order to the two parts of the identity.
  const TTagId tag = (working_ != nullptr ? working_ : options_)->Tag();
  return TRecID{static_cast<uint32_t>(tag.SN), static_cast<uint32_t>(tag.RN)};
}

void TOptionsTagSettings::SetCurrentTag(const TRecID& id) {
  const TTagId tag{static_cast<int>(id.Installation), static_cast<int>(id.Serial)};
  const TTagId before = options_->Tag();
  // The tag is set before saving because the save writes the options as they stand.
  options_->SetTag(tag);
  try {
    options_->SaveCreatingFolder();
  } catch (const std::exception& e) {
    // Not saved, not changed: nothing may later write a tag that failed here.
    options_->SetTag(before);
    throw ETagError(TagsText::kCurrentTagNotSaved,
                    "Configuration file " + options_->FileName() + " was not saved: " + e.what());
  }
  // The working copy follows only after the save succeeded, so a failed save changes neither copy.
  if (working_ != nullptr) working_->SetTag(tag);
}

namespace {

std::string Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  // A trailing CR is removed as well, so lines read from CRLF text compare equal to their keys.
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return std::string(s);
}

std::optional<TRecID> ParseID(std::string_view text) {
  // Exactly 16 hexadecimal digits of either case. The first 8 make the first part and the last 8
  // the second, so "000000010000000A" gives {1, 10}. Eight digits cannot overflow 32 bits.
  if (text.size() != 16) return std::nullopt;
  uint32_t parts[2] = {0, 0};
  for (std::size_t i = 0; i < 16; ++i) {
    const char c = text[i];
    uint32_t digit = 0;
    if (c >= '0' && c <= '9') {
      digit = static_cast<uint32_t>(c - '0');
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<uint32_t>(c - 'A' + 10);
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<uint32_t>(c - 'a' + 10);
    } else {
      return std::nullopt;
    }
    parts[i / 8] = parts[i / 8] * 16 + digit;
  }
  return TRecID{parts[0], parts[1]};
}

std::optional<TStamp> ParseStamp(const std::string& text) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, se = 0;
  char tail = 0;
  // The trailing %c makes sscanf return 7 when any character follows the seconds, so only a count
  // of exactly 6 is accepted.
  if (std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &se, &tail) !=
      6) {
    return std::nullopt;
  }
  if (y < 1900 || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || se > 59 || h < 0 ||
      mi < 0 || se < 0) {
    return std::nullopt;
  }
  int cy = 0, cm = 0, cd = 0;
  // Converting the date to a day ordinal and back refuses days that pass the range check but do
  // not exist, such as day 31 in a 30-day month.
  const int32_t day = platform::DayOrdinal(y, mo, d);
  platform::DateFromOrdinal(day, cy, cm, cd);
  if (cy != y || cm != mo || cd != d) return std::nullopt;
  // The second part is the seconds of the day, so 01:02:03 gives 3723.
  return TStamp{day, h * 3600 + mi * 60 + se};
}

}  // namespace

// Parses an INI-like text: "[Tag]" and "[Distributor]" sections holding key = value lines, with
// blank lines and "#" lines skipped. Text values are converted from UTF-8 to the code page and
// checked against their line's capacity. Every problem throws kFileUnreadable with its line
// number. The distributor section is optional.
TTagDisk ParseTagSource(std::string_view utf8, int codePage) {
  const platform::TCodePage& cp = platform::TCodePage::Get(codePage);
  static constexpr std::string_view kLineKeys[kTagLineCount] = {
      "Name", "About", "Slogan", "Company", "Address", "Locale", "Phone", "Email"};
  static constexpr std::string_view kFlagNames[5] = {"company", "address", "locale", "phone",
                                                     "email"};
  std::optional<TRecImage> tag, distributor;
  TRecImage* current = nullptr;
  std::istringstream in{std::string(utf8)};
  std::string raw;
  int lineNo = 0;
  auto fail = [&](const std::string& why) -> ETagError {
    return ETagError(TagsText::kFileUnreadable,
                     "Tag source line " + std::to_string(lineNo) + ": " + why);
  };
  while (std::getline(in, raw)) {
    ++lineNo;
    const std::string line = Trim(raw);
    if (line.empty() || line[0] == '#') continue;
    if (line == "[Tag]" || line == "[Distributor]") {
      std::optional<TRecImage>& slot = line == "[Tag]" ? tag : distributor;
      if (slot) throw fail("the section " + line + " appears twice");
      slot = NewTagImage();
      // The distributor's identity is preset, so its ID line is optional, but if given it must
      // name that identity.
      if (&slot == &distributor) slot->SetRecID(kDistributorTagID);
      current = &*slot;
      continue;
    }
    const std::size_t eq = line.find('=');
    // The "=" check comes before the section check, so a stray line ahead of any section is
    // reported as having no "=".
    if (eq == std::string::npos) throw fail("no '=' in \"" + line + "\"");
    if (current == nullptr) throw fail("a value before the first section");
    const std::string key = Trim(std::string_view(line).substr(0, eq));
    const std::string value = Trim(std::string_view(line).substr(eq + 1));
    bool done = false;
    for (int i = 0; i < kTagLineCount && !done; ++i) {
      if (key != kLineKeys[i]) continue;
      // Characters the code page cannot hold become NUL, which the next check looks for.
      const std::string ansi = cp.FromUtf8(value, '\0');
      if (ansi.find('\0') != std::string::npos) {
        throw fail(key + " holds a character the code page cannot write");
      }
      if (ansi.size() > kTagLineCapacities[static_cast<std::size_t>(i)]) {
        throw fail(key + " is longer than " +
                   std::to_string(kTagLineCapacities[static_cast<std::size_t>(i)]) + " characters");
      }
      SetTagText(*current, static_cast<TTagLine>(i), ansi);
      done = true;
    }
    if (done) continue;
    if (key == "ID" || key == "Creator") {
      const std::optional<TRecID> id = ParseID(value);
      if (!id) throw fail(key + " is not 16 hexadecimal digits");
      if (key == "Creator") {
        current->SetID(TagOffset::kCreator, *id);
      } else {
        const bool isDistributor = distributor && current == &*distributor;
        // An ID is accepted only when it names the distributor identity exactly inside the
        // distributor section, and it may never be kNoTagID.
        if (isDistributor != (*id == kDistributorTagID) || *id == kNoTagID) {
          throw fail(isDistributor ? "the distributor tag's identity is 0000000100000002"
                                   : "a tag may not have the identity " + id->KeyText());
        }
        current->SetRecID(*id);
      }
    } else if (key == "Stamp") {
      const std::optional<TStamp> stamp = ParseStamp(value);
      if (!stamp) throw fail("Stamp is not YYYY-MM-DD HH:MM:SS");
      current->SetStamp(TagOffset::kStamp, *stamp);
    } else if (key == "Print") {
      // The flags start from kTagPrints, so even an empty Print value marks the tag as printing. A
      // later Print line replaces the flags instead of adding to them.
      uint16_t flags = kTagPrints;
      int count = 0;
      std::istringstream words(value);
      std::string word;
      while (std::getline(words, word, ',')) {
        word = Trim(word);
        if (word.empty()) continue;
        int found = -1;
        for (int i = 0; i < 5; ++i) {
          if (word == kFlagNames[i]) found = i;
        }
        if (found < 0) throw fail("Print knows company, address, locale, phone, email");
        flags = static_cast<uint16_t>(flags | kTagLineFlags[static_cast<std::size_t>(found)]);
        // A repeated word is counted again toward the limit, even though its bit is already set.
        ++count;
      }
      if (count > kMaxTagLineFlags) throw fail("at most three lines can be printed");
      SetTagFlags(*current, flags);
    } else {
      throw fail("unknown key " + key);
    }
  }
  if (!tag) throw ETagError(TagsText::kFileUnreadable, "Tag source: no [Tag] section");
  // A [Tag] section whose identity is still kNoTagID, because it had no ID line, is refused.
  if (tag->RecID() == kNoTagID)
    throw ETagError(TagsText::kFileUnreadable, "Tag source: the tag has no ID");
  return TTagDisk{*tag, distributor};
}
