// The XML model: parser and writer quirks, the mends for what peers send, the
// containers, and cross-checks against lxml, xmllint and Python's xmlrpc.

#include "interchange/XML.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "interchange/XmlVariant.h"
#include "platform/AtomicFile.h"
#include "platform/ErrorSink.h"
#include "platform/OsError.h"
#include "support/Python.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace xml {
namespace {

using testsupport::RunPython;
using testsupport::TTempDir;

// ------------------------------------------------------------ parse and write

struct TRoundTrip {
  const char* Input;
  const char* Written;
};

// Each case is checked twice: the first save must match the expected layout exactly, and reparsing
// that output and saving it again must give the same bytes, so the written layout is a fixed point
// of read and write.
TEST(XmlParseWrite, WritesWhatItReadsInItsOwnLayout) {
  // Expected output shows the writer's rules: CRLF line ends, two spaces per nesting level, every
  // attribute double-quoted whatever quote it was read with, a quote inside a value written as
  // "&quot;", and ">" left as is in both text and attributes.
  const TRoundTrip cases[] = {
      {"<a x='1' y=2>t &amp; u</a>", "<a x=\"1\" y=\"2\">t &amp; u</a>\r\n"},
      {"<a><b/></a>", "<a>\r\n  <b/>\r\n</a>\r\n"},
      {"<a>x > y</a>", "<a>x > y</a>\r\n"},
      {"<a v='say \"hi\" &amp; &lt;go&gt;'/>", "<a v=\"say &quot;hi&quot; &amp; &lt;go>\"/>\r\n"},
      // "?" tags are elements; "?xml" ends with "?>".
      {"<?xml version=\"1.0\"?><r/>", "<?xml version=\"1.0\"?>\r\n<r/>\r\n"},
      // Several top-level elements, text trimmed, text before children.
      {"<a/>\n<b>  \t hi there \r\n</b>", "<a/>\r\n<b>hi there</b>\r\n"},
      {"<a> t <b>1</b><c/></a>", "<a>\r\n  t\r\n  <b>1</b>\r\n  <c/>\r\n</a>\r\n"},
      // Multi-line text is not indented.
      {"<a>l1\nl2<b/></a>", "<a>\r\nl1\nl2\r\n  <b/>\r\n</a>\r\n"},
      {"<a><b>l1\nl2</b></a>", "<a>\r\n  <b>\r\nl1\nl2\r\n  </b>\r\n</a>\r\n"},
      {"<a>&#65;&#x42;&apos;&quot;</a>", "<a>AB'\"</a>\r\n"},
      {"<a   b = \"1\"   ></a   >", "<a b=\"1\"/>\r\n"},
      {"<ns:a-b.c_d/>", "<ns:a-b.c_d/>\r\n"},
      // Comments and declarations are skipped, not the end of the list.
      {"<?xml version='1.0'?><!--c--><!DOCTYPE r [<!ENTITY e \"]>\">]><r><!-- x --><v>1</v></r>",
       "<?xml version=\"1.0\"?>\r\n<r>\r\n  <v>1</v>\r\n</r>\r\n"},
      // "]]>" cannot stand in text.
      {"<a>x]]&gt;y</a>", "<a>x]]&gt;y</a>\r\n"},
      // Blanks at the ends of a text come from references and are kept as such.
      {"<a>&#32;x&#9;&#10;</a>", "<a>\r\n&#32;x&#9;&#10;\r\n</a>\r\n"},
      {"<a>&#32;</a>", "<a>&#32;</a>\r\n"},
      {"", ""},
  };
  for (const TRoundTrip& c : cases) {
    SCOPED_TRACE(c.Input);
    // The input is passed as a string_view and parsed by the constructor, so a parse error would
    // leave the test through an uncaught exception rather than an empty document.
    TDocument doc{std::string_view(c.Input)};
    EXPECT_EQ(doc.SaveToString(), c.Written);
    // What we write reads back the same.
    EXPECT_EQ(TDocument(doc.SaveToString()).SaveToString(), c.Written);
  }
}

// The tree holds decoded values: "&amp;" comes back as "&" and "&lt;" as "<", and the attribute
// "2" is read as the integer 2.
TEST(XmlParseWrite, TextAndAttributesAreStoredUnescaped) {
  TDocument doc("<a x='&lt;&amp;' y=2>t &amp; u</a>");
  TElement* a = doc.Find("a");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->Text(), "t & u");
  EXPECT_EQ(a->GetAttrString("x"), "<&");
  EXPECT_EQ(a->GetAttrInteger("y"), 2);
}

// Character references decode to single bytes of code page 1252: 233 gives 0xE9, and the euro
// sign, 8364 in decimal or 20AC in hex, gives 0x80. Any code point outside the code page becomes
// "?", including 99999999999, which does not fit in 32 bits.
TEST(XmlParseWrite, CharacterReferences) {
  struct TCase {
    const char* Input;
    std::string Text;
  };
  const TCase cases[] = {
      {"<a>&#65;</a>", "A"},          {"<a>&#233;</a>", "\xE9"},
      {"<a>&#8364;</a>", "\x80"},                                // the euro sign of code page 1252
      {"<a>&#x20AC;</a>", "\x80"},    {"<a>&#20013;</a>", "?"},  // not in the code page
      {"<a>&#99999999999;</a>", "?"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Input);
    EXPECT_EQ(TDocument(c.Input).GetString("a"), c.Text);
  }
}

TEST(XmlParseWrite, ErrorsCarryTheirTexts) {
  struct TCase {
    std::string Input;
    std::string Message;
  };
  // For an ampersand, the entity name runs to the next ";", so "x & y;" reports "& y;" and a
  // missing ";" reports an unterminated entity. Text after a child ("u" after "<b/>") is rejected
  // with an empty "found" part. A closing tag after a complete top-level element expects end of
  // data.
  const TCase cases[] = {
      {"<a></b>", "invalid closing tag\nexpecting /a, found /b"},
      {"<a>&foo;</a>", "unknown entity: &foo;"},
      {"<a>&#zz;</a>", "unknown entity: &#zz;"},
      {"<a>x & y;</a>", "unknown entity: & y;"},
      {"<a>x & y</a>", "unterminated entity"},
      {"<a>&amp</a>", "unterminated entity"},
      {"<a x 1/>", "symbol not found"},
      {"<a x=\"1/>", "unexpected end of data"},
      {"<a>", "unexpected end of data"},
      {"<a><b>", "unexpected end of data"},
      {"<a", "unexpected end of data"},
      {"<a></a", "unexpected end of data"},
      {"<a></a x", "symbol not found"},
      {"<a>t<b/>u</a>", "invalid closing tag\nexpecting /a, found "},
      {"<a><![CDATA[x]]></a>", "character data sections are not supported"},
      {"<!-- never closed", "unexpected end of data"},
      {"hello", "symbol not found"},
      {"<a/></a>", "invalid closing tag\nexpecting end of data, found /a"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Input);
    // The document is given a child first, so the count check after the failed parse shows that
    // Parse drops what the document held even when it throws, not just that it adds nothing.
    TDocument doc;
    doc.Add("old");
    try {
      doc.Parse(c.Input);
      ADD_FAILURE() << "no exception";
    } catch (const EXmlException& e) {
      EXPECT_EQ(std::string(e.what()), c.Message);
    }
    EXPECT_EQ(doc.ChildCount(), 0u);  // nothing half-read is left
  }
}

// Nested(3) gives "<e><e><e></e></e></e>": depth opening tags, then as many closing tags.
std::string Nested(int depth) {
  std::string s;
  for (int i = 0; i < depth; ++i) s += "<e>";
  for (int i = 0; i < depth; ++i) s += "</e>";
  return s;
}

// Exactly kMaxXmlDepth levels parse. One level more throws, and 100000 levels must give the same
// XML error rather than a different failure.
TEST(XmlParseWrite, NestingIsBounded) {
  EXPECT_NO_THROW(TDocument{Nested(kMaxXmlDepth)});
  for (int depth : {kMaxXmlDepth + 1, 100000}) {
    try {
      TDocument doc{Nested(depth)};
      ADD_FAILURE() << depth;
    } catch (const EXmlException& e) {
      EXPECT_EQ(std::string(e.what()), "elements nested too deeply");
    }
  }
}

TEST(XmlParseWrite, TenMegabyteAttributeParsesWhole) {
  // A 10 MiB value of 'v' with one '&' at offset 12345. That byte is written as "&amp;", so the
  // encoded text is four bytes longer, and the whole value must come back unchanged.
  std::string value(10 * 1024 * 1024, 'v');
  value[12345] = '&';  // read back as one byte from "&amp;"
  std::string text = "<a big=\"";
  for (char c : value) text += c == '&' ? std::string("&amp;") : std::string(1, c);
  text += "\"/>";
  TDocument doc(text);
  EXPECT_EQ(doc.Find("a")->GetAttrString("big"), value);
}

TEST(XmlParseWrite, RandomBytesGiveOnlyXmlErrors) {
  // A fixed seed gives the same 3000 inputs on every run. Lengths run from 0 to 63. Odd rounds use
  // arbitrary bytes; even rounds draw only from XML punctuation and a few letters, so those inputs
  // get further into the parser.
  std::mt19937 rng(19);
  const std::string alphabet = "<>/?='\"&;#x !-[]abAB01\n";
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const std::size_t length = rng() % 64;
    for (std::size_t i = 0; i < length; ++i)
      text += round % 2 ? static_cast<char>(rng() & 0xFF) : alphabet[rng() % alphabet.size()];
    // Only EXmlException is caught; any other exception escaping the parser fails the test.
    try {
      TDocument doc(text);
      // What parses writes something that parses to the same.
      EXPECT_EQ(TDocument(doc.SaveToString()).SaveToString(), doc.SaveToString());
    } catch (const EXmlException&) {
    }
  }
}

// ------------------------------------------------------------ the tree

TEST(XmlElement, FindCreateAndAdd) {
  TElement root(nullptr, "root");
  // With the second argument true, Find creates each missing step of the path, here A under root
  // and B under A.
  TElement* b = root.Find("A/B", true);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(root.ChildCount(), 1u);
  TElement* a = root.Find("A");
  EXPECT_EQ(a->ChildCount(), 1u);
  EXPECT_EQ(b->Parent(), a);
  // Add reuses the existing A for the inner steps but always appends a new last step, so A ends up
  // with two children named B while root keeps one.
  TElement* b2 = root.Add("A/B");
  EXPECT_NE(b2, b);
  EXPECT_EQ(root.ChildCount(), 1u);
  EXPECT_EQ(a->ChildCount(), 2u);
  EXPECT_EQ(root.Find("A/B"), b);  // the first of the name
  EXPECT_EQ(root.Find("A/C"), nullptr);
  EXPECT_EQ(root.Find("a"), nullptr);  // names are case-sensitive
  // An empty path names the element itself.
  EXPECT_EQ(root.Find(""), &root);
  // Both an empty path and one whose first step is empty ("/x") are refused with the same message.
  for (const char* bad : {"", "/x"}) {
    try {
      root.Add(bad);
      ADD_FAILURE() << bad;
    } catch (const EXmlException& e) {
      EXPECT_STREQ(e.what(), "Cannot add null element");
    }
  }
  try {
    TElement nameless(nullptr, "");
    ADD_FAILURE();
  } catch (const EXmlException& e) {
    EXPECT_STREQ(e.what(), "TXmlObject requires name");
  }
}

TEST(XmlElement, FindByAttribute) {
  // Item(1) is the first "i" with k='b'. The "j" with the same attribute is skipped because the
  // path ends in "i". A boolean value matches "1" for true and "0" for false, so false finds the
  // first "i".
  TDocument doc("<r><i k='a' on='0'/><i k='b' on='1'/><j k='b'/><i k='b' on='1'/></r>");
  TElement* second = doc.Find("r")->Elements().Item(1);
  EXPECT_EQ(doc.FindByAttribute("r/i", "k", "b"), second);
  EXPECT_EQ(doc.FindByAttribute("r/i", "on", true), second);
  EXPECT_EQ(doc.FindByAttribute("r/i", "on", false), doc.Find("r/i"));
  EXPECT_EQ(doc.FindByAttribute("r/j", "k", "a"), nullptr);
  EXPECT_EQ(doc.FindByAttribute("q/i", "k", "a"), nullptr);
}

TEST(XmlElement, TypedGettersAndSetters) {
  TElement e(nullptr, "e");
  // The typed setters store child elements holding text. The SetAttr calls store attributes
  // instead, which is why only two attributes are counted at the end.
  e.SetString("s", "hello");
  e.SetInteger("i", -42);
  e.SetInt64("l", 9007199254740993LL);
  e.SetDouble("d", 0.1);
  e.SetBool("t", true);
  e.SetBool("f", false);
  e.SetString("x", "2");
  e.SetString("q", "\"quoted\"");
  e.SetAttrString("as", "v");
  e.SetAttrInteger("ai", 7);
  EXPECT_EQ(e.GetString("s"), "hello");
  EXPECT_EQ(e.GetString("none", "def"), "def");
  EXPECT_EQ(e.GetInteger("i"), -42);
  EXPECT_EQ(e.GetInteger("s", 5), 5);
  // 9007199254740993 is 2^53+1. It does not fit in 32 bits, so GetInteger falls back to the
  // default 5, while the text keeps every digit because it was stored through SetInt64.
  EXPECT_EQ(e.GetInteger("l", 5), 5);  // too large for 32 bits
  EXPECT_EQ(e.GetString("l"), "9007199254740993");
  EXPECT_DOUBLE_EQ(e.GetDouble("d"), 0.1);
  EXPECT_EQ(e.GetString("d"), "0.1");
  EXPECT_DOUBLE_EQ(e.GetDouble("s", 2.5), 2.5);
  EXPECT_TRUE(e.GetBool("t"));
  EXPECT_FALSE(e.GetBool("f", true));
  // GetBool returns the default for any text other than "0" or "1"; the value "2" gives true or
  // false depending on the default passed.
  EXPECT_TRUE(e.GetBool("x", true));  // neither "0" nor "1"
  EXPECT_FALSE(e.GetBool("x", false));
  // For a value wrapped in double quotes, GetStripped returns the inner text; for "2", which has
  // no quotes, it returns an empty string.
  EXPECT_EQ(e.GetStripped("q"), "quoted");
  EXPECT_EQ(e.GetStripped("x"), "");
  EXPECT_EQ(e.GetAttrString("as"), "v");
  EXPECT_EQ(e.GetAttrInteger("ai"), 7);
  EXPECT_EQ(e.GetAttrInteger("as", 3), 3);
  EXPECT_TRUE(e.GetAttrBool("zz", true));
  // Setting an existing attribute replaces its value rather than adding a second one, so the count
  // stays at two.
  e.SetAttrString("as", "1");
  EXPECT_TRUE(e.GetAttrBool("as"));
  EXPECT_EQ(e.Attributes().Count(), 2u);
}

TEST(XmlElement, MoveAndDetach) {
  TDocument doc("<r><a>old</a><b/></r>");
  TElement* r = doc.Find("r");
  auto* fresh = new TElement(nullptr, "a", "new");
  // With true, Move replaces the child of the same name: "r" still has two children and "a" now
  // reads "new". The moved element's parent is set to "r".
  r->Move(fresh, true);
  EXPECT_EQ(r->ChildCount(), 2u);
  EXPECT_EQ(r->GetString("a"), "new");
  EXPECT_EQ(fresh->Parent(), r);
  TElement* b = r->Find("b");
  // Detach unlinks "b" and clears its parent without freeing it, so it can be moved again below.
  b->Detach();
  EXPECT_EQ(b->Parent(), nullptr);
  EXPECT_EQ(r->ChildCount(), 1u);
  // With false, Move appends. The expected output shows that when an element has both text and
  // children, the text goes on its own indented line before the children.
  r->Find("a")->Move(b, false);  // b is ours to hand on
  EXPECT_EQ(doc.SaveToString(), "<r>\r\n  <a>\r\n    new\r\n    <b/>\r\n  </a>\r\n</r>\r\n");
  // Moving an element under one of its own descendants is refused with std::invalid_argument.
  EXPECT_THROW(r->Find("a/b")->Move(r, false), std::invalid_argument);
  // Moving an attached element takes it from its old parent.
  r->Move(r->Find("a/b"), false);
  EXPECT_EQ(r->Find("a")->ChildCount(), 0u);
  EXPECT_EQ(r->ChildCount(), 2u);
  // Children enumerates in document order, and each item must be cast back from the base object
  // type.
  TEnumeration children = r->Children();
  std::string names;
  while (children.HasMoreElements())
    names += static_cast<TElement*>(children.NextElement())->Name();
  EXPECT_EQ(names, "ab");
  EXPECT_EQ(r->FirstChild()->Name(), "a");
  // Freeing an attached element unlinks it from its parent, so "b" becomes the first and only
  // child.
  delete r->FirstChild();  // an attached element leaves its parent when freed
  EXPECT_EQ(r->ChildCount(), 1u);
  EXPECT_EQ(r->FirstChild()->Name(), "b");
}

// ------------------------------------------------------------ vectors

struct TCounted : TXObject {
  // Each instance increments a shared counter when built and decrements it when freed, so a test
  // can see exactly when a container frees its items.
  explicit TCounted(int* live) : Live(live) { ++*Live; }
  ~TCounted() override { --*Live; }
  int* Live;
};

TEST(XmlVector, GrowthAndErrors) {
  // The default vector starts at capacity 4 and doubles. A vector built with 3 grows in steps of
  // 3. Add returns the new item's index.
  TVector doubling;
  TVector byThree(3);
  std::vector<TCounted*> items;
  int live = 0;
  for (int i = 0; i < 9; ++i) items.push_back(new TCounted(&live));
  const std::size_t doublingCaps[] = {4, 4, 4, 4, 8, 8, 8, 8, 16};
  const std::size_t byThreeCaps[] = {3, 3, 3, 6, 6, 6, 9, 9, 9};
  for (std::size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(doubling.Add(items[i]), i);
    byThree.Add(items[i]);
    EXPECT_EQ(doubling.Capacity(), doublingCaps[i]);
    EXPECT_EQ(byThree.Capacity(), byThreeCaps[i]);
  }
  struct TError {
    std::function<void()> Call;
    const char* Message;
  };
  // With nine items, index 9 is out of bounds for At and Extract. Insert accepts an index equal to
  // the size, as the append below shows, but refuses 10. Removing a pointer the vector does not
  // hold is an error.
  const TError errors[] = {
      {[&] { doubling.At(9); }, "Index out of bounds"},
      {[&] { doubling.Insert(10, items[0]); }, "Index is greater than Vector size"},
      {[&] { doubling.Extract(9); }, "Index out of bounds"},
      {[&] { byThree.Remove(nullptr); }, "No such element"},
  };
  for (const TError& e : errors) {
    try {
      e.Call();
      ADD_FAILURE() << e.Message;
    } catch (const EVectorException& x) {
      EXPECT_STREQ(x.what(), e.Message);
    }
  }
  // Insert(9) appends, and Insert(0) shifts every item up by one, which moves items[2] from index
  // 2 to index 3.
  doubling.Insert(9, items[0]);
  doubling.Insert(0, items[1]);
  EXPECT_EQ(doubling.At(0), items[1]);
  EXPECT_EQ(doubling.IndexOf(items[2]), 3u);
  TEnumeration walk(byThree);
  std::size_t seen = 0;
  while (walk.HasMoreElements()) EXPECT_EQ(walk.NextElement(), items[seen++]);
  EXPECT_EQ(seen, 9u);
  // An enumeration that has run past its last item throws rather than returning null.
  EXPECT_THROW(walk.NextElement(), EVectorException);
  for (TCounted* item : items) delete item;  // plain vectors own nothing
  EXPECT_EQ(live, 0);
}

TEST(XmlVector, OwnerVectorFreesWhatItRemovesAndHolds) {
  int live = 0;
  {
    TOwnerVector owner;
    // The owner vector frees items on Delete and on Remove. Extract hands the item back without
    // freeing it, so the caller must delete it. The two items still held are freed when the vector
    // goes out of scope.
    for (int i = 0; i < 5; ++i) owner.Add(new TCounted(&live));
    owner.Delete(0);
    EXPECT_EQ(live, 4);
    owner.Remove(owner.At(0));
    EXPECT_EQ(live, 3);
    TXObject* kept = owner.Extract(0);
    EXPECT_EQ(live, 3);
    delete kept;
    EXPECT_EQ(live, 2);
  }
  EXPECT_EQ(live, 0);
}

// ------------------------------------------------------------ documents

TEST(XmlDocument, FlagsLoadAndSaveOnFree) {
  TTempDir dir;
  const std::string path = dir.Write("d.xml", "<a>1</a>");
  // Flag 0 loads the file when it exists. A missing file gives an empty document without throwing.
  // kNoLoad skips reading, and kSaveOnFree writes the file when the document is destroyed.
  EXPECT_EQ(TDocument(0, path).GetString("a"), "1");
  EXPECT_EQ(TDocument(TDocument::kNoLoad, path).ChildCount(), 0u);
  EXPECT_EQ(TDocument(0, dir.File("missing.xml")).ChildCount(), 0u);
  {
    TDocument doc(TDocument::kSaveOnFree, path);
    doc.SetInteger("a", 2);
  }
  EXPECT_EQ(dir.Read("d.xml"), "<a>2</a>\r\n");
  {
    TDocument doc(TDocument::kNoLoad | TDocument::kSaveOnFree, dir.File("new.xml"));
    doc.SetString("b", "x");
  }
  EXPECT_EQ(dir.Read("new.xml"), "<b>x</b>\r\n");
  {
    TDocument doc(0, path);
    doc.SetInteger("a", 3);
  }
  EXPECT_EQ(dir.Read("d.xml"), "<a>2</a>\r\n");  // bit 1 clear: not saved
}

// A damaged or unusable file read into a document keeps what the document
// held, so a document that saves when freed never writes its file back empty.
TEST(XmlDocument, AFailedLoadKeepsTheDocumentAndItsFile) {
  TTempDir dir;
  const std::string path = dir.Write("d.xml", "<a>1</a>");
  const std::string damaged = dir.Write("damaged.xml", "<a><b>2</a>");
  {
    TDocument doc(TDocument::kSaveOnFree, path);
    EXPECT_THROW(doc.LoadFromFile(damaged), EXmlException);
    EXPECT_EQ(doc.GetString("a"), "1");
    EXPECT_THROW(doc.LoadFromFile(dir.Path()), platform::EOSError);  // a folder
    EXPECT_EQ(doc.GetString("a"), "1");
  }
  EXPECT_EQ(dir.Read("d.xml"), "<a>1</a>\r\n");
  // Unlike a missing file, a damaged one makes the constructor throw instead of producing an empty
  // document.
  EXPECT_THROW(TDocument(0, damaged), EXmlException);
}

// Carriage returns, and line feeds and tabs in attributes, are written as
// references: other readers would turn them into blanks or line feeds.
TEST(XmlDocument, LineBreaksAndTabsReachOtherReadersUnchanged) {
  TDocument doc;
  doc.Find("a", true)->SetAttrString("a", "x\ny\tz");
  doc.SetString("a", "p\rq");
  const std::string written = doc.SaveToString();
  // In attributes, a line feed is written as "&#10;" and a tab as "&#9;"; in text, a carriage
  // return is written as "&#13;". Reading the output back restores the original bytes.
  EXPECT_EQ(written, "<a a=\"x&#10;y&#9;z\">p&#13;q</a>\r\n");
  TDocument again(written);
  EXPECT_EQ(again.Find("a")->GetAttrString("a", ""), "x\ny\tz");
  EXPECT_EQ(again.GetString("a"), "p\rq");
}

TEST(XmlDocument, FailedSaveAtFreeIsReported) {
  TTempDir dir;
  std::vector<std::string> reported;
  // The sink receives errors that cannot be thrown to the caller. A save that fails in the
  // destructor arrives here as a single message naming the file.
  platform::SetBackgroundErrorSink([&](const std::string& m) { reported.push_back(m); });
  {
    TDocument doc(TDocument::kSaveOnFree, dir.File("no/such/folder/d.xml"));
    doc.SetString("a", "1");
  }
  // The sink lambda captures a local vector by reference, so it is reset before that vector goes
  // out of scope.
  platform::SetBackgroundErrorSink({});
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_NE(reported[0].find("d.xml"), std::string::npos) << reported[0];
}

TEST(XmlDocument, WritesFilesAndStreams) {
  TTempDir dir;
  TDocument doc("<a><b>1</b></a>");
  doc.SaveToFile(dir.File("d.xml"));
  // WriteFile writes just this element as a top-level element.
  doc.Find("a/b")->WriteFile(dir.File("b.xml"));
  EXPECT_EQ(dir.Read("d.xml"), doc.SaveToString());
  EXPECT_EQ(dir.Read("b.xml"), "<b>1</b>\r\n");
  std::ostringstream out;
  // The number passed to Write is the starting indent: "a" gets four spaces and each nesting level
  // adds two.
  doc.Find("a")->Write(out, 4);
  EXPECT_EQ(out.str(), "    <a>\r\n      <b>1</b>\r\n    </a>\r\n");
  TDocument loaded;
  loaded.LoadFromFile(dir.File("d.xml"));
  EXPECT_EQ(loaded.SaveToString(), doc.SaveToString());
}

// ------------------------------------------------------------ variants

TEST(XmlVariant, HashArrayAndEnumeration) {
  // The hash keeps keys in insertion order. Setting an existing key replaces its value in place,
  // which is why the walk yields "bac".
  auto hash = std::make_shared<TVHash>();
  auto array = std::make_shared<TVArray>();
  array->Add(std::int32_t{1});
  array->Add(std::string("two"));
  hash->Set("b", 2.5);
  hash->Set("a", array);
  hash->Set("c", TVDateTime{45000.5});
  hash->Set("b", true);  // replaces, keeps its place
  EXPECT_EQ(hash->Count(), 3u);
  EXPECT_EQ(std::get<bool>(hash->Get("b")), true);
  // Keys are case-sensitive. A missing key gives monostate until a default value is set, and the
  // default value afterwards.
  EXPECT_TRUE(std::holds_alternative<std::monostate>(hash->Get("B")));
  hash->SetDefaultValue(std::string("none"));
  EXPECT_EQ(std::get<std::string>(hash->Get("missing")), "none");
  // AsContainer returns the shared pointer when the variant holds that container type, and nullptr
  // when it holds another type.
  EXPECT_EQ(AsContainer<TVArray>(hash->Get("a")), array);
  EXPECT_EQ(AsContainer<TVHash>(hash->Get("a")), nullptr);
  std::string keys;
  TVEnumeration walk = hash->Enumerate();
  while (walk.HasMore()) keys += walk.Next().Key();
  EXPECT_EQ(keys, "bac");
  try {
    walk.Next();
    ADD_FAILURE();
  } catch (const EVEnumeration& e) {
    EXPECT_STREQ(e.what(), "no more values");
  }
  EXPECT_THROW(array->Item(2), EVectorException);
  // Remove reports whether the key was present, so a second removal returns false.
  EXPECT_TRUE(hash->Remove("a"));
  EXPECT_FALSE(hash->Remove("a"));
  // The array lives on with its last reference.
  EXPECT_EQ(array.use_count(), 1);
  TVariant v(std::int32_t{7});
  EXPECT_EQ(std::get<std::int32_t>(v.Value()), 7);
}

// ------------------------------------------------------------ cross-checks

// A tree as a line of hex fields, the same in C++ and Python, so texts with
// any bytes compare exactly.
std::string Hex(std::string_view s) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (const char ch : s) {
    // Each byte is read as unsigned so bytes above 0x7F index the digit table correctly; 0xE9
    // gives "e9".
    const auto c = static_cast<unsigned char>(ch);
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

std::string Canon(const TElement& e) {
  // Canon writes "(", the name, each attribute as name=value in stored order, a quote mark and the
  // text, then each child recursively, then ")". For example, <a x="1">t</a> gives "(61 78=31
  // '74)", matching canon() in the script.
  std::string out = "(" + Hex(e.Name());
  for (std::size_t i = 0; i < e.Attributes().Count(); ++i)
    out += " " + Hex(e.Attributes().Item(i)->Name()) + "=" + Hex(e.Attributes().Item(i)->Value());
  out += " '" + Hex(e.Text());
  for (std::size_t i = 0; i < e.ChildCount(); ++i) out += " " + Canon(*e.Elements().Item(i));
  return out + ")";
}

// In "canon" mode the script prints one line per file. In any other mode it takes a seed, a count
// and a folder, writes random trees as ASCII files with an XML declaration about half the time,
// and prints their lines. Text is encoded as latin-1 so each character maps to one byte, and the
// script asserts there is no text after a child.
const char* const kLxmlScript = R"PY(
import sys, random
from lxml import etree

def hx(s):
    return s.encode('latin-1').hex()

def canon(e):
    out = '(' + hx(e.tag)
    for k, v in e.attrib.items():
        out += ' ' + hx(k) + '=' + hx(v)
    out += " '" + hx((e.text or '').strip(' \t\r\n'))
    for c in e:
        assert c.tail is None or c.tail.strip() == '', 'mixed content'
        out += ' ' + canon(c)
    return out + ')'

def name(r):
    first = 'abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_'
    rest = first + '0123456789-.'
    return r.choice(first) + ''.join(r.choice(rest) for _ in range(r.randrange(6)))

def text(r):
    chars = ''.join(chr(c) for c in range(32, 127)) + '\n'
    t = ''.join(r.choice(chars) for _ in range(r.randrange(12)))
    return t.strip(' \t\r\n')

def tree(r, depth):
    e = etree.Element(name(r))
    for _ in range(r.randrange(3)):
        e.set(name(r), text(r).replace('\n', ' '))
    if r.random() < 0.6:
        e.text = text(r) or None
    if depth < 5:
        for _ in range(r.randrange(4)):
            e.append(tree(r, depth + 1))
    return e

if sys.argv[1] == 'canon':
    for path in sys.argv[2:]:
        print(canon(etree.parse(path).getroot()))
else:
    r = random.Random(int(sys.argv[2]))
    for i in range(int(sys.argv[3])):
        root = tree(r, 0)
        with open('%s/%d.xml' % (sys.argv[4], i), 'wb') as f:
            f.write(etree.tostring(root, encoding='ascii', xml_declaration=r.random() < 0.5))
        print(canon(root))
)PY";

// Lines splits on line feeds and drops the empty piece after a final line feed: "a\nb\n" gives
// {"a","b"}, and empty text gives no lines.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

// RandomName uses the same alphabets as name() in the script, and gives names of 1 to 6
// characters.
std::string RandomName(std::mt19937& rng) {
  const std::string first = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_";
  const std::string rest = first + "0123456789-.";
  std::string name(1, first[rng() % first.size()]);
  for (std::size_t i = rng() % 6; i > 0; --i) name += rest[rng() % rest.size()];
  return name;
}

// RandomText gives up to 13 printable ASCII characters. When line feeds are allowed, about one
// character in 100 is a line feed. Spaces and line feeds at both ends are trimmed, as in text() in
// the script.
std::string RandomText(std::mt19937& rng, bool lineFeeds) {
  std::string text;
  for (std::size_t i = rng() % 14; i > 0; --i) {
    const auto r = rng() % 100;
    text += lineFeeds && r == 0 ? '\n' : static_cast<char>(32 + rng() % 95);
  }
  const std::size_t first = text.find_first_not_of(" \n");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \n") - first + 1);
}

// Each element gets up to two attributes, skipping a name that is already present, text six times
// in ten, and up to three children, down to depth 5.
void RandomTree(std::mt19937& rng, TElement& e, int depth) {
  for (std::size_t i = rng() % 3; i > 0; --i) {
    const std::string name = RandomName(rng);
    if (e.Attribute(name) == nullptr) e.SetAttrString(name, RandomText(rng, false));
  }
  if (rng() % 10 < 6) e.SetValue(RandomText(rng, true));
  if (depth < 5)
    for (std::size_t i = rng() % 4; i > 0; --i) RandomTree(rng, *e.Add(RandomName(rng)), depth + 1);
}

// Sixty trees are written, and odd ones start with a declaration, so the tree is always the
// document's last child. The lines lxml reads from these files must equal ours.
TEST(XmlCrossCheck, OurOutputReadsTheSameInLxmlAndPassesXmllint) {
  TTempDir dir;
  std::mt19937 rng(7);
  std::vector<std::string> files, expected;
  for (int i = 0; i < 60; ++i) {
    TDocument doc;
    if (i % 2) doc.Add("?xml")->SetAttrString("version", "1.0");
    RandomTree(rng, *doc.Add(RandomName(rng)), 0);
    files.push_back(dir.Write(std::to_string(i) + ".xml", doc.SaveToString()));
    expected.push_back(Canon(*doc.Elements().Item(doc.ChildCount() - 1)));
  }
  std::vector<std::string> args{"canon"};
  args.insert(args.end(), files.begin(), files.end());
  EXPECT_EQ(Lines(RunPython(kLxmlScript, args)), expected);
  // xmllint is given every generated file plus the code-page file built next, and must exit with
  // 0.
  std::vector<std::string> argv{"/usr/bin/xmllint", "--noout"};
  argv.insert(argv.end(), files.begin(), files.end());
  // Bytes of the code page pass when the document says which it is.
  TDocument ansi;
  ansi.Add("?xml")->SetAttrString("version", "1.0");
  ansi.Find("?xml")->SetAttrString("encoding", "windows-1252");
  // The text mixes bytes 0xE9 and 0x80 with "<", "&&", "]]>" and quotes, so the escaping of each
  // is checked by an independent parser.
  ansi.SetString("r/t", "caf\xE9 \x80 5 < 6 && ]]> \"q\"");
  ansi.Find("r")->SetAttrString("a", "\xE9\"<&>'");
  argv.push_back(dir.Write("ansi.xml", ansi.SaveToString()));
  const auto run = testsupport::RunProgram(argv);
  EXPECT_EQ(run.Code, 0) << run.Err;
}

TEST(XmlCrossCheck, LxmlOutputReadsTheSameInOurs) {
  TTempDir dir;
  // With seed 11, lxml writes 60 files into the folder and prints their lines; our parser must
  // read each file to the same line.
  const std::vector<std::string> expected =
      Lines(RunPython(kLxmlScript, {"gen", "11", "60", dir.Path()}));
  ASSERT_EQ(expected.size(), 60u);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    TDocument doc(dir.Read(std::to_string(i) + ".xml"));
    EXPECT_EQ(Canon(*doc.Elements().Item(doc.ChildCount() - 1)), expected[i]);
  }
}

TEST(XmlCrossCheck, XmlRpcMessagesOfPython) {
  const char* script = R"PY(
import xmlrpc.client as x
msgs = [
  x.dumps((1, 'a&b<c>', 2.5, True, {'k': [1, 'x'], 'e': ''}), methodname='accounttree.get'),
  x.dumps(({'name': 'Ann', 'ids': [3, 4]},), methodresponse=True),
  x.dumps(x.Fault(4, 'bad "password"'), methodresponse=True),
]
print('\0'.join(msgs), end='')
)PY";
  const std::string out = RunPython(script);
  std::vector<std::string> msgs;
  // Splitting on NUL always keeps the last piece; the script ends its output without a separator,
  // so three messages give three pieces.
  for (std::size_t start = 0;;) {
    const std::size_t end = out.find('\0', start);
    msgs.push_back(out.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  ASSERT_EQ(msgs.size(), 3u);

  TDocument call(msgs[0]);
  // The message has two top-level elements: the declaration and methodCall.
  ASSERT_EQ(call.ChildCount(), 2u);
  EXPECT_EQ(call.FirstChild()->Name(), "?xml");
  EXPECT_EQ(call.FirstChild()->GetAttrString("version"), "1.0");
  EXPECT_EQ(call.GetString("methodCall/methodName"), "accounttree.get");
  const TElement* params = call.Find("methodCall/params");
  ASSERT_EQ(params->ChildCount(), 5u);
  const char* expected[] = {
      "<value><int>1</int></value>", "<value><string>a&amp;b&lt;c></string></value>",
      "<value><double>2.5</double></value>", "<value><boolean>1</boolean></value>"};
  for (std::size_t i = 0; i < 4; ++i) {
    std::string compact;
    // Carriage returns, line feeds and spaces are removed so the comparison ignores our layout;
    // the expected strings contain no spaces.
    for (char c : params->Elements().Item(i)->FirstChild()->WriteString())
      if (c != '\r' && c != '\n' && c != ' ') compact += c;
    EXPECT_EQ(compact, expected[i]);
  }
  // When several elements match a path step, Find takes the first, so this reads the first
  // parameter.
  EXPECT_EQ(call.GetString("methodCall/params/param/value/int"), "1");
  TElement* member =
      call.Find("methodCall/params")->Elements().Item(4)->Find("value/struct/member");
  EXPECT_EQ(member->GetString("name"), "k");
  const TElement* data = member->Find("value/array/data");
  ASSERT_EQ(data->ChildCount(), 2u);
  EXPECT_EQ(data->Elements().Item(1)->GetString("string"), "x");
  // The empty string is an empty element.
  const TElement* second =
      call.Find("methodCall/params")->Elements().Item(4)->Find("value/struct")->Elements().Item(1);
  EXPECT_EQ(second->GetString("name"), "e");
  EXPECT_NE(second->Find("value/string"), nullptr);

  TDocument response(msgs[1]);
  const TElement* s = response.Find("methodResponse/params/param/value/struct");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->FirstChild()->GetString("value/string"), "Ann");
  EXPECT_EQ(s->Elements().Item(1)->Find("value/array/data")->ChildCount(), 2u);

  TDocument fault(msgs[2]);
  TElement* f = fault.Find("methodResponse/fault/value/struct");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->FirstChild()->GetString("name"), "faultCode");
  // GetInteger follows the path "value/int" below the first member.
  EXPECT_EQ(f->FirstChild()->GetInteger("value/int"), 4);
  EXPECT_EQ(f->Elements().Item(1)->GetString("value/string"), "bad \"password\"");
}

}  // namespace
}  // namespace xml
