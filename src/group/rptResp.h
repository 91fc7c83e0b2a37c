#pragma once
// The response printout: one page per selected respondent listing the
// answers as they were entered, laid out by the instrument set of the
// record's program (1 behavioural style, 2 values, 3 work environment, 4
// sales situation, 9 behavioural style and values, 14 and 15 selling
// attitude with four or two profiles). Every other set, a record that holds
// no answers and an entry that is no live respondent get no page; a run that
// prints nothing yields one empty page.
//
// The texts are the message texts ("Report") of the screen language; the
// date is written in that language's short date format.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "records/VtaRec.h"
#include "report/RptBase.h"

class TLocConfigSecBase;
class TProgList;
namespace store {
class TRecIterator;
}

namespace group {

// The page layout a program's instrument set gets; nullopt: none.
enum class TRespLayout { Orb, Rho, Hab, Tek, OrbRho, Axio4, Axio2 };
std::optional<TRespLayout> RespLayoutOfSet(int instrumentSet);

// Whether `image` gets a page of `layout`: a live respondent (kind 1 with
// header bytes 0..3 zero); sales records of programs 173 and 174 only with
// byte 461 = 1.
bool TakesResponsePage(const TRecImage& image, TRespLayout layout);
// Whether its answers are stored: the first answer (byte 339, byte 343 for
// the sales situation, the 16-bit value at 371 for values) is not 0. A page
// of a record without answers says so (report text 66) in place of the rows.
bool HoldsAnswers(const TRecImage& image, TRespLayout layout);

struct TRespJob {
  // The selection, in printing order. Shared so that a copy of the job (the
  // preview and the printing window copy it) keeps it alive; the report
  // frees it with itself.
  std::shared_ptr<store::TRecIterator> Selection;
  const TProgList* Programs = nullptr;  // not owned; null: no page for anyone
  // The message section "Report" of the screen language (35, 63..65, 67..73, 80,
  // 88, 93); null: built-in English. Records without answers get no page, so
  // text 66 is never printed.
  const TLocConfigSecBase* Texts = nullptr;
  std::string DateFormat = "m/d/yyyy";  // the screen language's short date format
  uint8_t PaperSize = 0;                // as BeginDoc takes it
};

class TPrnRespReport : public report::TReportBase {
 public:
  // `language` is the screen language (code page and character set of the
  // texts).
  explicit TPrnRespReport(int32_t language) : report::TReportBase(language) {}

  // `job` is a TRespJob; copied (the selection with it). False for null.
  bool Start(const void* job) override;
  // Draws a page per printable record on a begun document and leaves the
  // document open (the caller ends it into its file or printer). False, with
  // ErrorText set, when the device cannot begin, or when the device was
  // aborted or the report cancelled before the end.
  bool Build() override;
  // Both draw the whole printout again.
  bool NextRespondent() override { return Build(); }
  bool PreviousRespondent() override { return Build(); }

  // Frees the selection (Cancel in the question window).
  void ReleaseSelection() { job_.Selection.reset(); }
  const TRespJob& Job() const { return job_; }
  // Records that got a page in the last Build.
  int32_t PrintedRecords() const { return printed_; }

  // Text `number` of the job's section, else the built-in English one.
  std::string Text(int number) const;

 private:
  void PrintRecord(const TRecImage& image, TRespLayout layout);
  // The device's default font of `kind` in the language's character set.
  void DefaultFont(int32_t kind);
  void OrbRows(const TRecImage& image);
  void RankRows(const TRecImage& image, TRespLayout layout);
  void TekRows(const TRecImage& image);
  void OrbRhoRows(const TRecImage& image);
  void AxioRows(const TRecImage& image, int profiles);
  std::string DateText(const TRecImage& image) const;

  TRespJob job_;
  int32_t printed_ = 0;
};

}  // namespace group
