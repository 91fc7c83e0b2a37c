#pragma once
// The record checksum: the step of platform/Crc16.h walked over a record's
// fields in a fixed order. Records already stored depend on the exact order and
// coverage; the step keeps only the low byte of its running value, so it finds
// damage but is no integrity guarantee.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

#include "platform/Crc16.h"
#include "records/VtaRec.h"

namespace CrcU {

// A running checksum over parts of one image. Multi-byte values go in low byte
// first, text fields as all of their code units (capacity, not text length).
class TCrcWalk {
 public:
  explicit TCrcWalk(const TRecImage& image) : image_(image) {}

  void AddByte(std::size_t offset) { AddBytes(offset, 1); }
  void AddU16(std::size_t offset) { AddBytes(offset, 2); }
  void AddU32(std::size_t offset) { AddBytes(offset, 4); }
  // `count` 16-bit values from `offset` on.
  void AddU16s(std::size_t offset, std::size_t count) { AddBytes(offset, 2 * count); }
  void AddText(std::size_t offset, std::size_t capacityUnits) {
    AddBytes(offset, 2 * capacityUnits);
  }
  // Bytes first..last, both included.
  void AddRange(std::size_t first, std::size_t last) { AddBytes(first, last - first + 1); }
  void AddBytes(std::size_t offset, std::size_t length);

  uint16_t Value() const { return value_; }

 private:
  const TRecImage& image_;
  uint16_t value_ = platform::kCrc16Start;
};

// The respondent checksum of `image`: the header fields ProgNo..TagID, then the
// instrument block as its block type lays it out. The kind byte is not looked at.
uint16_t ComputeChecksum(const TRecImage& image);

// A user record's checksum (kind 2), kept as 16 bits at offset 645. It covers
// bytes 4..644 (every field of the record before the checksum, in offset order)
// and then 648..947 (the program permission table). Backups and other stations
// carry user records, so this coverage never changes.
uint16_t ComputeUserChecksum(const TRecImage& image);

// Respondent: the stored checksum word at 334 equals the computed value (high
// half 0). User: the 16-bit value at 645 equals the computed value. Every other
// kind counts as valid.
bool VerifyRecord(const TRecImage& image);

// Computes and stores the checksum of a respondent or user record. Other kinds
// carry no checksum here and are left unchanged.
void SealRecord(TRecImage& image);

}  // namespace CrcU
