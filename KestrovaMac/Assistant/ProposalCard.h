#pragma once
// The card under an answer that carries a proposal: what applying it would do, line by line, the
// code that came with it in folds, and the one button that applies it. It only draws what the core
// made of the proposal and calls the action it is given; the application's state arrives as
// `applied` (none, "적용하는 중…", or the result line).
#include <nlohmann/json.hpp>

#include <QWidget>

#include <functional>
#include <optional>

class ProposalCard : public QWidget {
  Q_OBJECT
public:
  ProposalCard(const nlohmann::json& proposal, const nlohmann::json& card, std::optional<QString> applied,
               std::function<void()> apply, QWidget* parent = nullptr);

  // Whether a card shows anything: items, or the count of proposals the core left out.
  static bool shows(const nlohmann::json& proposal, const nlohmann::json& card);
  // Applied and finished (the tint turns green), as opposed to not yet or still running.
  static bool done(const std::optional<QString>& applied);

protected:
  void paintEvent(QPaintEvent*) override;

private:
  bool boxed_ = false;
  bool done_ = false;
};
