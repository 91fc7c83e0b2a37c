/*
 * Builds reproducible respondent images. A Mersenne Twister seeded from the first serial picks
 * each program, name and stamp, and each image is sealed with CrcU after any extra fields are
 * filled.
 */
#include "common/RespondentImages.h"

#include <iterator>
#include <random>
#include <string>

#include "records/CrcU.h"

namespace bench {

namespace {

const char* const kLast[] = {"Smith",  "Johnson",  "Garcia", "Miller", "Davis",     "Lopez",
                             "Wilson", "Anderson", "Taylor", "Moore",  "M\xfcller", "Dubois",
                             "Rossi",  "Nguyen",   "Kim",    "O'Neil", "van Dijk",  "Berg"};
const char* const kFirst[] = {"James", "Mary",   "Robert",   "Patricia", "John", "Linda",
                              "Ana",   "Zo\xeb", "Chlo\xe9", "Lucas",    "Mei",  "Omar"};
const int kPrograms[] = {1, 3, 69, 120, 723};

}  // namespace

std::vector<TRecImage> MakeRespondentImages(int count, uint32_t installation, uint32_t firstSerial,
                                            const std::function<void(TRecImage&)>& extend) {
  // The seed depends only on firstSerial, so calls with different first serials draw different
  // streams.
  std::mt19937 rng(42 + firstSerial);
  std::vector<TRecImage> images;
  images.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    TRecImage r;
    r.SetKind(kKindRespondent);
    r.SetRecID(TRecID{installation, firstSerial + static_cast<uint32_t>(i)});
    r.SetProgNo(static_cast<int16_t>(kPrograms[rng() % std::size(kPrograms)]));
    // A number from 0 to 499 is appended, so a drawn "Rossi" becomes, for instance, "Rossi17".
    r.SetLastName(std::string(kLast[rng() % std::size(kLast)]) + std::to_string(rng() % 500));
    r.SetFirstName(kFirst[rng() % std::size(kFirst)]);
    r.SetBlockType(1);
    // The day is 738000 plus 0 to 1999 and the second of the day is 0 to 86399; the same stamp
    // serves as both creation and last-edit time.
    const TStamp s{738000 + static_cast<int32_t>(rng() % 2000),
                   static_cast<int32_t>(rng() % 86400)};
    r.SetDateTime(s);
    r.SetLastEdited(s);
    // extend runs before sealing, so the seal covers its changes.
    if (extend) extend(r);
    CrcU::SealRecord(r);
    images.push_back(r);
  }
  return images;
}

}  // namespace bench
