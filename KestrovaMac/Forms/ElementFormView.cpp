/*
 * Shows the window model's current form and turns what the user does there into edits. Each
 * formChanged leads to rebuild(), which replaces the whole body widget unless the form is the
 * same, and carries the focus over when the element is. Edits go out as background coroutines
 * through runForDialog(), so they hold the model by QPointer and check it again after waiting.
 * Lists already sent are remembered in sentLists_ until no edit is pending, so quick changes in a
 * row build on each other.
 */
#include "Forms/ElementFormView.h"

#include "Forms/FocusCarry.h"
#include "Forms/FormKinds.h"
#include "Bridge/FormObject.h"
#include "Forms/FormPage.h"
#include "Views/CommitField.h"
#include "Window/AppModel.h"

#include "KestrovaServer/Words.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

ElementFormView::ElementFormView(AppModel& model, QWidget* parent)
    : QWidget(parent), model_(model), layout_(new QVBoxLayout(this)) {
  layout_->setContentsMargins(12, 12, 12, 12);
  connect(&model_, &AppModel::formChanged, this, [this] { rebuild(); });
  // formChanged reports only later changes, so the form already there is drawn now.
  rebuild();
}

QString ElementFormView::node() const { return FormObject::text(form_, "node"); }

// Model, field and edit are passed as parameters, not captured: parameters live in the coroutine's
// frame, while the lambda itself is gone after this statement.
void ElementFormView::send(const QString& op, CoreEngine::EditArgs args) {
  // Sent from a field's commit: a text the window does not take gives way to the stored one.
  [](QPointer<AppModel> model, QPointer<CommitField> field, QString op, CoreEngine::EditArgs args) -> QCoro::Task<void> {
    if (!model) co_return;
    auto running = CommitField::settle(field, model, model->runForDialog(op, std::move(args)));
    co_await running;
  }(&model_, CommitField::committing(), op, std::move(args));
}

nlohmann::json ElementFormView::listToEdit(const QString& key, nlohmann::json fromForm) const {
  // The newline keeps node and key apart. If [a, b] was just sent and a form still holding [a]
  // arrives, the next change starts from [a, b] and does not lose b.
  const auto kept = sentLists_.find(node() + QLatin1Char('\n') + key);
  return kept != sentLists_.end() && model_.editsPending() > 0 ? *kept : fromForm;
}

void ElementFormView::listSent(const QString& key, nlohmann::json rows) {
  sentLists_.insert(node() + QLatin1Char('\n') + key, std::move(rows));
}

std::optional<QList<ElementFormView::Step>> ElementFormView::steps(const JSONValue::Object& del) {
  QList<Step> out;
  const auto before = del.find(QStringLiteral("before"));
  // No "before" entry is valid and gives an empty list; nullopt is kept for a malformed one.
  if (before == del.end()) return out;
  if (!before->second.array()) return std::nullopt;
  for (const JSONValue& item : *before->second.array()) {
    const auto* step = item.array();
    if (!step) return std::nullopt;
    if (step->empty() || !step->front().string()) continue;
    CoreEngine::EditArgs args;
    // Element 0 is the operation name, so the arguments start at 1: ["op", 5, "x"] gives op with
    // the arguments 5 and "x".
    for (size_t i = 1; i < step->size(); ++i) args.push_back(FormObject::plain((*step)[i]));
    out.append({*step->front().string(), std::move(args)});
  }
  return out;
}

void ElementFormView::deleteElement() {
  const auto entry = form_.find(QStringLiteral("delete"));
  const auto* del = entry == form_.end() ? nullptr : entry->second.object();
  const QString op = del ? FormObject::text(*del, "op") : QString();
  const auto before = del ? steps(*del) : std::nullopt;
  // Everything is checked before the question is asked, so the user never confirms a delete that
  // cannot be sent.
  if (op.isEmpty() || node().isEmpty() || !before) {
    model_.setError(L(QStringLiteral("지울 수 없는 요소입니다")));
    return;
  }
  const auto ask = del->find(QStringLiteral("ask"));
  if (ask != del->end() && ask->second.string() && !model_.confirm(*ask->second.string(), L(QStringLiteral("삭제")))) return;
  if (before->isEmpty()) {
    send(op, {node().toStdString()});
    return;
  }
  // The preparatory steps and the delete undo as one; a refused step stops the rest.
  QList<Step> all = *before;
  all.append({op, {node().toStdString()}});
  [](QPointer<AppModel> model, QString label, QList<Step> all) -> QCoro::Task<void> {
    if (!model) co_return;
    // Fetched once up front and tested for null before each use below.
    const auto engine = model->engine();
    // What joins the group is named by each step's own answer, never counted: a step that changed
    // nothing, or another edit of the window in between, cannot pull an older edit into it.
    nlohmann::json made = nlohmann::json::array();
    QStringList labels;
    bool whole = true;
    model->groupingUndo = true;
    for (const auto& step : all) {
      auto running = model->runForDialog(step.op, step.args);
      const auto applied = co_await running;
      if (!model) co_return;
      if (!applied) {
        whole = false;
        break;
      }
      // Only a step that reports an edit of its own counts. If the second of three steps changed
      // nothing, made holds two ids and those two are grouped.
      if (applied->edit && applied->model) {
        made.push_back(applied->edit->toStdString());
        labels << applied->label.value_or(label);
      }
    }
    model->groupingUndo = false;
    bool grouped = false;
    // A single edit is already one undo step. After a refused step nothing is grouped, and the
    // edits made before it keep their own entries.
    if (whole && made.size() >= 2 && engine) {
      try {
        auto grouping = engine->group(QStringLiteral("imports"), QStringLiteral("groupEdits"), CoreArgs{made, label});
        const auto answer = co_await grouping;
        grouped = answer && answer->trimmed() == "true";
      } catch (...) {
      }
      if (!model) co_return;
    }
    // Every undo step the core keeps has its entry: the group's, or each edit's own.
    if (grouped) model->registerUndo(label);
    else
      for (const QString& own : labels) model->registerUndo(own);
    if (!engine) co_return;
    std::optional<CoreEngine::EditState> state;
    try {
      auto reading = engine->editState();
      state = co_await reading;
    } catch (...) {
    }
    // If reading failed, state is still empty and is passed on as such.
    if (model) model->setEditState(state);
  }(&model_, FormObject::text(*del, "label"), std::move(all));
}

void ElementFormView::inspectMember(const QString& id) {
  // The node is set first, as the inspection started below takes no id.
  model_.setInspectedNode(id);
  [](QPointer<AppModel> model) -> QCoro::Task<void> {
    if (!model) co_return;
    auto inspecting = model->commandHooks.inspect ? model->commandHooks.inspect() : model->inspect();
    co_await inspecting;
  }(&model_);
}

std::string ElementFormView::diagramOfElement() const {
  if (const QString own = FormObject::text(form_, "diagram"); !own.isEmpty()) return own.toStdString();
  return model_.diagramId().value_or(QString()).toStdString();
}

void ElementFormView::setChosen(const QString& id) {
  // Choosing the same member again stays silent, so listeners that set the choice back cannot
  // loop.
  if (id == chosen_) return;
  chosen_ = id;
  emit chosenChanged();
}

void ElementFormView::rebuild() {
  const auto& next = model_.form();
  // shown_ tells an empty form from none, since form_ is an empty object in both cases.
  if (next && shown_ && *next == form_) return;
  if (model_.editsPending() == 0) sentLists_.clear();
  // node() reads form_, so the old id has to be taken before form_ is replaced.
  const QString before = node();
  form_ = next.value_or(JSONValue::Object());
  shown_ = next.has_value();
  if (before != node()) chosen_.clear(); // another element starts with no member chosen
  // The same element drawn again after an edit keeps the field being typed in.
  std::optional<FocusCarry> carry;
  // Made while body_ is still the old widget, which holds the field with the focus.
  if (next && !before.isEmpty() && before == node()) carry.emplace(body_);
  QWidget* old = std::exchange(body_, new QWidget(this));
  layout_->addWidget(body_);
  if (old) {
    old->hide();
    // Deleted later, because this call may come from a signal of a widget inside the old body.
    old->deleteLater();
  }
  // Runs on both ways out, the early return for no form included. Declared after carry, it is
  // destroyed first and so still finds it alive.
  const auto handOver = qScopeGuard([this, &carry] {
    body_->show();
    if (carry) carry->into(body_);
  });
  auto* fields = new QFormLayout(body_);
  fields->setContentsMargins(0, 0, 0, 0);
  fields->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
  if (!next) {
    fields->addRow(new QLabel(L(QStringLiteral("고른 요소가 없습니다")), body_));
    return;
  }
  const QString typeName = FormObject::text(form_, "typeName");
  auto* title = new QLabel(typeName.isEmpty() ? FormObject::text(form_, "type") : typeName, body_);
  QFont heading = title->font();
  heading.setBold(true);
  title->setFont(heading);
  title->setObjectName(QStringLiteral("formType"));
  fields->addRow(title);
  FormKinds::build(FormObject::text(form_, "kind"), *this, *fields);
  // A window that may not edit shows every field disabled; fields a sub-form disabled stay so.
  if (!model_.canEdit())
    for (auto* field : body_->findChildren<QWidget*>())
      if (field != title && !qobject_cast<QLabel*>(field)) field->setEnabled(false);
  // Added after the pass that disables the fields, so the button sets its own enabled state.
  const auto del = FormObject::object(form_, "delete");
  if (!del.empty()) {
    auto* button = new QPushButton(FormObject::text(del, "label"), body_);
    button->setObjectName(QStringLiteral("form.delete"));
    markDestructive(button);
    button->setEnabled(model_.canEdit());
    connect(button, &QPushButton::clicked, this, [this] { deleteElement(); });
    fields->addRow(button);
  }
}
