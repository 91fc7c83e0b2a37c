#pragma once
// TJobIndicatorAskForm: the education-level question asked before the job
// indicator report ("Job Indicator Education Level"). The answer is the job's
// list of variants: "" for the respondent's original level, else the digits
// 1, 2, 3 of the levels ticked, in that order; "CANCEL" when cancelled.
// Window section "RPTJOBINDF" of the form language files.

#include <QDialog>
#include <array>
#include <string>

class QCheckBox;
class QPushButton;
class QRadioButton;
class TSettings;

namespace groupui {

inline constexpr const char* kJobIndicatorCancelled = "CANCEL";

class TJobIndicatorAskForm : public QDialog {
  Q_OBJECT

 public:
  // `settings` (optional, not owned) gives the texts of the screen language.
  explicit TJobIndicatorAskForm(TSettings* settings, QWidget* parent = nullptr);
  ~TJobIndicatorAskForm() override;

  // The answer the controls give now ("" or the digits; never "CANCEL").
  std::string Levels() const;

  QRadioButton* OriginalRadio() const { return original_; }
  QRadioButton* FollowingRadio() const { return following_; }
  QCheckBox* LevelBox(int level) const { return levels_.at(static_cast<std::size_t>(level - 1)); }

 private:
  QRadioButton* original_ = nullptr;
  QRadioButton* following_ = nullptr;
  std::array<QCheckBox*, 3> levels_{};
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

// Shows the form modally: "CANCEL", "" or the level digits.
std::string AskJobIndicatorLevels(TSettings* settings, QWidget* parent = nullptr);

}  // namespace groupui
