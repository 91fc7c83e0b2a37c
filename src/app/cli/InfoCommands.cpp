/*
 * Implements two read-only verbs. "info" builds the settings with the catalogue hooks, seeds the
 * options only where the options folder is writable, and writes one JSON object: folder, title,
 * version, languages, options file and programs. "text" parses SECTION and N plus an optional
 * --lang, accepts only an installed language, loads that language's messages, and prints text N of
 * the section converted to UTF-8 through the language's code page.
 */
#include "app/cli/InfoCommands.h"

#include <unistd.h>

#include <charconv>
#include <optional>

#include "app/cli/CliSupport.h"
#include "app/cli/JsonWriter.h"
#include "app/cli/ProgramCommands.h"
#include "config/LangTable.h"
#include "config/Startup.h"
#include "config/Version.h"
#include "platform/CodePage.h"
#include "platform/PathResolver.h"

namespace cli {

namespace {

// The arguments are ignored.
int Info(const std::vector<std::string>&, std::ostream& out, std::ostream&) {
  TSettings settings(CliSource(), CatalogueHooks());
  // Seeding fills the options with defaults that every start computes again;
  // a first run creates OPTIONS.INI with them. Where this user may not write
  // (a read-only installation) nothing is seeded, so nothing fails to save:
  // what info shows does not depend on it.
  const std::string optionsFolder = platform::DirectoryOf(settings.Options().FileName());
  // access(W_OK) on the folder decides whether seeding runs; when it fails, the JSON is written
  // without seeding.
  if (access(optionsFolder.c_str(), W_OK) == 0) settings.SeedOptions();
  // The version is read from the program file: the program folder joined with the program name.
  const TVersion version(settings.Config().ProgramDir() + settings.Config().ProgramName());
  TJsonWriter json(out);
  json.BeginObject();
  json.Key("program_dir");
  json.String(settings.Config().ProgramDir());
  json.Key("title");
  json.String(Utf8(settings.Title()));
  json.Key("version");
  json.String(version.FileVersion);
  json.Key("screen_language");
  json.String(settings.ScreenCode());
  json.Key("report_language");
  json.String(settings.ReportCode());
  json.Key("languages");
  json.BeginArray();
  // One inline object per installed form language, with its code and display name converted to
  // UTF-8.
  for (const TFileRes& res : settings.Languages().FormLanguages().Items()) {
    json.BeginObject(/*inlineLayout=*/true);
    json.Key("code");
    json.String(Utf8(res.LangExt));
    json.Key("name");
    json.String(Utf8(res.DisplayName));
    json.EndObject();
  }
  json.EndArray();
  json.Key("options_file");
  json.String(settings.Options().FileName());
  json.Key("programs");
  WritePrograms(json, settings, /*all=*/false);
  json.EndObject();
  json.Finish();
  return kExitOk;
}

// Accepts exactly two arguments, or four with --lang as the third: "menu 5 --lang de" passes,
// while "menu 5 --lang" (three) or "menu 5 -x de" is a usage error.
int Text(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::optional<std::string> lang;
  if (args.size() == 4) {
    if (args[2] != "--lang") {
      PrintError(err, "text takes SECTION N [--lang CODE]");
      return kExitUsage;
    }
    lang = args[3];
  } else if (args.size() != 2) {
    PrintError(err, "text takes SECTION N [--lang CODE]");
    return kExitUsage;
  }
  int index = 0;
  const std::string& number = args[1];
  // The whole argument must parse as an int: "12x" leaves text unread and "" fails to parse, so
  // both are refused.
  const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), index);
  if (ec != std::errc() || end != number.data() + number.size()) {
    PrintError(err, "'" + number + "' is not a text number");
    return kExitUsage;
  }
  TSettings settings(CliSource());
  if (lang) {
    // The verb's own argument: only an installed language (as "info" lists them).
    bool installed = false;
    std::string names;
    for (const TFileRes& res : settings.Languages().FormLanguages().Items()) {
      names += (names.empty() ? "" : ", ") + Utf8(res.LangExt);
      installed = installed || platform::TCodePage::Ansi().SameText(res.LangExt, *lang);
    }
    if (!installed) {
      PrintError(err, "text: the language '" + *lang +
                          "' is not installed; installed: " + (names.empty() ? "none" : names));
      return kExitUsage;
    }
    settings.LoadMessages(*lang);
  } else {
    settings.LoadMessages();
  }
  // The code is the --lang value as typed, or the screen language; it is upper-cased before
  // InternalLanguageIndex looks it up.
  const std::string code = lang ? *lang : settings.ScreenCode();
  const TLocConfigSecBase* section = settings.Loc()->Section(args[0]);
  if (!section) {
    PrintError(err, "no message section '" + args[0] + "'");
    return kExitUsage;
  }
  const int language = InternalLanguageIndex(platform::TCodePage::Ansi().Upper(code));
  // The message text is converted with the code page of that language rather than the ANSI one.
  out << LanguageCodePageObject(language).ToUtf8(section->Text(index)) << '\n';
  return kExitOk;
}

constexpr TCommand kCommands[] = {
    {"info", "", "the installation: folder, title, languages, options file", 0, &Info},
    {"text", "SECTION N [--lang CODE]", "message text N of SECTION, as the program shows it", 2,
     &Text, 2},
};

}  // namespace

std::span<const TCommand> InfoCommands() {
  return kCommands;
}

}  // namespace cli
