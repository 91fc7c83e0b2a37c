/*
 * Builds the ranked behavioural-style pages form: text pages 38-40, frames page 41 where the four
 * words of each group get ranks typed into read-only boxes, and direct page 42. Page 42 takes the
 * same two-column Most/Least layout as the most/least variant from ORBDirectSpec, so both forms
 * take their totals in the same eight boxes.
 */
#include "records/ui/WizORB4.h"

#include "records/ScoreORB.h"
#include "records/ui/WizORB.h"

namespace wizui {

TORB4Pages::TORB4Pages(TScoreORB4Inst& holder, TInstrument& items, const TPagesContext& context,
                       QWidget* parent)
    : TQuestionPagesForm(context, "WIZORB4", parent) {
  AddTextPage(38, "Intro", tr("The Behavioral Style Questionnaire"),
              {tr("This questionnaire describes how a person tends to act at work: how they "
                  "take on problems, win people over, keep a steady pace and follow rules."),
               tr("There are no right or wrong answers, and no style is better than another. "
                  "Answering takes about ten minutes.")});
  AddTextPage(39, "RespGuide", tr("How to Respond"),
              {tr("You will see 24 groups of four words. Put the four words of each group in "
                  "order: 1 for the word that describes you best, 4 for the word that "
                  "describes you least."),
               tr("Think of how you usually are at work, not of how you would like to be. Go "
                  "with your first impression.")});
  AddTextPage(40, "Instructions", tr("Instructions"),
              {tr("Type the rank of each word in turn: the cursor moves on to the next word by "
                  "itself, and the last word left takes the remaining rank."),
               tr("Press Enter to go on to the next group. To correct a rank, click the word's "
                  "box (or move there with Tab) and type the new rank.")});
  TFramesSpec frames;
  // Without MostLeast the frames page stores one rank per position, so each item holds four
  // answers, one per word, instead of a Most and a Least choice.
  frames.Positions = 4;
  AddFramesPage(41, holder, items, frames);
  // The eight boxes of the shared layout take counts of first ranks in the Most column and of last
  // ranks in the Least column.
  AddDirectPage(42, holder, ORBDirectSpec(), "ScoresTitleLbl",
                tr("Enter how often each factor was ranked first (\"Most\") and last "
                   "(\"Least\"):"));
  Finish();
}

}  // namespace wizui
