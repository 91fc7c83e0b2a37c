/*
 * Adapts store::TVtaDB to the ITagDatabase interface that the tag routines use. Record calls pass
 * straight through, tag positions come from a query on the tag key, and error text and severity
 * come from the database's last error.
 */
#pragma once
// The tag routines on the respondent database.

#include <memory>
#include <string>
#include <vector>

#include "store/EngineError.h"
#include "store/TagsU.h"
#include "store/VtaDB.h"

class TVtaTagDatabase : public ITagDatabase {
 public:
  explicit TVtaTagDatabase(store::TVtaDB& db) : db_(&db) {}
  bool Merge(int32_t& position, const TRecImage& image) override {
    return db_->Merge(position, image);
  }
  bool LoadByID(int32_t& position, TRecImage& image, const TRecID& id) override {
    return db_->LoadByID(position, image, id);
  }
  bool Insert(int32_t& position, const TRecImage& image) override {
    return db_->Insert(position, image);
  }
  bool Update(int32_t position, const TRecImage& image) override {
    return db_->Update(position, image);
  }
  bool Delete(int32_t position) override { return db_->Delete(position); }
  bool GetRecord(int32_t position, TRecImage& image) override {
    return db_->GetRecord(position, image);
  }
  // Copies the query's references in order, so the returned list does not depend on the query
  // object, which is freed on return.
  std::vector<int32_t> TagPositions() override {
    const std::unique_ptr<store::TVtaQuery> query = db_->QueryByKey(store::kKeyTag);
    std::vector<int32_t> positions;
    for (int32_t i = 0; i < query->Count(); ++i) positions.push_back(query->Ref(i));
    return positions;
  }
  TRecID NewRecID() override { return db_->NewRecID(); }
  std::string LastErrorText() const override {
    const std::string& text = db_->LastErrorText();
    // Falls back to the text for the last error code when no message text was kept.
    return text.empty() ? db_->ErrorText(db_->LastError()) : text;
  }
  bool LastErrorStops() const override { return db_->LastErrorClass() > store::kClassUser; }

 private:
  // Not owned: the database passed in must outlive this adapter.
  store::TVtaDB* db_;
};
