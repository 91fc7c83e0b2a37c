/*
 * Builds the sales questionnaire's pages: a category page 15 with four combo boxes, an
 * instructions page 16 and a frames page 17 with four positions per frame, then Finish. The combos
 * mirror four fields of a TTEKCategories held by reference. Store writes the chosen indexes into
 * it whenever a combo is activated and on Next from page 15, and ShowChoices reads them back when
 * page 15 is shown and after localization. In every list, index 0 is "Unknown", and the stored
 * value is the list index.
 */
#include "records/ui/WizTEK.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "records/ScoreTEK.h"

namespace wizui {

TTEKPages::TTEKPages(TScoreTEKInst& holder, TTEKCategories& categories, TInstrument& items,
                     const TPagesContext& context, QWidget* parent)
    : TQuestionPagesForm(context, "WIZTEK", parent), categories_(categories) {
  auto* page = new QWidget;
  page->setObjectName("CategoryPage");
  auto* layout = new QVBoxLayout(page);
  auto* intro = new QLabel(tr("Please tell us a little about the respondent's sales work."), page);
  intro->setObjectName("CategoryLbl");
  intro->setWordWrap(true);
  layout->addWidget(intro);
  auto* form = new QFormLayout;
  layout->addLayout(form);
  layout->addStretch(1);
  // Each call builds a combo with its buddy caption, adds them as one form row and connects the
  // combo so that any user choice stores all four categories at once.
  auto combo = [&](const char* name, const char* labelName, const QString& label,
                   const QStringList& choices) {
    auto* box = new QComboBox(page);
    box->setObjectName(name);
    box->addItems(choices);
    auto* caption = new QLabel(label, page);
    caption->setObjectName(labelName);
    caption->setBuddy(box);
    form->addRow(caption, box);
    // activated fires only on a user's choice, so the programmatic updates in ShowChoices do not
    // write back.
    connect(box, &QComboBox::activated, this, [this] { Store(); });
    return box;
  };
  // The position in each list is the stored value: "4 to 6 years" is stored as 3.
  years_ = combo("YearsCB", "YearsLbl", tr("&Years of Experience:"),
                 {tr("Unknown"), tr("Less than 1 year"), tr("1 to 3 years"), tr("4 to 6 years"),
                  tr("7 to 10 years"), tr("More than 10 years")});
  income_ = combo("IncomeCB", "IncomeLbl", tr("Gross &Income:"),
                  {tr("Unknown"), tr("Under 25,000"), tr("25,000 to 49,999"),
                   tr("50,000 to 74,999"), tr("75,000 to 99,999"), tr("100,000 or more")});
  products_ = combo("ProductsCB", "ProductsLbl", tr("&Product/Services:"),
                    {tr("Unknown"), tr("Products"), tr("Services"), tr("Products and services")});
  compensation_ =
      combo("CompensationCB", "CompensationLbl", tr("&Compensation Structure:"),
            {tr("Unknown"), tr("Salary only"), tr("Mostly salary"),
             tr("Salary and commission alike"), tr("Mostly commission"), tr("Commission only")});
  AddPage(15, page);
  AddTextPage(16, "Instructions", tr("Instructions"),
              {tr("Each frame describes a sales situation and four ways to handle it. Rank the "
                  "four answers from 1 (what you would most likely do) to 4 (what you would "
                  "least likely do); each rank is used once."),
               tr("Type the rank of each answer in turn: the cursor moves on by itself, and the "
                  "last answer left takes the remaining rank. Press Enter to go on to the next "
                  "frame.")});
  TFramesSpec frames;
  frames.Positions = 4;
  frames.StemParts = 1;
  AddFramesPage(17, holder, items, frames);
  Finish();
}

void TTEKPages::Store() {
  auto index = [](const QComboBox* box) {
    // An empty selection (-1) is stored as 0, "Unknown".
    return static_cast<uint8_t>(std::max(0, box->currentIndex()));
  };
  categories_.YearsOfExperience = index(years_);
  categories_.GrossIncome = index(income_);
  categories_.ProductServices = index(products_);
  categories_.CompensationStructure = index(compensation_);
}

void TTEKPages::Localize() {
  TQuestionPagesForm::Localize();
  // After the base localization, the stored choices are put back into the combos.
  ShowChoices();
}

void TTEKPages::ShownOther(int page) {
  if (page == 15) ShowChoices();
}

void TTEKPages::ShowChoices() {
  // The stored choices (a new record: all "Unknown"); an index the list does
  // not have shows as "Unknown".
  auto show = [](QComboBox* box, uint8_t value) {
    // Signals are blocked while the stored value is shown, so setting the index cannot trigger
    // Store.
    const QSignalBlocker block(box);
    // A stored value the list does not have falls back to 0: an income of 9 with six entries shows
    // "Unknown".
    box->setCurrentIndex(value < box->count() ? value : 0);
  };
  show(years_, categories_.YearsOfExperience);
  show(income_, categories_.GrossIncome);
  show(products_, categories_.ProductServices);
  show(compensation_, categories_.CompensationStructure);
}

TWizPagesForm::TStep TTEKPages::NextOnOther(int page) {
  // Only page 15 stores its choices; every page handled here returns Leave.
  if (page == 15) Store();
  return TStep::Leave;
}

}  // namespace wizui
