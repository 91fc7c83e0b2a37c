/*
 * Implements the two "security" verbs listed in the command table at the end. Show opens the
 * installation's database and refuses one that is not open. It reads the security data file named
 * in the configuration and checks its integrity before writing anything. It then gathers groups
 * and users in two key walks and writes one JSON object; the group walk fills a map so each user's
 * group identity can be printed as a name. SecData needs no database: it checks that SOURCE is
 * UTF-8 text and OUT is no folder or device, parses strict key=value lines, and only then passes
 * the results to UserU::WriteSecDataFile.
 */
#include "app/cli/SecurityCommands.h"

#include <sys/stat.h>

#include <cstdio>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>

#include "app/cli/CliSupport.h"
#include "app/cli/DbCommands.h"
#include "app/cli/JsonWriter.h"
#include "config/Startup.h"
#include "platform/CodePage.h"
#include "security/UserU.h"
#include "store/VtaDB.h"

namespace cli {

namespace {

int Show(const std::vector<std::string>&, std::ostream& out, std::ostream& err) {
  return Guarded(err, [&] {
    TCliDatabase cli = OpenCliDatabase();
    store::TVtaDB& db = *cli.DB;
    if (!db.IsOpen()) throw std::runtime_error(ReindexMessage(db));
    const TConfig& config = cli.Settings->Config();
    UserU::TSecData secData(config.Resolve(config.FilePath(10)));
    // A damaged file is reported, never shown as the level it falls back to.
    secData.CheckIntegrity();
    TJsonWriter writer(out);
    writer.BeginObject();
    writer.Key("level");
    writer.Number(static_cast<int32_t>(secData.Level()));
    // Maps a group's identity key text to its stored name, so users can show their group by name.
    std::map<std::string, std::string> groupNames;  // identity key -> name
    std::vector<TRecImage> groups, users;
    // A key's query can hold records of other kinds; a record is kept only when its kind matches
    // the key being walked, so each group and each user is listed once.
    for (int keyNr : {store::kKeyGroup, store::kKeyLogin}) {
      auto query = db.QueryByKey(keyNr);
      TRecImage image;
      for (int32_t i = 0; i < query->Count(); ++i) {
        // A record that cannot be read is skipped without a message.
        if (!query->GetRecord(i, image)) continue;
        if (image.Kind() == kKindUserGroup && keyNr == store::kKeyGroup) {
          groups.push_back(image);
          groupNames[image.RecID().KeyText()] = UserU::LoginName(image);
        } else if (image.Kind() == kKindUser && keyNr == store::kKeyLogin) {
          users.push_back(image);
        }
      }
    }
    writer.Key("users");
    writer.BeginArray();
    for (const TRecImage& user : users) {
      writer.BeginObject(true);
      writer.Key("recid");
      writer.String(user.RecID().KeyText());
      writer.Key("login");
      writer.String(Utf8(UserU::LoginName(user)));
      writer.Key("name");
      std::string name = user.Text(UserU::UserOffset::kFirstName, UserU::UserOffset::kNameUnits) +
                         " " +
                         user.Text(UserU::UserOffset::kLastName, UserU::UserOffset::kNameUnits);
      // When both name parts are empty the joined text is just the separating blank, which is
      // written as an empty string.
      if (name == " ") name.clear();
      writer.String(Utf8(name));
      writer.Key("rights");
      writer.Number(UserU::Rights(user));
      writer.Key("group");
      const TRecID group = user.ID(UserU::UserOffset::kGroup);
      // A group field equal to a default TRecID means the user belongs to no group and is written
      // as null.
      if (group == TRecID{}) {
        writer.Null();
      } else {
        auto it = groupNames.find(group.KeyText());
        // A group identity not found in the group walk is written as its key text instead of a
        // name.
        writer.String(it == groupNames.end() ? group.KeyText() : Utf8(it->second));
      }
      writer.EndObject();
    }
    writer.EndArray();
    writer.Key("groups");
    writer.BeginArray();
    for (const TRecImage& group : groups) {
      writer.BeginObject(true);
      writer.Key("recid");
      writer.String(group.RecID().KeyText());
      writer.Key("name");
      writer.String(Utf8(UserU::LoginName(group)));
      writer.Key("default_rights");
      writer.Number(group.U32(UserU::UserOffset::kGroupDefaultRights));
      writer.Key("remove_rights");
      writer.Number(group.U32(UserU::UserOffset::kGroupRemoveRights));
      writer.EndObject();
    }
    writer.EndArray();
    writer.EndObject();
    writer.Finish();
    return kExitOk;
  });
}

// The first character of UTF-8 `text` that the program's code page cannot
// store, as UTF-8, or nullopt.
std::optional<std::string> FirstUnstorable(std::string_view text) {
  const platform::TCodePage& ansi = platform::TCodePage::Ansi();
  for (std::size_t at = 0; at < text.size();) {
    std::size_t length = 1;
    const auto lead = static_cast<unsigned char>(text[at]);
    // The sequence length comes from the lead byte alone: 0xC3 gives 2 bytes, 0xE2 gives 3, 0xF0
    // gives 4; any other byte, continuation bytes included, is taken as one byte.
    if (lead >= 0xF0) {
      length = 4;
    } else if (lead >= 0xE0) {
      length = 3;
    } else if (lead >= 0xC0) {
      length = 2;
    }
    const std::string_view one = text.substr(at, length);
    // Each character is converted on its own with '\0' as the replacement, so a '\0' in the result
    // marks a character the code page lacks.
    if (ansi.FromUtf8(one, '\0').find('\0') != std::string::npos) return std::string(one);
    at += length;
  }
  return std::nullopt;
}

// Whether `text` is UTF-8 text: valid sequences, and no control character but
// tab and line ends.
bool IsText(std::string_view text) {
  const std::u16string wide = platform::Utf8ToUtf16(text);
  // Invalid UTF-8 does not survive the trip to UTF-16 and back unchanged, so any difference means
  // the bytes are not valid UTF-8.
  if (platform::Utf16ToUtf8(wide) != text) return false;
  for (char16_t c : wide) {
    // U+FFFD is refused even when it was written literally; C0 controls other than tab, CR and LF
    // are refused, and so is DEL.
    if (c == u'\uFFFD' || (c < 0x20 && c != u'\t' && c != u'\r' && c != u'\n') || c == 0x7F)
      return false;
  }
  return true;
}

int SecData(const std::vector<std::string>& args, std::ostream&, std::ostream& err) {
  return Guarded(err, [&] {
    // A readable source is a few lines; anything larger is not one.
    constexpr std::size_t kMaxSourceBytes = 64 * 1024;
    // ReadInputFile enforces the 64 KiB limit.
    const std::string source = ReadInputFile(args[0], kMaxSourceBytes);
    if (!IsText(source)) throw EUsage("security secdata: " + args[0] + " is not a text file");
    // The target is replaced only as a whole; a folder or device is no target.
    CheckOutputFile("security secdata: OUT", args[1]);
    // A failed stat (usually because OUT does not exist yet) is accepted, so a new OUT can be
    // created.
    struct stat target {};
    if (stat(args[1].c_str(), &target) == 0 && !S_ISREG(target.st_mode))
      throw EUsage("security secdata: " + args[1] + " is not a regular file");
    std::istringstream in(source);
    // These defaults stand for any key the source leaves out; when a key appears twice, the later
    // line wins.
    int level = 1;
    std::optional<std::string> passwords[3];
    bool tagsLocked = true;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
      ++number;
      // Accepts CRLF line ends.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.empty() || line[0] == '#') continue;
      const std::size_t eq = line.find('=');
      const std::string where = args[0] + " line " + std::to_string(number);
      if (eq == std::string::npos) throw EUsage(where + ": expected key=value");
      // The line is split at the first '=', so a password may hold '='; the key is not trimmed, so
      // "level = 1" gives the unknown key "level ".
      const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
      if (key == "level") {
        if (value != "0" && value != "1" && value != "2")
          throw EUsage(where + ": the level is 0, 1 or 2");
        level = value[0] - '0';
      } else if (key == "password1" || key == "password2" || key == "password3") {
        if (const std::optional<std::string> bad = FirstUnstorable(value)) {
          throw EUsage(where + ": the password holds '" + *bad +
                       "', which the program's code page cannot store");
        }
        const std::string ansi = platform::TCodePage::Ansi().FromUtf8(value);
        // The length is counted after conversion, so it counts code-page characters, not UTF-8
        // bytes.
        if (ansi.find('"') != std::string::npos || ansi.size() > UserU::kMaxPasswordLength) {
          throw EUsage(where + ": a password has at most " +
                       std::to_string(UserU::kMaxPasswordLength) + " characters and no '\"'");
        }
        // Index 8 of "passwordN" is its digit: "password2" selects slot 1. An empty value leaves
        // its slot unset.
        if (!ansi.empty()) passwords[key[8] - '1'] = ansi;
      } else if (key == "tagslocked") {
        if (value != "true" && value != "false") throw EUsage(where + ": true or false");
        tagsLocked = value == "true";
      } else {
        throw EUsage(where + ": unknown key '" + key + "'");
      }
    }
    // Reached only after every line has parsed, so a bad source leaves OUT untouched.
    UserU::WriteSecDataFile(args[1], level, passwords, tagsLocked);
    return kExitOk;
  });
}

// The fourth field is the number of required arguments; SecData reads args[0] and args[1] without
// checking and relies on it being 2.
constexpr TCommand kCommands[] = {
    {"security show", "", "levels, users and groups as JSON (no passwords)", 0, &Show},
    {"security secdata", "SOURCE OUT", "writes SECDATA.DAT from its readable source", 2, &SecData},
};

}  // namespace

std::span<const TCommand> SecurityCommands() {
  return kCommands;
}

}  // namespace cli
