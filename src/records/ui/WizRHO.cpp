/*
 * Builds the values questionnaire's wizard pages in a fixed order: two text pages (11, 12), a
 * frames page 13 over the given items with six positions and one stem part per item, then a
 * direct-entry page 14 with one row per value, followed by Finish.
 */
#include "records/ui/WizRHO.h"

#include "records/ScoreRHO.h"

namespace wizui {

TRHOPages::TRHOPages(TScoreRHOInst& holder, TInstrument& items, const TPagesContext& context,
                     QWidget* parent)
    : TQuestionPagesForm(context, "WIZRHO", parent) {
  AddTextPage(11, "Intro", tr("The Values Questionnaire"),
              {tr("This questionnaire shows what matters most to a person: the values that "
                  "move them to act and that make work feel worthwhile."),
               tr("There are no right or wrong answers. Answering takes about fifteen "
                  "minutes.")});
  AddTextPage(12, "Instructions", tr("Instructions"),
              {tr("Each of the 12 items starts a sentence and offers six ways to finish it. "
                  "Rank the six endings from 1 (the one you agree with most) to 6 (the one "
                  "you agree with least); each rank is used once."),
               tr("Type the rank of each ending in turn: the cursor moves on to the next "
                  "ending by itself, and the last ending left takes the remaining rank. "
                  "Press Enter to go on to the next item.")});
  TFramesSpec frames;
  frames.Positions = 6;
  frames.StemParts = 1;
  AddFramesPage(13, holder, items, frames);
  TDirectSpec direct;
  direct.ColumnCaptions = {QString()};
  // Rows run from dimension 1 to kRHODimensions, each captioned by RHOKey::Label; the single
  // column gets an empty caption.
  for (int d = 1; d <= kRHODimensions; ++d) direct.RowCaptions << RHOKey::Label(d);
  // The bounds follow from 12 items ranked 1..6: a value ranked 1 every time totals 12 and ranked
  // 6 every time totals 72, and each item's ranks sum to 21, so the six totals come to 12 × 21 =
  // 252.
  AddDirectPage(14, holder, direct, "ScoresTitleLbl",
                tr("Enter the six values totals (each from 12 to 72, together 252):"));
  Finish();
}

}  // namespace wizui
