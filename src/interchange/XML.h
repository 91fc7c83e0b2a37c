#pragma once
// The program's own small XML model: a tree of elements with attributes and
// one text each, a parser for the subset the program and its peers exchange,
// and a writer with two-blank indentation and CRLF line ends. Text is stored
// unescaped, in the ANSI code page (bytes in, bytes out).

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace xml {

class EVectorException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class EXmlException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The root of everything a TVector can hold.
class TXObject {
 public:
  virtual ~TXObject() = default;
  TXObject() = default;
  TXObject(const TXObject&) = delete;
  TXObject& operator=(const TXObject&) = delete;
};

// An ordered array of object pointers. `growBy` 0 doubles the capacity
// (starting at 4); otherwise the capacity grows by that many.
class TVector {
 public:
  explicit TVector(std::size_t growBy = 0) : growBy_(growBy) {}
  virtual ~TVector() = default;
  TVector(const TVector&) = delete;
  TVector& operator=(const TVector&) = delete;

  std::size_t Count() const { return items_.size(); }
  std::size_t Capacity() const { return capacity_; }
  bool Empty() const { return items_.empty(); }

  // Returns the new item's index.
  std::size_t Add(TXObject* item);
  // `index` may be Count() (appends); beyond it raises "Index is greater than
  // Vector size".
  void Insert(std::size_t index, TXObject* item);
  // Raises "Index out of bounds".
  TXObject* At(std::size_t index) const;
  // Count() when absent.
  std::size_t IndexOf(const TXObject* item) const;
  // Takes the item out without freeing it.
  TXObject* Extract(std::size_t index);
  // Takes the item out; an owner vector frees it.
  void Delete(std::size_t index);
  // Deletes `item`; raises "No such element" when it is not held.
  void Remove(TXObject* item);
  void Clear();

 protected:
  virtual void Release(TXObject* /*item*/) {}

 private:
  void Grow();

  std::vector<TXObject*> items_;
  std::size_t capacity_ = 0;
  std::size_t growBy_;
};

// Frees the objects it removes and, at its end, those it still holds.
class TOwnerVector : public TVector {
 public:
  using TVector::TVector;
  ~TOwnerVector() override;

 protected:
  void Release(TXObject* item) override { delete item; }
};

// Walks a vector from its first item. The vector must not change meanwhile.
class TEnumeration {
 public:
  explicit TEnumeration(const TVector& vector) : vector_(vector) {}
  bool HasMoreElements() const { return next_ < vector_.Count(); }
  // Raises "No such element" past the end.
  TXObject* NextElement();

 private:
  const TVector& vector_;
  std::size_t next_ = 0;
};

class TElement;

class TXmlObject : public TXObject {
 public:
  // Raises "TXmlObject requires name" for an empty name.
  TXmlObject(TElement* parent, std::string name, std::string value = {});

  TElement* Parent() const { return parent_; }
  const std::string& Name() const { return name_; }
  const std::string& Value() const { return value_; }
  void SetValue(std::string value) { value_ = std::move(value); }

 protected:
  friend class TElement;
  friend class TXmlVector;
  TElement* parent_;
  std::string name_;
  std::string value_;
};

class TAttribute : public TXmlObject {
 public:
  using TXmlObject::TXmlObject;
};

// An owner vector of XML objects, in document order.
class TXmlVector : public TOwnerVector {
 public:
  // Cleared here, where Release is still this class's own.
  ~TXmlVector() override { Clear(); }

  TXmlObject* Item(std::size_t index) const { return static_cast<TXmlObject*>(At(index)); }
  // The first item named `name`, or none.
  TXmlObject* Find(std::string_view name) const;

 protected:
  void Release(TXObject* item) override;
};

class TAttributes : public TXmlVector {
 public:
  TAttribute* Item(std::size_t index) const { return static_cast<TAttribute*>(At(index)); }
};

class TElements : public TXmlVector {
 public:
  TElement* Item(std::size_t index) const;
};

// Paths are element names separated by "/"; each step takes the first child
// of that name.
class TElement : public TXmlObject {
 public:
  TElement(TElement* parent, std::string name, std::string text = {});
  // An element freed while attached leaves its parent first.
  ~TElement() override;

  TAttributes& Attributes() { return attributes_; }
  const TAttributes& Attributes() const { return attributes_; }
  TElements& Elements() { return elements_; }
  const TElements& Elements() const { return elements_; }
  const std::string& Text() const { return value_; }

  // The element at `path` (this one for an empty path); with `create`, the
  // missing steps are appended.
  TElement* Find(std::string_view path, bool create = false);
  const TElement* Find(std::string_view path) const;
  // The first child on the path's last step whose attribute `attribute` has
  // `value`; a Boolean is compared as "0" or "1".
  TElement* FindByAttribute(std::string_view path, std::string_view attribute,
                            std::string_view value);
  // Only a real bool: a string literal must not convert to one.
  template <class B>
  requires std::same_as<B, bool> TElement* FindByAttribute(std::string_view path,
                                                           std::string_view attribute, B value) {
    return FindByAttribute(path, attribute, std::string_view(value ? "1" : "0"));
  }
  // Always appends a new element for the last step; earlier steps are found or
  // created. An empty first name raises "Cannot add null element".
  TElement* Add(std::string_view path);
  TAttribute* Attribute(std::string_view name, bool create = false);
  const TAttribute* Attribute(std::string_view name) const;

  // Text at `path`, or the default when there is no such element.
  std::string GetString(std::string_view path, std::string_view def = {}) const;
  // The default also when the text is no whole decimal number.
  std::int32_t GetInteger(std::string_view path, std::int32_t def = 0) const;
  double GetDouble(std::string_view path, double def = 0.0) const;
  // "0" false, "1" true, anything else the default.
  bool GetBool(std::string_view path, bool def = false) const;
  // The text without its first and last character (empty when shorter than 2).
  std::string GetStripped(std::string_view path, std::string_view def = {}) const;
  std::string GetAttrString(std::string_view name, std::string_view def = {}) const;
  std::int32_t GetAttrInteger(std::string_view name, std::int32_t def = 0) const;
  bool GetAttrBool(std::string_view name, bool def = false) const;

  // Set the text at `path`, creating the element.
  void SetString(std::string_view path, std::string_view text);
  void SetBool(std::string_view path, bool value);
  void SetDouble(std::string_view path, double value);
  void SetInteger(std::string_view path, std::int32_t value);
  void SetInt64(std::string_view path, std::int64_t value);
  void SetAttrString(std::string_view name, std::string_view value);
  void SetAttrInteger(std::string_view name, std::int32_t value);

  // Appends the detached `child` (an attached one is detached first), after
  // freeing the first child of the same name when `replaceSameName`.
  void Move(TElement* child, bool replaceSameName);
  // Takes this element out of its parent without freeing it; the caller owns it.
  void Detach();

  std::size_t ChildCount() const { return elements_.Count(); }
  TElement* FirstChild() const;
  TEnumeration Children() const { return TEnumeration(elements_); }

  void Write(std::ostream& out, int indent = 0) const;
  std::string WriteString(int indent = 0) const;
  // Creates or replaces the file, atomically. Throws platform::EOSError.
  void WriteFile(const std::string& path) const;

 protected:
  friend class TXmlParser;
  // Take ownership; on failure the item is freed.
  void AppendElement(TElement* element);
  void AppendAttribute(TAttribute* attribute);

 private:
  TElement* Child(std::string_view name) const;

  TAttributes attributes_;
  TElements elements_;
};

// An element named "/" whose children are the top-level elements.
class TDocument : public TElement {
 public:
  // Flag bits.
  static constexpr unsigned kNoLoad = 1;      // the file is not read at creation
  static constexpr unsigned kSaveOnFree = 2;  // the file is written when freed

  TDocument();
  // Parses `text`.
  explicit TDocument(std::string_view text);
  // Reads `fileName` when it exists and kNoLoad is clear (as LoadFromFile).
  TDocument(unsigned flags, std::string fileName);
  // With kSaveOnFree, saves to the file; a failure is reported through
  // platform::ReportBackgroundError.
  ~TDocument() override;

  unsigned Flags() const { return flags_; }
  void SetFlags(unsigned flags) { flags_ = flags; }
  const std::string& FileName() const { return fileName_; }
  void SetFileName(std::string fileName) { fileName_ = std::move(fileName); }

  // Replaces the content with the parsed text; on an error the document is
  // left empty (nothing half-read).
  void Parse(std::string_view text);
  // Replaces the content with the parsed file; on an error the document keeps
  // what it held, so a damaged file read into a document that saves when
  // freed is never written back empty. Files are ordinary files of at most
  // kMaxFileBytes (a folder, a device or a larger file is refused).
  void LoadFromFile(const std::string& path);
  static constexpr std::size_t kMaxFileBytes = std::size_t{16} << 20;

  void SaveToStream(std::ostream& out) const;
  std::string SaveToString() const;
  void SaveToFile(const std::string& path) const;

 private:
  void Replace(std::string_view text);
  unsigned flags_ = 0;
  std::string fileName_;
};

// Deepest element nesting the parser accepts.
inline constexpr int kMaxXmlDepth = 512;

}  // namespace xml
