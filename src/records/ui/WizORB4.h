#pragma once
// TORB4Pages: the behavioural-style questionnaire with ranked words (the ORB
// item file). Pages 38 and 39 (two introductions), 40 (instructions), 41
// (frames: 24 groups of four words ranked 1..4) and 42 (the eight counts
// typed in).

#include "records/ui/WizQuestion.h"

class TScoreORB4Inst;

namespace wizui {

class TORB4Pages : public TQuestionPagesForm {
  Q_OBJECT
 public:
  TORB4Pages(TScoreORB4Inst& holder, TInstrument& items, const TPagesContext& context,
             QWidget* parent);
};

}  // namespace wizui
