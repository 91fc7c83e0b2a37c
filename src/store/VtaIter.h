#pragma once
// Iterators over the records of a query (reports and group analyses walk
// them) and over one image (a single printed record).

#include <cstdint>
#include <memory>

#include "records/VtaRec.h"
#include "store/VtaDB.h"

namespace store {

class TRecIterator {
 public:
  virtual ~TRecIterator() = default;
  virtual void First() = 0;
  virtual void Last() = 0;
  virtual bool IsFirst() const = 0;
  virtual bool IsLast() const = 0;
  virtual bool Prior() = 0;
  virtual bool Next() = 0;
  // The current record; false when it cannot be read.
  virtual bool GetRecord(TRecImage& image) = 0;
  // Makes the n-th record (1-based) current; false when there is none.
  virtual bool GoTo(int32_t n) = 0;
  virtual int32_t Count() const = 0;
};

// Owns its query.
class TVtaIterator : public TRecIterator {
 public:
  explicit TVtaIterator(std::unique_ptr<TVtaQuery> query) : query_(std::move(query)) {}
  void First() override { index_ = 0; }
  void Last() override { index_ = Count() - 1; }
  bool IsFirst() const override { return index_ == 0; }
  bool IsLast() const override { return index_ + 1 == Count(); }
  bool Prior() override;
  bool Next() override;
  bool GetRecord(TRecImage& image) override;
  bool GoTo(int32_t n) override;
  int32_t Count() const override { return query_->Count(); }
  int32_t Index() const { return index_; }
  TVtaQuery& Query() { return *query_; }

 private:
  std::unique_ptr<TVtaQuery> query_;
  int32_t index_ = 0;
};

// One image, copied.
class TSingleIterator : public TRecIterator {
 public:
  explicit TSingleIterator(const TRecImage& image) : image_(image) {}
  void First() override {}
  void Last() override {}
  bool IsFirst() const override { return true; }
  bool IsLast() const override { return true; }
  bool Prior() override { return false; }
  bool Next() override { return false; }
  bool GetRecord(TRecImage& image) override {
    image = image_;
    return true;
  }
  bool GoTo(int32_t n) override { return n == 1; }
  int32_t Count() const override { return 1; }

 private:
  TRecImage image_;
};

}  // namespace store
