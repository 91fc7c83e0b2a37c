#pragma once
// TLoc: the message texts of the screen language, one section object per area
// of the program, each text addressed by its line's position (0-based) in the
// section of the message language file "System\\LOCDATA.<code>".
//
// A language other than the default ("us") may write a line as "%%" to take the
// default file's line at the same position. A line may carry a key before its
// first '=' (its number), which is dropped. "|" followed by three decimal digits
// (000..255) stands for the character of that code.

#include <array>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// "Locale Error", "Locdata section not found: [Name]", "Error in language
// text: ..." (the last names the file, the section and the line).
class ELocError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TLocBase {
 public:
  virtual ~TLocBase() = default;
};

class TLocLocalSecBase {
 public:
  virtual ~TLocLocalSecBase() = default;
};

class TLocConfigSecBase : public TLocLocalSecBase {
 public:
  TLocConfigSecBase(std::string name, std::vector<std::string> texts)
      : Name(std::move(name)), Texts(std::move(texts)) {}
  // Text `index`, or "<???>" when the section has no such line.
  std::string Text(int index) const;

  const std::string Name;
  const std::vector<std::string> Texts;
};

#define VTA_LOC_SECTION(Class)                  \
  class Class : public TLocConfigSecBase {      \
   public:                                      \
    using TLocConfigSecBase::TLocConfigSecBase; \
  }
VTA_LOC_SECTION(TLocLocking);
VTA_LOC_SECTION(TLocMain);
VTA_LOC_SECTION(TLocSearch);
VTA_LOC_SECTION(TLocStatistics);
VTA_LOC_SECTION(TLocStandard);
VTA_LOC_SECTION(TLocStdBFIme);
VTA_LOC_SECTION(TLocStdBFIs);
VTA_LOC_SECTION(TLocStdTEK);
VTA_LOC_SECTION(TLocTagEdit);
VTA_LOC_SECTION(TLocTags);
VTA_LOC_SECTION(TLocUsrMgr);
VTA_LOC_SECTION(TLocApp);
VTA_LOC_SECTION(TLocDbBack);
VTA_LOC_SECTION(TLocReport);
VTA_LOC_SECTION(TLocSecurity);
VTA_LOC_SECTION(TLocPassword);
VTA_LOC_SECTION(TLocDBField);
VTA_LOC_SECTION(TLocWizard);
VTA_LOC_SECTION(TLocLanguage);
VTA_LOC_SECTION(TLocCommon);
VTA_LOC_SECTION(TLocDiskSame);
#undef VTA_LOC_SECTION

inline constexpr int kLocSectionCount = 21;
// The section names, in load order.
extern const std::array<std::string_view, kLocSectionCount> kLocSectionNames;

class TLocConfigBase : public TLocBase {
 public:
  // basePath: the real path of the files without their extension
  // (".../System/LOCDATA").
  explicit TLocConfigBase(std::string basePath) : BasePath(std::move(basePath)) {}
  const std::string BasePath;
  const std::string DefaultCode = "us";
};

class TLoc : public TLocConfigBase {
 public:
  // Loads `code`; throws ELocError "Locale Error" when SetLanguage gives false.
  TLoc(std::string basePath, std::string_view code);

  // Loads the texts of `code`. False, keeping the current texts, when the code
  // is empty, its file is missing, or (for a language other than the default)
  // the default file is missing. Files are found without regard to the case of
  // the code ("us" finds LOCDATA.US). A missing section or a damaged line
  // throws ELocError, a file that cannot be read platform::EOSError; both keep
  // the current texts.
  bool SetLanguage(std::string_view code);
  // The code last loaded.
  const std::string& Code() const { return code_; }

  // A section by name, without regard to case; nullptr for an unknown name.
  const TLocConfigSecBase* Section(std::string_view name) const;

  const TLocLocking& Locking() const { return Get<TLocLocking>(0); }
  const TLocMain& Main() const { return Get<TLocMain>(1); }
  const TLocSearch& Search() const { return Get<TLocSearch>(2); }
  const TLocStatistics& Statistics() const { return Get<TLocStatistics>(3); }
  const TLocStandard& Standard() const { return Get<TLocStandard>(4); }
  const TLocStdBFIme& StdBFIme() const { return Get<TLocStdBFIme>(5); }
  const TLocStdBFIs& StdBFIs() const { return Get<TLocStdBFIs>(6); }
  const TLocStdTEK& StdTEK() const { return Get<TLocStdTEK>(7); }
  const TLocTagEdit& TagEdit() const { return Get<TLocTagEdit>(8); }
  const TLocTags& Tags() const { return Get<TLocTags>(9); }
  const TLocUsrMgr& UsrMgr() const { return Get<TLocUsrMgr>(10); }
  const TLocApp& App() const { return Get<TLocApp>(11); }
  const TLocDbBack& DbBack() const { return Get<TLocDbBack>(12); }
  const TLocReport& Report() const { return Get<TLocReport>(13); }
  const TLocSecurity& Security() const { return Get<TLocSecurity>(14); }
  const TLocPassword& Password() const { return Get<TLocPassword>(15); }
  const TLocDBField& DBField() const { return Get<TLocDBField>(16); }
  const TLocWizard& Wizard() const { return Get<TLocWizard>(17); }
  const TLocLanguage& Language() const { return Get<TLocLanguage>(18); }
  const TLocCommon& Common() const { return Get<TLocCommon>(19); }
  const TLocDiskSame& DiskSame() const { return Get<TLocDiskSame>(20); }

 private:
  template <typename T>
  const T& Get(std::size_t i) const {
    return static_cast<const T&>(*sections_[i]);
  }
  std::array<std::unique_ptr<TLocConfigSecBase>, kLocSectionCount> sections_;
  std::string code_;
};

// One message line as TLoc keeps it: the text after the first '=' (the whole
// line without one), with "|NNN" turned into the character NNN. Throws
// ELocError "Error in language text: " + `where` for a "|" that is not followed
// by three digits forming a number up to 255.
std::string ProcessLocLine(std::string_view line, std::string_view where);
