#pragma once
// TRHOPages: the values questionnaire. Pages 11 "Intro", 12 "Instructions",
// 13 "Frames" (12 items of a stem and six statements ranked 1..6) and 14
// "EnterScores" (the six totals typed in).

#include "records/ui/WizQuestion.h"

class TScoreRHOInst;

namespace wizui {

class TRHOPages : public TQuestionPagesForm {
  Q_OBJECT
 public:
  TRHOPages(TScoreRHOInst& holder, TInstrument& items, const TPagesContext& context,
            QWidget* parent);
};

}  // namespace wizui
