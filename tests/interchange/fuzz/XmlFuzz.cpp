// libFuzzer target for the XML parser and writer. Any EXmlException is a fine
// answer; a crash, a sanitizer report or a hang is not. What parses must write
// a document that parses to the same tree, written the same again.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "interchange/XML.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string written;
  try {
    written = xml::TDocument(text).SaveToString();
  } catch (const xml::EXmlException&) {
    return 0;
  }
  // Our own output must always read back.
  if (xml::TDocument(written).SaveToString() != written) std::abort();
  return 0;
}
