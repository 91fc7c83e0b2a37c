/*
 * Implements the backup and restore verbs. Each one parses its own arguments in full, then opens
 * the database through OpenSession, which takes the exclusive lock when user accounts are on. It
 * then runs a backup::TBackup or backup::TRestore job and prints the result as one JSON object on
 * `out`. TStopSignals is installed only around the long job, so SIGINT or SIGTERM sets gStop and
 * the Progress callbacks then return false. A bad command line throws EUsage, which Guarded turns
 * into exit 2, while an EBackupError from the job is printed here and gives exit 1.
 */
#include "app/cli/BackupCommands.h"

#include <csignal>
#include <optional>
#include <set>
#include <stdexcept>

#include "app/cli/CliSupport.h"
#include "app/cli/DbCommands.h"
#include "app/cli/JsonWriter.h"
#include "config/Startup.h"
#include "interchange/BkupRest.h"
#include "security/UserU.h"
#include "store/VtaDB.h"

namespace cli {

namespace {

// This is the OptionalCount of both verbs, so the dispatcher's count check never refuses them. A
// quarter of the largest size_t keeps ArgumentCount + kAnyCount far from wrapping around.
constexpr std::size_t kAnyCount = static_cast<std::size_t>(-1) / 4;

// This flag is written only by OnStopSignal and read by the Progress lambdas. Being volatile
// sig_atomic_t makes the write from a signal handler well-defined.
volatile std::sig_atomic_t gStop = 0;

// Setting the flag is all the handler does; the job notices it at its next Progress call.
extern "C" void OnStopSignal(int) {
  gStop = 1;
}

// Ctrl-C (and a plain kill) asks the running command to stop; it then removes
// what it wrote. The old handlers come back afterwards.
class TStopSignals {
 public:
  // gStop is cleared first so that a signal caught during an earlier command in the same process
  // does not stop this one. The value-initialised action leaves sa_flags at zero and blocks no
  // extra signals.
  TStopSignals() {
    gStop = 0;
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &oldInt_);
    sigaction(SIGTERM, &action, &oldTerm_);
  }
  // Puts back exactly the handlers saved by the constructor. Copying is deleted because two
  // destructors would restore them twice.
  ~TStopSignals() {
    sigaction(SIGINT, &oldInt_, nullptr);
    sigaction(SIGTERM, &oldTerm_, nullptr);
  }
  TStopSignals(const TStopSignals&) = delete;
  TStopSignals& operator=(const TStopSignals&) = delete;

 private:
  struct sigaction oldInt_ {
  }, oldTerm_{};
};

// Splits on every comma, so "TAGS,STD" gives {"TAGS", "STD"}. Empty text, a doubled comma or a
// trailing comma yields an empty code and is refused. On the last piece `comma` is npos, and
// substr then takes the rest of the text.
std::vector<std::string> SplitCodes(const std::string& text) {
  std::vector<std::string> codes;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = text.find(',', start);
    std::string code = text.substr(start, comma - start);
    if (code.empty()) throw EUsage("--entries takes CODE,... without empty codes");
    codes.push_back(code);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return codes;
}

// Accepts exactly 16 hex digits. The first 8 become the first half of the identity and the last 8
// the second, so "0000000A000000FF" gives {10, 255}. Any other length or character gives nullopt,
// and the caller reports that as a usage error.
std::optional<TRecID> ParseID(const std::string& text) {
  if (text.size() != 16) return std::nullopt;
  for (char c : text)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
  return TRecID{static_cast<uint32_t>(std::stoul(text.substr(0, 8), nullptr, 16)),
                static_cast<uint32_t>(std::stoul(text.substr(8), nullptr, 16))};
}

// The database with the maintenance lock a backup (Main 7) or restore
// (Main 8) needs, and what the core needs to know of the installation.
struct TSession {
  // Owns the opened database and its settings for as long as the verb runs.
  TCliDatabase Cli;
  // Filled by OpenSession from the installation, then adjusted there for the account mode.
  backup::TBackupEnv Env;
};

// `busyText` is the "Main" message number shown when the lock is taken (7 for backup, 8 for
// restore). Messages are loaded first so that this text can be found. An unopened database is a
// runtime_error carrying ReindexMessage, which gives exit 1. UserAccounts and BuiltInAdmin are set
// after env is assigned; setting them earlier would be overwritten by that assignment.
TSession OpenSession(int busyText) {
  TSession session{OpenCliDatabase(), {}};
  TSettings& settings = *session.Cli.Settings;
  settings.LoadMessages();
  const TConfig& config = settings.Config();
  store::TVtaDB& db = *session.Cli.DB;
  if (!db.IsOpen()) throw std::runtime_error(ReindexMessage(db));
  UserU::TSecData secData(config.Resolve(config.FilePath(10)));
  // Security level 2 is what the code takes as the user-accounts mode, the only case in which the
  // exclusive lock is required.
  const bool accounts = secData.Level() == 2;
  backup::TBackupEnv& env = session.Env;
  env = backup::InstallationBackupEnv(settings, db);
  // Under user accounts nobody else may use the database meanwhile.
  if (accounts && !db.Semaphore().AcquireExclusive())
    throw std::runtime_error(
        backup::TextOr(env.Text, "Main", busyText, "The database is in use by another station."));
  env.UserAccounts = accounts;
  env.BuiltInAdmin = true;  // the tool never takes ownership
  return session;
}

// Every backup failure maps to exit 1; this is the one place that decides it.
int ExitOf(const backup::EBackupError&) {
  return kExitFailure;
}

// An option that needs a value but comes last (a bare "--entries") falls through to the "--"
// branch and is refused. --volume-size allows at most 15 digits, so stoll cannot overflow, and
// values below kBlockSize are refused. A volume of 0 means no size was given. The first plain
// argument is DIR and any further ones are RECIDs. All of this is checked before the database is
// opened.
int Backup(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  return Guarded(err, [&] {
    std::optional<std::vector<std::string>> codes;
    int64_t volume = 0;
    std::vector<std::string> positional;
    for (std::size_t i = 0; i < args.size(); ++i) {
      if (args[i] == "--entries" && i + 1 < args.size()) {
        codes = SplitCodes(args[++i]);
      } else if (args[i] == "--volume-size" && i + 1 < args.size()) {
        const std::string& text = args[++i];
        if (text.empty() || text.size() > 15 ||
            text.find_first_not_of("0123456789") != std::string::npos)
          throw EUsage("--volume-size takes a number of bytes, not '" + text + "'");
        volume = std::stoll(text);
        if (volume < backup::kBlockSize) throw EUsage("--volume-size must be at least 4096");
      } else if (args[i].starts_with("--")) {
        throw EUsage(
            "backup takes [--entries CODE,...] [--volume-size BYTES] DIR [RECID...], not '" +
            args[i] + "'");
      } else {
        positional.push_back(args[i]);
      }
    }
    if (positional.empty()) throw EUsage("backup needs the folder DIR");
    const std::string folder = positional[0];
    std::vector<TRecID> ids;
    for (std::size_t i = 1; i < positional.size(); ++i) {
      auto id = ParseID(positional[i]);
      if (!id) throw EUsage("'" + positional[i] + "' is not a record identity (16 hex digits)");
      ids.push_back(*id);
    }
    // Cleanup runs before the job is built, and CheckTarget runs before any record lookup, so an
    // unusable folder fails before the database is searched.
    TSession session = OpenSession(7);
    backup::Cleanup(session.Env.InstallFolder);
    backup::TBackup job(session.Env);
    try {
      job.CheckTarget(folder);
    } catch (const backup::EBackupError& e) {
      PrintError(err, Utf8(e.what()));
      return ExitOf(e);
    }
    // When it is empty, the job gets nullptr and takes every record. Each RECID is resolved to its
    // position, and duplicates collapse in the set. An unknown identity is a usage error (exit 2).
    std::optional<std::set<int32_t>> only;
    if (!ids.empty()) {
      only.emplace();
      for (const TRecID& id : ids) {
        int32_t position = 0;
        TRecImage image;
        if (!session.Cli.DB->LoadByID(position, image, id))
          throw EUsage("no record " + id.KeyText());
        only->insert(position);
      }
    }
    std::vector<backup::TBkUpInfo>& entries = job.BuildEntries(only ? &*only : nullptr);
    // Every listed code is checked before any selection changes, so an unknown code leaves the
    // entries untouched. Then exactly the listed entries are selected and all others deselected.
    // Without --entries, the job's own default selection stands.
    if (codes) {
      for (const std::string& code : *codes) {
        bool found = false;
        for (const backup::TBkUpInfo& entry : entries) found = found || entry.Code == code;
        if (!found) throw EUsage("backup: the entry " + code + " is not offered here");
      }
      for (backup::TBkUpInfo& entry : entries)
        entry.Selected = std::find(codes->begin(), codes->end(), entry.Code) != codes->end();
    }
    // From here until the lambda returns, Ctrl-C no longer ends the process. The job instead sees
    // Progress return false.
    TStopSignals signals;
    backup::TBackupEvents events;
    events.VolumeSize = volume;
    events.Progress = [](int, int64_t, int64_t) { return gStop == 0; };
    backup::TBackupResult result;
    try {
      result = job.Run(folder, events);
    } catch (const backup::EBackupError& e) {
      PrintError(err, Utf8(e.what()));
      return ExitOf(e);
    }
    // Dates and codes are written as the job returns them; file and entry names are converted from
    // the code page to UTF-8. Disks and Program are cast for the int32 Number overload.
    TJsonWriter writer(out);
    writer.BeginObject();
    writer.Key("date");
    writer.String(result.Date);
    writer.Key("data_size");
    writer.Number(result.DataSize);
    writer.Key("disks");
    writer.Number(static_cast<int32_t>(result.Disks));
    writer.Key("files");
    writer.BeginArray();
    for (const std::string& file : result.Files) writer.String(Utf8(file));
    writer.EndArray();
    writer.Key("entries");
    writer.BeginArray();
    for (const backup::THeaderEntry& entry : result.Entries) {
      writer.BeginObject(true);
      writer.Key("code");
      writer.String(entry.Code);
      writer.Key("program");
      writer.Number(static_cast<int32_t>(entry.Program));
      writer.Key("count");
      writer.Number(entry.Count);
      writer.Key("name");
      writer.String(Utf8(entry.Name));
      writer.EndObject();
    }
    writer.EndArray();
    writer.EndObject();
    writer.Finish();
    return kExitOk;
  });
}

// Only one plain argument is allowed: a second one hits the `|| source` test and is refused. `sync
// == source.has_value()` catches both "neither given" and "both given".
int Restore(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  return Guarded(err, [&] {
    bool list = false, sync = false;
    std::optional<std::vector<std::string>> codes;
    std::optional<std::string> source;
    for (std::size_t i = 0; i < args.size(); ++i) {
      if (args[i] == "--list") {
        list = true;
      } else if (args[i] == "--sync") {
        sync = true;
      } else if (args[i] == "--entries" && i + 1 < args.size()) {
        codes = SplitCodes(args[++i]);
      } else if (args[i].starts_with("--") || source) {
        throw EUsage("restore takes [--list] [--entries CODE,...] (SOURCE|--sync), not '" +
                     args[i] + "'");
      } else {
        source = args[i];
      }
    }
    if (sync == source.has_value()) throw EUsage("restore needs SOURCE or --sync (one of them)");
    TSession session = OpenSession(8);
    backup::Cleanup(session.Env.InstallFolder);
    backup::TRestore job(session.Env);
    const backup::TBackupInfo* info = nullptr;
    try {
      // `info` points into the job, so it stays valid only while `job` lives.
      info = sync ? &job.OpenSync() : &job.Open(*source);
    } catch (const backup::EBackupError& e) {
      PrintError(err, Utf8(e.what()));
      return ExitOf(e);
    }
    // Several items may share a code. Every one of them must be selectable, or the whole command
    // is refused before anything is selected. Then each item is selected or deselected by whether
    // its code is listed.
    if (codes) {
      for (const std::string& code : *codes) {
        bool found = false;
        for (std::size_t i = 0; i < info->Items.size(); ++i) {
          if (info->Items[i].Code != code) continue;
          found = true;
          if (!job.MaySelect(i)) throw EUsage("restore: the entry " + code + " cannot be restored");
        }
        if (!found) throw EUsage("restore: the set has no entry " + code);
      }
      for (std::size_t i = 0; i < info->Items.size(); ++i)
        job.Select(i, std::find(codes->begin(), codes->end(), info->Items[i].Code) != codes->end());
    }
    std::optional<backup::TRestoreResult> result;
    int exitCode = kExitOk;
    // With --list the job never runs, nothing changes, and the JSON leaves out the result counts.
    if (!list) {
      TStopSignals signals;
      backup::TRestoreEvents events;
      events.Progress = [](int, int64_t, int64_t) { return gStop == 0; };
      // A failed record is reported and the run goes on. Failed > 0 then gives exit 1, but only
      // after the full JSON has been printed.
      events.OnRecordFailed = [&](const TRecID& id, const std::string& error) {
        err << id.KeyText() << ": " << Utf8(error) << '\n';
      };
      try {
        result = job.Run(false, events);
      } catch (const backup::EBackupError& e) {
        PrintError(err, Utf8(e.what()));
        return ExitOf(e);
      }
      if (result->Failed > 0) exitCode = kExitFailure;
    }
    TJsonWriter writer(out);
    writer.BeginObject();
    writer.Key("source");
    writer.String(info->Folder);  // a path: the file system's bytes, as named
    writer.Key("format");
    writer.String(info->Tag);
    writer.Key("date");
    writer.String(Utf8(info->Date));
    writer.Key("data_size");
    writer.Number(info->DataSize);
    writer.Key("entries");
    writer.BeginArray();
    for (std::size_t i = 0; i < info->Items.size(); ++i) {
      const backup::TRecordInfo& item = info->Items[i];
      writer.BeginObject(true);
      writer.Key("code");
      writer.String(Utf8(item.Code));
      writer.Key("program");
      writer.Number(static_cast<int32_t>(item.Program));
      writer.Key("count");
      writer.Number(item.Count);
      writer.Key("name");
      writer.String(Utf8(item.Name));
      writer.Key("restorable");
      // "restorable" comes from the job's MaySelect and "selected" from the item. The item
      // reflects any Select calls made above.
      writer.Bool(job.MaySelect(i));
      writer.Key("selected");
      writer.Bool(item.Selected);
      writer.EndObject();
    }
    writer.EndArray();
    if (result) {
      writer.Key("inserted");
      writer.Number(result->Inserted);
      writer.Key("replaced");
      writer.Number(result->Replaced);
      writer.Key("unchanged");
      writer.Number(result->Unchanged);
      writer.Key("failed");
      writer.Number(result->Failed);
      writer.Key("options_files");
      writer.Number(static_cast<int32_t>(result->OptionsFiles.size()));
    }
    writer.EndObject();
    writer.Finish();
    return exitCode;
  });
}

// Each verb validates its own arguments, since the dispatcher accepts any count for them.
constexpr TCommand kCommands[] = {
    {"backup", "[--entries CODE,...] [--volume-size BYTES] DIR [RECID...]",
     "write a backup set of the database into an empty folder", 0, &Backup, kAnyCount},
    {"restore", "[--list] [--entries CODE,...] (SOURCE|--sync)",
     "check a backup set whole, then merge it into the database (newer records win)", 0, &Restore,
     kAnyCount},
};

}  // namespace

// The table has static storage, so the returned span stays valid for the whole program.
std::span<const TCommand> BackupCommands() {
  return kCommands;
}

}  // namespace cli
