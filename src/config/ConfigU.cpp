/*
 * Builds the start-up picture from a TConfigSource: the installation folder, the program name, the
 * proxy and the argument list. It also maps numbered file spellings to paths under that folder.
 * FindProgramDir prefers VANTORA_HOME and otherwise uses the program file's folder. It throws when
 * neither has a System folder.
 */
#include "config/ConfigU.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/PathResolver.h"

namespace {

bool SameAscii(std::string_view a, std::string_view b) {
  return platform::TCodePage::Ansi().SameText(a, b);
}

std::string WithSlash(std::string dir) {
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

bool IsFolder(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_directory(path, ec);
}

std::string FindProgramDir(const TConfigSource& source) {
  // An empty VANTORA_HOME counts as unset and falls through to the program file's folder.
  if (source.VantoraHome && !source.VantoraHome->empty()) {
    std::error_code ec;
    const std::string home = std::filesystem::absolute(*source.VantoraHome, ec).string();
    // A relative value is made absolute against the current directory before the test.
    if (ec || !IsFolder(home)) {
      throw std::runtime_error("the installation folder VANTORA_HOME=" + *source.VantoraHome +
                               " does not exist");
    }
    // A folder without System/ is no installation (a slip of the name, or
    // System/ itself): nothing is created or used in it.
    if (auto system = platform::FindExisting(home, "System"); !system || !IsFolder(*system)) {
      throw std::runtime_error("VANTORA_HOME=" + *source.VantoraHome +
                               " holds no System/ folder; it must name the installation folder");
    }
    // lexically_normal removes "." and ".." components as text, and WithSlash adds the trailing
    // '/' that ProgramDir promises.
    return WithSlash(std::filesystem::path(home).lexically_normal().string());
  }
  const std::string exeDir = platform::DirectoryOf(source.ExePath);
  // An empty ExePath gives no candidate folder and goes straight to the error.
  if (!source.ExePath.empty()) {
    if (auto system = platform::FindExisting(exeDir, "System"); system && IsFolder(*system)) {
      std::error_code ec;
      const std::string dir = std::filesystem::absolute(exeDir, ec).string();
      return WithSlash(std::filesystem::path(dir).lexically_normal().string());
    }
  }
  throw std::runtime_error(
      "no installation folder: set VANTORA_HOME to the folder that holds System/ (the "
      "program's own folder " +
      exeDir + " has none)");
}

std::string ProgramNameOf(const std::string& exePath) {
  std::string name = std::filesystem::path(exePath).filename().string();
  // The default name applies when the path is empty or ends in a separator.
  if (name.empty()) name = "vantora";
  constexpr std::string_view kCli = "-cli";
  // The name must be longer than "-cli", so a file named just "-cli" keeps its name. "vantora-CLI"
  // becomes "vantora".
  if (name.size() > kCli.size() &&
      SameAscii(std::string_view(name).substr(name.size() - kCli.size()), kCli)) {
    name.resize(name.size() - kCli.size());
  }
  return name;
}

void ParseProxy(std::string_view proxy, std::string& host, int& port) {
  if (auto scheme = proxy.find("://"); scheme != std::string_view::npos)
    proxy.remove_prefix(scheme + 3);
  // rfind is used so that an '@' inside the credentials does not cut the host.
  if (auto at = proxy.rfind('@'); at != std::string_view::npos) proxy.remove_prefix(at + 1);
  if (auto slash = proxy.find('/'); slash != std::string_view::npos) proxy = proxy.substr(0, slash);
  port = 80;
  if (auto colon = proxy.rfind(':'); colon != std::string_view::npos) {
    const std::string digits(proxy.substr(colon + 1));
    char* end = nullptr;
    const long value = std::strtol(digits.c_str(), &end, 10);
    // A missing, zero, negative or too-large port (":99999") keeps 80.
    if (!digits.empty() && *end == '\0' && value > 0 && value < 65536)
      port = static_cast<int>(value);
    // The text after the colon is dropped even when it was not a valid port.
    proxy = proxy.substr(0, colon);
  }
  host = std::string(proxy);
  // Without a host, the port is 0 as well, matching the no-proxy case.
  if (host.empty()) port = 0;
}

}  // namespace

TArguments::TArguments(const std::vector<std::string>& argv) {
  for (std::size_t i = 0; i < argv.size(); ++i) {
    const std::string& arg = argv[i];
    // A leading '/' marks a switch only when the rest is not a path: stripping
    // it from "/home/..." would turn a file into a relative name.
    const bool isSwitch =
        i > 0 && !arg.empty() &&
        (arg[0] == '-' || (arg[0] == '/' && arg.find('/', 1) == std::string::npos));
    // argv[0] is never stripped, because i starts the switch test at 1. For example, "/LANG=DE" is
    // stored as "LANG=DE", and SwitchValue("lang") then gives "DE".
    items_.push_back(isSwitch ? arg.substr(1) : arg);
  }
}

bool TArguments::HasSwitch(std::string_view name) const {
  // Index 0 is the program path and never counts as a switch.
  for (std::size_t i = 1; i < items_.size(); ++i) {
    if (SameAscii(items_[i], name)) return true;
  }
  return false;
}

std::string TArguments::SwitchValue(std::string_view name) const {
  for (std::size_t i = 1; i < items_.size(); ++i) {
    const std::string& item = items_[i];
    const std::size_t eq = item.find('=');
    if (eq != std::string::npos && SameAscii(std::string_view(item).substr(0, eq), name))
      return item.substr(eq + 1);
  }
  return "";
}

TConfigSource TConfigSource::FromProcess(int argc, const char* const* argv) {
  TConfigSource source;
  std::error_code ec;
  // The link gives the absolute program path. When it cannot be read, argv[0] stands in.
  source.ExePath = std::filesystem::read_symlink("/proc/self/exe", ec).string();
  if (ec && argc > 0) source.ExePath = argv[0];
  for (int i = 0; i < argc; ++i) source.Argv.emplace_back(argv[i]);
  // Keeps Argv non-empty, so the argument list always starts with a program path.
  if (source.Argv.empty()) source.Argv.push_back(source.ExePath);
  if (const char* home = std::getenv("VANTORA_HOME")) source.VantoraHome = home;
  if (const char* proxy = std::getenv("http_proxy")) source.HttpProxy = proxy;
  return source;
}

TConfig::TConfig(const TConfigSource& source)
    : programName_(ProgramNameOf(source.ExePath)),
      arguments_(source.Argv.empty() ? std::vector<std::string>{source.ExePath} : source.Argv) {
  // programDir_ belongs to the base class, so it can only be set in the body and not in the
  // initialiser list.
  programDir_ = FindProgramDir(source);
  if (source.HttpProxy) ParseProxy(*source.HttpProxy, proxyHost_, proxyPort_);
}

// These spellings use backslashes and are meant for Resolve, which finds each component without
// regard to case.
std::string TConfig::DirPath(int n) const {
  switch (n) {
    case 1:
      return "System\\";
    case 2:
      return "Users\\";
    case 3:
      return "Text\\";
    default:
      return "";
  }
}

std::string TConfig::FilePath(int n) const {
  switch (n) {
    case 1:
      return "DATABASE";
    case 3:
      return "System\\LANGDICT.DAT";
    case 6:
      return "System\\PRG*.*";
    case 10:
      return "System\\SECDATA.DAT";
    case 11:
      return "System\\LOCDATA";
    case 12:
      return "TAGDATA.DAT";
    case 14:
      return "OPTIONS.INI";
    case 15:
      return "System\\TEKKEY.DAT";
    case 16:
      return "System\\LANG";
    case 18:
      return "syncdata.xml";
    default:
      return "";
  }
}

std::string TConfig::Resolve(std::string_view specPath) const {
  return platform::ResolvePath(programDir_, specPath);
}

std::string TConfig::IniFileName() const {
  // "vantora" gives "VANTORA.INI" under ProgramDir.
  return Resolve(CodePage().Upper(programName_) + ".INI");
}

bool TConfig::IsWdxEdition(bool notResearch) const {
  if (!notResearch) return true;
  // The test is case-insensitive because the name is upper-cased first.
  return CodePage().Upper(programName_).find("WDX") != std::string::npos;
}
