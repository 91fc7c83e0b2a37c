/*
 * Builds the GAM1 pages form: instructions page 32, frames page 33 with four ranked positions per
 * item and no stem, and direct-scores page 34 with three columns of the factor rows D, I, S, C.
 */
#include "records/ui/WizGAM1.h"

#include "records/ScoreGAM1.h"

namespace wizui {

TGAM1Pages::TGAM1Pages(TScoreGAM1Inst& holder, TInstrument& items, const TPagesContext& context,
                       QWidget* parent)
    : TQuestionPagesForm(context, "WIZGAM1", parent) {
  AddTextPage(32, "Instructions", tr("Instructions"),
              {tr("You will see 12 groups of four words. Rank the words of each group from 1 "
                  "(describes you best) to 4 (describes you least); each rank is used once."),
               tr("Type the rank of each word in turn: the cursor moves on by itself, and the "
                  "last word left takes the remaining rank. Press Enter to go on to the next "
                  "group.")});
  TFramesSpec frames;
  frames.Positions = 4;
  AddFramesPage(33, holder, items, frames);
  TDirectSpec direct;
  direct.ColumnCaptions = {tr("Response to the Environment"), tr("Basic Style"),
                           tr("Combined Style")};
  direct.RowCaptions = {"D", "I", "S", "C"};
  // TDirectPage fills its boxes down each column of four rows, so with twelve boxes 1..4 go to the
  // first column, 5..8 to the second and 9..12 to the third.
  AddDirectPage(34, holder, direct, "ScoresTitleLbl",
                tr("Enter the twelve results (0 to 12 in the first two columns, each adding up "
                   "to 12; 12 to 48 in the third, adding up to 120):"));
  Finish();
}

}  // namespace wizui
