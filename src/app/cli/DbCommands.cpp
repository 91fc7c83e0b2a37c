/*
 * Implements the database verbs: db add, list, get, delete and check, plus reindex. It also
 * provides ListStampText, WriteListLine, ReindexMessage and OpenCliDatabase for other commands.
 * Every verb opens the installation database through OpenCliDatabase, which builds the settings
 * and the database and holds the database semaphore shared, or exclusive for reindex. RequireOpen
 * then turns a failed open into an ERefused explained by ReindexMessage. Arguments are validated
 * and EUsage thrown before the database is touched wherever possible; refusals by the database or
 * by the rules throw ERefused. All of this runs inside Guarded.
 */
#include "app/cli/DbCommands.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "app/cli/CliSupport.h"
#include "app/cli/JsonWriter.h"
#include "app/cli/ProgramCommands.h"
#include "config/Startup.h"
#include "platform/AtomicFile.h"
#include "platform/CodePage.h"
#include "platform/DateTime.h"
#include "platform/OsError.h"
#include "records/CrcU.h"
#include "records/Progs.h"
#include "records/VtaRec.h"
#include "store/EngineError.h"
#include "store/EngineFile.h"
#include "store/Filer.h"
#include "store/InstallDB.h"
#include "store/TagsDB.h"
#include "store/TagsU.h"

namespace cli {

TCliDatabase::TCliDatabase() = default;
// Members are destroyed in reverse order of declaration; resetting DB here makes it go first in
// every case, while Settings is still alive.
TCliDatabase::~TCliDatabase() {
  DB.reset();  // before the settings it may read
}
TCliDatabase::TCliDatabase(TCliDatabase&&) noexcept = default;

namespace {

using store::TVtaDB;

// Thrown when the database or the record rules refuse an operation, as opposed to EUsage for bad
// arguments.
class ERefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Exactly 16 hex digits: the first 8 give Installation and the last 8 give Serial, so
// "0000000A000000FF" yields 10 and 255. Eight hex digits always fit in unsigned long, so stoul
// cannot overflow here.
TRecID ParseRecID(const std::string& text) {
  if (text.size() != 16) throw EUsage("'" + text + "' is not a record identity (16 hex digits)");
  for (char c : text)
    if (!std::isxdigit(static_cast<unsigned char>(c)))
      throw EUsage("'" + text + "' is not a record identity (16 hex digits)");
  TRecID id;
  id.Installation = static_cast<uint32_t>(std::stoul(text.substr(0, 8), nullptr, 16));
  id.Serial = static_cast<uint32_t>(std::stoul(text.substr(8), nullptr, 16));
  return id;
}

TVtaDB& RequireOpen(TCliDatabase& cli) {
  // The database object exists even when opening failed; OpenError then says why, and
  // ReindexMessage turns that into advice.
  if (!cli.DB->IsOpen()) throw ERefused(ReindexMessage(*cli.DB));
  return *cli.DB;
}

// Why an operation on the open database failed, with what to do about it
// when the user can do something.
std::string OperationFailure(const TVtaDB& db) {
  // The engine's own detailed text is preferred, and the generic text for the error code is the
  // fallback.
  std::string text = db.LastErrorText().empty() ? db.ErrorText(db.LastError()) : db.LastErrorText();
  if (db.LastErrorClass() == store::kClassLocking)
    text += " (the database is in use by another station, try again)";
  return text;
}

// -o FILE: a name, and not a folder (checked before any work is done).
void CheckOutputPath(const std::string& verb, const std::string& path) {
  // A name that does not exist yet is accepted; only an empty name or an existing folder is
  // refused here.
  if (path.empty()) throw EUsage(verb + " -o: an empty file name was given");
  struct stat info {};
  if (stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
    throw EUsage(verb + " -o: " + path + " is a folder, not a file");
}

// The largest input db add reads: 65536 record images.
constexpr std::size_t kMaxAddBytes = std::size_t{64} << 20;

// Why db add will not store `image`, or empty when it may. Only respondent
// records go in this way: user and group records carry rights and belong to
// the user manager, tags to 'tags import', and an image whose checksum fails
// is damaged.
std::string AddRefusal(const TRecImage& image) {
  // Returns an empty string only for a respondent record whose checksum verifies; every other kind
  // gets its own reason.
  switch (image.Kind()) {
    case kKindRespondent:
      if (!CrcU::VerifyRecord(image))
        return "its checksum does not verify (the image is damaged or was changed by hand)";
      return "";
    case kKindUser:
    case kKindUserGroup:
      return "it is a " + std::string(image.Kind() == kKindUser ? "user" : "user group") +
             " record; users and groups are added only through the user manager of the window "
             "program";
    case kKindTag:
      return "it is a tag record; tags are added with 'vantora-cli tags import'";
    case kKindStandard:
      return "it is a standard record; db add stores respondent records only";
    default:
      return "kind " + std::to_string(image.Kind()) +
             " is not a record kind; db add stores respondent records only";
  }
}

// ---------------------------------------------------------------------------

int Add(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  return Guarded(err, [&] {
    std::vector<TRecImage> images;
    // Every image of every file is read and checked before the database is opened, so one bad
    // image in any file stores nothing.
    for (const std::string& file : args) {
      const std::string bytes = ReadInputFile(file, kMaxAddBytes);
      // An empty file, or one whose length is not a multiple of kRecImageSize, is refused whole.
      if (bytes.empty() || bytes.size() % kRecImageSize != 0)
        throw EUsage("db add: " + file + " does not hold whole 1024-byte record images");
      for (std::size_t at = 0; at < bytes.size(); at += kRecImageSize) {
        // Each slice is exactly kRecImageSize bytes, which FromBytes is relied on to accept.
        TRecImage image = *TRecImage::FromBytes(std::string_view(bytes).substr(at, kRecImageSize));
        const std::string refusal = AddRefusal(image);
        // The record number in the message counts from 1: the image at byte 2048 is record 3.
        if (!refusal.empty())
          throw EUsage("db add: record " + std::to_string(at / kRecImageSize + 1) + " of " + file +
                       " was not stored, nor was anything else: " + refusal);
        images.push_back(image);
      }
    }
    TCliDatabase cli = OpenCliDatabase();
    TVtaDB& db = RequireOpen(cli);
    // Images are inserted in file order. If an insert fails, the ones already inserted stay
    // stored.
    for (TRecImage& image : images) {
      int32_t position = 0;
      if (!db.InsertImage(position, image))
        throw ERefused("db add: the record could not be stored: " + OperationFailure(db));
      // Flushed as each record is stored, so output already written shows what went in before any
      // later failure.
      out << image.RecID().KeyText() << '\n' << std::flush;
    }
    return kExitOk;
  });
}

// A program number as typed: digits only, in range.
int32_t ParseProgram(const std::string& text) {
  // At most five digits keeps stoi far from overflow; leading zeros are accepted, so "00005" is 5.
  if (text.empty() || text.size() > 5 ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    throw EUsage("db list: --program needs a whole program number, not '" + text + "'");
  const int32_t number = std::stoi(text);
  if (number < 1 || number > 32767)
    throw EUsage("db list: --program " + text + " is out of range (1..32767)");
  return number;
}

int List(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  return Guarded(err, [&] {
    bool json = false;
    std::optional<int32_t> program;
    for (std::size_t i = 0; i < args.size(); ++i) {
      if (args[i] == "--json") {
        json = true;
      } else if (args[i] == "--program" && i + 1 < args.size()) {
        program = ParseProgram(args[++i]);
      } else {
        throw EUsage("db list takes [--program N] [--json], not '" + args[i] + "'");
      }
    }
    TCliDatabase cli = OpenCliDatabase();
    // The number is checked against the registered catalogue before the database itself is
    // required to be open.
    if (program) {
      const TProgList* list = RegisteredProgramList(*cli.Settings);
      if (list == nullptr || list->IndexOf(*program) < 0)
        throw EUsage("db list: --program " + std::to_string(*program) + " is not in the catalogue");
    }
    TVtaDB& db = RequireOpen(cli);
    // Both queries give records in name-key order; the program query keeps only records of that
    // program.
    auto query = program ? db.QueryByPrograms(store::kKeyName, {*program}, TRecID{})
                         : db.QueryByKey(store::kKeyName);
    TJsonWriter writer(out);
    if (json) writer.BeginArray();
    TRecImage image;
    int stale = 0;
    for (int32_t i = 0; i < query->Count(); ++i) {
      // An index entry whose slot holds no live respondent: the index and the
      // data disagree, and a record may be hidden or lost.
      if (!query->GetRecord(i, image) || image.U32(0) != 0 || image.Kind() != kKindRespondent) {
        PrintError(err, "warning: an index entry points at slot " + std::to_string(query->Ref(i)) +
                            ", which holds no live respondent record (run 'vantora-cli db check', "
                            "then 'vantora-cli reindex')");
        ++stale;
        continue;
      }
      if (json) {
        // Sex 1 is "M", 0 is "F", and any other value is "?", the same as in WriteListLine.
        const std::string sex = image.Sex() == 1 ? "M" : image.Sex() == 0 ? "F" : "?";
        writer.BeginObject(true);
        writer.Key("recid");
        writer.String(image.RecID().KeyText());
        writer.Key("prog_no");
        writer.Number(static_cast<int32_t>(image.ProgNo()));
        writer.Key("last_name");
        writer.String(Utf8(image.LastName()));
        writer.Key("first_name");
        writer.String(Utf8(image.FirstName()));
        writer.Key("sex");
        writer.String(sex);
        writer.Key("created");
        writer.String(ListStampText(image.DateTime()));
        writer.EndObject();
      } else {
        WriteListLine(out, image);
      }
    }
    if (json) {
      writer.EndArray();
      writer.Finish();
    }
    // Every live record is still listed; a single stale entry makes the whole run a failure.
    return stale == 0 ? kExitOk : kExitFailure;
  });
}

int Get(const std::vector<std::string>& args, std::ostream&, std::ostream& err) {
  return Guarded(err, [&] {
    // Reads args[0] to args[2] directly, with "-o" expected between the identity and the file
    // name.
    if (args[1] != "-o") throw EUsage("db get takes RECID -o FILE");
    const TRecID id = ParseRecID(args[0]);
    // Both the identity and the output path are checked before the database is opened.
    CheckOutputPath("db get", args[2]);
    TCliDatabase cli = OpenCliDatabase();
    TVtaDB& db = RequireOpen(cli);
    int32_t position = 0;
    TRecImage image;
    if (!db.LoadByID(position, image, id)) throw ERefused("no record " + id.KeyText());
    // The record image is written unchanged, in the same 1024-byte form that db add reads.
    platform::WriteFileAtomic(args[2], image.ToBytes());
    return kExitOk;
  });
}

int Delete(const std::vector<std::string>& args, std::ostream&, std::ostream& err) {
  return Guarded(err, [&] {
    const TRecID id = ParseRecID(args[0]);
    TCliDatabase cli = OpenCliDatabase();
    TVtaDB& db = RequireOpen(cli);
    int32_t position = 0;
    TRecImage image;
    if (!db.LoadByID(position, image, id)) throw ERefused("no record " + id.KeyText());
    // Tag records are not deleted directly. They go through LoadTagInformation and DeleteTag,
    // which apply the tag rules to the tag database and to the current settings.
    if (image.Kind() == kKindTag) {
      // Tags follow the tag window's rules: the distributor tag stays, and
      // deleting the current tag clears the current tag.
      if (id == kDistributorTagID)
        throw ERefused("the distributor tag " + id.KeyText() +
                       " is not deleted here; use Utilities > Tags in the window program");
      TVtaTagDatabase tags(db);
      TOptionsTagSettings settings(cli.Settings->Options(), &cli.Settings->WorkingOptions());
      TTagInformation info;
      try {
        LoadTagInformation(tags, settings, info);
        DeleteTag(tags, settings, info, position);
      } catch (const ETagError& e) {
        // ETagError from loading or deleting the tag becomes a refusal with its text.
        throw ERefused(std::string("the tag could not be deleted: ") + e.what());
      }
      return kExitOk;
    }
    if (!db.Delete(position))
      throw ERefused("the record could not be deleted: " + OperationFailure(db));
    return kExitOk;
  });
}

int Check(const std::vector<std::string>&, std::ostream& out, std::ostream& err) {
  return Guarded(err, [&] {
    TCliDatabase cli = OpenCliDatabase();
    TVtaDB& db = RequireOpen(cli);
    const std::vector<std::string> faults = store::CheckDatabase(db);
    // Fault texts pass through Printable before they reach the terminal.
    for (const std::string& f : faults) out << Printable(f) << '\n';
    if (!faults.empty()) {
      err << kProgramName << ": " << faults.size() << " fault(s) found\n";
      return kExitFailure;
    }
    out << "ok\n";
    return kExitOk;
  });
}

// What a failed rebuild tells the user to do.
std::string ReindexFailure(const std::string& what) {
  // When a file problem was recorded, its message leads and the engine's text follows in
  // parentheses.
  const store::TFileProblem& problem = store::LastFileProblem();
  if (!problem.Path.empty()) return store::FileProblemMessage(problem) + " (" + what + ")";
  return what;
}

int Reindex(const std::vector<std::string>&, std::ostream& out, std::ostream& err) {
  return Guarded(err, [&] {
    // Exclusive, so no other program holds the database during the rebuild. RequireOpen is not
    // called, so a database that failed to open can still be rebuilt.
    TCliDatabase cli = OpenCliDatabase(true);
    const bool terminal = ::isatty(STDERR_FILENO) != 0;
    // Cleared first so that ReindexFailure reports only a problem recorded by this rebuild.
    store::ClearFileProblem();
    try {
      // Progress is drawn on one line with '\r' and only when stderr is a terminal; the callback
      // never returns false.
      cli.DB->Reindex([&](int32_t done, int32_t total) {
        if (terminal) err << "\rindexing " << done << " of " << total << " slots" << std::flush;
        return true;
      });
    } catch (const store::EVtaDbException& e) {
      if (terminal) err << '\n';
      throw ERefused(ReindexFailure(e.what()));
    }
    if (terminal) err << '\n';
    const TVtaDB::TRepairReport& repair = cli.DB->LastRepair();
    const int32_t found = cli.DB->UsedAtRekey();
    const auto setAside = static_cast<int32_t>(repair.SetAside.size());
    out << "records found: " << found << '\n'
        << "records indexed: " << cli.DB->RekeyCount() << '\n';
    if (repair.HeaderRewritten) out << "the damaged header of the data file was rewritten\n";
    for (int32_t slot : repair.TakenBack)
      out << "slot " << slot << ": its damaged slot header was repaired; the record is kept\n";
    // A negative HeaderActive means there was no count to compare.
    if (repair.HeaderActive >= 0 && repair.HeaderActive != found)
      PrintError(err, "warning: the data header counted " + std::to_string(repair.HeaderActive) +
                          " records, " + std::to_string(found) + " were found");
    int code = kExitOk;
    if (setAside > 0) {
      std::string ids;
      for (const TVtaDB::TSetAside& aside : repair.SetAside) {
        ids += ids.empty() ? "" : ", ";
        // A set-aside record with an empty identity is named by its slot alone.
        ids += aside.ID == TRecID{}
                   ? "slot " + std::to_string(aside.Slot)
                   : aside.ID.KeyText() + " (slot " + std::to_string(aside.Slot) + ")";
      }
      PrintError(err, std::to_string(setAside) +
                          " record(s) could not be taken back and were set aside, not indexed: " +
                          ids + ". Their bytes are in " + repair.SideFile);
      code = kExitFailure;
    }
    // Records set aside are not expected in the index. For example, 100 found with 2 set aside
    // expects 98 indexed, and fewer than 98 is a further failure.
    if (cli.DB->RekeyCount() != found - setAside) {
      PrintError(err, "Only " + std::to_string(cli.DB->RekeyCount()) + " of " +
                          std::to_string(found - setAside) +
                          " records could be indexed: " + cli.DB->LastErrorText());
      code = kExitFailure;
    }
    return code;
  });
}

constexpr TCommand kCommands[] = {
    {"db add", "FILE...",
     "store respondent record images (1024 bytes each, checksum verified; without a login, even "
     "under user accounts); prints each identity as it is stored",
     1, &Add, 1u << 20},
    {"db list", "[--program N] [--json]", "list the respondents in name order", 0, &List, 3},
    {"db get", "RECID -o FILE", "write a stored record image to FILE", 3, &Get},
    {"db delete", "RECID",
     "delete a record (without a login, even under user accounts; tags by the tag rules)", 1,
     &Delete},
    {"db check", "", "check that every record and its keys agree", 0, &Check},
    {"reindex", "",
     "rebuild every index of the database (without a login, even under user accounts)", 0,
     &Reindex},
};

}  // namespace

std::string ListStampText(const TStamp& s) {
  // An out-of-range day or second gives an empty string rather than a wrong date. Second 45296
  // prints as 12:34:56.
  if (s.Day < 1 || s.Day > platform::kMaxDayOrdinal || s.Second < 0 || s.Second > 86399) return "";
  int y = 0, m = 0, d = 0;
  platform::DateFromOrdinal(s.Day, y, m, d);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", y, m, d, s.Second / 3600,
                s.Second / 60 % 60, s.Second % 60);
  return text;
}

void WriteListLine(std::ostream& out, const TRecImage& image) {
  const std::string sex = image.Sex() == 1 ? "M" : image.Sex() == 0 ? "F" : "?";
  // Fields are separated by two spaces; the names are converted to UTF-8 and then passed through
  // Printable.
  out << image.RecID().KeyText() << "  " << image.ProgNo() << "  "
      << Printable(Utf8(image.LastName())) << ", " << Printable(Utf8(image.FirstName())) << "  "
      << sex << "  " << ListStampText(image.DateTime()) << '\n';
}

std::string ReindexMessage(const store::TVtaDB& db) {
  const int error = db.OpenError();
  const std::string head =
      "Database error " + std::to_string(error) + ": " + store::EngineErrorText(error);
  // Lock errors advise trying again; file errors name the recorded file problem; damage that a
  // rebuild repairs advises reindex. Any other error gives the bare text.
  switch (error) {
    case store::kErrWriteLock:
    case store::kErrReadLock:
    case store::kErrTooManyStations:
      return "The database is in use by another station, try again (" + head + ")";
    case store::kErrAccessDenied:
    case store::kErrUndefined:
    case store::kErrFileNotFound:
    case store::kErrPathNotFound:
    case store::kErrTooManyOpenFiles:
    case store::kErrWrite: {
      const store::TFileProblem& problem = store::LastFileProblem();
      if (!problem.Path.empty()) return store::FileProblemMessage(problem) + " (" + head + ")";
      return head;
    }
    case store::kErrDataNotFound:
      return "The data file " + db.Name() + ".DAT is missing beside its index (" + head + ")";
    case store::kErrDefect:
    case store::kErrConsistency:
    case store::kErrTooManyKeys:
    case store::kErrRead:
    case store::kErrPageSize:
    case store::kErrMaxKeyLen:
    case store::kErrMaxPageSize:
      // Damage that a rebuild repairs (index side, an unfinished change).
      return head + " (run 'vantora-cli reindex' to rebuild the indexes)";
    default:
      return head;
  }
}

TCliDatabase OpenCliDatabase(bool exclusive) {
  TCliDatabase cli;
  cli.Settings = std::make_unique<TSettings>(CliSource(), CatalogueHooks());
  const TConfig& config = cli.Settings->Config();
  const TVtaDB::TOptions options = store::InstallationDatabaseOptions(*cli.Settings);
  // Cleared before the database is built, so any problem recorded afterwards comes from this open.
  store::ClearFileProblem();
  cli.DB = std::make_unique<TVtaDB>(config.Resolve("DATABASE"),
                                    cli.Settings->Options().DbCodePage(), options);
  bool held = false;
  try {
    // An OS error on the semaphore file becomes a refusal naming the semaphore path.
    held = exclusive ? cli.DB->Semaphore().AcquireExclusive() : cli.DB->Semaphore().AcquireShared();
  } catch (const platform::EOSError& e) {
    throw ERefused(
        store::FileProblemMessage(store::TFileProblem{options.SemaphorePath, e.Errno(), e.what()}));
  }
  // A semaphore that is merely held elsewhere is told apart from an OS failure: with exclusive it
  // is another user, and with shared it is maintenance in progress.
  if (!held)
    throw ERefused(exclusive ? "the database is in use by another program; close it and try again"
                             : "the database is being maintained by another program; try again "
                               "later");
  // Returned by move; the database stays open or failed as it is, and each verb decides with
  // RequireOpen.
  return cli;
}

std::span<const TCommand> DbCommands() {
  return kCommands;
}

}  // namespace cli
