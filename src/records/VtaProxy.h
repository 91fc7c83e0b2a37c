#pragma once
// The record proxy: carries one record image between the screens and the
// database, remembering where the record is stored and why the last write failed.

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "records/VtaRec.h"

// What the proxy needs from the respondent database. The database layer
// implements it (including any check of the data medium before a write).
class IVtaRecordStore {
 public:
  virtual ~IVtaRecordStore() = default;
  // Stores a new image and gives its position. False on failure (see LastError).
  virtual bool Insert(int32_t& position, const TRecImage& image) = 0;
  // Writes `image` over the record at `position`. False on failure.
  virtual bool Update(int32_t position, const TRecImage& image) = 0;
  // Finds the record with identity `id`. False when there is none.
  virtual bool LoadByRecID(int32_t& position, TRecImage& image, const TRecID& id) = 0;
  // Reads the record at `position`. False when it cannot be read.
  virtual bool GetRecord(int32_t position, TRecImage& image) = 0;
  // The error number of the last failed operation, and the text for a number.
  virtual int32_t LastError() const = 0;
  virtual std::string ErrorText(int32_t error) const = 0;
  // Sets the per-record bit of the marked-record set for `position`.
  virtual void MarkRecord(int32_t position) = 0;
};

class EVtaProxyError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The operations every proxy offers, in the order of its virtual slots.
class TVtaProxy {
 public:
  virtual ~TVtaProxy() = default;
  virtual int32_t LastError() const = 0;
  virtual bool Insert() = 0;
  virtual bool Update() = 0;
  virtual bool Save() = 0;
  virtual void Clear() = 0;
  virtual void Seal() = 0;
};

class TVtaRecProxy : public TVtaProxy {
 public:
  // An all-zero image that is not stored yet.
  explicit TVtaRecProxy(IVtaRecordStore& store) : store_(&store) {}
  // A copy of `image`, not stored yet.
  TVtaRecProxy(IVtaRecordStore& store, const TRecImage& image) : store_(&store), image_(image) {}
  // The stored record with identity `id`; throws EVtaProxyError
  // "TVtaRecProxy.CreateID failed" when there is none.
  static TVtaRecProxy CreateID(IVtaRecordStore& store, const TRecID& id);

  // 0 after a success; else the number of the last failed insert or update.
  int32_t LastError() const override { return lastError_; }
  // Stores the image as a new record. On success the position is kept, the
  // error is cleared, and for a respondent the record is marked and the
  // program listener is told its ProgNo. On failure the store's error number
  // and its text are kept.
  bool Insert() override;
  // Writes the image at its position (std::logic_error when it has none).
  bool Update() override;
  // Update when the position is known, otherwise Insert.
  bool Save() override;
  // All-zero image, no position.
  void Clear() override;
  // Computes and stores the checksum.
  void Seal() override;

  const TRecImage& Image() const { return image_; }
  TRecImage& Image() { return image_; }
  std::optional<int32_t> Position() const { return position_; }
  const std::string& LastErrorText() const { return lastErrorText_; }

  // The screen that lists report programs, while open, wants to hear the
  // program of every respondent inserted; an empty function stops it.
  using TProgramListener = std::function<void(int16_t progNo)>;
  static void SetProgramListener(TProgramListener listener);

 private:
  bool Finish(bool ok);

  IVtaRecordStore* store_;
  TRecImage image_;
  std::optional<int32_t> position_;
  int32_t lastError_ = 0;
  std::string lastErrorText_;
};
