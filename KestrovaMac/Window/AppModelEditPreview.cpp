// The drag preview (the core draws the edit being dragged, newest request wins, one at a time),
// the drag's commit as an ordinary edit, and the line menu's proposals.
#include "Window/AppModel.h"

#include "KestrovaRender/PreparedScene.h"

namespace {
CoreEngine::EditArgs listOf(const nlohmann::json& args) {
  if (!args.is_array()) return {};
  return CoreEngine::EditArgs(args.begin(), args.end());
}
} // namespace

std::shared_ptr<const PreparedScene> AppModel::previewScene() const {
  return preview_.first && preview_.first == scene_ ? preview_.second : nullptr;
}

void AppModel::previewEdit(QString op, nlohmann::json args) {
  previewNext_ = std::make_pair(std::move(op), std::move(args));
  if (previewing_) return; // the running loop takes the newest request when it is free
  previewing_ = true;
  [](QPointer<AppModel> self) -> QCoro::Task<void> {
    while (self) {
      const auto next = std::exchange(self->previewNext_, std::nullopt);
      if (!next || !self->engine_ || !self->diagramId_) break;
      // The scene shown now stands for the canvas: a new scene comes with a new canvas.
      const std::shared_ptr<const PreparedScene> base = self->scene_;
      const std::shared_ptr<CoreEngine> engine = self->engine_;
      std::shared_ptr<const PreparedScene> drawn;
      try {
        drawn = co_await engine->preview(*self->diagramId_, next->first, listOf(next->second), self->shownDark,
                                         self->view());
      } catch (...) {
        // the last preview stays
      }
      if (!self) co_return;
      ++self->previewsDrawn;
      if (drawn && base && self->scene_ == base) {
        self->preview_ = {base, drawn};
        emit self->previewSceneChanged();
      }
    }
    if (!self) co_return;
    self->previewNext_.reset();
    self->previewing_ = false;
  }(QPointer<AppModel>(this));
}

void AppModel::commitEdit(QString op, nlohmann::json args) {
  if (!diagramId_) return;
  previewNext_.reset();
  CoreEngine::EditArgs list{diagramId_->toStdString()};
  for (auto& arg : listOf(args)) list.push_back(std::move(arg));
  [](QPointer<AppModel> self, QString op, CoreEngine::EditArgs list, std::shared_ptr<const PreparedScene> base)
      -> QCoro::Task<void> {
    const auto applied = co_await self->run(std::move(op), std::move(list));
    if (!self || applied) co_return; // a done edit brings a new scene without a preview
    if (self->preview_.first == base) {
      self->preview_ = {};
      emit self->previewSceneChanged(); // the shape goes back to where the model has it
    }
  }(QPointer<AppModel>(this), std::move(op), std::move(list), scene_);
}

std::optional<CoreEngine::LineMenu> AppModel::lineMenu(const QString& shape, std::optional<std::int64_t> bend) {
  if (!engine_ || !diagramId_) return std::nullopt;
  return engine_->lineMenuNow(*diagramId_, shape, bend);
}
