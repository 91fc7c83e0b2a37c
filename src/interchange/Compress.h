#pragma once
// TCompress: the one compression component of the program. Backups are
// multi-file archives made with it and report text files are single streams
// read with it. Formats: StreamHeader.h (the 21-byte header), ArchiveFormat.h
// (entries); codings: stored, run-length (RleCoder.h), LZHUF (LzhufCoder.h)
// and lh5 (Lh5Coder.h).
//
// Locking: with a non-zero Key every coded byte is combined by exclusive-or
// with the key's bytes in turn (lowest first), counting from the first coded
// byte of the stream or entry; the checksum is the 32-bit wrapping sum of the
// coded bytes as stored plus the key. Every 32-bit key works the same way,
// including those with the top bit set.
//
// Failures throw ECompressError (CompressError.h) with the program's message.
// A TCompress is made for one job; it is not shared between threads.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "interchange/ArchiveFormat.h"
#include "interchange/CoderProgress.h"
#include "interchange/CompressError.h"
#include "interchange/StreamHeader.h"

namespace Compress {

// The program's fixed key for report text files: they are single streams
// locked with it. Files already written depend on this exact value.
inline constexpr uint32_t kReportTextKey = 0xA7C35654u;

// Streams are expanded in memory; one that announces more than this is
// refused (a few bytes of lh5 can announce, and even produce, gigabytes).
// Archive entries are written as they are decoded and are not limited by it.
inline constexpr uint32_t kMaxExpandSize = 1u << 30;

// The most an extraction writes in all: what an archive header can announce
// (CompressFiles never builds a larger archive). An archive whose selected
// entries announce more, or more than the target's free space, is refused
// before anything is written.
inline constexpr uint64_t kMaxExtractTotal = UINT32_MAX;

// The result of coding one stream or entry.
struct TCodedData {
  TMethod Method = TMethod::Stored;  // the method actually used
  std::string Bytes;                 // coded and, with a key, locked
  uint32_t Checksum = 0;             // sum of Bytes plus the key
};

class TCompress {
 public:
  // 0 = no key.
  uint32_t Key = 0;
  // Archive names are stored relative to this folder and extracted below it
  // ("" = the current folder).
  std::string TargetPath;
  // ExpandFiles creates missing folders below TargetPath.
  bool MakeDirectories = false;
  // When false, CompressFiles leaves out files it cannot read instead of failing.
  bool ExceptionOnFileError = true;
  // When false, ExpandFiles refuses (before writing anything) to replace an
  // existing file. Restore overwrites by design.
  bool OverwriteFiles = true;
  // Called with a percentage 0..100; answering -1 stops the work with
  // "Process Aborted" (before anything is written when answered at 0).
  std::function<int(int percent)> OnProgress;

  // The caller-supplied coding of method "CUS" (number 3): the coded form of
  // some data, and the data (exactly `size` bytes) of a coded form. Without
  // them that method fails. Nothing in the program uses it.
  std::function<std::string(std::string_view data)> OnCompressCustom;
  std::function<std::string(std::string_view coded, uint32_t size)> OnExpandCustom;

  // Codes `data` with `method` (Stored when the coded form would not be
  // smaller than the data, and always for empty data), locked with Key.
  TCodedData Code(std::string_view data, TMethod method) const;
  // Decodes the coded bytes of one stream or entry, after checking the key and
  // the checksum; `size` is the announced uncompressed size.
  std::string Decode(std::string_view coded, TMethod method, uint32_t size, uint32_t checksum,
                     bool locked) const;

  // One stream: appends the header and the coded data to `dest`; returns the
  // coded size (without the header).
  uint32_t Compress(std::string_view source, std::string& dest, TMethod method) const;
  // Decodes `coded` (everything after the header) as `header` describes it.
  std::string Expand(std::string_view coded, const TStreamHeader& header) const;
  // A whole single-stream file: input of fewer than 22 bytes or without the
  // signature is returned unchanged; an archive header fails.
  std::string ExpandStream(std::string_view source) const;

  // Builds (or, when it exists, updates) the archive `archiveName` from
  // `files`: entries of an existing archive whose names are not among the new
  // ones are kept after the new ones. The archive is replaced atomically.
  void CompressFiles(const std::string& archiveName, const std::vector<std::string>& files,
                     TMethod method) const;
  std::vector<TArchiveEntry> ListArchive(const std::string& archiveName) const;
  // Writes the entries named in `names` (stored names, case-insensitive;
  // empty = all) below TargetPath, all or nothing: every entry is decoded,
  // one at a time, into a temporary file beside its target, and only when all
  // are written are they put in place (TExtractTarget, ExtractTarget.h). A
  // failure leaves every existing file as it was and removes what the call
  // created; its message names the entry and says that nothing was changed.
  // Before anything is written, the call refuses: a name that leaves the
  // folder, a folder on the way that is a symbolic link, a target that is a
  // link, a folder or another non-regular file (or, without OverwriteFiles,
  // any existing target), a missing key, an unknown method, and a total that
  // exceeds kMaxExtractTotal or the free space.
  void ExpandFiles(const std::string& archiveName,
                   const std::vector<std::string>& names = {}) const;
  // The same for an archive already read (the whole file, header included).
  void ExpandArchive(std::string_view archive, const std::vector<std::string>& names = {}) const;

  // The stored name of `path`: relative to TargetPath (compared without regard
  // to case), '\' between folders, in the ANSI code page. Throws when the file
  // is not inside TargetPath or its name has no ANSI spelling.
  std::string StoredName(const std::string& path) const;

 private:
  void Progress(int percent) const;
  TCodedData CodeData(std::string_view data, TMethod method, const TCoderProgress& progress) const;
  std::string DecodeData(std::string_view coded, TMethod method, uint32_t size, uint32_t checksum,
                         bool locked, const TCoderProgress& progress) const;
  // Decodes into `out` or, when it is null, to `sink`.
  void DecodeInto(std::string_view coded, TMethod method, uint32_t size, uint32_t checksum,
                  bool locked, const TCoderProgress& progress, std::string* out,
                  const TCoderSink& sink) const;
  void CheckKey(std::string_view coded, uint32_t checksum, bool locked) const;
};

}  // namespace Compress
