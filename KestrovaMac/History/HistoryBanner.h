#pragma once
// The bar over the diagram that says the window is not simply showing its project as it now is:
// a past revision open read-only (open the current one, restore, save as a new project), or a
// comparison with a past revision (the counts of added, changed and removed elements, and the
// button that ends it). Empty otherwise. Every button hands over to the window model.
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <optional>

class AppModel;
class QHBoxLayout;

class HistoryBanner : public QWidget {
  Q_OBJECT
public:
  explicit HistoryBanner(AppModel& model, QWidget* parent = nullptr);

  struct Counts {
    std::int64_t added = 0, changed = 0, removed = 0;
    bool operator==(const Counts&) const = default;
  };
  // "past", "compare" or "" (nothing shown).
  QString state() const { return state_; }
  const std::optional<Counts>& counts() const { return counts_; }
  // The key the counts belong to: diagram id (empty without one), the opened revision (-1
  // without one) and the compared revision, joined by "|".
  static QString countKey(const std::optional<QString>& diagram, std::optional<std::int64_t> opened, std::int64_t compared);

signals:
  // The bar appeared, disappeared or changed its size: the pane places it again.
  void reshaped();

private:
  void refresh();
  void build();
  void askCounts();
  void addKey(const QColor& colour, const QString& text);

  AppModel& model_;
  QHBoxLayout* row_ = nullptr;
  QString state_;
  QString builtFor_;
  QString countedKey_;
  std::optional<Counts> counts_;
  std::int64_t ticket_ = 0;
};
