#pragma once
// The PDF object model: every object writes itself as bytes of a PDF 1.2
// file. Lines end with CR LF; every value is followed by one blank. A
// TPdfFile holds the whole document and writes it with its cross-reference
// table, so offsets always match the bytes written.

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace pdf {

// The error every layer of the writer raises (protocol faults, unreadable images).
class EPdfWriter : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr std::string_view kCrLf = "\r\n";

class TPrintObject {
 public:
  virtual ~TPrintObject() = default;
};

class TPdfObject : public TPrintObject {
 public:
  virtual void Write(std::string& out) const = 0;
  // About the number of bytes Write adds, to reserve room for a whole file.
  virtual std::size_t SizeHint() const { return 64; }
  std::string ToString() const {
    std::string s;
    Write(s);
    return s;
  }
};

class TPdfObjectList : public TPdfObject {
 public:
  template <class T>
  T* Add(std::unique_ptr<T> item) {
    T* raw = item.get();
    items_.push_back(std::move(item));
    return raw;
  }
  std::size_t Count() const { return items_.size(); }
  const TPdfObject& Item(std::size_t i) const { return *items_[i]; }
  void Write(std::string& out) const override;
  std::size_t SizeHint() const override;

 protected:
  std::vector<std::unique_ptr<TPdfObject>> items_;
};

class TPdfInteger : public TPdfObject {
 public:
  explicit TPdfInteger(int32_t value) : value_(value) {}
  int32_t Value() const { return value_; }
  void Write(std::string& out) const override;

 private:
  int32_t value_;
};

// Written in fixed notation: an exponent ("1E-5") is no PDF number.
class TPdfReal : public TPdfObject {
 public:
  explicit TPdfReal(double value) : value_(value) {}
  double Value() const { return value_; }
  void Write(std::string& out) const override;

 private:
  double value_;
};

class TPdfString : public TPdfObject {
 public:
  explicit TPdfString(std::string text) : text_(std::move(text)) {}
  void Write(std::string& out) const override;
  // "(", ")" and "\" get a backslash, a carriage return becomes "\r".
  static std::string Escape(std::string_view text);
  // Escape's text appended to `out`.
  static void AppendEscaped(std::string& out, std::string_view text);

 private:
  std::string text_;
};

class TPdfName : public TPdfObject {
 public:
  explicit TPdfName(std::string name) : name_(std::move(name)) {}
  const std::string& Name() const { return name_; }
  void Write(std::string& out) const override;

 private:
  std::string name_;
};

class TPdfArray : public TPdfObjectList {
 public:
  void Write(std::string& out) const override;
};

class TPdfDictionaryEntry : public TPdfObject {
 public:
  TPdfDictionaryEntry(std::string key, std::unique_ptr<TPdfObject> value)
      : key_(std::move(key)), value_(std::move(value)) {}
  const TPdfName& Key() const { return key_; }
  TPdfObject* Value() const { return value_.get(); }
  void Write(std::string& out) const override;

 private:
  TPdfName key_;
  std::unique_ptr<TPdfObject> value_;
};

class TPdfDictionary : public TPdfObjectList {
 public:
  // Replaces an entry with the same key (the new one goes to the end) or appends.
  template <class T>
  T* Set(const std::string& key, std::unique_ptr<T> value) {
    Remove(key);
    return Add(key, std::move(value));
  }
  // Always appends.
  template <class T>
  T* Add(const std::string& key, std::unique_ptr<T> value) {
    T* raw = value.get();
    TPdfObjectList::Add(std::make_unique<TPdfDictionaryEntry>(key, std::move(value)));
    return raw;
  }
  // The value of the first entry with `key`, or nullptr.
  TPdfObject* Get(std::string_view key) const;
  void Write(std::string& out) const override;

 private:
  void Remove(std::string_view key);
};

class TIndirectObject;

// A reference to an indirect object the body owns.
class TIndirectObjectRef : public TPdfObject {
 public:
  explicit TIndirectObjectRef(const TIndirectObject* target) : target_(target) {}
  void Write(std::string& out) const override;

 private:
  const TIndirectObject* target_;
};

class TIndirectObject : public TPdfObject {
 public:
  explicit TIndirectObject(int32_t number, std::unique_ptr<TPdfObject> value = nullptr,
                           int32_t generation = 0)
      : number_(number), generation_(generation), value_(std::move(value)) {}
  int32_t Number() const { return number_; }
  int32_t Generation() const { return generation_; }
  TPdfObject* Value() const { return value_.get(); }
  void Write(std::string& out) const override;
  std::size_t SizeHint() const override { return 32 + (value_ ? value_->SizeHint() : 0); }

 protected:
  void WriteHead(std::string& out) const;

 private:
  int32_t number_;
  int32_t generation_;
  std::unique_ptr<TPdfObject> value_;
};

class TPdfDictionaryObject : public TIndirectObject {
 public:
  explicit TPdfDictionaryObject(int32_t number) : TIndirectObject(number) {}
  TPdfDictionary& Dict() { return dict_; }
  const TPdfDictionary& Dict() const { return dict_; }
  void Write(std::string& out) const override;
  std::size_t SizeHint() const override { return 32 + dict_.SizeHint(); }

 private:
  TPdfDictionary dict_;
};

// A page, written as the dictionary of its fields in a fixed order:
// /Parent /Type /MediaBox /CropBox /Rotate /Resources, then /Contents and
// /Length once its content stream is set. Reports have dozens of pages; the
// fields spare a dictionary of entry objects for each.
class TPdfPage : public TIndirectObject {
 public:
  TPdfPage(int32_t number, const TIndirectObject* parent, int32_t width, int32_t height,
           int32_t rotate, const TIndirectObject* resources)
      : TIndirectObject(number),
        parent_(parent),
        resources_(resources),
        width_(width),
        height_(height),
        rotate_(rotate) {}
  void SetContents(const TIndirectObject* contents, int32_t length) {
    contents_ = contents;
    length_ = length;
  }
  void Write(std::string& out) const override;
  std::size_t SizeHint() const override { return 256; }

 private:
  const TIndirectObject* parent_;
  const TIndirectObject* resources_;
  const TIndirectObject* contents_ = nullptr;
  int32_t width_;
  int32_t height_;
  int32_t rotate_;
  int32_t length_ = 0;
};

// The dictionary's /Length follows the data given to SetData.
class TPdfStream : public TPdfDictionaryObject {
 public:
  explicit TPdfStream(int32_t number) : TPdfDictionaryObject(number) {}
  void SetData(std::string data);
  const std::string& Data() const { return data_; }
  void Write(std::string& out) const override;
  std::size_t SizeHint() const override {
    return TPdfDictionaryObject::SizeHint() + 32 + data_.size();
  }

 private:
  std::string data_;
};

class TPdfImage : public TPdfStream {
 public:
  TPdfImage(int32_t number, int32_t width, int32_t height)
      : TPdfStream(number), width_(width), height_(height) {}
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }

 private:
  int32_t width_;
  int32_t height_;
};

// Four integers: left, bottom, right, top, written from its own values (every
// page has two; they hold no item objects).
class TRectangle : public TPdfArray {
 public:
  TRectangle(int32_t left, int32_t bottom, int32_t right, int32_t top);
  void Write(std::string& out) const override;
  int32_t Left() const { return v_[0]; }
  int32_t Bottom() const { return v_[1]; }
  int32_t Right() const { return v_[2]; }
  int32_t Top() const { return v_[3]; }

 private:
  int32_t v_[4];
};

class THeader : public TPdfObject {
 public:
  explicit THeader(int version = 2) : version_(version) {}  // 0..3: PDF-1.0..1.3
  void Write(std::string& out) const override;

 private:
  int version_;
};

class TInUseXRefEntry : public TPdfObject {
 public:
  TInUseXRefEntry(std::size_t offset, int32_t generation)
      : offset_(offset), generation_(generation) {}
  void Write(std::string& out) const override;

 private:
  std::size_t offset_;
  int32_t generation_;
};

class TFreeXRefEntry : public TIndirectObject {
 public:
  TFreeXRefEntry() : TIndirectObject(0, nullptr, 65535) {}
  void Write(std::string& out) const override;
};

class TXRefSubSection : public TPdfObjectList {
 public:
  explicit TXRefSubSection(int32_t first) : first_(first) {}
  void Write(std::string& out) const override;

 private:
  int32_t first_;
};

class TXRefTable : public TPdfObjectList {
 public:
  void Write(std::string& out) const override;
};

class TBody : public TPdfObjectList {};

class TTrailer : public TPdfDictionary {
 public:
  void SetXRefOffset(std::size_t offset) { xrefOffset_ = offset; }
  void Write(std::string& out) const override;

 private:
  std::size_t xrefOffset_ = 0;
};

class TPdfFile : public TPdfObject {
 public:
  TPdfFile();
  THeader& Header() { return *header_; }
  TBody& Body() { return *body_; }
  TTrailer& Trailer() { return *trailer_; }
  const TTrailer& Trailer() const { return *trailer_; }
  // Appends an indirect object to the body; its number is the caller's.
  template <class T>
  T* AddObject(std::unique_ptr<T> object) {
    return body_->Add(std::move(object));
  }
  // The whole file: header, body, cross-reference table, trailer. Sets the
  // trailer's /Size and start offset on the way (again on every write).
  void Write(std::string& out) const override;
  std::size_t SizeHint() const override;
  // Replaces `path` in one step: a failure leaves the old file (or none).
  // Throws platform::EOSError.
  void SaveAtomic(const std::string& path) const;

 private:
  std::unique_ptr<THeader> header_;
  std::unique_ptr<TBody> body_;
  std::unique_ptr<TTrailer> trailer_;
};

}  // namespace pdf
