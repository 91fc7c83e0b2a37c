/*
 * Supplies an in-memory ITagDatabase and ITagSettings for the tag tests. TFakeDb keeps images in a
 * map from position to image, gives positions from 1 upwards and identities (0x77, 100), (0x77,
 * 101) and so on, and lists tags in name order. Merge replaces a stored record only when
 * IncomingReplacesStored says the incoming one wins. refuseAll makes Merge, Insert and Update fail
 * while reads keep working. TFakeSettings only holds the current tag identity.
 */
#pragma once
// An in-memory tag database for the tag tests: tags in name order (key 10),
// newer-wins merging, and a switch that makes every write fail.

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "store/TagsU.h"

namespace tagstest {

class TFakeDb : public ITagDatabase {
 public:
  bool Merge(int32_t& position, const TRecImage& image) override {
    if (refuseAll) return Fail();
    TRecImage stored;
    // LoadByID sets position to the stored record's slot, so Update writes over that same slot.
    if (LoadByID(position, stored, image.RecID())) {
      // When the stored copy wins, nothing is written and the merge still counts as a success.
      return IncomingReplacesStored(image, stored) ? Update(position, image) : true;
    }
    return Insert(position, image);
  }
  bool LoadByID(int32_t& position, TRecImage& image, const TRecID& id) override {
    for (const auto& [pos, img] : records) {
      if (img.RecID() == id) {
        position = pos;
        image = img;
        return true;
      }
    }
    return false;
  }
  bool Insert(int32_t& position, const TRecImage& image) override {
    if (refuseAll) return Fail();
    // Positions are never reused: a deleted position stays empty.
    position = next++;
    records[position] = image;
    // The header is zeroed on every insert, so a free-slot mark on the incoming image is not kept.
    records[position].SetU32(RecOffset::kHeader, 0);
    return true;
  }
  bool Update(int32_t position, const TRecImage& image) override {
    if (refuseAll || !records.contains(position)) return Fail();
    records[position] = image;
    return true;
  }
  // erase returns 0 for a position that is not stored, and Fail then makes Delete report false.
  bool Delete(int32_t position) override { return records.erase(position) == 1 || Fail(); }
  bool GetRecord(int32_t position, TRecImage& image) override {
    if (!records.contains(position)) return false;
    image = records[position];
    return true;
  }
  std::vector<int32_t> TagPositions() override {
    std::vector<int32_t> result;
    for (const auto& [pos, img] : records) {
      // Only records of kind kKindTag are listed; distributors stored with that kind are listed
      // too.
      if (img.U8(RecOffset::kKind) == kKindTag) result.push_back(pos);
    }
    // stable_sort keeps names that are equal after Upper in position order. Upper changes only
    // a..z, and every other byte is compared as it is.
    std::stable_sort(result.begin(), result.end(), [&](int32_t a, int32_t b) {
      return Upper(TagText(records[a], TTagLine::Name)) <
             Upper(TagText(records[b], TTagLine::Name));
    });
    return result;
  }
  TRecID NewRecID() override { return TRecID{0x77, serial++}; }
  std::string LastErrorText() const override { return "refused"; }

  static std::string Upper(std::string s) {
    for (char& c : s) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return s;
  }
  bool Fail() { return false; }

  std::map<int32_t, TRecImage> records;
  int32_t next = 1;
  uint32_t serial = 100;
  bool refuseAll = false;
};

class TFakeSettings : public ITagSettings {
 public:
  TRecID CurrentTag() const override { return current; }
  void SetCurrentTag(const TRecID& id) override { current = id; }
  TRecID current;
};

}  // namespace tagstest
