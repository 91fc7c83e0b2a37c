#include "app/cli/DbCommands.h"

#include <unistd.h>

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
#include "records/VtaRec.h"
#include "store/EngineError.h"
#include "store/Filer.h"
#include "store/InstallDB.h"

namespace cli {

TCliDatabase::TCliDatabase() = default;
TCliDatabase::~TCliDatabase() {
  DB.reset();  // before the settings it may read
}
TCliDatabase::TCliDatabase(TCliDatabase&&) noexcept = default;

namespace {

using store::TVtaDB;

class ERefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};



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

std::string StampText(const TStamp& s) {
  if (s.Day < 1 || s.Day > platform::kMaxDayOrdinal || s.Second < 0 || s.Second > 86399) return "";
  int y = 0, m = 0, d = 0;
  platform::DateFromOrdinal(s.Day, y, m, d);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", y, m, d, s.Second / 3600,
                s.Second / 60 % 60, s.Second % 60);
  return text;
}


TVtaDB& RequireOpen(TCliDatabase& cli) {
  if (!cli.DB->IsOpen()) throw ERefused(ReindexMessage(*cli.DB));
  return *cli.DB;
}

// ---------------------------------------------------------------------------

int Add(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  return Guarded(err, [&] {
    std::vector<TRecImage> images;
    for (const std::string& file : args) {
      const auto bytes = platform::ReadWholeFile(file);
      if (!bytes) throw EUsage("db add: cannot read " + file);
      if (bytes->empty() || bytes->size() % kRecImageSize != 0)
        throw EUsage("db add: " + file + " does not hold whole 1024-byte record images");
      for (std::size_t at = 0; at < bytes->size(); at += kRecImageSize)
        images.push_back(*TRecImage::FromBytes(std::string_view(*bytes).substr(at, kRecImageSize)));
    }
    TCliDatabase cli = OpenCliDatabase();
    TVtaDB& db = RequireOpen(cli);
    for (TRecImage& image : images) {
      int32_t position = 0;
      if (!db.InsertImage(position, image))
        throw ERefused("db add: the record could not be stored: " + db.LastErrorText());
      out << image.RecID().KeyText() << '\n' << std::flush;
    }
    return kExitOk;
  });
}

int List(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  return Guarded(err, [&] {
    bool json = false;
    std::optional<int32_t> program;
    for (std::size_t i = 0; i < args.size(); ++i) {
      if (args[i] == "--json") {
        json = true;
      } else if (args[i] == "--program" && i + 1 < args.size()) {
        try {
          program = std::stoi(args[++i]);
        } catch (const std::exception&) {
          throw EUsage("db list: --program needs a program number");
        }
      } else {
        throw EUsage("db list takes [--program N] [--json], not '" + args[i] + "'");
      }
    }
    TCliDatabase cli = OpenCliDatabase();
    TVtaDB& db = RequireOpen(cli);
    auto query = program ? db.QueryByPrograms(store::kKeyName, {*program}, TRecID{})
                         : db.QueryByKey(store::kKeyName);
    TJsonWriter writer(out);
    if (json) writer.BeginArray();
    TRecImage image;
    for (int32_t i = 0; i < query->Count(); ++i) {
      if (!query->GetRecord(i, image) || image.U32(0) != 0 || image.Kind() != kKindRespondent)
        continue;
      const std::string sex = image.Sex() == 1 ? "M" : image.Sex() == 0 ? "F" : "?";
      if (json) {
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
        writer.String(StampText(image.DateTime()));
        writer.EndObject();
      } else {
        out << image.RecID().KeyText() << "  " << image.ProgNo() << "  " << Utf8(image.LastName())
            << ", " << Utf8(image.FirstName()) << "  " << sex << "  " << StampText(image.DateTime())
            << '\n';
      }
    }
    if (json) {
      writer.EndArray();
      writer.Finish();
    }
    return kExitOk;
  });
}

int Get(const std::vector<std::string>& args, std::ostream&, std::ostream& err) {
  return Guarded(err, [&] {
    if (args[1] != "-o") throw EUsage("db get takes RECID -o FILE");
    const TRecID id = ParseRecID(args[0]);
    TCliDatabase cli = OpenCliDatabase();
    TVtaDB& db = RequireOpen(cli);
    int32_t position = 0;
    TRecImage image;
    if (!db.LoadByID(position, image, id)) throw ERefused("no record " + id.KeyText());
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
    if (!db.Delete(position))
      throw ERefused("the record could not be deleted: " + db.LastErrorText());
    return kExitOk;
  });
}

int Check(const std::vector<std::string>&, std::ostream& out, std::ostream& err) {
  return Guarded(err, [&] {
    TCliDatabase cli = OpenCliDatabase();
    TVtaDB& db = RequireOpen(cli);
    const std::vector<std::string> faults = store::CheckDatabase(db);
    for (const std::string& f : faults) out << f << '\n';
    if (!faults.empty()) {
      err << kProgramName << ": " << faults.size() << " fault(s) found\n";
      return kExitFailure;
    }
    out << "ok\n";
    return kExitOk;
  });
}

int Reindex(const std::vector<std::string>&, std::ostream& out, std::ostream& err) {
  return Guarded(err, [&] {
    TCliDatabase cli = OpenCliDatabase(true);
    const bool terminal = ::isatty(STDERR_FILENO) != 0;
    cli.DB->Reindex([&](int32_t done, int32_t total) {
      if (terminal) err << "\rindexing " << done << " of " << total << " slots" << std::flush;
      return true;
    });
    if (terminal) err << '\n';
    out << "records found: " << cli.DB->UsedAtRekey() << '\n'
        << "records indexed: " << cli.DB->RekeyCount() << '\n';
    if (cli.DB->RekeyCount() != cli.DB->UsedAtRekey()) {
      PrintError(err, "Only " + std::to_string(cli.DB->RekeyCount()) + " of " +
                          std::to_string(cli.DB->UsedAtRekey()) +
                          " records could be indexed: " + cli.DB->LastErrorText());
      return kExitFailure;
    }
    return kExitOk;
  });
}

constexpr TCommand kCommands[] = {
    {"db add", "FILE...",
     "store record images (1024 bytes each); prints each identity as it is stored", 1, &Add,
     1u << 20},
    {"db list", "[--program N] [--json]", "list the respondents in name order", 0, &List, 3},
    {"db get", "RECID -o FILE", "write a stored record image to FILE", 3, &Get},
    {"db delete", "RECID", "delete a record", 1, &Delete},
    {"db check", "", "check that every record and its keys agree", 0, &Check},
    {"reindex", "", "rebuild every index of the database", 0, &Reindex},
};

}  // namespace

std::string ReindexMessage(const store::TVtaDB& db) {
  return "Database error " + std::to_string(db.OpenError()) + ": " +
         store::EngineErrorText(db.OpenError()) +
         " (run 'vantora-cli reindex' to rebuild the indexes)";
}

TCliDatabase OpenCliDatabase(bool exclusive) {
  TCliDatabase cli;
  cli.Settings = std::make_unique<TSettings>(CliSource(), CatalogueHooks());
  const TConfig& config = cli.Settings->Config();
  const TVtaDB::TOptions options = store::InstallationDatabaseOptions(*cli.Settings);
  cli.DB = std::make_unique<TVtaDB>(config.Resolve("DATABASE"),
                                    cli.Settings->Options().DbCodePage(), options);
  if (exclusive ? !cli.DB->Semaphore().AcquireExclusive() : !cli.DB->Semaphore().AcquireShared())
    throw ERefused(exclusive ? "the database is in use by another program; close it and try again"
                             : "the database is being maintained by another program; try again "
                               "later");
  return cli;
}

std::span<const TCommand> DbCommands() {
  return kCommands;
}

}  // namespace cli
