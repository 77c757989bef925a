// Choosing a drawing tool and inserting one element at a point or at the centre of the view.
#include "Window/AppModel.h"

#include "Window/WindowRules.h"

#include "KestrovaRender/PreparedScene.h"

void AppModel::chooseTool(const QString& id, bool sticky) {
  ++toolChoices_;
  if (canEdit() && editing_) {
    for (const auto& entry : palette_) {
      if (entry.tool != id) continue;
      if (entry.mode == QLatin1String("pick")) break;
      setTool(ToolState{id, entry.mode, entry.area, entry.single, entry.edit, sticky, std::nullopt, std::nullopt});
      if (engine_ && diagramId_) {
        QPointer<AppModel> self(this);
        [](QPointer<AppModel> self, std::shared_ptr<CoreEngine> engine, QString diagram, QString tool) -> QCoro::Task<void> {
          const auto hint = co_await engine->toolHint(diagram, tool, std::nullopt);
          if (self && self->tool() && self->tool()->id == tool) self->setToolHint(hint);
        }(self, engine_, *diagramId_, id);
      }
      return;
    }
  }
  setTool(std::nullopt);
  setToolHint(std::nullopt);
}

QCoro::Task<void> AppModel::insert(QString kind, std::optional<QPointF> at) {
  if (!diagramId_) co_return;
  const QString diagram = *diagramId_;
  QPointF point;
  if (at) {
    point = *at;
  } else {
    if (!canvasView || !scene_) co_return;
    point = WindowRules::visibleCentre(scene_->box, canvasView->seen, canvasView->scale, canvasView->tx, canvasView->ty);
    // From the menu nobody chose the spot: keep the new element off the ones already there.
    std::vector<QRectF> taken;
    for (const SceneShape& shape : scene_->shapes)
      if (!shape.isConnector) taken.push_back(shape.frame.normalized());
    const QSizeF size = kind == QLatin1String("note") ? QSizeF(200, 80) : QSizeF(160, 60);
    point = WindowRules::freeCentre(point, size, taken);
  }
  if (!engine_ || !edits.run) co_return;
  QPointer<AppModel> self(this);
  const auto engine = engine_;
  std::optional<CoreEngine::EditArgs> request;
  try {
    nlohmann::json arguments = {{"kind", kind.toStdString()},
                                {"at", {WindowRules::roundAway(point.x()), WindowRules::roundAway(point.y())}}};
    request = co_await engine->createRequest(diagram, std::move(arguments));
  } catch (...) {
    co_return;
  }
  if (!self || !request || request->empty() || !request->front().is_string()) co_return;
  const QString op = QString::fromStdString(request->front().get<std::string>());
  CoreEngine::EditArgs rest(request->begin() + 1, request->end());
  // --- main window: what the insert menu made opens for its name (a note: its text), as after a
  // palette tool.
  auto running = edits.run(op, std::move(rest));
  const std::optional<CoreEngine::Applied> applied = co_await running;
  if (!self || !applied) co_return;
  auto naming = afterCreate(applied->focus, kind == QLatin1String("note") ? QStringLiteral("text") : QStringLiteral("name"));
  co_await naming;
  // --- end main window
}
