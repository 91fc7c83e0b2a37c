// A second station for the record-store tests, driven line by line:
//   store_station peer <name> <tag> <count>  inserts <count> records with keys
//       "<tag><n>" (key 1) and "SHARED" (key 2, duplicates) after "go", checking
//       its scans as it goes; then answers "check <total> <otherTag> <otherCount>".
//   store_station crash <name> <seed>  adds crash records with their keys and a
//       flush after each, printing "added <index> <ref>" once AddRecord returned,
//       until it is killed.
// Both attach in network mode. Errors are printed as "error <number> <where>".

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "CrashRecord.h"
#include "store/Filer.h"

namespace {

using namespace store;

bool Report(const char* where) {
  if (EngineOK()) return true;
  std::printf("error %d %s\n", EngineResult(), where);
  std::fflush(stdout);
  return false;
}

std::string PeerKey(const std::string& tag, int n) {
  char text[32];
  std::snprintf(text, sizeof text, "%s%06d", tag.c_str(), n);
  return text;
}

// A full scan of key 1: sorted, as many entries as the header says; returns the count.
int Scan(TFileBlockHandle fb, const std::string& ownTag, int ownExpected, std::string& problem) {
  ReadLockBlock(fb);
  if (!Report("readlock")) return -1;
  RewindKey(fb, 1);
  int32_t ref = 0;
  std::string key, last;
  int count = 0, own = 0;
  bool first = true;
  while (StepKey(fb, 1, ref, key)) {
    if (!first && !(last < key)) problem = "order " + last + " " + key;
    if (key.compare(0, ownTag.size(), ownTag) == 0) ++own;
    last = key;
    first = false;
    ++count;
  }
  if (EngineResult() != 10250) problem = "step error " + std::to_string(EngineResult());
  const int32_t entries = KeyEntries(fb, 1);
  if (entries != count)
    problem = "count " + std::to_string(count) + " header " + std::to_string(entries);
  if (own != ownExpected)
    problem = "own " + std::to_string(own) + " of " + std::to_string(ownExpected);
  ReleaseBlockLock(fb);
  return count;
}

int Peer(const std::string& name, const std::string& tag, int count) {
  StartEngine(kNetModeNetwork, 10);
  TFileBlockHandle fb = AttachFileBlock(name, false, true);
  if (!Report("attach")) return 1;
  std::printf("ready %d\n", Workstation(fb));
  std::fflush(stdout);
  std::string line;
  if (!std::getline(std::cin, line) || line != "go") return 1;
  std::vector<uint8_t> rec(128, 0);
  int seen = 0;
  for (int i = 0; i < count; ++i) {
    WriteLockBlock(fb);
    if (!Report("writelock")) return 1;
    rec[8] = static_cast<uint8_t>(i);
    const int32_t ref = AddRecord(fb, rec.data());
    if (!Report("add")) return 1;
    InsertKey(fb, 1, ref, PeerKey(tag, i));
    if (!Report("key1")) return 1;
    InsertKey(fb, 2, ref, "SHARED");
    if (!Report("key2")) return 1;
    ReleaseBlockLock(fb);
    if (!Report("release")) return 1;
    // Single operations under their own locks, mixed in.
    int32_t found = 0;
    if (!SeekKey(fb, 1, found, PeerKey(tag, i)) || found != ref) {
      std::printf("fail seek own %d\n", i);
      return 1;
    }
    if (i % 16 == 0) {
      std::string problem;
      const int total = Scan(fb, tag, i + 1, problem);
      if (!problem.empty() || total < seen) {
        std::printf("fail scan %s (%d after %d)\n", problem.c_str(), total, seen);
        return 1;
      }
      seen = total;
    }
  }
  std::printf("done\n");
  std::fflush(stdout);
  while (std::getline(std::cin, line)) {
    char otherTag[16] = {0};
    int total = 0, otherCount = 0;
    if (std::sscanf(line.c_str(), "check %d %15s %d", &total, otherTag, &otherCount) != 3) continue;
    std::string problem;
    const int scanned = Scan(fb, tag, count, problem);
    if (problem.empty() && scanned != total) problem = "total " + std::to_string(scanned);
    for (int i = 0; i < otherCount && problem.empty(); ++i) {
      int32_t ref = 0;
      if (!SeekKey(fb, 1, ref, PeerKey(otherTag, i))) problem = "missing " + PeerKey(otherTag, i);
    }
    for (int k = 1; k <= 2 && problem.empty(); ++k) {
      const TKeyStats stats = VerifyKey(fb, k);
      if (!EngineOK() || stats.Entries != total) problem = "verify key " + std::to_string(k);
    }
    std::printf("%s\n", problem.empty() ? "ok" : ("fail " + problem).c_str());
    std::fflush(stdout);
  }
  DetachFileBlock(fb);
  StopEngine();
  return 0;
}

int Crash(const std::string& name, uint32_t seed) {
  StartEngine(kNetModeNetwork, 10);
  TFileBlockHandle fb = AttachFileBlock(name, false, true);
  if (!Report("attach")) return 1;
  std::printf("ready\n");
  std::fflush(stdout);
  for (uint32_t i = 0;; ++i) {
    const std::vector<uint8_t> rec = storetest::CrashRecord(seed, i);
    WriteLockBlock(fb);
    if (!Report("writelock")) return 1;
    const int32_t ref = AddRecord(fb, rec.data());
    if (!Report("add")) return 1;
    std::printf("added %u %d\n", i, ref);
    std::fflush(stdout);
    for (int k = 1; k <= 3; ++k) {
      InsertKey(fb, k, ref, storetest::CrashKey(rec, k));
      if (!Report("key")) return 1;
    }
    SyncFileBlock(fb);
    if (!Report("sync")) return 1;
    ReleaseBlockLock(fb);
    if (!Report("release")) return 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  int rc = 2;
  if (args.size() == 4 && args[0] == "peer") rc = Peer(args[1], args[2], std::stoi(args[3]));
  if (args.size() == 3 && args[0] == "crash")
    rc = Crash(args[1], static_cast<uint32_t>(std::stoul(args[2])));
  if (EngineStarted()) StopEngine();
  if (rc != 2) return rc;
  std::fprintf(stderr, "usage: store_station peer NAME TAG COUNT | crash NAME SEED\n");
  return 2;
}
