/*
 * Codes and decodes single blocks, and builds and extracts multi-entry archives, for TCompress.
 * CodeData and DecodeInto are the core. Coding picks a coder by method, stores the data when it
 * will not shrink, then applies the key and computes the checksum. Decoding checks the key,
 * removes it, and decodes either into a string or through a sink before checking the checksum.
 * Compress and Expand wrap one block in a stream header. CompressFiles merges files into an
 * archive, and ExpandArchive checks every planned entry before writing any through TExtractTarget,
 * which commits or abandons them. OnProgress percentages flow through TJobProgress, and an answer
 * of -1 aborts.
 */
#include "interchange/Compress.h"

#include <sys/stat.h>
#include <sys/time.h>

#include <cerrno>
#include <filesystem>
#include <optional>

#include "interchange/ExtractTarget.h"
#include "interchange/Lh5Coder.h"
#include "interchange/LzhufCoder.h"
#include "interchange/RleCoder.h"
#include "platform/AtomicFile.h"
#include "platform/CodePage.h"
#include "platform/OsError.h"
#include "platform/PathResolver.h"

namespace Compress {

namespace {

constexpr const char* kMsgCustom = "Compression method \"CUS\" needs a caller-supplied routine";
constexpr const char* kMsgDiskNew = "Disk protected or full during compression";
constexpr const char* kMsgDiskMerge = "Disk full or write error during compression";
constexpr const char* kMsgNoRoom = "Not enough disk space to expand ";

// The sum wraps modulo 2^32, so a checksum is defined for any length.
uint32_t SumBytes(std::string_view bytes) {
  uint32_t sum = 0;
  for (char c : bytes) sum += static_cast<unsigned char>(c);
  return sum;
}

// Exclusive-or with the key's bytes, lowest first, from the first byte.
void ApplyKey(std::string& bytes, uint32_t key) {
  const unsigned char k[4] = {
      static_cast<unsigned char>(key & 0xFFu), static_cast<unsigned char>((key >> 8) & 0xFFu),
      static_cast<unsigned char>((key >> 16) & 0xFFu), static_cast<unsigned char>(key >> 24)};
  // Byte i takes key byte i mod 4. For key 0x11223344, bytes 0 to 3 are xored with 0x44, 0x33,
  // 0x22 and 0x11, and byte 4 is xored with 0x44 again. Applying the same key twice gives back the
  // data, which is how DecodeInto unlocks it.
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    bytes[i] = static_cast<char>(static_cast<unsigned char>(bytes[i]) ^ k[i & 3u]);
  }
}

// Sizes are stored in 32 bits, so anything over UINT32_MAX is refused rather than cut short.
uint32_t CheckedSize(std::size_t size) {
  if (size > UINT32_MAX) {
    throw ECompressError(TCompressFault::General, "Data over 4 GB cannot be compressed");
  }
  return static_cast<uint32_t>(size);
}

// Progress of a whole job made of several pieces: `before` bytes of `total`
// were done before the current piece.
struct TJobProgress {
  const std::function<int(int)>* Callback;
  uint64_t Before;
  uint64_t Total;

  // Returns an empty function when no callback is set. The lambda reaches this object through a
  // pointer, so the job must outlive the piece's coding, and later increases of Before show in its
  // percentages. For example, Before 300, done 200 and Total 1000 give 50. A Total of 0 always
  // gives 100, and every result is capped at 100. A callback answer of -1 becomes false, which
  // stops the coder.
  TCoderProgress ForPiece() const {
    if (Callback == nullptr || !*Callback) return {};
    return [this](std::size_t done) {
      const uint64_t percent = Total == 0 ? 100 : (Before + done) * 100 / Total;
      return (*Callback)(static_cast<int>(std::min<uint64_t>(percent, 100))) != -1;
    };
  }
};

std::optional<std::string> ReadFile(const std::string& path) {
  return platform::ReadWholeFile(path);
}

std::string ReadArchive(const std::string& archiveName) {
  std::optional<std::string> bytes = ReadFile(archiveName);
  if (!bytes) throw ECompressError(TCompressFault::General, archiveName + ": no such file");
  return std::move(*bytes);
}

// Stored names are ANSI, while paths and messages on this side are UTF-8.
std::string ToDiskName(std::string_view ansi) {
  return platform::TCodePage::Ansi().ToUtf8(ansi);
}

bool IsAsciiSameFold(const std::string& a, const std::string& b) {
  return SameStoredName(a, b);
}

}  // namespace

TCodedData TCompress::CodeData(std::string_view data, TMethod method,
                               const TCoderProgress& progress) const {
  const uint32_t key = Key;
  TCodedData result;
  result.Method = method;
  // A Custom method without a routine is refused outside the try block, so this fault can never
  // turn into a stored fallback.
  if (method == TMethod::Custom && !OnCompressCustom) {
    throw ECompressError(TCompressFault::General, kMsgCustom);
  }
  try {
    // Empty input is handled like incompressible input, so it is stored as zero bytes.
    if (data.empty()) throw ECompressError(TCompressFault::NotCompressible, kMsgNotCompressible);
    switch (method) {
      case TMethod::Stored:
        result.Bytes.assign(data);
        break;
      case TMethod::Rle:
        Rle::Encode(data, result.Bytes, data.size(), progress);
        break;
      case TMethod::Lzh:
        Lzhuf::Encode(data, result.Bytes, data.size(), progress);
        break;
      case TMethod::Lh5:
        Lh5::Encode(data, result.Bytes, data.size(), progress);
        break;
      case TMethod::Custom:
        result.Bytes = OnCompressCustom(data);
        // A custom result that is no shorter than the input counts as incompressible.
        if (result.Bytes.size() >= data.size()) {
          throw ECompressError(TCompressFault::NotCompressible, kMsgNotCompressible);
        }
        break;
    }
  } catch (const ECompressError& e) {
    // Only NotCompressible falls back to Stored, and the returned Method records the fallback.
    // Aborts and every other fault propagate.
    if (e.Fault() != TCompressFault::NotCompressible) throw;
    result.Method = TMethod::Stored;
    result.Bytes.assign(data);
  }
  // The key is applied to the final coded bytes and then added to their sum. For example, byte
  // 0x41 under key 1 is stored as 0x40, and the checksum is 64 + 1 = 65. Data without a key gets
  // the plain sum.
  if (key != 0) ApplyKey(result.Bytes, key);
  result.Checksum = SumBytes(result.Bytes) + key;
  return result;
}

void TCompress::CheckKey(std::string_view coded, uint32_t checksum, bool locked) const {
  if (!locked) return;
  // The checksum of locked data includes the key, so a wrong key shows
  // before anything is decoded; with the right key, every later failure is
  // damage and is reported as such.
  if (Key == 0 || SumBytes(coded) + Key != checksum) {
    throw ECompressError(TCompressFault::KeyRequired, kMsgKeyRequired);
  }
}

std::string TCompress::DecodeData(std::string_view coded, TMethod method, uint32_t size,
                                  uint32_t checksum, bool locked,
                                  const TCoderProgress& progress) const {
  // A locked block with no key is refused before the size check and before any buffer is made.
  if (locked && Key == 0) throw ECompressError(TCompressFault::KeyRequired, kMsgKeyRequired);
  // ExpandArchive calls DecodeInto directly, so this cap applies only to decoding into a whole
  // string.
  if (size > kMaxExpandSize) {
    throw ECompressError(TCompressFault::General,
                         "Data of " + std::to_string(size) + " bytes is too large to expand");
  }
  std::string out;
  DecodeInto(coded, method, size, checksum, locked, progress, &out, {});
  return out;
}

void TCompress::DecodeInto(std::string_view coded, TMethod method, uint32_t size, uint32_t checksum,
                           bool locked, const TCoderProgress& progress, std::string* out,
                           const TCoderSink& sink) const {
  CheckKey(coded, checksum, locked);
  std::string unlocked;
  std::string_view bytes = coded;
  // Locked bytes are unkeyed into a private copy. The checksum below is still taken over the keyed
  // bytes, exactly as CodeData summed them.
  if (locked) {
    unlocked.assign(coded);
    ApplyKey(unlocked, Key);
    bytes = unlocked;
  }
  // A whole-buffer result either replaces *out or goes to the sink in pieces of kSinkPiece bytes.
  // Empty data sends nothing, so the sink never sees an empty piece.
  auto whole = [&](std::string_view data) {
    if (out != nullptr) {
      out->assign(data);
      return;
    }
    for (std::size_t at = 0; at < data.size(); at += kSinkPiece) {
      sink(data.substr(at, kSinkPiece));
    }
  };
  switch (method) {
    case TMethod::Stored:
      // Stored data must be exactly the announced size. Shorter data is Truncated and longer data
      // is Overrun.
      if (bytes.size() < size) throw ECompressError(TCompressFault::Truncated, kMsgTruncated);
      if (bytes.size() > size) throw ECompressError(TCompressFault::Overrun, kMsgOverrun);
      whole(bytes);
      break;
    case TMethod::Rle:
      if (out != nullptr) {
        Rle::Decode(bytes, size, *out, progress);
      } else {
        Rle::Decode(bytes, size, sink, progress);
      }
      break;
    case TMethod::Lzh:
      if (out != nullptr) {
        Lzhuf::Decode(bytes, size, *out, progress);
      } else {
        Lzhuf::Decode(bytes, size, sink, progress);
      }
      break;
    case TMethod::Lh5:
      if (out != nullptr) {
        Lh5::Decode(bytes, size, *out, progress);
      } else {
        Lh5::Decode(bytes, size, sink, progress);
      }
      break;
    case TMethod::Custom: {
      if (!OnExpandCustom) throw ECompressError(TCompressFault::General, kMsgCustom);
      const std::string data = OnExpandCustom(bytes, size);
      if (data.size() < size) throw ECompressError(TCompressFault::Truncated, kMsgTruncated);
      if (data.size() > size) throw ECompressError(TCompressFault::Overrun, kMsgOverrun);
      whole(data);
      break;
    }
  }
  // CheckKey has already verified the checksum of locked data. For unlocked data the checksum must
  // equal the plain sum of the coded bytes, except that a Stored block with checksum 0 is accepted
  // unchecked. This check runs after decoding, so a sink may already hold bytes when it fails.
  if (!locked && checksum != SumBytes(coded) && !(method == TMethod::Stored && checksum == 0)) {
    throw ECompressError(TCompressFault::BadChecksum, kMsgBadChecksum);
  }
}

// Only the answer -1 aborts; any other value lets the work go on.
void TCompress::Progress(int percent) const {
  if (OnProgress && OnProgress(percent) == -1) {
    throw ECompressError(TCompressFault::Aborted, kMsgAborted);
  }
}

TCodedData TCompress::Code(std::string_view data, TMethod method) const {
  // Percentages of Code run over input bytes, and those of Decode over the announced output size.
  const TJobProgress job{&OnProgress, 0, data.size()};
  return CodeData(data, method, job.ForPiece());
}

std::string TCompress::Decode(std::string_view coded, TMethod method, uint32_t size,
                              uint32_t checksum, bool locked) const {
  const TJobProgress job{&OnProgress, 0, size};
  return DecodeData(coded, method, size, checksum, locked, job.ForPiece());
}

// Appends to dest rather than replacing it. The header records the method actually used, which may
// be Stored after a fallback. The return value is the coded length without the header.
uint32_t TCompress::Compress(std::string_view source, std::string& dest, TMethod method) const {
  Progress(0);
  TStreamHeader header;
  header.Size = CheckedSize(source.size());
  const TCodedData coded = Code(source, method);
  header.Method = coded.Method;
  header.ArchiveType = kArchiveSingle;
  header.Checksum = coded.Checksum;
  header.LockFlag = Key != 0 ? kLockFlagLocked : 0;
  dest += WriteHeader(header);
  dest += coded.Bytes;
  Progress(100);
  return static_cast<uint32_t>(coded.Bytes.size());
}

std::string TCompress::Expand(std::string_view coded, const TStreamHeader& header) const {
  if (header.ArchiveType != kArchiveSingle)
    throw ECompressError(TCompressFault::General, kMsgNoMulti);
  Progress(0);
  std::string out = Decode(coded, header.Method, header.Size, header.Checksum, header.Locked());
  Progress(100);
  return out;
}

std::string TCompress::ExpandStream(std::string_view source) const {
  // Input too short for a header plus one byte, or without the signature, is returned unchanged as
  // plain data.
  if (source.size() < kHeaderSize + 1 || !HasSignature(source)) return std::string(source);
  const TStreamHeader header = ReadHeader(source);
  return Expand(source.substr(kHeaderSize), header);
}

// Every component of the base folder (TargetPath, else the current folder) must match the file's
// path in order, compared with SameStoredName. The rest of the path is joined with backslashes and
// converted to ANSI. For example, base /data and file /data/sub/a.txt give sub\a.txt. A trailing
// separator on the base yields an empty component, which ends the comparison.
std::string TCompress::StoredName(const std::string& path) const {
  namespace fs = std::filesystem;
  const fs::path base =
      (TargetPath.empty() ? fs::current_path() : fs::absolute(TargetPath)).lexically_normal();
  const fs::path file = fs::absolute(path).lexically_normal();
  auto b = base.begin();
  auto f = file.begin();
  for (; b != base.end() && !b->empty(); ++b, ++f) {
    if (f == file.end() || !IsAsciiSameFold(b->string(), f->string())) {
      throw ECompressError(TCompressFault::General,
                           path + " is not inside the archive's folder " + base.string());
    }
  }
  std::string relative;
  for (; f != file.end(); ++f) {
    if (f->empty()) continue;
    if (!relative.empty()) relative += '\\';
    relative += f->string();
  }
  if (relative.empty()) throw ECompressError(TCompressFault::General, path + " is not a file");
  const platform::TCodePage& ansi = platform::TCodePage::Ansi();
  std::string stored = ansi.FromUtf8(relative);
  // The round trip refuses names the ANSI code page cannot represent, instead of storing an
  // altered name.
  if (ansi.ToUtf8(stored) != relative) {
    throw ECompressError(TCompressFault::General,
                         path + ": the name cannot be stored in the archive's code page");
  }
  return stored;
}

void TCompress::CompressFiles(const std::string& archiveName, const std::vector<std::string>& files,
                              TMethod method) const {
  Progress(0);
  // An existing archive is read so that its entries which the new files do not replace can be
  // carried over.
  std::optional<std::string> old = ReadFile(archiveName);
  std::vector<TArchiveEntry> oldEntries;
  if (old) oldEntries = ReadEntries(*old);

  // Sizes first, for the progress over the whole job.
  uint64_t total = 0;
  // A file that cannot be stat'ed here adds nothing to the progress total; the loop below deals
  // with it.
  for (const std::string& file : files) {
    struct stat st {};
    if (::stat(file.c_str(), &st) == 0) total += static_cast<uint64_t>(st.st_size);
  }

  // Room for the header is reserved now and written over once the total size is known.
  std::string out(kHeaderSize, '\0');
  std::vector<std::string> names;
  uint64_t sizeSum = 0;
  TJobProgress job{&OnProgress, 0, total};
  for (const std::string& file : files) {
    std::optional<std::string> data;
    struct stat st {};
    try {
      data = ReadFile(file);
      // A read failure, or a stat failure after a successful read, either throws or skips the
      // file, as ExceptionOnFileError decides.
      if (data && ::stat(file.c_str(), &st) != 0) platform::ThrowOSError(errno, file);
    } catch (const platform::EOSError& e) {
      if (ExceptionOnFileError) throw ECompressError(TCompressFault::General, e.what());
      continue;
    }
    if (!data) {
      if (ExceptionOnFileError)
        throw ECompressError(TCompressFault::General, file + ": no such file");
      continue;
    }
    const std::string name = StoredName(file);
    // Among the new files, the first with a given stored name wins, and later ones are skipped
    // without notice.
    bool duplicate = false;
    for (const std::string& n : names) duplicate = duplicate || SameStoredName(n, name);
    if (duplicate) continue;
    names.push_back(name);
    if (name.size() > UINT16_MAX) {
      throw ECompressError(TCompressFault::General, file + ": the name is too long to store");
    }

    TArchiveEntry entry;
    entry.Name = name;
    entry.DosDateTime = DosDateTimeFromTime(st.st_mtime);
    // Files the owner may write get attribute 0x20, others 0x21.
    entry.Attributes = (st.st_mode & S_IWUSR) ? 0x20 : 0x21;
    entry.Size = CheckedSize(data->size());
    TCodedData coded = CodeData(*data, method, job.ForPiece());
    entry.CodedSize = CheckedSize(coded.Bytes.size());
    entry.MethodNumber = static_cast<uint8_t>(coded.Method);
    entry.Checksum = coded.Checksum;
    entry.LockFlag = Key != 0 ? kLockFlagLocked : 0;
    out += WriteEntryRecord(entry);
    out += coded.Bytes;
    sizeSum += entry.Size;
    // Before advances by this input size, so the next piece's percentages continue from here.
    job.Before += data->size();
  }
  // Old entries whose names match none of the new ones are copied byte for byte, record and coded
  // data, after the new entries. Their Size still counts in the header total.
  for (const TArchiveEntry& e : oldEntries) {
    bool replaced = false;
    for (const std::string& n : names) replaced = replaced || SameStoredName(n, e.Name);
    if (replaced) continue;
    out.append(*old, static_cast<std::size_t>(e.Position),
               static_cast<std::size_t>(e.DataOffset - e.Position) + e.CodedSize);
    sizeSum += e.Size;
  }

  TStreamHeader header;
  header.Method = method;
  // The header Size is the sum over every entry, new and carried over, and must also fit 32 bits.
  header.Size = CheckedSize(static_cast<std::size_t>(sizeSum));
  header.ArchiveType = kArchiveMulti;
  header.Checksum = 0;
  header.LockFlag = Key != 0 ? kLockFlagLocked : 0;
  out.replace(0, kHeaderSize, WriteHeader(header));
  try {
    // A write failure gets the merge message when an old archive existed, otherwise the
    // new-archive message.
    platform::WriteFileAtomic(archiveName, out);
  } catch (const platform::EOSError& e) {
    throw ECompressError(TCompressFault::General,
                         std::string(old ? kMsgDiskMerge : kMsgDiskNew) + " (" + e.what() + ")");
  }
  Progress(100);
}

std::vector<TArchiveEntry> TCompress::ListArchive(const std::string& archiveName) const {
  return ReadEntries(ReadArchive(archiveName));
}

void TCompress::ExpandFiles(const std::string& archiveName,
                            const std::vector<std::string>& names) const {
  ExpandArchive(ReadArchive(archiveName), names);
}

void TCompress::ExpandArchive(std::string_view archive,
                              const std::vector<std::string>& names) const {
  Progress(0);
  const std::vector<TArchiveEntry> entries = ReadEntries(archive);
  // Every requested name must be present before anything else happens. An empty list selects every
  // entry.
  for (const std::string& wanted : names) {
    bool found = false;
    for (const TArchiveEntry& e : entries) found = found || SameStoredName(e.Name, wanted);
    if (!found) throw ECompressError(TCompressFault::General, wanted + " is not in the archive");
  }

  struct TPlanned {
    const TArchiveEntry* Entry;
    std::string Relative;  // below TargetPath, '/' between folders
    TMethod Method;
  };
  std::vector<TPlanned> planned;
  for (const TArchiveEntry& e : entries) {
    bool selected = names.empty();
    for (const std::string& wanted : names) selected = selected || SameStoredName(e.Name, wanted);
    if (!selected) continue;
    const std::string relative = ToDiskName(SafeEntryPath(e.Name));
    // When two selected entries map to the same path, the earlier plan is removed and the later
    // one appended, so only the last entry is written, at its later place.
    for (auto it = planned.begin(); it != planned.end(); ++it) {
      if (it->Relative == relative) {  // a later entry of the same name wins
        planned.erase(it);
        break;
      }
    }
    planned.push_back({&e, relative, TMethod::Stored});
  }

  // Everything that could stop the job short of a write failure or damaged
  // data is checked before the first write.
  TExtractTarget target(TargetPath, MakeDirectories, OverwriteFiles);
  uint64_t total = 0;
  // This pass checks each planned entry's method number, key and target path, and adds up sizes.
  // Any failure here throws before a single file is written.
  for (TPlanned& p : planned) {
    const std::optional<TMethod> method = MethodFromNumber(p.Entry->MethodNumber);
    if (!method) {
      throw ECompressError(TCompressFault::General, "Unrecognized compression method number " +
                                                        std::to_string(p.Entry->MethodNumber) +
                                                        " for " + p.Entry->Name);
    }
    p.Method = *method;
    CheckKey(archive.substr(p.Entry->DataOffset, p.Entry->CodedSize), p.Entry->Checksum,
             p.Entry->Locked());
    try {
      target.Check(p.Relative);
    } catch (const std::exception& e) {
      throw ECompressError(TCompressFault::General, "Cannot extract " + ToDiskName(p.Entry->Name) +
                                                        ": " + e.what() +
                                                        " -- nothing was changed");
    }
    total += p.Entry->Size;
  }
  // The total is checked against kMaxExtractTotal and then against the target's free space, both
  // before writing.
  if (total > kMaxExtractTotal) {
    throw ECompressError(TCompressFault::General,
                         "The archive's files would take " + std::to_string(total) +
                             " bytes, more than an archive can hold; nothing was written");
  }
  if (const uint64_t free = target.FreeSpace(); total > free) {
    throw ECompressError(TCompressFault::General,
                         std::string(kMsgNoRoom) + "the archive: its files need " +
                             std::to_string(total) + " bytes, " + target.Shown("") + " has " +
                             std::to_string(free) + " bytes free; nothing was written");
  }

  TJobProgress job{&OnProgress, 0, total};
  const TPlanned* current = nullptr;
  // Abandons the target, then builds the message. A failure outside any entry gives only the
  // reason, ENOSPC reports the entry as out of room, and other errors name the entry and the
  // reason. It then lists the replaced files that could not be put back, or states that nothing
  // was changed.
  auto fail = [&](TCompressFault fault, int err, const std::string& why) {
    target.Abandon();
    std::string message;
    if (current == nullptr) {
      message = why;
    } else if (err == ENOSPC) {
      message = kMsgNoRoom + ToDiskName(current->Entry->Name);
    } else {
      message = "Cannot extract " + ToDiskName(current->Entry->Name) + ": " + why;
    }
    if (target.NotUndone().empty()) {
      message += " -- nothing was changed";
    } else {
      message += " -- these files were replaced and could not be put back:";
      for (const std::string& f : target.NotUndone()) message += " " + f + ";";
      // Drops the trailing semicolon after the last listed file.
      message.pop_back();
    }
    throw ECompressError(fault, message);
  };
  try {
    for (const TPlanned& p : planned) {
      current = &p;
      const std::string_view coded = archive.substr(p.Entry->DataOffset, p.Entry->CodedSize);
      // Each entry is decoded straight into the target through the sink, so the whole file is
      // never held in memory. Percentages run over the total of the planned sizes.
      target.Write(p.Relative, TimeFromDosDateTime(p.Entry->DosDateTime),
                   [&](const TCoderSink& sink) {
                     DecodeInto(coded, p.Method, p.Entry->Size, p.Entry->Checksum,
                                p.Entry->Locked(), job.ForPiece(), nullptr, sink);
                   });
      job.Before += p.Entry->Size;
    }
    // current is cleared before Commit, so a commit failure is reported without naming an entry.
    current = nullptr;
    target.Commit();
  } catch (const platform::EOSError& e) {
    fail(TCompressFault::General, e.Errno(), e.what());
  } catch (const ECompressError& e) {
    // A cancel abandons the target and rethrows the original Aborted error unchanged, without the
    // file list that fail would add.
    if (e.Fault() == TCompressFault::Aborted) {
      target.Abandon();
      throw;
    }
    fail(e.Fault(), 0, e.what());
  }
  Progress(100);
}

}  // namespace Compress
