#pragma once
// Variant containers: the values the XML-RPC client sends and receives. They
// are shared (reference-counted) and freed with their last reference.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace xml {

class EVEnumeration : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TVContainer;
using TVContainerRef = std::shared_ptr<TVContainer>;

// A date-time value (days since 30 December 1899, time as fraction), kept
// apart from plain doubles so that its kind survives.
struct TVDateTime {
  double Value = 0.0;
  bool operator==(const TVDateTime&) const = default;
};

// One value: empty, integer, double, string, Boolean, date-time or a container.
using TVValue = std::variant<std::monostate, std::int32_t, double, std::string, bool, TVDateTime,
                             TVContainerRef>;

class TVContainer : public std::enable_shared_from_this<TVContainer> {
 public:
  virtual ~TVContainer() = default;
};

class TVariant : public TVContainer {
 public:
  TVariant() = default;
  explicit TVariant(TVValue value) : value_(std::move(value)) {}
  const TVValue& Value() const { return value_; }
  void SetValue(TVValue value) { value_ = std::move(value); }

 private:
  TVValue value_;
};

class TVArray : public TVContainer {
 public:
  std::size_t Count() const { return items_.size(); }
  void Add(TVValue value) { items_.push_back(std::move(value)); }
  // Raise EVectorException "Index out of bounds".
  const TVValue& Item(std::size_t index) const;
  void SetItem(std::size_t index, TVValue value);
  void Delete(std::size_t index);
  void Clear() { items_.clear(); }

 private:
  std::vector<TVValue> items_;
};

// One key/value pair of a hash.
class TVHashValue {
 public:
  TVHashValue(std::string key, TVValue value) : key_(std::move(key)), value_(std::move(value)) {}
  const std::string& Key() const { return key_; }
  const TVValue& Value() const { return value_; }
  void SetValue(TVValue value) { value_ = std::move(value); }

 private:
  std::string key_;
  TVValue value_;
};

class TVEnumeration;

// Key/value pairs with exact keys, in insertion order.
class TVHash : public TVContainer {
 public:
  std::size_t Count() const { return pairs_.size(); }
  bool Has(std::string_view key) const { return FindPair(key) != nullptr; }
  // The value of `key`, or the default value when there is none.
  const TVValue& Get(std::string_view key) const;
  // Replaces the value of an existing key, else appends the pair.
  void Set(std::string_view key, TVValue value);
  // Removes the pair; false when there was none.
  bool Remove(std::string_view key);
  // Raises EVectorException "Index out of bounds".
  const TVHashValue& Pair(std::size_t index) const;
  void Clear() { pairs_.clear(); }

  const TVValue& DefaultValue() const { return default_; }
  void SetDefaultValue(TVValue value) { default_ = std::move(value); }

  TVEnumeration Enumerate() const;

 private:
  const TVHashValue* FindPair(std::string_view key) const;

  std::vector<TVHashValue> pairs_;
  TVValue default_;
};

// Walks a hash's pairs in order; the hash must not change meanwhile.
class TVEnumeration {
 public:
  explicit TVEnumeration(const TVHash& hash) : hash_(hash) {}
  bool HasMore() const { return next_ < hash_.Count(); }
  // Raises EVEnumeration "no more values" past the end.
  const TVHashValue& Next();

 private:
  const TVHash& hash_;
  std::size_t next_ = 0;
};

// The container a value holds, as `T`, or none.
template <class T>
std::shared_ptr<T> AsContainer(const TVValue& value) {
  if (const auto* ref = std::get_if<TVContainerRef>(&value))
    return std::dynamic_pointer_cast<T>(*ref);
  return nullptr;
}

}  // namespace xml
