// Backup and restore against tar, in one run:
//   backup of N generated respondents (default 100 000) into an empty folder
//   against `tar czf` of DATABASE.DAT and DATABASE.IX (time and size), and a
//   restore of that set into an empty database against `tar xzf` of the
//   tarball (time; the restore's checking of the whole set and its merge are
//   also shown apart). Targets: backup at most 3x tar's time and 1.3x its
//   size; restore at most 8x tar's time.
//
//   cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
//   ninja -C build/release backup_bench
//   build/release/bench/backup_bench/backup_bench [--records N]

#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "common/RespondentImages.h"
#include "common/ScratchFolder.h"
#include "interchange/BkupRest.h"
#include "store/VtaDB.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

int Shell(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

std::unique_ptr<store::TVtaDB> OpenDb(const std::string& folder) {
  std::filesystem::create_directories(folder);
  store::TVtaDB::TOptions options;
  options.SemaphorePath = folder + "/VANTORA.LOK";
  options.Touch.InstrumentSetOf = [](int16_t) { return std::optional<int>(1); };
  return std::make_unique<store::TVtaDB>(folder + "/DATABASE", 1252, options);
}

}  // namespace

int main(int argc, char** argv) {
  int records = 100000;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--records") == 0) records = std::atoi(argv[++i]);
  const std::string dir = bench::MakeScratchFolder("", "backup-bench");
  const std::vector<TRecImage> images = bench::MakeRespondentImages(records, 0x1234, 1);

  auto source = OpenDb(dir + "/src");
  source->BeginBatch();
  std::set<int> programs;
  for (const TRecImage& image : images) {
    int32_t position = 0;
    if (!source->Insert(position, image)) {
      std::fprintf(stderr, "insert: %s\n", source->LastErrorText().c_str());
      return 1;
    }
    programs.insert(image.ProgNo());
  }
  source->EndBatch();

  backup::TBackupEnv env;
  env.DB = source.get();
  env.InstallFolder = dir + "/src";
  for (int program : programs)
    env.Programs.push_back({program, "Program " + std::to_string(program)});
  env.Touch.InstrumentSetOf = [](int16_t) { return std::optional<int>(1); };

  // Backup against tar czf.
  std::filesystem::create_directories(dir + "/set");
  auto t = Clock::now();
  backup::TBackup job(env);
  job.BuildEntries();
  const backup::TBackupResult made = job.Run(dir + "/set", {});
  const double backupSeconds = Seconds(t);
  t = Clock::now();
  if (Shell("tar czf '" + dir + "/db.tgz' -C '" + dir + "/src' DATABASE.DAT DATABASE.IX") != 0)
    return 1;
  const double tarSeconds = Seconds(t);
  const double tarSize = static_cast<double>(std::filesystem::file_size(dir + "/db.tgz"));

  // Restore into an empty database against tar xzf.
  backup::TBackupEnv target = env;
  auto empty = OpenDb(dir + "/dst");
  target.DB = empty.get();
  target.InstallFolder = dir + "/dst";
  t = Clock::now();
  Clock::time_point merging{};
  backup::TRestore restore(target);
  restore.Open(dir + "/set");
  backup::TRestoreEvents events;
  events.Progress = [&](int text, int64_t, int64_t) {
    if (text == 4 && merging == Clock::time_point{}) merging = Clock::now();
    return true;
  };
  const backup::TRestoreResult result = restore.Run(false, events);
  const double restoreSeconds = Seconds(t);
  const double verifySeconds = std::chrono::duration<double>(merging - t).count();
  std::filesystem::create_directories(dir + "/x");
  t = Clock::now();
  if (Shell("tar xzf '" + dir + "/db.tgz' -C '" + dir + "/x'") != 0) return 1;
  const double untarSeconds = Seconds(t);
  if (result.Inserted != records) {
    std::fprintf(stderr, "restored %d of %d records\n", result.Inserted, records);
    return 1;
  }

  std::printf("%d records, %d disk(s), set %lld bytes, tarball %.0f bytes\n", records, made.Disks,
              static_cast<long long>(made.DataSize), tarSize);
  std::printf("%-34s %10s %10s %8s %8s\n", "work", "ours s", "tar s", "ratio", "target");
  std::printf("%-34s %10.3f %10.3f %8.2f %8s\n", "backup time", backupSeconds, tarSeconds,
              backupSeconds / tarSeconds, "<= 3");
  std::printf("%-34s %10.0f %10.0f %8.2f %8s\n", "backup size (bytes)",
              static_cast<double>(made.DataSize), tarSize,
              static_cast<double>(made.DataSize) / tarSize, "<= 1.3");
  std::printf("%-34s %10.3f %10.3f %8.2f %8s\n", "restore time", restoreSeconds, untarSeconds,
              restoreSeconds / untarSeconds, "<= 8");
  std::printf("%-34s %10.3f\n", "  of it: join, expand, verify", verifySeconds);
  std::printf("%-34s %10.3f\n", "  of it: merge", restoreSeconds - verifySeconds);
  std::filesystem::remove_all(dir);
  return 0;
}
