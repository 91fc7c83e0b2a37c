#pragma once
// Sample reports: a made-up respondent with fixed scores for any report
// program, so that a user can see what that program's report looks like. The
// image is never stored: it keeps kind, block type and RecID 0 and is handed
// to the reports as a one-record selection held in memory.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "records/VtaRec.h"

class TObjectRegistry;
class TTEKKey;
namespace store {
class TRecIterator;
}

namespace group {

// "REPORT_OPTIONS" keys of the sample dialog.
inline constexpr const char* kLastSampleProgramKey = "LASTSAMP_NO";
inline constexpr const char* kLastSampleMaleKey = "LASTSAMP_MALE";

// The fixed sample name of a gender in a print language, as UTF-16 text (the
// names are not all in every ANSI code page).
struct TSampleName {
  std::u16string First;
  std::u16string Last;
};
TSampleName SampleName(int32_t printLanguage, bool male);

// The sales-situation key registered for a program number, or nullptr.
using TTEKKeyLookup = std::function<const TTEKKey*(int progNo)>;
// The keys of `registry` ("TEKKEY" + the number); the registry outlives it.
TTEKKeyLookup RegisteredTEKKeys(const TObjectRegistry& registry);

struct TSampleChoice {
  int16_t Program = 0;
  bool Male = true;
  int32_t PrintLanguage = 0;  // "LANG"/"Print": picks the sample name
};

// The sample image of `choice`: the program's fixed scores, the sample name,
// DateTime now (platform clock), seeds 10, 20 .. 300 and the checksum at 334.
// Sales-situation answers follow the key of the program, else program 73's,
// else stay 0.
TRecImage MakeSampleRecord(const TSampleChoice& choice, const TTEKKeyLookup& keys);

// A one-record selection over `image` (copied), for the print dialog and the
// report job.
std::unique_ptr<store::TRecIterator> SampleSelection(const TRecImage& image);

}  // namespace group
