// The assistant's members of the window model: the core's suggestions, context, markdown and
// proposal card for the chat panel, the chat job through the account's client, and applying a
// proposal as one undo entry.
#include "Assistant/AppModelAi.h"

#include "Assistant/AiApplySteps.h"

#include "KestrovaRender/PreparedScene.h"

#include "KestrovaServer/ServerError.h"
#include "KestrovaServer/Words.h"

namespace {

// A paragraph of the whole text, as one run: what markdown falls back to.
nlohmann::json plainParagraph(const QString& text) {
  // Yields [{"t":"p","runs":[{"v":text}]}], the same array-of-objects shape that markdown hands on
  // from the core, so its callers need no special case.
  return nlohmann::json::array({{{"t", "p"}, {"runs", {{{"v", text.toStdString()}}}}}});
}

// Cuts only the reply quoted in the undo label; the warnings in the result line have their own,
// longer limit.
constexpr qsizetype labelChars = 40;
constexpr qsizetype warningChars = 400;

// The edits the core has recorded; 0 when it cannot tell.
QCoro::Task<std::int64_t> editCount(std::shared_ptr<CoreEngine> engine) {
  // A missing answer leaves ok false, so it ends in the same 0 as text that is no number.
  try {
    const auto answer = co_await engine->group(QStringLiteral("imports"), QStringLiteral("editCount"));
    bool ok = false;
    const auto count = answer ? QString::fromUtf8(*answer).trimmed().toLongLong(&ok) : 0;
    co_return ok ? count : 0;
  } catch (...) {
    co_return 0;
  }
}

} // namespace

namespace AppModelAi {

// All or nothing: one item that is not a string empties the whole list. A missing engine or
// diagram, no answer and an exception give the same empty list, so the caller has no error to
// handle.
QCoro::Task<QStringList> aiSuggestions(AppModel& model, std::optional<QString> diagram) {
  const auto engine = model.engine();
  if (!engine || !diagram) co_return {};
  try {
    CoreArgs args{*diagram};
    const auto answer = co_await engine->group(QStringLiteral("imports"), QStringLiteral("aiSuggestions"), std::move(args));
    if (!answer) co_return {};
    // With exceptions off, bad JSON parses to a discarded value, which is not an array and so ends
    // at the next check.
    const auto parsed = nlohmann::json::parse(answer->toStdString(), nullptr, false);
    if (!parsed.is_array()) co_return {};
    QStringList out;
    for (const auto& s : parsed) {
      if (!s.is_string()) co_return {};
      out << QString::fromStdString(s.get<std::string>());
    }
    co_return out;
  } catch (...) {
    co_return {};
  }
}

// Unlike its neighbours, this one lets failures out: no engine, no such diagram and bad JSON each
// throw, because a question cannot go without its context.
QCoro::Task<nlohmann::json> aiContext(AppModel& model, QString diagram) {
  const auto engine = model.engine();
  if (!engine) throw CoreEngine::Failure::script(L(QStringLiteral("엔진이 아직 준비되지 않았습니다.")));
  CoreArgs args{diagram};
  const auto answer = co_await engine->group(QStringLiteral("imports"), QStringLiteral("aiContext"), std::move(args));
  if (!answer) throw CoreEngine::Failure::script(L(QStringLiteral("다이어그램 {0} 이 없습니다."), diagram));
  auto parsed = nlohmann::json::parse(answer->toStdString());
  if (!parsed.is_object() && !parsed.is_array()) throw CoreEngine::DecodeError("aiContext: neither an object nor an array");
  co_return parsed;
}

// Two different ways out: when the core is missing, throws or gives no answer, the text comes back
// as a plain paragraph; when it answers with something other than an array of objects, the result
// is an empty array.
QCoro::Task<nlohmann::json> markdown(AppModel& model, QString text) {
  const auto engine = model.engine();
  if (!engine) co_return plainParagraph(text);
  std::optional<QByteArray> answer;
  try {
    CoreArgs args{text};
    answer = co_await engine->group(QStringLiteral("imports"), QStringLiteral("markdown"), std::move(args));
  } catch (...) {
    co_return plainParagraph(text);
  }
  if (!answer) co_return plainParagraph(text);
  const auto parsed = nlohmann::json::parse(answer->toStdString(), nullptr, false);
  if (!parsed.is_array()) co_return nlohmann::json::array();
  for (const auto& b : parsed)
    if (!b.is_object()) co_return nlohmann::json::array();
  co_return parsed;
}

// Gives nullopt for every failure, so a caller can simply show the answer without a card.
QCoro::Task<std::optional<nlohmann::json>> proposalCard(AppModel& model, nlohmann::json proposal) {
  const auto engine = model.engine();
  if (!engine) co_return std::nullopt;
  std::string text;
  try {
    // dump throws on a string that is not valid UTF-8, hence its own try before the core is
    // called.
    text = proposal.dump();
  } catch (...) {
    co_return std::nullopt;
  }
  try {
    CoreArgs args{QString::fromStdString(text)};
    const auto answer = co_await engine->group(QStringLiteral("imports"), QStringLiteral("proposal"), std::move(args));
    if (!answer) co_return std::nullopt;
    auto parsed = nlohmann::json::parse(answer->toStdString(), nullptr, false);
    if (!parsed.is_object()) co_return std::nullopt;
    co_return parsed;
  } catch (...) {
    co_return std::nullopt;
  }
}

// Needs a client on the account and throws before anything is sent if there is none. The stop
// token goes on to the client, which runs the job.
QCoro::Task<nlohmann::json> aiChat(AppModel& model, nlohmann::json body, KestrovaClient::AiProgressHandler progress,
                                   std::stop_token stop) {
  const auto client = model.account().client();
  if (!client) throw ServerError::network(L(QStringLiteral("로그인한 뒤 쓸 수 있습니다.")));
  co_return co_await client->aiChat(std::move(body), std::move(progress), stop);
}

// Runs the proposal's steps, then counts how many edits the core gained and folds them into one
// undo entry. An early refusal is returned as a line without touching the model; if the window
// goes away during a wait, the result is an empty string.
QCoro::Task<QString> applyProposal(AppModel& model, nlohmann::json proposal) {
  QPointer<AppModel> self(&model);
  const auto engine = model.engine();
  if (!engine || !model.diagramId()) co_return L(QStringLiteral("열린 다이어그램이 없습니다."));
  if (!model.canEdit()) co_return model.notEditable();
  if (!model.editing()) model.setEditing(true);

  // The step functions are made before any await: this compiler destroys a capturing lambda
  // made inside an awaited call twice.
  // The boxes on show: what the proposal adds keeps clear of them, as an insert from the menu does.
  auto taken = std::make_shared<std::vector<QRectF>>();
  // Connectors are left out, as only boxes have to be kept clear of. Frames are normalized so that
  // one with a negative width or height still covers its real area.
  if (model.scene())
    for (const SceneShape& shape : model.scene()->shapes)
      if (!shape.isConnector) taken->push_back(shape.frame.normalized());
  AiApply::Run run = [self, taken](QString op, CoreEngine::EditArgs args) -> QCoro::Task<std::optional<CoreEngine::Applied>> {
    if (!self) co_return std::nullopt;
    AiApply::placeClear(op, args, *taken);
    // Cleared before each step so that the refusal read afterwards cannot be a message left by an
    // earlier one.
    self->setError(std::nullopt);
    co_return co_await self->run(std::move(op), std::move(args));
  };
  AiApply::Refusal refusal = [self]() -> std::optional<QString> { return self ? self->error() : std::nullopt; };
  AiApply::Busy busy = [self](std::optional<AppModel::Busy> value) {
    if (self) self->setTidying(std::move(value));
  };
  // Must be read before the first step: the difference from the count afterwards is the number of
  // edits made.
  const std::int64_t before = co_await editCount(engine);
  if (!self) co_return QString();
  // Raised only while the steps run; the single undo entry is registered below, once the number of
  // edits is known.
  model.groupingUndo = true;
  const AiApplied outcome =
      co_await applyAiSteps(engine, *model.diagramId(), proposal, std::move(run), std::move(refusal), std::move(busy));
  if (!self) co_return QString();
  model.groupingUndo = false;
  const std::int64_t after = co_await editCount(engine);
  if (!self) co_return QString();
  // With 12 edits before and 15 after, n is 3: the core groups those three and the window
  // registers one undo. With n at 0 no undo is registered.
  const std::int64_t n = after - before;

  const auto reply = proposal.is_object() ? proposal.find("reply") : proposal.end();
  const QString replyText =
      reply != proposal.end() && reply->is_string() ? QString::fromStdString(reply->get<std::string>()) : QString();
  const QString label = L(QStringLiteral("AI: {0}"), replyText.isEmpty() ? L(QStringLiteral("제안")) : replyText.left(labelChars));
  if (n >= 2) {
    try {
      CoreArgs args{n, label};
      co_await engine->group(QStringLiteral("imports"), QStringLiteral("group"), std::move(args));
    } catch (...) {
    }
    if (!self) co_return QString();
    model.registerUndo(label);
  } else if (n == 1) {
    // A single edit needs no group, so it keeps the core's own undo name where there is one.
    const auto& state = model.editState();
    model.registerUndo(state && state->undo ? *state->undo : label);
  }
  std::optional<CoreEngine::EditState> state;
  try {
    // Read again because the steps and the grouping changed the core's history; if the read fails,
    // the model is given an empty state.
    state = co_await engine->editState();
  } catch (...) {
  }
  if (!self) co_return QString();
  model.setEditState(state);
  // The selection and the inspected node belong to the diagram being left, so they are cleared
  // with the switch.
  if (outcome.newDiagram) {
    model.setDiagramId(*outcome.newDiagram);
    model.setSelectedShape(std::nullopt);
    model.setInspectedNode(std::nullopt);
  }

  const QString failedPart = outcome.failed.isEmpty()
                                 ? QString()
                                 : L(QStringLiteral(" · 못 한 것 {0}: {1}"), outcome.failed.size(), outcome.failed.join(QStringLiteral(" / ")));
  QString text = L(QStringLiteral("적용함 — 편집 {0}개(실행 취소 한 번에 되돌림){1}"), n, failedPart);
  if (!outcome.warnings.isEmpty()) text += QStringLiteral(" · ") + outcome.warnings.join(QLatin1Char(' ')).left(warningChars);
  // Only a proposal with failures and no edit at all is shown as an error. With two failed parts
  // and one edit, the line is said as a normal message that lists the failures.
  if (outcome.failed.isEmpty() || n >= 1) {
    model.setError(std::nullopt);
    model.say(text);
  } else {
    model.setError(text);
  }
  co_return text;
}

} // namespace AppModelAi
