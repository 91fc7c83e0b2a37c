// How long the settings take to come to life, in one run:
//  - TLoc::SetLanguage on a German message file of about 3,000 lines with "%%"
//    fall-backs and "|NNN" escapes (target: under 20 ms per load);
//  - the start-up steps up to the languages plus option seeding with 50
//    installed programs of 20 options each (target: under 50 ms per start).
// Build without sanitizers for meaningful figures:
//   cmake -S . -B build/rel -G Ninja -DCMAKE_BUILD_TYPE=Release && ninja -C build/rel
//   build/rel/bench/settings_bench/settings_bench

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "config/LocU.h"
#include "config/Startup.h"

namespace {

void Write(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

std::string Messages(bool german) {
  std::string out;
  for (std::string_view name : kLocSectionNames) {
    out += "[" + std::string(name) + "]\r\n";
    for (int n = 0; n < 145; ++n) {
      if (german && n % 7 == 3) {
        out += "%%\r\n";
      } else {
        out += std::to_string(n) + "=" + (german ? "Der Bericht f|252r " : "The report for ") +
               "%s is ready (" + std::to_string(n) + ")\r\n";
      }
    }
  }
  return out;
}

template <typename Fn>
double MillisecondsPerRun(int runs, Fn&& fn) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < runs; ++i) fn();
  const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
  return took.count() / runs;
}

}  // namespace

int main() {
  const std::filesystem::path home =
      std::filesystem::temp_directory_path() / ("vta-settings-bench-" + std::to_string(getpid()));
  Write(home / "System/LOCDATA.US", Messages(false));
  Write(home / "System/LOCDATA.GR", Messages(true));
  Write(home / "System/LANGDICT.US", "US=English\r\nGR=German\r\n");
  Write(home / "System/LANG.US", "[MAINMENU]\r\n");
  Write(home / "System/DEFAULTS.INI",
        "[VTAK]\r\nDEF_NOTRESEARCH=1\r\n[REPORT_OPTIONS]\r\nBOXCOLOR=0\r\n");
  std::vector<TSeedProgram> programs;
  for (int p = 0; p < 50; ++p) {
    std::string definition;
    for (int k = 0; k < 20; ++k)
      definition += "PAGE" + std::to_string(k) + "=\"Page " + std::to_string(k) + "\",1,0\r\n";
    const std::string code = "P" + std::to_string(10 + p);
    Write(home / "System" / ("PGN" + code + ".US"), definition);
    programs.push_back({code, "Program " + code});
  }

  const std::string base = (home / "System/LOCDATA").string();
  TLoc loc(base, "US");
  const double load = MillisecondsPerRun(50, [&] { loc.SetLanguage("GR"); });
  std::printf("SetLanguage, 21 sections of 145 lines: %.2f ms (target < 20)\n", load);

  TConfigSource source;
  source.ExePath = "/opt/vantora/vantora";
  source.VantoraHome = home.string();
  TStartupHooks hooks;
  hooks.SeedPrograms = [&](TSettings&) { return programs; };
  const double start = MillisecondsPerRun(20, [&] {
    TSettings settings(source, hooks);
    settings.SeedOptions();
  });
  std::printf("start-up with 50 programs to seed: %.2f ms (target < 50)\n", start);

  std::filesystem::remove_all(home);
  return load < 20 && start < 50 ? 0 : 1;
}
