// Drawing tools: the palette of the diagram shown, palette clicks, the active tool's hint, and the
// canvas's tool events turned into the core's create requests and run as ordinary edits.
#include "Window/AppModel.h"

#include "Canvas/DiagramCanvas.h"
#include "Edit/EditRules.h"
#include "Window/WindowError.h"
#include "Window/WindowRules.h"

#include "KestrovaServer/Words.h"

#include <QDebug>

QCoro::Task<void> AppModel::loadPalette() {
  if (!canEdit() || !editing_ || !diagramId_ || !engine_) {
    setPalette({});
    paletteKey_.reset();
    co_return;
  }
  if (paletteKey_ == diagramId_ && !palette_.isEmpty()) co_return;
  QPointer<AppModel> self(this);
  const QString diagram = *diagramId_;
  QList<CoreEngine::Tool> tools;
  try {
    tools = co_await engine_->tools(diagram);
  } catch (...) {
  }
  if (!self) co_return;
  setPalette(std::move(tools));
  paletteKey_ = diagram; // an empty palette is asked for again next time
}

void AppModel::paletteClick(const QString& id, int count) {
  const bool active = tool_ && tool_->id == id;
  if (id == QLatin1String("cursor") || (count < 2 && active)) {
    setTool(std::nullopt);
    setToolHint(std::nullopt);
  } else if (count >= 2 && active) {
    auto tool = *tool_;
    tool.sticky = true;
    setTool(std::move(tool));
  } else {
    chooseTool(id, count >= 2);
  }
}

QCoro::Task<void> AppModel::refreshHint() {
  if (!tool_ || !diagramId_ || !engine_) {
    setToolHint(std::nullopt);
    co_return;
  }
  QPointer<AppModel> self(this);
  const ToolState tool = *tool_;
  const auto hint = co_await engine_->toolHint(*diagramId_, tool.id, tool.first);
  if (self && self->tool_ == tool) setToolHint(hint);
}

QCoro::Task<void> AppModel::toolEvent(ToolEvent event) {
  // A person's tool gestures take their turns: the second end of a connector, clicked or reached
  // by a drag while the core still checks the first, must find the first end stored.
  const std::shared_ptr<SerialQueue> chain = toolChain_;
  std::function<QCoro::Task<void>()> job = [self = QPointer<AppModel>(this), event] { return takeToolEvent(self, event); };
  co_await chain->run<void>(std::move(job));
}

QCoro::Task<void> AppModel::takeToolEvent(QPointer<AppModel> self, ToolEvent event) {
  if (self) co_await self->toolEventNow(std::move(event));
}

QCoro::Task<void> AppModel::toolEventNow(ToolEvent event) {
  QPointer<AppModel> self(this);
  const std::optional<ToolState> tool = tool_; // the event works on the tool as it was
  switch (event.kind) {
  case ToolEvent::Place:
  case ToolEvent::Area:
  case ToolEvent::Stroke:
    if (tool && tool->mode == QLatin1String("place"))
      if (auto request = EditRules::createRequest(event, *tool)) co_await make(std::move(*request), *tool);
    co_return;
  case ToolEvent::Drop: {
    if (!canEdit() || !editing_) co_return;
    for (const auto& entry : palette_) {
      if (entry.tool != event.tool) continue;
      if (entry.mode != QLatin1String("place")) break;
      const ToolState dropped{event.tool, entry.mode, entry.area, entry.single, entry.edit, true, std::nullopt, std::nullopt};
      nlohmann::json request = *EditRules::createRequest(event, dropped);
      co_await make(std::move(request), dropped);
      break;
    }
    co_return;
  }
  case ToolEvent::Cancel:
    setTool(std::nullopt);
    setToolHint(std::nullopt);
    co_return;
  case ToolEvent::Shape: break;
  }

  if (!tool || tool->mode != QLatin1String("connect") || !diagramId_ || !engine_) co_return;
  const QString refused = L(QStringLiteral("이 도구로 이을 수 없는 요소입니다 — {0}"), toolHint_.value_or(QString()));
  const QString diagram = *diagramId_;
  const std::shared_ptr<CoreEngine> engine = engine_;
  std::optional<QString> accepted;
  for (const QString& shape : event.shapes) {
    const auto answer = co_await engine->pickToolEnd(diagram, tool->id, tool->first, shape);
    if (!self) co_return;
    if (answer && !answer->isEmpty()) {
      accepted = answer;
      break;
    }
  }
  if (!accepted) {
    say(refused);
    co_return;
  }
  if (tool->single || tool->first) {
    const QString from = tool->single ? *accepted : *tool->first;
    const QPointF at = !tool->single && tool->at && tool->at->size() == 2 ? QPointF((*tool->at)[0], (*tool->at)[1]) : event.point;
    nlohmann::json request = EditRules::connectRequest(*tool, from, *accepted, at);
    co_await make(std::move(request), *tool);
  } else {
    // The first end: kept on the tool, selected, and the hint speaks of the second end.
    auto next = *tool;
    next.first = accepted;
    next.at = QList<double>{WindowRules::roundAway(event.point.x()), WindowRules::roundAway(event.point.y())};
    setTool(std::move(next));
    setSelectedShape(accepted);
    if (!chosenShapes().contains(*accepted)) setChosenShapes({*accepted});
    if (canvas) canvas->select(accepted); // the canvas shows the first end chosen
    co_await refreshHint();
  }
}

QCoro::Task<void> AppModel::make(nlohmann::json request, ToolState tool) {
  QPointer<AppModel> self(this);
  const quint64 choice = toolChoices_;
  if (diagramId_ && engine_) {
    const bool capture = tool.id == QLatin1String("screen-capture");
    if (capture || tool.id == QLatin1String("image")) {
      const nlohmann::json at = request.value("at", nlohmann::json());
      co_await placePicture(at, capture);
    } else {
      std::optional<CoreEngine::EditArgs> answer;
      try {
        answer = co_await engine_->createRequest(*diagramId_, request);
      } catch (...) {
        const QString text = WindowErrors::describe(std::current_exception());
        if (self) {
          qWarning().noquote() << QStringLiteral("[tool] %1: %2").arg(tool.id, text);
          setError(L(QStringLiteral("편집하지 못했습니다 — {0}"), text));
        }
      }
      if (!self) co_return;
      if (answer && !answer->empty() && answer->front().is_string()) {
        const QString op = QString::fromStdString(answer->front().get<std::string>());
        const auto applied = co_await run(op, CoreEngine::EditArgs(answer->begin() + 1, answer->end()));
        if (!self) co_return;
        const std::optional<CoreEngine::Focus> focus = applied ? applied->focus : std::nullopt;
        co_await afterCreate(focus, tool.edit);
      }
    }
    if (!self) co_return;
  }
  afterMake(tool, choice);
}

void AppModel::afterMake(const ToolState& used, quint64 choice) {
  // A tool chosen meanwhile, even the same one again, stays as it was chosen.
  if (!tool_ || tool_->id != used.id || choice != toolChoices_) return;
  if (!used.sticky) {
    setTool(std::nullopt);
    setToolHint(std::nullopt);
    return;
  }
  auto tool = *tool_;
  tool.first.reset();
  tool.at.reset();
  setTool(std::move(tool));
  refreshHint(); // runs on by itself
}
