#pragma once
// THABPages: the work-environment questionnaire, in one of two settings.
// A single questionnaire (no ideal holder): page 18 "ReportTypes" (what it
// describes: a job or a person's perception), 20 "Instructions", 21 "Frames"
// and 22 "EnterScores". The present and the ideal work environment (an ideal
// holder given): 25 "Instructions", 26 "FocusPresent", 27 "Frames" (present),
// 28 "EnterScores" (present), 29 "FocusIdeal", 30 "Frames" (ideal) and 31
// "EnterScores" (ideal). The item file's first header string heads the single
// and present frames, the second the ideal ones.

#include <cstdint>

#include "records/ui/WizQuestion.h"

class QRadioButton;
class TScoreHABInst;

namespace wizui {

class THABPages : public TQuestionPagesForm {
  Q_OBJECT
 public:
  THABPages(TScoreHABInst& singleOrPresent, TScoreHABInst* ideal, TInstrument& items,
            const TPagesContext& context, QWidget* parent);

  // Page 18's choice: kHABSubjectJob or kHABSubjectPerson (0: none yet).
  int16_t Subject() const;
  // Sets page 18's choice (a saved record's subject kind; 0 clears it).
  void SetSubject(int16_t subject);

  // Page 18: the focus on the chosen kind, else on the first.
  void FocusFirst() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  TStep NextOnOther(int page) override;
  void ShownOther(int page) override;

 private:
  QRadioButton* job_ = nullptr;
  QRadioButton* person_ = nullptr;
  QLabel* personTitle_ = nullptr;
  QLabel* jobTitle_ = nullptr;
};

}  // namespace wizui
