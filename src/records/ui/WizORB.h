#pragma once
// TORBPages: the behavioural-style questionnaire with most/least answers.
// Pages 6 "Intro", 7 "RespGuide", 8 "Instructions", 9 "Frames" (24 groups of
// four words, one chosen "Most" and another "Least") and 10 "EnterScores"
// (the eight counts typed in).

#include "records/ui/WizQuestion.h"

class TScoreORBInst;

namespace wizui {

class TORBPages : public TQuestionPagesForm {
  Q_OBJECT
 public:
  TORBPages(TScoreORBInst& holder, TInstrument& items, const TPagesContext& context,
            QWidget* parent);
};

// The direct-score layout the behavioural-style pages share (ORB and ORB4):
// a "Most" and a "Least" column of the factors D, I, S, C.
TDirectSpec ORBDirectSpec();

}  // namespace wizui
