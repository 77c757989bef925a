#include "Canvas/SceneViewer.h"

#include "Bridge/LaunchSwitches.h"
#include "Canvas/DiagramCanvas.h"

#include "KestrovaRender/PreparedScene.h"
#include "KestrovaServer/Words.h"

#include <QActionGroup>
#include <QLabel>
#include <QTimer>
#include <QToolBar>

#include <cmath>

std::optional<QString> SceneViewer::scenePath(const LaunchSwitches& switches) {
  if (auto path = switches.value(QStringLiteral("scene")); path && !path->isEmpty()) return path;
  const QString env = qEnvironmentVariable("KESTROVA_SCENE");
  if (!env.isEmpty()) return env;
  return std::nullopt;
}

SceneViewer::Loaded SceneViewer::load(const std::optional<QString>& path) {
  const auto failed = [](const QString& reason) {
    return L(QStringLiteral("다이어그램 장면을 열지 못했습니다 — -scene <경로> 로 실행하세요.\n{0}"), reason);
  };
  if (!path) return failed(L(QStringLiteral("파일이 없습니다.")));
  try {
    return std::make_shared<const PreparedScene>(PreparedScene::fromFile(*path));
  } catch (const std::exception& e) {
    return failed(QString::fromUtf8(e.what()));
  }
}

QString SceneViewer::title(const QString& name, double scale) {
  return name + QStringLiteral(" — ") + QString::number(std::llround(scale * 100)) + u'%';
}

SceneViewer::SceneViewer(Loaded loaded, QWidget* parent) : QMainWindow(parent) {
  resize(1200, 800);
  if (const auto* reason = std::get_if<QString>(&loaded)) {
    auto* label = new QLabel(*reason, this);
    label->setObjectName(QStringLiteral("scene.error"));
    label->setWordWrap(true);
    label->setMargin(20);
    label->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    setCentralWidget(label);
    setWindowTitle(QStringLiteral("Kestrova"));
    return;
  }
  const auto scene = std::get<std::shared_ptr<const PreparedScene>>(loaded);
  canvas_ = new DiagramCanvas(scene, this);
  setCentralWidget(canvas_);
  setWindowTitle(title(scene->name, state_.scale));
  // The published state is taken on a later turn of the event loop, never inside the canvas's
  // own handling, and written only when it differs.
  canvas_->callbacks.onChange = [this, name = scene->name](const DiagramState& published) {
    QTimer::singleShot(0, this, [this, name, published] {
      if (published == state_) return;
      state_ = published;
      setWindowTitle(title(name, state_.scale));
    });
  };

  auto* bar = addToolBar(L(QStringLiteral("보기")));
  bar->setObjectName(QStringLiteral("view.mode"));
  bar->setMovable(false);
  auto* modes = new QActionGroup(bar);
  QAction* flat = bar->addAction(QStringLiteral("2D"));
  flat->setCheckable(true);
  flat->setChecked(true);
  modes->addAction(flat);
  // The table carousel is not built yet; its segment shows where it will be.
  QAction* space = bar->addAction(QStringLiteral("3D"));
  space->setCheckable(true);
  space->setEnabled(false);
  modes->addAction(space);
}
