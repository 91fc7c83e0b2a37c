/*
 * Checks a WIN3 set end to end before any record is read, then serves its records. JoinAndVerify
 * gathers each disk's header and piece into one in-memory archive of exactly DataSize bytes,
 * asking for disks through the callbacks. It then checks the archive's entry names, expands the
 * archive into the work folder, and checks the record file's size and each image's kind against
 * the header entries. The TBkWin3 constructor reads only each wanted record's identity from that
 * file and sorts the offsets by identity. NextRecord then reads and touches one record per call in
 * that order, so it relies on a file JoinAndVerify has already accepted for the same info.
 */
#include "interchange/BkWin3.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include <cstdio>
#include <map>

#include "interchange/Compress.h"
#include "platform/AtomicFile.h"

namespace backup {

namespace {

// A set larger than this is no set of ours (the expander's own cap).
constexpr int64_t kMaxDataSize = static_cast<int64_t>(Compress::kMaxExtractTotal);
// Pieces are read 1 MiB at a time, so progress is reported about once per megabyte joined.
constexpr std::size_t kReadChunk = 1 << 20;

// Every damage reason becomes DbBack 26 with the reason in its %s, so all checks below share one
// message form.
[[noreturn]] void Damaged(const TTextFn& texts, const std::string& why) {
  throw EBackupError(EBackupError::TKind::Damaged,
                     FormatText(TextOr(texts, "DbBack", 26,
                                       "The backup set is damaged (%s). Nothing was restored."),
                                {why}));
}

[[noreturn]] void Aborted() {
  throw EBackupError(EBackupError::TKind::Cancelled, "Process Aborted");
}

// Adds a slash only when one is missing: "w" with "a" and "w/" with "a" both give "w/a".
std::string Join(const std::string& folder, const std::string& name) {
  return folder.ends_with('/') ? folder + name : folder + "/" + name;
}

// Accepts exactly eight characters of 0-9 or A-F. Lower-case hex is rejected, so "0000abcd" names
// no owner.
bool IsUpperHex(std::string_view s) {
  if (s.size() != 8) return false;
  for (char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
  return true;
}

// Appends the piece file to `archive`, never past `total` bytes.
void AppendPiece(const std::string& path, std::string& archive, int64_t total, int disk,
                 const TTextFn& texts, const TStepProgress& progress) {
  // An unopenable piece counts as damage, not as a missing disk, because the caller found it by
  // name first.
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) Damaged(texts, "piece " + std::to_string(disk) + " cannot be read");
  std::string chunk(kReadChunk, '\0');
  bool tooLong = false;
  for (;;) {
    const std::size_t got = std::fread(chunk.data(), 1, chunk.size(), file);
    if (got == 0) break;
    // A chunk that would pass `total` is not appended at all. With total 5 MiB and 4.5 MiB held, a
    // 1 MiB chunk sets tooLong and reading stops.
    if (static_cast<int64_t>(archive.size() + got) > total) {
      tooLong = true;
      break;
    }
    archive.append(chunk.data(), got);
    // Progress sees the bytes joined so far against the stated total. A false answer closes the
    // file before throwing Cancelled.
    if (progress && !progress(static_cast<int64_t>(archive.size()), total)) {
      std::fclose(file);
      Aborted();
    }
  }
  // The error flag is taken before fclose, after which the stream may not be used. A read error is
  // reported ahead of tooLong.
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) Damaged(texts, "piece " + std::to_string(disk) + " cannot be read");
  if (tooLong)
    Damaged(texts, "the pieces hold more than the " + std::to_string(total) + " bytes stated");
}

}  // namespace

std::optional<TRecID> OptionsFileOwner(std::string_view name) {
  // Users\XXXXXXXX\XXXXXXXX\OPTIONS.INI
  constexpr std::string_view kUsers = "Users\\", kFile = "\\OPTIONS.INI";
  // The length is checked first: 6 + 8 + 1 + 8 + 12 = 35 characters. This keeps the substr offsets
  // below in range.
  if (name.size() != kUsers.size() + 8 + 1 + 8 + kFile.size()) return std::nullopt;
  if (!name.starts_with(kUsers) || !name.ends_with(kFile)) return std::nullopt;
  const std::string_view a = name.substr(kUsers.size(), 8), b = name.substr(kUsers.size() + 9, 8);
  if (name[kUsers.size() + 8] != '\\' || !IsUpperHex(a) || !IsUpperHex(b)) return std::nullopt;
  TRecID id;
  // stoul cannot fail here, because both parts were checked as eight upper-case hex digits, which
  // always fit in 32 bits.
  id.Installation = static_cast<uint32_t>(std::stoul(std::string(a), nullptr, 16));
  id.Serial = static_cast<uint32_t>(std::stoul(std::string(b), nullptr, 16));
  return id;
}

bool ImageFitsEntry(const TRecImage& image, const THeaderEntry& entry) {
  // A nonzero Program decides on its own, whatever the Code. Otherwise the code must be one of the
  // four fixed ones.
  if (entry.Program != 0) return image.Kind() == kKindRespondent && image.ProgNo() == entry.Program;
  if (entry.Code == "TAGS") return image.Kind() == kKindTag;
  if (entry.Code == "STD") return image.Kind() == kKindStandard;
  if (entry.Code == "USERS") return image.Kind() == kKindUser;
  if (entry.Code == "GROUPS") return image.Kind() == kKindUserGroup;
  return false;
}

TVerifiedSet JoinAndVerify(const TBackupInfo& info, const std::string& workFolder,
                           const TAskDisk& askDisk, const TStepProgress& progress,
                           const TTextFn& texts, const TWrongDisk& wrongDisk) {
  // The limits are checked before any memory is reserved or any disk is asked for. A stated size
  // below the archive header or above the expander's cap is refused, and so are counts over 2^20.
  if (!info.IsWin3()) Damaged(texts, "not a WIN3 set");
  const int64_t total = info.DataSize;
  if (total < static_cast<int64_t>(Compress::kHeaderSize) || total > kMaxDataSize)
    Damaged(texts, "DATA SIZE " + std::to_string(total) + " is impossible");
  if (info.TotalCount() > (INT64_C(1) << 20))
    Damaged(texts, "the counts exceed what a set can hold");

  // 1. Join the pieces, disk by disk.
  std::string archive;
  // Reserving the whole stated size is bounded by the kMaxDataSize check above.
  archive.reserve(static_cast<std::size_t>(total));
  int disk = 1;
  // Disks are numbered from 1 and read until the joined bytes reach DataSize. Each disk needs both
  // its Backup<n> and its BkVta.b<n>.
  while (static_cast<int64_t>(archive.size()) < total) {
    const std::string headerName = kHeaderBase + std::to_string(disk);
    const std::string pieceName = kPieceBase + std::to_string(disk);
    std::optional<std::string> headerPath, piecePath;
    std::optional<THeader> header;
    for (;;) {
      headerPath = FindInFolder(info.Folder, headerName);
      piecePath = FindInFolder(info.Folder, pieceName);
      // Without askDisk, the message names the missing file: the piece name when the header was
      // found, otherwise the header name.
      if (!headerPath || !piecePath) {
        if (!askDisk)
          throw EBackupError(EBackupError::TKind::Damaged,
                             TextOr(texts, "DbBack", 22, "The backup set is incomplete.") + " (" +
                                 (headerPath ? pieceName : headerName) + ")");
        if (!askDisk(disk, info.Folder)) Aborted();
        // After the user answers true, the folder is searched again for the same disk number.
        continue;
      }
      const auto headerText = platform::ReadWholeFile(*headerPath, 1 << 20);
      header = headerText ? ParseHeader(*headerText) : std::nullopt;
      if (!header) Damaged(texts, headerName + " cannot be read");
      // SameSet compares this disk's header with the one held in info.Header. A match ends the
      // search for this disk.
      if (SameSet(*header, info.Header)) break;
      const std::string foreign =
          FormatText(TextOr(texts, "DbBack", 27,
                            "This disk belongs to another backup set. Please insert disk %d of "
                            "the backup made on %s."),
                     {std::to_string(disk), info.Date});
      // Someone to ask is told and asked again; otherwise the set is damaged.
      if (!askDisk || !wrongDisk) throw EBackupError(EBackupError::TKind::Damaged, foreign);
      // The user is told, then asked for the same disk again. Cancelling there stops the whole
      // check.
      wrongDisk(foreign);
      if (!askDisk(disk, info.Folder)) Aborted();
    }
    const std::size_t before = archive.size();
    AppendPiece(*piecePath, archive, total, disk, texts, progress);
    // A piece that adds nothing while bytes are still owed is damage, so joining cannot step
    // through a run of empty pieces.
    if (archive.size() == before && static_cast<int64_t>(archive.size()) < total)
      Damaged(texts, pieceName + " is empty");
    ++disk;
  }
  // A piece beyond the last disk needed means the set holds more than DataSize. For example,
  // DataSize is reached with BkVta.b2 while BkVta.b3 is still present.
  if (FindInFolder(info.Folder, kPieceBase + std::to_string(disk)))
    Damaged(texts, "the pieces hold more than the " + std::to_string(total) + " bytes stated");

  // 2. Names, then expansion (all entries decode with their checksums or
  // nothing is written).
  std::vector<Compress::TArchiveEntry> entries;
  try {
    // Any exception raised while listing the entries is reported as damage, with its message as
    // the reason.
    entries = Compress::ReadEntries(archive);
  } catch (const std::exception& e) {
    Damaged(texts, e.what());
  }
  TVerifiedSet set;
  int recordsFiles = 0;
  std::map<std::string, int> seen;
  for (const Compress::TArchiveEntry& entry : entries) {
    // A repeated name is damage even when both copies are options files, since every name is
    // counted per entry.
    if (++seen[entry.Name] > 1) Damaged(texts, "the name " + entry.Name + " appears twice");
    if (entry.Name == kRecordsName) {
      ++recordsFiles;
    } else if (auto owner = OptionsFileOwner(entry.Name)) {
      // Each options file keeps its owner and the path SafeEntryPath maps it to inside the work
      // folder, for the restore to copy later.
      set.OptionsFiles.push_back(
          {*owner, Join(workFolder, Compress::SafeEntryPath(entry.Name)), entry.DosDateTime});
    } else {
      Damaged(texts, "unexpected name " + entry.Name);
    }
  }
  // Repeats were already refused above, so this catches an archive with no records file.
  if (recordsFiles != 1) Damaged(texts, std::string(kRecordsName) + " is missing");
  Compress::TCompress compress;
  compress.TargetPath = workFolder;
  compress.MakeDirectories = true;
  // The expander's percent is forwarded as done of 100. It returns -1 when progress answers false,
  // and an Aborted fault from the expander becomes Cancelled below.
  compress.OnProgress = [&](int percent) { return progress && !progress(percent, 100) ? -1 : 0; };
  try {
    compress.ExpandArchive(archive);
  } catch (const Compress::ECompressError& e) {
    if (e.Fault() == Compress::TCompressFault::Aborted) Aborted();
    Damaged(texts, e.what());
  }
  // The joined archive, which can be as large as kMaxDataSize, is released before the records are
  // checked.
  archive.clear();
  archive.shrink_to_fit();

  // 3. The records: 1024 x the counts, each of its entry's kind.
  set.RecordsPath = Join(workFolder, kRecordsName);
  struct stat st {};
  if (stat(set.RecordsPath.c_str(), &st) != 0) Damaged(texts, "VtaBkUp.dat is missing");
  // The file must be exactly TotalCount images long. For example, counts of 3 and 5 need 8 x
  // kRecImageSize bytes.
  if (st.st_size != info.TotalCount() * static_cast<int64_t>(kRecImageSize))
    Damaged(texts, "VtaBkUp.dat holds " + std::to_string(st.st_size) + " bytes, the counts say " +
                       std::to_string(info.TotalCount() * static_cast<int64_t>(kRecImageSize)));
  std::FILE* file = std::fopen(set.RecordsPath.c_str(), "rb");
  if (file == nullptr) Damaged(texts, "VtaBkUp.dat cannot be read");
  TRecImage image;
  // Images are read in header-entry order, so each entry's Count consecutive images must all fit
  // that entry.
  for (std::size_t item = 0; item < info.Header.Entries.size(); ++item) {
    const THeaderEntry& entry = info.Header.Entries[item];
    for (int32_t i = 0; i < entry.Count; ++i) {
      if (std::fread(image.Bytes().data(), 1, kRecImageSize, file) != kRecImageSize) {
        std::fclose(file);
        Damaged(texts, "VtaBkUp.dat cannot be read");
      }
      if (!ImageFitsEntry(image, entry)) {
        std::fclose(file);
        // The message numbers the record from 1 within its entry.
        Damaged(texts, "record " + std::to_string(i + 1) + " of " + entry.Code +
                           " is not of that entry (kind " + std::to_string(image.Kind()) + ")");
      }
    }
  }
  std::fclose(file);
  return set;
}

// Only the 8-byte identity of each wanted record is read here. The offset advances over every
// record, wanted or not, so each slot keeps the true file position of its image.
TBkWin3::TBkWin3(const TBackupInfo& info, const std::string& recordsPath, TTouchContext touch)
    : touch_(std::move(touch)), path_(recordsPath) {
  fd_ = open(recordsPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) throw EBackupError(EBackupError::TKind::Failed, recordsPath + " error opening\n");
  int64_t offset = 0;
  for (std::size_t item = 0; item < info.Items.size(); ++item) {
    const TRecordInfo& entry = info.Items[item];
    const bool wanted = entry.Selected && !entry.NotRestorable;
    for (int32_t i = 0; i < entry.Count; ++i, offset += static_cast<int64_t>(kRecImageSize)) {
      if (!wanted) continue;
      uint8_t id[8];
      // The identity is read as two little-endian 32-bit words: Installation first, then Serial.
      if (pread(fd_, id, sizeof id, offset + static_cast<int64_t>(RecOffset::kRecID)) != 8) {
        close(fd_);
        throw EBackupError(EBackupError::TKind::Failed, recordsPath + " cannot be read");
      }
      auto word = [&](int at) {
        return static_cast<uint32_t>(id[at]) | static_cast<uint32_t>(id[at + 1]) << 8 |
               static_cast<uint32_t>(id[at + 2]) << 16 | static_cast<uint32_t>(id[at + 3]) << 24;
      };
      // Each slot keeps its file offset and item index, so NextRecord can read the image later and
      // ItemIndex can report its item.
      order_.push_back({word(0), word(4), offset, static_cast<int>(item)});
    }
  }
  // stable_sort keeps file order among records with equal identities.
  std::stable_sort(order_.begin(), order_.end(), [](const TSlot& a, const TSlot& b) {
    return a.Installation != b.Installation ? a.Installation < b.Installation : a.Serial < b.Serial;
  });
}

// The descriptor opened by the constructor is closed here; copying is deleted so that only one
// object closes it.
TBkWin3::~TBkWin3() {
  if (fd_ >= 0) close(fd_);
}

bool TBkWin3::NextRecord(TRecImage& image) {
  if (next_ >= order_.size()) return false;
  const TSlot& slot = order_[next_++];
  // The raw image is read into original_ first, so that Original() holds the untouched stamp for
  // newer-wins.
  if (pread(fd_, original_.Bytes().data(), kRecImageSize, slot.Offset) !=
      static_cast<ssize_t>(kRecImageSize))
    throw EBackupError(EBackupError::TKind::Failed, path_ + " cannot be read");
  item_ = slot.Item;
  image = original_;
  try {
    TouchRecord(image, touch_);
  } catch (const std::invalid_argument&) {
    image = original_;
  }
  return true;
}

}  // namespace backup
