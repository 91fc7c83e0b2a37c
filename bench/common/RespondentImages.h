#pragma once
// The respondents the database benchmarks store: sealed images of set-1..9
// programs with names drawn from small lists (accents included), creation
// stamps over about five years. The same arguments give the same images, so
// every benchmark measures the same records.

#include <cstdint>
#include <functional>
#include <vector>

#include "records/VtaRec.h"

namespace bench {

// `count` images with identities (installation, firstSerial + i). `extend`,
// when given, fills further fields of each image before it is sealed; it
// draws its own random numbers, so the fields above stay the same.
std::vector<TRecImage> MakeRespondentImages(int count, uint32_t installation, uint32_t firstSerial,
                                            const std::function<void(TRecImage&)>& extend = {});

}  // namespace bench
