/*
 * Draws one card per parameter and turns a change in a card into a new version of the whole list.
 * rows() first brings the form's entries to a fixed shape; build() then gives the cards and the
 * add button two shared steps, base for the list to start from and send for recording and sending
 * the result. A Setup supplies the keys, codes and identifiers in which operations and procedures
 * differ, so build() has no branch for either.
 */
#include "Forms/ParameterCards.h"

#include "Forms/ElementFormView.h"
#include "Forms/FormCard.h"
#include "Bridge/FormObject.h"
#include "Forms/FormPage.h"
#include "Forms/SuggestField.h"
#include "Views/CommitField.h"
#include "Window/AppModel.h"

#include "KestrovaServer/Words.h"

#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

using nlohmann::json;

namespace ParameterCards {

const Setup& operation() {
  static const Setup s{"updateOperation", "direction", "directions", json(), 80, "form.param.", "types", "form.addParam",
                       json{{"type", "String"}}};
  return s;
}

// Unlike with operations, an entry without a code goes out with 0, a new one starts with kind 1,
// and the add button gets an empty identifier.
const Setup& procedure() {
  static const Setup s{"updateProcedure", "kind", "parameterKinds", 0, 100, "form.pparam.", "sqlTypes", "", json{{"kind", 1}}};
  return s;
}

// Names are compared in lower case: with Param and param2 taken, the candidates param and param2
// fail and param3 is returned.
QString newName(const QStringList& names) {
  QStringList lower;
  for (const QString& n : names) lower.append(n.toLower());
  QString candidate = QStringLiteral("param");
  for (int counter = 2; lower.contains(candidate); ++counter) candidate = QStringLiteral("param%1").arg(counter);
  return candidate;
}

// Anything but an array gives an empty array, and entries that are not objects are left out. A
// missing or non-string text becomes empty; a missing or non-numeric code becomes noCode. Other
// keys of an entry are dropped.
json rows(const json& parameters, const Setup& setup) {
  json out = json::array();
  if (!parameters.is_array()) return out;
  const auto textOf = [](const json& e, const char* key) {
    const auto it = e.find(key);
    return it != e.end() && it->is_string() ? it->get<std::string>() : std::string();
  };
  for (const json& e : parameters) {
    if (!e.is_object()) continue;
    const auto code = e.find(setup.pickKey);
    json entry = {{"id", textOf(e, "id")}, {"name", textOf(e, "name")}, {"type", textOf(e, "type")}};
    entry[setup.pickKey] = code != e.end() && code->is_number() ? json(code->get<long long>()) : setup.noCode;
    out.push_back(std::move(entry));
  }
  return out;
}


void build(FormPage& page, const Setup& setup) {
  ElementFormView* view = &page.view;
  const std::string node = page.node();
  const json fromForm = FormObject::plain(JSONValue(FormObject::list(page.form, "parameters")));
  const json shown = rows(fromForm, setup);
  // The list the next change builds on: the one last sent while it is on its way.
  const auto base = [view, shown] { return view->listToEdit(QStringLiteral("parameters"), shown); };
  const auto send = [view, node, op = setup.op](const json& next) {
    // The list is recorded before it is sent, so that a change made while the update runs can find
    // it through base().
    view->listSent(QStringLiteral("parameters"), next);
    view->send(QString::fromLatin1(op), {node, json{{"parameters", next}}});
  };

  auto* heading = new QLabel(L(QStringLiteral("파라미터 {0}"), QString::number(shown.size())), page.parent());
  QFont bold = heading->font();
  bold.setBold(true);
  heading->setFont(bold);
  heading->setContentsMargins(0, 4, 0, 0);
  page.layout.addRow(heading);

  const QList<FormChoice::Option> picks = FormObject::choices(page.lists(), setup.pickList);
  for (int i = 0; i < int(shown.size()); ++i) {
    const JSONValue entry = JSONValue::decode(shown[size_t(i)]);
    auto* card = new FormCard(QStringLiteral("parameterCard"), page.parent());
    auto* inner = new QFormLayout(card);
    inner->setContentsMargins(6, 6, 6, 6);
    inner->setVerticalSpacing(4);
    inner->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    FormPage cardPage{page.view, *inner, *entry.object()};
    // One card's change: the list it builds on with entry i changed (or gone).
    const auto change = [base, send, i](std::function<void(json&)> edit) {
      json next = base();
      // The base can be shorter than the cards on screen: after the last of 3 was deleted, card 2
      // finds 2 entries and its change is dropped.
      if (i >= int(next.size())) return;
      edit(next);
      send(next);
    };
    auto* top = new QHBoxLayout;
    auto* pick = new FormChoice(picks, shown[size_t(i)][setup.pickKey], card);
    pick->setAccessibleName(L(QStringLiteral("방향")));
    pick->setFixedWidth(setup.pickWidth);
    const json noCode = setup.noCode;
    const char* pickKey = setup.pickKey;
    // A null code from the picker is stored as noCode, null for an operation and 0 for a
    // procedure, so the key stays in the entry.
    pick->chosen = [change, i, noCode, pickKey](const json& code) {
      change([&](json& list) { list[size_t(i)][pickKey] = code.is_null() ? noCode : code; });
    };
    auto* remove = new QToolButton(card);
    remove->setText(QStringLiteral("✕"));
    remove->setAutoRaise(true);
    remove->setToolTip(L(QStringLiteral("파라미터 삭제")));
    remove->setAccessibleName(remove->toolTip());
    markDestructive(remove);
    QObject::connect(remove, &QToolButton::clicked, remove,
                     [change, i] { change([i](json& list) { list.erase(list.begin() + i); }); });
    top->addWidget(pick);
    top->addStretch(1);
    top->addWidget(remove);
    inner->addRow(top);
    // With the stem form.param. the first card's fields are form.param.0.name and
    // form.param.0.type.
    const QString stem = QString::fromLatin1(setup.stem) + QString::number(i);
    cardPage.line(L(QStringLiteral("이름")), stem + QStringLiteral(".name"), "name", false, [change, i](const QString& text) {
      change([&](json& list) { list[size_t(i)]["name"] = text.toStdString(); });
    });
    cardPage.suggest(L(QStringLiteral("타입")), stem + QStringLiteral(".type"), "type", setup.types, [change, i](const QString& text) {
      change([&](json& list) { list[size_t(i)]["type"] = text.toStdString(); });
    });
    page.layout.addRow(card);
  }

  const json added = setup.added;
  page.button(L(QStringLiteral("+ 파라미터")), QString::fromLatin1(setup.addId), [base, send, added] {
    // Names are taken from the list being built on, not the one on screen, so that two quick
    // additions to an empty list give param and then param2.
    json next = base();
    QStringList names;
    for (const json& e : next) names.append(QString::fromStdString(e.value("name", std::string())));
    json entry = added;
    entry["name"] = newName(names).toStdString();
    next.push_back(std::move(entry));
    send(next);
  });
}

} // namespace ParameterCards
