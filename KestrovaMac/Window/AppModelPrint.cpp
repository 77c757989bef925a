// Handing the project or its current diagram out of the window: Share, the light paper scene,
// printing, the PDF and the OpenAPI text.
#include "Window/AppModel.h"

#include "Window/WindowError.h"
#include "Window/WindowRules.h"

#include "Canvas/ScenePrintView.h"

#include "KestrovaRender/PreparedScene.h"

#include "KestrovaServer/Words.h"

QCoro::Task<void> AppModel::share() {
  QPointer<AppModel> self(this);
  if (!opened_) co_return;
  if (!opened_->access.contains(QStringLiteral("owner"))) {
    if (opened_->revision) co_return; // only the owner shares a server project
    const bool up = co_await upload();
    if (!self || !up) co_return;
  }
  if (opened_ && opened_->access.contains(QStringLiteral("owner"))) setDialog(QStringLiteral("share"));
}

QCoro::Task<std::shared_ptr<const PreparedScene>> AppModel::paperScene() {
  if (!engine_ || !diagramId_) co_return std::shared_ptr<const PreparedScene>();
  QPointer<AppModel> self(this);
  const auto engine = engine_;
  try {
    co_return co_await engine->scene(*diagramId_, false, view());
  } catch (...) {
    if (self) setError(WindowErrors::describe(std::current_exception()));
  }
  co_return std::shared_ptr<const PreparedScene>();
}

PrintSetup AppModel::printSetup(const PreparedScene& scene) {
  return {scene.name, scene.box, WindowRules::printsLandscape(scene.box)};
}

QCoro::Task<void> AppModel::printDiagram() {
  if (!may(QStringLiteral("print"))) co_return;
  QPointer<AppModel> self(this);
  const auto scene = co_await paperScene();
  if (!self || !scene || !asks.print) co_return;
  asks.print(*scene, printSetup(*scene));
}

QCoro::Task<void> AppModel::savePDF(std::shared_ptr<const PreparedScene> scene) {
  if (!scene) co_return;
  const auto path = savePanel(WindowRules::safeFileName(scene->name) + QStringLiteral(".pdf"), {QStringLiteral("pdf")});
  if (!path) co_return;
  // The one PDF writer: the page within the largest size a reader opens, nothing written when
  // the page cannot be made.
  const QByteArray pdf = ScenePrintView::pdf(*scene);
  if (pdf.isEmpty()) {
    setError(L(QStringLiteral("PDF 를 만들지 못했습니다")));
    co_return;
  }
  write(pdf, *path);
}

QCoro::Task<std::optional<CoreEngine::OpenApi>> AppModel::openapi(bool wholeProject, bool json) {
  if (!engine_) co_return std::nullopt;
  const auto engine = engine_;
  try {
    // Named outside the co_await: g++ 12 destroys a conditional's temporary in one twice.
    std::optional<QString> diagram = wholeProject ? std::nullopt : diagramId_;
    auto made = engine->openapi(std::move(diagram), json);
    co_return co_await made;
  } catch (...) {
  }
  co_return std::nullopt;
}
