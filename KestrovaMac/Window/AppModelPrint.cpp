// Handing the project out of the window: Share, and the page setup of a print job. The paper
// scene, printing, the PDF and the OpenAPI text are the exports part's (Exports/WindowExport.cpp).
#include "Window/AppModel.h"

#include "Window/WindowRules.h"

#include "KestrovaRender/PreparedScene.h"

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

PrintSetup AppModel::printSetup(const PreparedScene& scene) {
  return {scene.name, scene.box, WindowRules::printsLandscape(scene.box)};
}
