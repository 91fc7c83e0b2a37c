/*
 * Implements the XML model. TVector and its owner subclasses hold the tree's pointers, TElement
 * reads and edits the tree by slash-separated paths, a recursive-descent TXmlParser builds
 * elements from text, and WriteElement turns a subtree back into indented text. A TXmlVector frees
 * whatever it releases, and first clears the item's parent_, so the item's destructor does not
 * search a vector it has already left. Detach and Move hand a child from one parent to another
 * without freeing it. TDocument parses into a scratch element and moves the children in only after
 * the parse succeeds.
 */
#include "interchange/XML.h"

#include <charconv>
#include <cstdio>
#include <optional>
#include <sstream>
#include <utility>

#include "platform/AtomicFile.h"
#include "platform/CodePage.h"
#include "platform/ErrorSink.h"

namespace xml {

// ---------------------------------------------------------------- TVector

void TVector::Grow() {
  if (items_.size() < capacity_) return;
  // With growBy_ 0 the capacity runs 0, 4, 8, 16; with growBy_ 3 it runs 0, 3, 6. It changes only
  // once the item count has reached it.
  capacity_ = growBy_ != 0 ? capacity_ + growBy_ : (capacity_ == 0 ? 4 : capacity_ * 2);
  items_.reserve(capacity_);
}

std::size_t TVector::Add(TXObject* item) {
  Grow();
  items_.push_back(item);
  return items_.size() - 1;
}

void TVector::Insert(std::size_t index, TXObject* item) {
  // An index equal to the count appends. Anything larger is rejected before Grow, so the vector is
  // left unchanged.
  if (index > items_.size()) throw EVectorException("Index is greater than Vector size");
  Grow();
  items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(index), item);
}

TXObject* TVector::At(std::size_t index) const {
  if (index >= items_.size()) throw EVectorException("Index out of bounds");
  return items_[index];
}

std::size_t TVector::IndexOf(const TXObject* item) const {
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (items_[i] == item) return i;
  // Returning Count() lets callers test `index < Count()`, as Detach and Remove do.
  return items_.size();
}

TXObject* TVector::Extract(std::size_t index) {
  // At does the bounds check, so a bad index throws before anything is erased.
  TXObject* item = At(index);
  items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
  return item;
}

void TVector::Delete(std::size_t index) {
  // In a plain TVector, Release does nothing, so Delete only drops the pointer; owner subclasses
  // free the item.
  Release(Extract(index));
}

void TVector::Remove(TXObject* item) {
  const std::size_t index = IndexOf(item);
  if (index == items_.size()) throw EVectorException("No such element");
  Delete(index);
}

void TVector::Clear() {
  // Taken out first, so a destructor that looks at the vector sees it consistent.
  std::vector<TXObject*> items;
  items.swap(items_);
  for (TXObject* item : items) Release(item);
}

TOwnerVector::~TOwnerVector() {
  // A TXmlVector has already emptied itself in its own destructor; anything left here is freed by
  // this class's delete.
  Clear();
}

TXObject* TEnumeration::NextElement() {
  if (!HasMoreElements()) throw EVectorException("No such element");
  return vector_.At(next_++);
}

// ---------------------------------------------------------------- objects

TXmlObject::TXmlObject(TElement* parent, std::string name, std::string value)
    : parent_(parent), name_(std::move(name)), value_(std::move(value)) {
  // Every object needs a name because the writer prints it as a tag or attribute name and reads
  // Name().front().
  if (name_.empty()) throw EXmlException("TXmlObject requires name");
}

TXmlObject* TXmlVector::Find(std::string_view name) const {
  // The scan is linear and the first match wins, so a later item with the same name cannot be
  // reached by name.
  for (std::size_t i = 0; i < Count(); ++i)
    if (Item(i)->Name() == name) return Item(i);
  return nullptr;
}

void TXmlVector::Release(TXObject* item) {
  // Already out of the vector: its destructor must not look for it there.
  static_cast<TXmlObject*>(item)->parent_ = nullptr;
  // For an element, the destructor's Detach now finds parent_ null and returns at once.
  delete item;
}

TElement* TElements::Item(std::size_t index) const {
  return static_cast<TElement*>(At(index));
}

namespace {

// Splits "A/B/C" into its steps.
std::vector<std::string_view> SplitPath(std::string_view path) {
  // "A/B" gives "A" and "B", "A//B" gives an empty middle step, and "A/" ends in an empty step. An
  // empty path gives no steps at all, so Find returns the starting element.
  std::vector<std::string_view> steps;
  if (path.empty()) return steps;
  for (;;) {
    const std::size_t slash = path.find('/');
    steps.push_back(path.substr(0, slash));
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return steps;
}

std::optional<std::int64_t> ToInteger(std::string_view text) {
  std::int64_t value = 0;
  const char* first = text.data();
  const char* last = first + text.size();
  // from_chars rejects a leading '+', so it is skipped here. A lone "+" then leaves an empty
  // range, which the later test rejects.
  if (first != last && *first == '+') ++first;
  const auto [ptr, ec] = std::from_chars(first, last, value);
  // The whole text must be the number: "12x" and " 5" both give nullopt.
  if (ec != std::errc() || ptr != last || first == last) return std::nullopt;
  return value;
}

std::string FormatDouble(double value) {
  // Fifteen significant digits read back as written and never show binary noise.
  char buffer[32];
  // For example, 0.1 is written "0.1" and 1e20 is written "1e+20", which GetDouble reads back.
  std::snprintf(buffer, sizeof buffer, "%.15g", value);
  return buffer;
}

}  // namespace

TElement::TElement(TElement* parent, std::string name, std::string text)
    : TXmlObject(parent, std::move(name), std::move(text)) {}

TElement::~TElement() {
  // Unlinks this element from its parent's vector without deleting it. The element's own children
  // are freed afterwards by its member vectors.
  Detach();
}

void TElement::AppendElement(TElement* element) {
  // If Add throws, the element is freed here, so the element passes out of the caller's hands
  // either way.
  try {
    elements_.Add(element);
  } catch (...) {
    delete element;
    throw;
  }
}

void TElement::AppendAttribute(TAttribute* attribute) {
  try {
    attributes_.Add(attribute);
  } catch (...) {
    delete attribute;
    throw;
  }
}

TElement* TElement::Child(std::string_view name) const {
  return static_cast<TElement*>(elements_.Find(name));
}

TElement* TElement::FirstChild() const {
  return elements_.Empty() ? nullptr : elements_.Item(0);
}

TElement* TElement::Find(std::string_view path, bool create) {
  TElement* element = this;
  // Each missing step is created under the element reached so far: with only A present, "A/B" adds
  // B under A.
  for (std::string_view step : SplitPath(path)) {
    TElement* child = element->Child(step);
    if (child == nullptr) {
      if (!create) return nullptr;
      child = new TElement(element, std::string(step));
      element->AppendElement(child);
    }
    element = child;
  }
  return element;
}

const TElement* TElement::Find(std::string_view path) const {
  const TElement* element = this;
  for (std::string_view step : SplitPath(path)) {
    element = element->Child(step);
    if (element == nullptr) return nullptr;
  }
  return element;
}

const TAttribute* TElement::Attribute(std::string_view name) const {
  return static_cast<const TAttribute*>(attributes_.Find(name));
}

TElement* TElement::FindByAttribute(std::string_view path, std::string_view attribute,
                                    std::string_view value) {
  // The parent is found from everything before the last slash, and only that parent's direct
  // children named after the last step are tested. Example: "Items/Item", "id", "7" returns the
  // first Item under Items whose id is "7".
  const std::vector<std::string_view> steps = SplitPath(path);
  if (steps.empty()) return nullptr;
  const std::size_t lastSlash = path.rfind('/');
  TElement* parent =
      lastSlash == std::string_view::npos ? this : Find(path.substr(0, lastSlash), false);
  if (parent == nullptr) return nullptr;
  for (std::size_t i = 0; i < parent->elements_.Count(); ++i) {
    TElement* child = parent->elements_.Item(i);
    if (child->Name() != steps.back()) continue;
    // std::as_const selects the read-only overload, which can never add an attribute.
    if (const TAttribute* a = std::as_const(*child).Attribute(attribute);
        a != nullptr && a->Value() == value)
      return child;
  }
  return nullptr;
}

TElement* TElement::Add(std::string_view path) {
  const std::vector<std::string_view> steps = SplitPath(path);
  // This rejects an empty path and a path starting with "/".
  if (steps.empty() || steps.front().empty()) throw EXmlException("Cannot add null element");
  const std::size_t lastSlash = path.rfind('/');
  TElement* parent =
      lastSlash == std::string_view::npos ? this : Find(path.substr(0, lastSlash), true);
  // Unlike Find, an existing same-named sibling does not stop a new element: calling Add("A/B")
  // twice gives one A holding two B.
  auto* child = new TElement(parent, std::string(steps.back()));
  parent->AppendElement(child);
  return child;
}

TAttribute* TElement::Attribute(std::string_view name, bool create) {
  auto* attribute = static_cast<TAttribute*>(attributes_.Find(name));
  if (attribute == nullptr && create) {
    attribute = new TAttribute(this, std::string(name));
    AppendAttribute(attribute);
  }
  return attribute;
}

std::string TElement::GetString(std::string_view path, std::string_view def) const {
  const TElement* element = Find(path);
  // An element that exists with empty text returns "", not the default.
  return element != nullptr ? element->Text() : std::string(def);
}

std::int32_t TElement::GetInteger(std::string_view path, std::int32_t def) const {
  const TElement* element = Find(path);
  if (element == nullptr) return def;
  const auto value = ToInteger(element->Text());
  // The value is parsed into 64 bits so the range test can work: "3000000000" gives the default.
  if (!value || *value < INT32_MIN || *value > INT32_MAX) return def;
  return static_cast<std::int32_t>(*value);
}

double TElement::GetDouble(std::string_view path, double def) const {
  const TElement* element = Find(path);
  if (element == nullptr) return def;
  const std::string& text = element->Text();
  double value = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must parse: "1.5" gives 1.5, while "1.5kg" and an empty text give the default.
  if (ec != std::errc() || ptr != text.data() + text.size() || text.empty()) return def;
  return value;
}

bool TElement::GetBool(std::string_view path, bool def) const {
  const TElement* element = Find(path);
  if (element == nullptr) return def;
  if (element->Text() == "0") return false;
  if (element->Text() == "1") return true;
  return def;
}

std::string TElement::GetStripped(std::string_view path, std::string_view def) const {
  const TElement* element = Find(path);
  if (element == nullptr) return std::string(def);
  const std::string& text = element->Text();
  // "[abc]" gives "abc". A one-character text gives "", and the default is used only when the
  // element is missing.
  return text.size() < 2 ? std::string() : text.substr(1, text.size() - 2);
}

std::string TElement::GetAttrString(std::string_view name, std::string_view def) const {
  const TAttribute* a = Attribute(name);
  return a != nullptr ? a->Value() : std::string(def);
}

std::int32_t TElement::GetAttrInteger(std::string_view name, std::int32_t def) const {
  const TAttribute* a = Attribute(name);
  if (a == nullptr) return def;
  const auto value = ToInteger(a->Value());
  if (!value || *value < INT32_MIN || *value > INT32_MAX) return def;
  return static_cast<std::int32_t>(*value);
}

bool TElement::GetAttrBool(std::string_view name, bool def) const {
  const TAttribute* a = Attribute(name);
  if (a == nullptr) return def;
  if (a->Value() == "0") return false;
  if (a->Value() == "1") return true;
  return def;
}

void TElement::SetString(std::string_view path, std::string_view text) {
  // Find with create returns an element or throws, so the result is never null here.
  Find(path, true)->SetValue(std::string(text));
}
void TElement::SetBool(std::string_view path, bool value) {
  // "1" and "0" are the only texts GetBool accepts, so a value written here always reads back.
  SetString(path, value ? "1" : "0");
}
void TElement::SetDouble(std::string_view path, double value) {
  SetString(path, FormatDouble(value));
}
void TElement::SetInteger(std::string_view path, std::int32_t value) {
  SetString(path, std::to_string(value));
}
void TElement::SetInt64(std::string_view path, std::int64_t value) {
  SetString(path, std::to_string(value));
}
void TElement::SetAttrString(std::string_view name, std::string_view value) {
  Attribute(name, true)->SetValue(std::string(value));
}
void TElement::SetAttrInteger(std::string_view name, std::int32_t value) {
  SetAttrString(name, std::to_string(value));
}

void TElement::Move(TElement* child, bool replaceSameName) {
  if (child == nullptr) return;
  // An element cannot become its own descendant.
  for (const TElement* e = this; e != nullptr; e = e->Parent())
    if (e == child) throw std::invalid_argument("TElement::Move: element would contain itself");
  // Detaching first means that, when the child already sits under this element, the same-name
  // search below cannot find and free the child itself.
  child->Detach();
  if (replaceSameName)
    if (TElement* old = Child(child->Name()); old != nullptr) elements_.Remove(old);
  child->parent_ = this;
  elements_.Add(child);
}

void TElement::Detach() {
  if (parent_ == nullptr) return;
  TElements& siblings = parent_->elements_;
  if (const std::size_t index = siblings.IndexOf(this); index < siblings.Count())
    siblings.Extract(index);
  // Cleared so that a later Detach or destructor does nothing.
  parent_ = nullptr;
}

// ---------------------------------------------------------------- writer

namespace {

// Every line written ends in CR LF.
constexpr std::string_view kLineEnd = "\r\n";

bool IsXmlSpace(char c) {
  return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
}

void Escape(std::string& out, std::string_view text, bool attribute) {
  // Reading trims the text before replacing entities, so blanks at its ends
  // survive only as references.
  std::size_t first = 0, last = text.size();
  if (!attribute) {
    while (first < last && IsXmlSpace(text[first])) ++first;
    while (last > first && IsXmlSpace(text[last - 1])) --last;
  }
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Blanks trimmed off the ends are written as references: " a " becomes "&#32;a&#32;".
    if (i < first || i >= last)
      out += "&#" + std::to_string(static_cast<unsigned char>(c)) + ";";
    else if (c == '&')
      out += "&amp;";
    else if (c == '<')
      out += "&lt;";
    else if (c == '"' && attribute)
      out += "&quot;";
    else if (c == '>' && !attribute && i >= 2 && text[i - 1] == ']' && text[i - 2] == ']')
      out += "&gt;";  // "]]>" may not stand in text; peers reject it
    else if (c == '\r' || (attribute && (c == '\n' || c == '\t')))
      // Other readers turn these into blanks (attributes) or line feeds.
      out += "&#" + std::to_string(static_cast<unsigned char>(c)) + ";";
    else
      out += c;
  }
}

// An element takes one of three shapes. With children, its text goes on a line of its own and the
// children are indented two more blanks. With text only, it is written inline, or across lines
// when the text holds a line feed. With neither, it closes itself.
void WriteElement(std::string& out, const TElement& e, std::size_t indent) {
  out.append(indent, ' ');
  out += '<';
  out += e.Name();
  for (std::size_t i = 0; i < e.Attributes().Count(); ++i) {
    const TAttribute* a = e.Attributes().Item(i);
    out += ' ';
    out += a->Name();
    out += "=\"";
    Escape(out, a->Value(), true);
    out += '"';
  }
  const std::string& text = e.Text();
  const bool multiLine = text.find('\n') != std::string::npos;
  if (e.ChildCount() > 0) {
    out += '>';
    out += kLineEnd;
    if (!text.empty()) {
      // The parser skips the blanks after '>' before taking the text, so this indentation does not
      // enter the text on reading.
      if (!multiLine) out.append(indent + 2, ' ');
      Escape(out, text, false);
      out += kLineEnd;
    }
    for (std::size_t i = 0; i < e.ChildCount(); ++i)
      WriteElement(out, *e.Elements().Item(i), indent + 2);
    out.append(indent, ' ');
  } else if (!text.empty()) {
    out += '>';
    if (multiLine) out += kLineEnd;
    Escape(out, text, false);
    if (multiLine) {
      out += kLineEnd;
      out.append(indent, ' ');
    }
  } else {
    // The parser also accepts "?>", so an element named "?xml" writes and reads back as "<?xml
    // ...?>".
    out += e.Name().front() == '?' ? "?>" : "/>";
    out += kLineEnd;
    return;
  }
  out += "</";
  out += e.Name();
  out += '>';
  out += kLineEnd;
}

}  // namespace

std::string TElement::WriteString(int indent) const {
  std::string out;
  // A negative indent is treated as zero.
  WriteElement(out, *this, indent > 0 ? static_cast<std::size_t>(indent) : 0);
  return out;
}

void TElement::Write(std::ostream& out, int indent) const {
  out << WriteString(indent);
}

void TElement::WriteFile(const std::string& path) const {
  platform::WriteFileAtomic(path, WriteString());
}

// ---------------------------------------------------------------- parser

class TXmlParser {
 public:
  // Only a view is kept: the text must outlive the parser.
  explicit TXmlParser(std::string_view text) : text_(text) {}

  void ParseDocument(TElement& document) {
    ParseChildren(document, 0);
    SkipWhitespace();
    // What follows the last element would otherwise be lost without a word.
    if (pos_ < text_.size()) {
      const std::string tag = ReadTag();
      // Leftover text that is not a tag, such as stray characters, gives "symbol not found"; a
      // stray "</a>" reports "found /a".
      if (tag.empty()) throw EXmlException("symbol not found");
      throw EXmlException("invalid closing tag\nexpecting end of data, found " +
                          tag.substr(0, 256));
    }
  }

 private:
  static bool IsSpace(char c) {
    return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
  }
  static bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
  static bool IsNameChar(char c) {
    return IsLetter(c) || IsDigit(c) || c == '_' || c == '-' || c == '.' || c == ':';
  }

  bool AtEnd() const { return pos_ >= text_.size(); }
  void SkipWhitespace() {
    while (!AtEnd() && IsSpace(text_[pos_])) ++pos_;
  }
  void SetMark() { mark_ = pos_; }
  void GoToMark() {
    // ParseChildren always sets the mark before rewinding, so this throw guards against the two
    // being called out of order.
    if (!mark_) throw EXmlException("mark not set");
    pos_ = *mark_;
  }
  char Peek() const {
    if (AtEnd()) throw EXmlException("unexpected end of data");
    return text_[pos_];
  }
  void Expect(char c) {
    if (Peek() != c) throw EXmlException("symbol not found");
    ++pos_;
  }

  // Returns the name with any leading '/' or '?' but without '<'; "<?xml v" gives "?xml" and
  // "</a>" gives "/a". Neither '>' nor attributes are consumed. It returns empty when no '<'
  // follows. Input such as "<!x" also gives empty, but only after '<' has been consumed.
  std::string ReadTag() {
    SkipWhitespace();
    if (AtEnd() || text_[pos_] != '<') return {};
    ++pos_;
    const std::size_t start = pos_;
    if (!AtEnd() && (text_[pos_] == '/' || text_[pos_] == '?')) ++pos_;
    while (!AtEnd() && (IsLetter(text_[pos_]) || text_[pos_] == '_')) ++pos_;
    while (!AtEnd() && IsNameChar(text_[pos_])) ++pos_;
    return std::string(text_.substr(start, pos_ - start));
  }

  // Comments, DOCTYPE and other declarations between elements carry nothing
  // the program reads; skipping them keeps what follows. A character-data
  // section would carry text, so it is refused rather than dropped.
  bool SkipDeclaration() {
    SkipWhitespace();
    const std::string_view rest = text_.substr(pos_);
    if (rest.starts_with("<!--")) {
      // The search starts after "<!--", so "<!-->" is not treated as a closed comment.
      const std::size_t end = rest.find("-->", 4);
      if (end == std::string_view::npos) throw EXmlException("unexpected end of data");
      pos_ += end + 3;
      return true;
    }
    if (rest.starts_with("<![CDATA["))
      throw EXmlException("character data sections are not supported");
    if (rest.starts_with("<!")) {
      // A declaration may hold an internal subset in brackets.
      std::size_t i = 2;
      int brackets = 0;
      char quote = 0;
      // A '>' inside quotes or inside brackets does not end the declaration, so a declaration
      // holding an internal subset in brackets ends only at its final '>'.
      for (; i < rest.size(); ++i) {
        const char c = rest[i];
        if (quote != 0) {
          if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
          quote = c;
        } else if (c == '[') {
          ++brackets;
        } else if (c == ']') {
          --brackets;
        } else if (c == '>' && brackets <= 0) {
          break;
        }
      }
      // The input ended before the closing '>'.
      if (i >= rest.size()) throw EXmlException("unexpected end of data");
      pos_ += i + 1;
      return true;
    }
    return false;
  }

  std::string Unescape(std::string_view text) const {
    // When the text holds no '&', it is returned as a copy with no scan.
    if (text.find('&') == std::string_view::npos) return std::string(text);
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
      const std::size_t amp = text.find('&', i);
      if (amp == std::string_view::npos) {
        out.append(text.substr(i));
        break;
      }
      out.append(text.substr(i, amp - i));
      // An entity runs from '&' to the next ';', so "a &amp; b" gives "a & b"; an '&' with no ';'
      // after it throws.
      const std::size_t semi = text.find(';', amp);
      if (semi == std::string_view::npos) throw EXmlException("unterminated entity");
      const std::string_view entity = text.substr(amp, semi - amp + 1);
      out += EntityChar(entity);
      i = semi + 1;
    }
    return out;
  }

  static char EntityChar(std::string_view entity) {
    if (entity == "&amp;") return '&';
    if (entity == "&lt;") return '<';
    if (entity == "&gt;") return '>';
    if (entity == "&apos;") return '\'';
    if (entity == "&quot;") return '"';
    // A size above 3 ensures there is at least one character between "&#" and ";".
    if (entity.size() > 3 && entity[1] == '#') {
      std::string_view digits = entity.substr(2, entity.size() - 3);
      int base = 10;
      // Only a lowercase 'x' selects base 16, so "&#x26;" and "&#38;" give the same byte.
      if (digits.front() == 'x') {
        base = 16;
        digits.remove_prefix(1);
      }
      std::uint32_t code = 0;
      const auto [ptr, ec] =
          std::from_chars(digits.data(), digits.data() + digits.size(), code, base);
      if (!digits.empty() && ptr == digits.data() + digits.size() &&
          (ec == std::errc() || ec == std::errc::result_out_of_range)) {
        // Codes up to 255 are stored as that byte. Codes up to 0x10FFFF go through the ANSI code
        // page with '?' as the fallback. An out-of-range or overflowing number gives '?', while
        // trailing non-digits fall through to the throw.
        if (ec == std::errc() && code <= 255) return static_cast<char>(code);
        // Above one byte: the code page's own character, not the low byte.
        if (ec == std::errc() && code <= 0x10FFFF)
          return platform::TCodePage::Ansi().FromUnicode(code, '?');
        return '?';
      }
    }
    throw EXmlException("unknown entity: " + std::string(entity));
  }

  // A quoted value runs to the next matching quote and is unescaped. An unquoted value takes only
  // letters and digits, is not unescaped, and may be empty.
  std::string ReadAttributeValue() {
    const char c = Peek();
    if (c == '"' || c == '\'') {
      ++pos_;
      const std::size_t end = text_.find(c, pos_);
      if (end == std::string_view::npos) throw EXmlException("unexpected end of data");
      const std::string_view raw = text_.substr(pos_, end - pos_);
      pos_ = end + 1;
      return Unescape(raw);
    }
    const std::size_t start = pos_;
    while (!AtEnd() && (IsLetter(text_[pos_]) || IsDigit(text_[pos_]))) ++pos_;
    return std::string(text_.substr(start, pos_ - start));
  }

  void ParseAttributes(TElement& element) {
    for (;;) {
      SkipWhitespace();
      const std::size_t start = pos_;
      while (!AtEnd() && IsNameChar(text_[pos_])) ++pos_;
      // The loop stops at the first character that cannot start a name, such as '>', '/' or '?'.
      if (pos_ == start) return;
      std::string name(text_.substr(start, pos_ - start));
      SkipWhitespace();
      Expect('=');
      SkipWhitespace();
      std::string value = ReadAttributeValue();
      // Attributes are kept in order, duplicates included; Find returns the first.
      element.AppendAttribute(new TAttribute(&element, std::move(name), std::move(value)));
    }
  }

  void ParseElement(TElement& element, int depth) {
    ParseAttributes(element);
    const char c = Peek();
    // A "/>" or "?>" closes an element that has no text or children.
    if ((c == '/' || c == '?') && pos_ + 1 < text_.size() && text_[pos_ + 1] == '>') {
      pos_ += 2;
      return;
    }
    Expect('>');
    SkipWhitespace();
    // The text is everything between '>' and the next '<', trimmed at both ends. Text that follows
    // a child reaches ReadTag as a non-tag and fails the closing-tag check below.
    const std::size_t lt = text_.find('<', pos_);
    if (lt == std::string_view::npos) throw EXmlException("unexpected end of data");
    std::size_t end = lt;
    while (end > pos_ && IsSpace(text_[end - 1])) --end;
    element.SetValue(Unescape(text_.substr(pos_, end - pos_)));
    pos_ = lt;
    ParseChildren(element, depth);
    const std::string tag = ReadTag();
    // The input ended where a closing tag was due.
    if (tag.empty() && AtEnd()) throw EXmlException("unexpected end of data");
    // Element "a" closed by "</b>" reports "expecting /a, found /b". Both names are cut to 256
    // characters so the message fits the 600-byte buffer.
    if (tag.size() != element.Name().size() + 1 || tag.front() != '/' ||
        tag.compare(1, std::string::npos, element.Name()) != 0) {
      char message[600];
      std::snprintf(message, sizeof message, "invalid closing tag\nexpecting %s, found %s",
                    ("/" + element.Name()).substr(0, 256).c_str(), tag.substr(0, 256).c_str());
      throw EXmlException(message);
    }
    SkipWhitespace();
    Expect('>');
  }

  void ParseChildren(TElement& parent, int depth) {
    for (;;) {
      while (SkipDeclaration()) {
      }
      // ReadTag consumes '<' and the name even when it finds a closing tag or no tag at all, so
      // GoToMark rewinds and the caller's ReadTag sees it again from '<'.
      SetMark();
      std::string tag = ReadTag();
      if (tag.empty() || tag.front() == '/') break;
      // Recursion per level: bounded, so hostile input cannot exhaust the stack.
      if (depth >= kMaxXmlDepth) throw EXmlException("elements nested too deeply");
      // The child is attached before its contents are parsed, so on a throw it is freed with the
      // rest of the tree.
      auto* child = new TElement(&parent, std::move(tag));
      parent.AppendElement(child);
      ParseElement(*child, depth + 1);
    }
    GoToMark();
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  std::optional<std::size_t> mark_;
};

// ---------------------------------------------------------------- TDocument

TDocument::TDocument() : TElement(nullptr, "/") {}

TDocument::TDocument(std::string_view text) : TDocument() {
  Parse(text);
}

TDocument::TDocument(unsigned flags, std::string fileName)
    : TElement(nullptr, "/"), flags_(flags), fileName_(std::move(fileName)) {
  // A file that cannot be read leaves the document empty without an error. A parse error does
  // throw out of the constructor.
  if ((flags_ & kNoLoad) == 0 && !fileName_.empty()) {
    if (auto text = platform::ReadWholeFile(fileName_, kMaxFileBytes)) Parse(*text);
  }
}

TDocument::~TDocument() {
  // Saves only with kSaveOnFree and a file name. Exceptions are caught because a destructor must
  // not throw; only those derived from std::exception are caught.
  if ((flags_ & kSaveOnFree) == 0 || fileName_.empty()) return;
  try {
    SaveToFile(fileName_);
  } catch (const std::exception& e) {
    platform::ReportBackgroundError(e.what());
  }
}

void TDocument::Parse(std::string_view text) {
  try {
    // Replace alone leaves the old content on failure; Parse then empties it, which makes this the
    // empty-on-error variant and LoadFromFile the keep-on-error one.
    Replace(text);
  } catch (...) {
    Elements().Clear();
    Attributes().Clear();
    SetValue({});
    throw;
  }
}

void TDocument::Replace(std::string_view text) {
  // Parsed aside first: a failure leaves the content as it was.
  TElement parsed(nullptr, "/");
  TXmlParser(text).ParseDocument(parsed);
  Elements().Clear();
  Attributes().Clear();
  SetValue(parsed.Value());
  while (TElement* child = parsed.FirstChild()) Move(child, false);
}

void TDocument::LoadFromFile(const std::string& path) {
  auto text = platform::ReadWholeFile(path, kMaxFileBytes);
  // Unlike the loading constructor, an unreadable file throws here.
  if (!text) throw EXmlException("cannot read " + path);
  Replace(*text);
}

std::string TDocument::SaveToString() const {
  std::string out;
  // Only the top-level children are written, each at indent 0; the "/" root itself does not
  // appear, unlike WriteString on a document.
  for (std::size_t i = 0; i < ChildCount(); ++i) WriteElement(out, *Elements().Item(i), 0);
  return out;
}

void TDocument::SaveToStream(std::ostream& out) const {
  out << SaveToString();
}

void TDocument::SaveToFile(const std::string& path) const {
  platform::WriteFileAtomic(path, SaveToString());
}

}  // namespace xml
