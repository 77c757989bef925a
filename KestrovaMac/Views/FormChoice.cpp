/*
 * Fills a combo box from value-carrying options and reports a user's new pick through a callback.
 */
#include "Views/FormChoice.h"

FormChoice::FormChoice(const QList<Option>& options, const nlohmann::json& current, QWidget* parent)
    : QComboBox(parent), options_(options) {
  for (int i = 0; i < options_.size(); ++i) {
    addItem(options_[i].label);
    // Among equal values the last wins; without a match `shown_` stays -1 and nothing is selected.
    if (options_[i].value == current) shown_ = i;
  }
  setCurrentIndex(shown_);
  connect(this, &QComboBox::activated, this, [this](int index) {
    if (index == shown_ || index < 0 || index >= options_.size()) return;
    shown_ = index;
    if (chosen) chosen(options_[index].value);
  });
}
