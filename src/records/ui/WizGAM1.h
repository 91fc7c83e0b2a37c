#pragma once
// TGAM1Pages: the short behavioural-style questionnaire. Pages 32
// "Instructions", 33 "Frames" (12 groups of four words ranked 1..4) and 34
// "EnterScores" (the twelve results typed in).

#include "records/ui/WizQuestion.h"

class TScoreGAM1Inst;

namespace wizui {

class TGAM1Pages : public TQuestionPagesForm {
  Q_OBJECT
 public:
  TGAM1Pages(TScoreGAM1Inst& holder, TInstrument& items, const TPagesContext& context,
             QWidget* parent);
};

}  // namespace wizui
