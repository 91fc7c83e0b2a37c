/*
 * Implements the xml format verb: FILE is read within xml::TDocument::kMaxFileBytes, parsed into a
 * TDocument and written back with SaveToString. The whole text is built before printing, so a
 * parse error, which becomes a usage error prefixed with the file name, leaves standard output
 * empty.
 */
#include "app/cli/XmlCommands.h"

#include "app/cli/CliSupport.h"
#include "interchange/XML.h"

namespace cli {

namespace {

int Format(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  return Guarded(err, [&] {
    const std::string text = ReadInputFile(args[0], xml::TDocument::kMaxFileBytes);
    std::string written;
    try {
      written = xml::TDocument(text).SaveToString();
    } catch (const xml::EXmlException& e) {
      throw EUsage(args[0] + ": " + e.what());
    }
    // A failed write to standard output is reported once, by main.
    out << written;
    return kExitOk;
  });
}

constexpr TCommand kCommands[] = {
    {"xml format", "FILE", "the document as the program writes it", 1, &Format},
};

}  // namespace

std::span<const TCommand> XmlCommands() {
  return kCommands;
}

}  // namespace cli
