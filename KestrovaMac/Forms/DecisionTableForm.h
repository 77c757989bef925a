#pragma once
// The decision-table form: conditions and actions down, rules across, every name and entry a
// one-line field. Each change saves the whole table, built on the table last saved (a second
// change made before the core's answer keeps the first).
#include <nlohmann/json.hpp>

#include <QStringList>
#include <QWidget>

#include <functional>

class CommitField;
class QGridLayout;

class DecisionTableForm : public QWidget {
public:
  struct Spec {
    QStringList conditions, actions, rules;
    QList<QStringList> cells; // conditions' rows, then actions'; entry c belongs to rule c

    // From the four keys of a form; a key of any other shape reads as an empty list.
    static Spec read(const nlohmann::json& form);
    nlohmann::json json() const;
    bool operator==(const Spec&) const = default;

    // The edits, each on a copy. `kind` is "cond" or "act".
    Spec addCondition() const;
    Spec addAction() const;
    Spec addRule() const;
    Spec renamed(const QString& kind, int i, const QString& name) const;
    Spec renamedRule(int c, const QString& name) const;
    Spec removed(const QString& kind, int i) const;
    Spec removedRule(int c) const;
    Spec withEntry(int r, int c, const QString& text) const;
  };

  DecisionTableForm(Spec spec, std::function<void(const Spec&)> save, QWidget* parent = nullptr);

private:
  void commit(const Spec& next);
  // A one-line field 110 wide whose commit saves edit(text).
  CommitField* field(QWidget* body, const QString& value, const QString& id, bool allowEmpty, std::function<Spec(const QString&)> edit);
  // A name field with its remove button (disabled for the last one of its kind).
  QWidget* named(QWidget* body, CommitField* name, bool lone, std::function<Spec()> remove);
  void rows(QGridLayout* grid, int& gridRow, const QStringList& names, int offset, const QString& kind);

  Spec spec_; // the table last saved, or the form's
  std::function<void(const Spec&)> save_;
};
