// vta-demotree: turns the readable sources under demo/ into the installed tree.
//
//   vta-demotree text IN OUT     UTF-8 text -> Windows-1252 with CR LF line ends
//   vta-demotree edition IN OUT  readable KEY=value lines -> the scrambled edition file
//
// Both refuse a character that Windows-1252 cannot hold, naming the file and
// the line, and write OUT as a whole (creating its folder).

#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "config/CfgText.h"
#include "config/CfgUtil.h"
#include "platform/AtomicFile.h"
#include "platform/CodePage.h"

namespace {

// The lines of a UTF-8 file in Windows-1252.
std::vector<std::string> ReadUtf8As1252(const std::string& path) {
  const std::optional<std::string> bytes = platform::ReadWholeFile(path);
  if (!bytes) throw std::runtime_error(path + ": no such file");
  std::string_view text = *bytes;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  // The line reader stops at a NUL; a file holding one is not text, and
  // installing it cut short would lose its rest without a word.
  if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos) {
    throw std::runtime_error(path + ": a NUL byte at offset " + std::to_string(nul) +
                             " (every file under demo/ is UTF-8 text)");
  }
  const platform::TCodePage& cp = platform::TCodePage::Get(1252);
  std::vector<std::string> lines;
  int number = 0;
  for (const std::string& line : CfgText::SplitLines(text)) {
    ++number;
    // '\x01' never occurs in our sources, so it marks what did not convert.
    const std::string converted = cp.FromUtf8(line, '\x01');
    if (converted.find('\x01') != std::string::npos || line.find('\x01') != std::string::npos) {
      throw std::runtime_error(path + ":" + std::to_string(number) +
                               ": a character that Windows-1252 cannot hold, or broken UTF-8");
    }
    lines.push_back(converted);
  }
  return lines;
}

void MakeFolderOf(const std::string& path) {
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  if (!folder.empty()) std::filesystem::create_directories(folder);
}

void InstallText(const std::string& in, const std::string& out) {
  const std::vector<std::string> lines = ReadUtf8As1252(in);
  MakeFolderOf(out);
  platform::WriteFileAtomic(out, CfgText::JoinLines(lines));
}

void InstallEdition(const std::string& in, const std::string& out) {
  const std::vector<std::string> lines = ReadUtf8As1252(in);
  MakeFolderOf(out);
  std::filesystem::remove(out);
  CfgUtil::TConfigFile file(out, /*autoSync=*/false, /*scrambled=*/true);
  int number = 0;
  for (const std::string& line : lines) {
    ++number;
    if (line.empty() || line[0] == '#' || line[0] == ';') continue;
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos || eq == 0) {
      throw std::runtime_error(in + ":" + std::to_string(number) + ": not a KEY=value line");
    }
    if (line.size() - eq - 1 > 255) {
      throw std::runtime_error(in + ":" + std::to_string(number) +
                               ": a value longer than 255 characters cannot be scrambled");
    }
    file.WriteString(line.substr(0, eq), line.substr(eq + 1));
  }
  file.Save();
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() != 3 || (args[0] != "text" && args[0] != "edition")) {
    std::cerr << "usage: vta-demotree text|edition IN OUT\n";
    return 2;
  }
  try {
    if (args[0] == "text") {
      InstallText(args[1], args[2]);
    } else {
      InstallEdition(args[1], args[2]);
    }
  } catch (const std::exception& e) {
    std::cerr << "vta-demotree: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
