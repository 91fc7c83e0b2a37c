#include "app/cli/CliSupport.h"

#include "platform/CodePage.h"

namespace cli {

TConfigSource CliSource() {
  TConfigSource source = TConfigSource::FromProcess(0, nullptr);
  source.Argv = {source.ExePath};
  return source;
}

std::string Utf8(std::string_view ansi) {
  return platform::TCodePage::Ansi().ToUtf8(ansi);
}

}  // namespace cli
