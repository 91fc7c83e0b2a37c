#pragma once
// TAxioPages: the profile questionnaire. Page 43 "Instructions", 44 "Frames"
// (four profiles of a heading and 18 statements, each ranked 1..18 by one
// or two digits) and 45 "Warning" ("Inconsistent Profile %d"), which the
// wizard shows for each inconsistent profile after the last one.

#include "records/ui/WizQuestion.h"

class TScoreAxioInst;

namespace wizui {

class TAxioPages : public TQuestionPagesForm {
  Q_OBJECT
 public:
  TAxioPages(TScoreAxioInst& holder, TInstrument& items, const TPagesContext& context,
             QWidget* parent);

  // Shows page 45 for `profile` (1..4).
  void ShowWarning(int profile);
  // The profile page 45 speaks of (0 before ShowWarning).
  int WarningProfile() const { return profile_; }

 protected:
  void ShownOther(int page) override;

 private:
  int profile_ = 0;
  QWidget* warning_ = nullptr;
  QLabel* warningTitle_ = nullptr;
};

}  // namespace wizui
