#pragma once
// A pop-up of labelled choices, each carrying the value the core is sent; `chosen` fires only when
// the user picks another one.
#include <nlohmann/json.hpp>

#include <QComboBox>

#include <functional>

class FormChoice : public QComboBox {
public:
  struct Option {
    QString label;
    nlohmann::json value;
  };
  FormChoice(const QList<Option>& options, const nlohmann::json& current, QWidget* parent = nullptr);
  std::function<void(const nlohmann::json&)> chosen;

private:
  QList<Option> options_;
  int shown_ = -1;
};
