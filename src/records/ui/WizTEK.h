#pragma once
// TTEKPages: the sales-situation questionnaire. Page 15 "Category" (four
// drop-downs: years of experience, gross income, products or services,
// compensation structure; each stored as the index of the choice, 0 =
// "Unknown"), 16 "Instructions" and 17 "Frames" (a situation and four answers
// ranked 1..4; as many frames as the program's key has, MAXQ). Always entered
// as responses: there is no direct-score page.

#include "records/ui/WizQuestion.h"

class QComboBox;
class TScoreTEKInst;
struct TTEKCategories;

namespace wizui {

class TTEKPages : public TQuestionPagesForm {
  Q_OBJECT
 public:
  TTEKPages(TScoreTEKInst& holder, TTEKCategories& categories, TInstrument& items,
            const TPagesContext& context, QWidget* parent);

  // The item lists of the drop-downs may be replaced: the choices stay.
  void Localize() override;

 protected:
  TStep NextOnOther(int page) override;
  void ShownOther(int page) override;

 private:
  void Store();
  void ShowChoices();

  TTEKCategories& categories_;
  QComboBox* years_ = nullptr;
  QComboBox* income_ = nullptr;
  QComboBox* products_ = nullptr;
  QComboBox* compensation_ = nullptr;
};

}  // namespace wizui
