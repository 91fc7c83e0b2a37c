#pragma once
// Report sources: the readable UTF-8 form report writers edit
// (doc/report-sources.md), compiled into the report text file and its section
// index file that the report engine reads.
//
// A source BASE.EXT[F].txt gives Text/RPTBASE.EXT[F] and System/PGNBASE.EXT[F].
// The report text is written in the code page of the language EXT names, every
// line ended by CR LF; the index holds one line KEY="Title",offset per section
// in source order, the offset being the byte offset of the section's "+" line
// in the (expanded) report text. A source with any error gives no output at
// all: callers get either every error or both files.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace report {

// What a source's file name says.
struct TSourceName {
  std::string Base;     // "TEXTDEMO"
  std::string Ext;      // "US", without the dot
  bool Female = false;  // the "F" suffix (Arabic only)
  int Language = 0;     // the language index EXT belongs to

  std::string Suffix() const { return Ext + (Female ? "F" : ""); }
  std::string TextFileName() const { return "RPT" + Base + "." + Suffix(); }
  std::string IndexFileName() const { return "PGN" + Base + "." + Suffix(); }
};

// The name part of `fileName` (any folders before it are ignored) read as
// BASE.EXT[F].txt: BASE of letters, digits, "_" and "-"; EXT a report-file
// code of a language (no "UK": British English reads the US text); "F" only
// after "AR". Empty when the name is not of that form.
std::optional<TSourceName> ParseSourceName(std::string_view fileName);

// One error: the file it was found in (the path as the caller gave it, or the
// included file's path built from it), its 1-based line (0 when it concerns
// the file as a whole) and the message.
struct TSourceError {
  std::string File;
  int Line = 0;
  std::string Message;

  // "FILE:LINE: message" ("FILE: message" for line 0).
  std::string Text() const;
};

// One section as the index lists it.
struct TSourceSection {
  std::string Key;      // SECTIONKEY
  std::string Type;     // SECTIONTYPE
  std::string Title;    // in the language's code page
  uint32_t Offset = 0;  // of the "+" line in the report text
};

struct TCompiledSource {
  std::vector<TSourceError> Errors;  // empty when the source compiled
  std::string Text;                  // plain report text; empty on errors
  std::string Index;                 // section index file; empty on errors
  std::vector<TSourceSection> Sections;
};

// Reads a whole file; nullopt when it cannot be read. The default reads from
// disk and refuses files above 16 MB.
using TSourceReader = std::function<std::optional<std::string>(const std::string& path)>;
std::optional<std::string> ReadSourceFromDisk(const std::string& path);

// Compiles the source at `path` for `language` (an index of the language
// table). Included files are read through `read`, relative to the folder of
// the file that includes them. Every error found is listed, in source order.
TCompiledSource CompileReportSource(const std::string& path, int language,
                                    const TSourceReader& read = ReadSourceFromDisk);

// Report text bytes (a line, an option value) in `language`'s code page as
// source text: UTF-8 with the markup bytes written as their tokens ({He},
// {Name}, {Name's}, {copy}, {a/b}) and braces doubled. A markup byte the
// source format has no token for is kept as it is.
std::string ToSourceText(std::string_view bytes, int language);

// The report text as installed: one lh5 stream locked with the program's key
// for report text files.
std::string LockReportText(std::string_view plainText);

}  // namespace report
