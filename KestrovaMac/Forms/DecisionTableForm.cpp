/*
 * Keeps a decision table as lists of strings and edits it by value: each edit method copies the
 * Spec, changes the copy and returns it. The constructor lays the table out as a grid of one-line
 * fields and gives each field and button a function that builds the next table from spec_ at the
 * moment it runs. These all end in commit(), which replaces spec_ and hands the table to the save
 * callback; the grid is not redrawn here. Entries are found by position, conditions' rows first,
 * so names and rows have to change together.
 */
#include "Forms/DecisionTableForm.h"

#include "Forms/SheetLabels.h"
#include "Views/CommitField.h"

#include "KestrovaServer/Words.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// One element that is not a string rejects the whole list, so a caller can tell a malformed list
// from an empty one.
std::optional<QStringList> strings(const nlohmann::json& v) {
  if (!v.is_array()) return std::nullopt;
  QStringList out;
  for (const auto& s : v) {
    if (!s.is_string()) return std::nullopt;
    out.append(QString::fromStdString(s.get<std::string>()));
  }
  return out;
}

// Starts as an explicit array, so an empty list is written as [] and not as null.
nlohmann::json strings(const QStringList& list) {
  nlohmann::json out = nlohmann::json::array();
  for (const auto& s : list) out.push_back(s.toStdString());
  return out;
}

QStringList blanks(qsizetype n) { return QStringList(n, QString()); }

} // namespace

DecisionTableForm::Spec DecisionTableForm::Spec::read(const nlohmann::json& form) {
  Spec s;
  const auto list = [&](const char* key) {
    // On a const json object operator[] needs the key to exist, hence the contains() test before
    // it.
    return form.is_object() && form.contains(key) ? strings(form[key]).value_or(QStringList()) : QStringList();
  };
  s.conditions = list("conditions");
  s.actions = list("actions");
  s.rules = list("rules");
  if (form.is_object() && form.contains("cells") && form["cells"].is_array()) {
    for (const auto& row : form["cells"]) {
      const auto read = strings(row);
      if (!read) {
        // Rows belong to names by position, so skipping one bad row would shift those after it;
        // all entries are dropped instead and show as blanks.
        s.cells.clear();
        break;
      }
      s.cells.append(*read);
    }
  }
  return s;
}

nlohmann::json DecisionTableForm::Spec::json() const {
  nlohmann::json cellRows = nlohmann::json::array();
  for (const auto& row : cells) cellRows.push_back(strings(row));
  return {{"conditions", strings(conditions)}, {"actions", strings(actions)}, {"rules", strings(rules)}, {"cells", cellRows}};
}

DecisionTableForm::Spec DecisionTableForm::Spec::addCondition() const {
  Spec s = *this;
  // Taken before the append, n is both the old count and the index of the first action's row. With
  // 2 conditions and 3 rules the new name is Condition3 and a row of 3 blanks goes in at index 2,
  // ahead of the actions.
  const auto n = s.conditions.size();
  s.conditions.append(QStringLiteral("Condition%1").arg(n + 1));
  s.cells.insert(std::min(n, s.cells.size()), blanks(s.rules.size()));
  return s;
}

DecisionTableForm::Spec DecisionTableForm::Spec::addAction() const {
  Spec s = *this;
  s.actions.append(QStringLiteral("Action%1").arg(s.actions.size() + 1));
  s.cells.append(blanks(s.rules.size()));
  return s;
}

DecisionTableForm::Spec DecisionTableForm::Spec::addRule() const {
  Spec s = *this;
  s.rules.append(QStringLiteral("Rule%1").arg(s.rules.size() + 1));
  for (auto& row : s.cells) row.append(QString());
  return s;
}

DecisionTableForm::Spec DecisionTableForm::Spec::renamed(const QString& kind, int i, const QString& name) const {
  Spec s = *this;
  // Any kind other than "cond" is taken as an action. An index out of range returns the copy
  // unchanged.
  QStringList& names = kind == QStringLiteral("cond") ? s.conditions : s.actions;
  if (i >= 0 && i < names.size()) names[i] = name;
  return s;
}

DecisionTableForm::Spec DecisionTableForm::Spec::renamedRule(int c, const QString& name) const {
  Spec s = *this;
  if (c >= 0 && c < s.rules.size()) s.rules[c] = name;
  return s;
}

DecisionTableForm::Spec DecisionTableForm::Spec::removed(const QString& kind, int i) const {
  Spec s = *this;
  const bool condition = kind == QStringLiteral("cond");
  QStringList& names = condition ? s.conditions : s.actions;
  if (i < 0 || i >= names.size()) return s;
  // Counts the conditions of this table, not of the edited copy. With 2 conditions, action 1 owns
  // row 2 + 1 = 3.
  const int r = (condition ? 0 : int(conditions.size())) + i;
  names.removeAt(i);
  if (r < s.cells.size()) s.cells.removeAt(r);
  return s;
}

DecisionTableForm::Spec DecisionTableForm::Spec::removedRule(int c) const {
  Spec s = *this;
  if (c < 0 || c >= s.rules.size()) return s;
  s.rules.removeAt(c);
  // A row may be shorter than the rule list, and then has no entry to lose.
  for (auto& row : s.cells)
    if (c < row.size()) row.removeAt(c);
  return s;
}

DecisionTableForm::Spec DecisionTableForm::Spec::withEntry(int r, int c, const QString& text) const {
  // Missing rows and entries are filled with blanks first, as the cells read from a form may be
  // short. With 2 rules and no cells, r = 2 and c = 1 add three rows of two blanks and then set
  // the last entry of the third. Neither index may be negative.
  Spec s = *this;
  while (s.cells.size() <= r) s.cells.append(blanks(s.rules.size()));
  while (s.cells[r].size() <= c) s.cells[r].append(QString());
  s.cells[r][c] = text;
  return s;
}

DecisionTableForm::DecisionTableForm(Spec spec, std::function<void(const Spec&)> save, QWidget* parent)
    : QWidget(parent), spec_(std::move(spec)), save_(std::move(save)) {
  setObjectName(QStringLiteral("decisionTable"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  layout->addWidget(SheetLabels::bold(L(QStringLiteral("결정 표")), this));

  auto* scroll = new QScrollArea(this);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  auto* body = new QWidget(scroll);
  auto* grid = new QGridLayout(body);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(6);
  grid->setVerticalSpacing(4);
  grid->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  // The corner stays empty: column 0 holds the condition and action names, so rule c stands in
  // column c + 1.
  grid->addWidget(new QLabel(QString(), body), 0, 0);
  for (int c = 0; c < spec_.rules.size(); ++c) {
    const QString id = QStringLiteral("dt.rule.%1").arg(c);
    grid->addWidget(named(body, field(body, spec_.rules[c], id, false, [this, c](const QString& t) { return spec_.renamedRule(c, t); }),
                          spec_.rules.size() < 2, [this, c] { return spec_.removedRule(c); }),
                    0, c + 1);
  }
  int gridRow = 1;
  rows(grid, gridRow, spec_.conditions, 0, QStringLiteral("cond"));
  auto* divider = new QFrame(body);
  divider->setFrameShape(QFrame::HLine);
  divider->setFrameShadow(QFrame::Sunken);
  // Ignored keeps the line's own width hint out of the column widths; it just fills the columns it
  // spans.
  divider->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  grid->addWidget(divider, gridRow++, 0, 1, int(spec_.rules.size()) + 1);
  rows(grid, gridRow, spec_.actions, int(spec_.conditions.size()), QStringLiteral("act"));
  scroll->setWidget(body);
  // The body keeps its natural size instead of being squeezed into the view, so many rules scroll
  // sideways.
  scroll->setWidgetResizable(false);
  body->adjustSize();
  // With no vertical scroll bar the full height has to be reserved, including the horizontal bar
  // that is always shown.
  scroll->setMinimumHeight(body->sizeHint().height() + scroll->horizontalScrollBar()->sizeHint().height() + 4);
  layout->addWidget(scroll);

  auto* buttons = new QHBoxLayout();
  const auto button = [&](const QString& label, const char* id, std::function<Spec()> edit) {
    auto* b = new QPushButton(label, this);
    b->setObjectName(QString::fromLatin1(id));
    // The handler holds its own copy of edit, because the helper's parameter is gone by the time
    // of a click.
    connect(b, &QPushButton::clicked, this, [this, edit] { commit(edit()); });
    buttons->addWidget(b);
  };
  button(L(QStringLiteral("+ 조건")), "dt.add.cond", [this] { return spec_.addCondition(); });
  button(L(QStringLiteral("+ 동작")), "dt.add.act", [this] { return spec_.addAction(); });
  button(L(QStringLiteral("+ 규칙")), "dt.addRule", [this] { return spec_.addRule(); });
  buttons->addStretch();
  layout->addLayout(buttons);
}

void DecisionTableForm::rows(QGridLayout* grid, int& gridRow, const QStringList& names, int offset, const QString& kind) {
  QWidget* body = grid->parentWidget();
  for (int i = 0; i < names.size(); ++i) {
    // i counts within one kind and r across the whole of cells: with 2 conditions, action 0 is
    // edited as "act" 0 but its entries are in row 2.
    const int r = offset + i;
    const QString id = QStringLiteral("dt.%1.%2").arg(kind).arg(i);
    auto* name = field(body, names[i], id, false, [this, kind, i](const QString& t) { return spec_.renamed(kind, i, t); });
    QFont bold = name->field()->font();
    bold.setBold(true);
    name->field()->setFont(bold);
    auto* cell = named(body, name, names.size() < 2, [this, kind, i] { return spec_.removed(kind, i); });
    grid->addWidget(cell, gridRow, 0);
    for (int c = 0; c < spec_.rules.size(); ++c) {
      // A missing row or entry shows as blank; withEntry() creates it once something is typed
      // there.
      const QString value = r < spec_.cells.size() && c < spec_.cells[r].size() ? spec_.cells[r][c] : QString();
      grid->addWidget(field(body, value, QStringLiteral("dt.cell.%1.%2").arg(r).arg(c), true,
                            [this, r, c](const QString& t) { return spec_.withEntry(r, c, t); }),
                      gridRow, c + 1);
    }
    ++gridRow;
  }
}

CommitField* DecisionTableForm::field(QWidget* body, const QString& value, const QString& id, bool allowEmpty,
                                      std::function<Spec(const QString&)> edit) {
  auto* f = new CommitField(QString(), value, id, allowEmpty, QString(), [this, edit](const QString& text) { commit(edit(text)); }, body);
  f->setFixedWidth(110);
  return f;
}

QWidget* DecisionTableForm::named(QWidget* body, CommitField* name, bool lone, std::function<Spec()> remove) {
  auto* button = new QToolButton(body);
  button->setText(QStringLiteral("✕"));
  button->setAutoRaise(true);
  button->setToolTip(L(QStringLiteral("빼기")));
  button->setObjectName(name->field()->objectName() + QStringLiteral(".remove"));
  button->setEnabled(!lone);
  connect(button, &QToolButton::clicked, this, [this, remove] { commit(remove()); });
  auto* cell = new QWidget(body);
  auto* h = new QHBoxLayout(cell);
  h->setContentsMargins(0, 0, 0, 0);
  h->setSpacing(2);
  h->addWidget(name);
  h->addWidget(button);
  return cell;
}

void DecisionTableForm::commit(const Spec& next) {
  // Stored before the callback runs, so the next edit starts from this table even if saving has
  // not finished. An empty callback is allowed.
  spec_ = next;
  if (save_) save_(next);
}
