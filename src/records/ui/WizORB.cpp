/*
 * Builds the most/least behavioural-style pages form: text pages 6-8, frames page 9 with four
 * positions answered in a Most and a Least radio column, and direct page 10. ORBDirectSpec gives
 * the direct layout shared with the ranked variant: two columns over the four factor rows, which
 * TDirectPage fills with the holder's totals column by column.
 */
#include "records/ui/WizORB.h"

#include "records/ScoreORB.h"

namespace wizui {

// Outside any class it uses QObject::tr, so these captions are translated in QObject's context and
// not in a form's.
TDirectSpec ORBDirectSpec() {
  TDirectSpec spec;
  spec.ColumnCaptions = {QObject::tr("Most"), QObject::tr("Least")};
  spec.RowCaptions = {"D", "I", "S", "C"};
  return spec;
}

TORBPages::TORBPages(TScoreORBInst& holder, TInstrument& items, const TPagesContext& context,
                     QWidget* parent)
    : TQuestionPagesForm(context, "WIZORB", parent) {
  AddTextPage(6, "Intro", tr("The Behavioral Style Questionnaire"),
              {tr("This questionnaire describes how a person tends to act at work: how they "
                  "take on problems, win people over, keep a steady pace and follow rules."),
               tr("There are no right or wrong answers, and no style is better than another. "
                  "Answering takes about ten minutes.")});
  AddTextPage(7, "RespGuide", tr("How to Respond"),
              {tr("You will see 24 groups of four words. In each group choose the word that "
                  "describes you MOST and the word that describes you LEAST."),
               tr("Think of how you usually are at work, not of how you would like to be. Go "
                  "with your first impression and do not dwell on one group for long.")});
  AddTextPage(8, "Instructions", tr("Instructions"),
              {tr("With the mouse: click a word's button in the \"Most\" column and another "
                  "word's button in the \"Least\" column."),
               tr("With the keyboard: type the number of the word that fits MOST (1 to 4), then "
                  "the number of the word that fits LEAST, then press Enter to go on to the "
                  "next group. Left and Right choose the column your next number goes to: to "
                  "change MOST, press Left and type its number again.")});
  TFramesSpec frames;
  // MostLeast makes the frames page build two radio buttons per position and store each item's
  // chosen word numbers in answer positions 1 (Most) and 2 (Least).
  frames.MostLeast = true;
  frames.Positions = 4;
  AddFramesPage(9, holder, items, frames);
  // With eight boxes over four rows, boxes 1-4 fill the Most column and 5-8 the Least column.
  AddDirectPage(10, holder, ORBDirectSpec(), "ScoresTitleLbl",
                tr("Enter how often each factor was chosen \"Most\" and \"Least\":"));
  Finish();
}

}  // namespace wizui
