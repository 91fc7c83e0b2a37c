/*
 * Implements the checked and key-based operations of the variant containers. TVArray access and
 * TVHash::Pair raise EVectorException for any index from Count up. TVHash keeps its pairs in a
 * vector that is searched linearly by exact key, which keeps insertion order. TVEnumeration walks
 * those pairs by index through Pair and holds a reference to its hash.
 */
#include "interchange/XmlVariant.h"

#include "interchange/XML.h"

namespace xml {

const TVValue& TVArray::Item(std::size_t index) const {
  if (index >= items_.size()) throw EVectorException("Index out of bounds");
  return items_[index];
}

void TVArray::SetItem(std::size_t index, TVValue value) {
  if (index >= items_.size()) throw EVectorException("Index out of bounds");
  items_[index] = std::move(value);
}

void TVArray::Delete(std::size_t index) {
  if (index >= items_.size()) throw EVectorException("Index out of bounds");
  items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
}

const TVHashValue* TVHash::FindPair(std::string_view key) const {
  for (const TVHashValue& pair : pairs_)
    if (pair.Key() == key) return &pair;
  return nullptr;
}

const TVValue& TVHash::Get(std::string_view key) const {
  const TVHashValue* pair = FindPair(key);
  return pair != nullptr ? pair->Value() : default_;
}

// An existing key is changed in place and keeps its position, so Set never adds a second pair with
// the same key.
void TVHash::Set(std::string_view key, TVValue value) {
  for (TVHashValue& pair : pairs_) {
    if (pair.Key() == key) {
      pair.SetValue(std::move(value));
      return;
    }
  }
  pairs_.emplace_back(std::string(key), std::move(value));
}

bool TVHash::Remove(std::string_view key) {
  for (auto it = pairs_.begin(); it != pairs_.end(); ++it) {
    if (it->Key() == key) {
      pairs_.erase(it);
      return true;
    }
  }
  return false;
}

const TVHashValue& TVHash::Pair(std::size_t index) const {
  if (index >= pairs_.size()) throw EVectorException("Index out of bounds");
  return pairs_[index];
}

TVEnumeration TVHash::Enumerate() const {
  return TVEnumeration(*this);
}

const TVHashValue& TVEnumeration::Next() {
  if (!HasMore()) throw EVEnumeration("no more values");
  // The index advances only after HasMore passed, so a failed call leaves the enumeration where it
  // was.
  return hash_.Pair(next_++);
}

}  // namespace xml
