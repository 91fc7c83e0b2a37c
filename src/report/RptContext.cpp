/*
 * Fills a report context from the start-up settings. The effective tag starts out equal to the
 * current default tag, and a negative edition code gives user number 0.
 */
#include "report/RptContext.h"

#include <algorithm>
#include <stdexcept>

#include "config/Startup.h"
#include "platform/CodePage.h"
#include "store/TagsU.h"

namespace report {

TConfigInfo ReportContextOf(TSettings& settings) {
  TConfigInfo context;
  context.ProgramDir = settings.Config().ProgramDir();
  try {
    context.DbCodePage = &platform::TCodePage::Get(settings.Options().DbCodePage());
  } catch (const std::invalid_argument&) {
    // A code page that TCodePage::Get rejects with invalid_argument falls back to the ANSI page,
    // so building the context does not fail.
    context.DbCodePage = &platform::TCodePage::Ansi();
  }
  context.DefaultTag = TagInformation().Current;
  context.EffectiveTag = context.DefaultTag;
  context.SecondFooterLine = settings.MainProgInfo().ReportConfigText();
  context.SetDiscLetters(settings.MainProgInfo().DiscWord());
  context.Konst = &settings.Konst();
  // The user's number the tally sheets print.
  context.ProgramNo = std::max(0, settings.MainProgInfo().EditionCode());
  return context;
}

}  // namespace report
