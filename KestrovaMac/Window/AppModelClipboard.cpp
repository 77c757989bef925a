// The window's own clip of model elements (copy, cut, paste, duplicate, remove views) and the
// gallery's thumbnails. The copies that leave the window (pictures and DDL on the desktop
// clipboard, the diagram's PNG) are the exports part's (Exports/WindowExport.cpp).
#include "Window/AppModel.h"

#include "Canvas/DiagramCanvas.h"
#include "Edit/EditRules.h"
#include "Window/ThumbPool.h"

#include "KestrovaRender/PreparedScene.h"
#include "KestrovaRender/SceneImage.h"

#include "KestrovaServer/Words.h"

#include <QRegularExpression>

#include <QCoro/QCoroFuture>


using EditRules::idArray;
using EditRules::idText;

bool AppModel::canPaste() const {
  std::optional<QString> type;
  if (scene_) type = scene_->diagramType;
  return ClipRules::canPaste({clip_ ? &*clip_ : nullptr, projectInfoId, canEdit(), editing_, type});
}

// An empty id list is turned into "not given", which makes runOn fall back to the selection. The
// point is used by the paste verbs only, and an unknown verb does nothing.
QCoro::Task<void> AppModel::clipboard(QString verb, QStringList ids, std::optional<QPointF> at) {
  const std::optional<QStringList> given = ids.isEmpty() ? std::nullopt : std::optional(ids);
  if (verb == QLatin1String("copy")) co_await copyTables(given);
  else if (verb == QLatin1String("cut")) co_await cutTables(given);
  else if (verb == QLatin1String("paste")) co_await paste(std::nullopt, at);
  else if (verb == QLatin1String("pasteView")) co_await paste(QStringLiteral("view"), at);
  else if (verb == QLatin1String("pasteCopy")) co_await paste(QStringLiteral("copy"), at);
  else if (verb == QLatin1String("duplicate")) co_await duplicate(given);
  else if (verb == QLatin1String("removeViews")) co_await removeViews(given);
  else if (verb == QLatin1String("png")) co_await copyPicture(given, false);
  else if (verb == QLatin1String("svg")) co_await copyPicture(given, true);
  else if (verb == QLatin1String("ddl")) co_await copyDdl(given);
}

// Shared by copy, cut, duplicate and removing views. Missing ids mean the current selection,
// whereas a given but empty list means no targets and so no edit. An empty result therefore also
// covers having no diagram or no edit runner.
QCoro::Task<std::optional<CoreEngine::Applied>> AppModel::runOn(QString op, std::optional<QStringList> ids) {
  if (!diagramId_) co_return std::nullopt;
  const QStringList targets = ids ? *ids : selectionShapes();
  if (targets.isEmpty() || !edits.run) co_return std::nullopt;
  CoreEngine::EditArgs args{diagramId_->toStdString(), idArray(targets)};
  co_return co_await edits.run(op, std::move(args));
}

QCoro::Task<void> AppModel::copyTables(std::optional<QStringList> ids) {
  QPointer<AppModel> self(this);
  if (!diagramId_ || (ids ? ids->isEmpty() : selectionShapes().isEmpty())) co_return;
  const auto applied = co_await runOn(QStringLiteral("copyTables"), std::move(ids));
  if (!self || !applied) co_return;
  // Here the answer itself is the clip, while cutTables finds it under the "clip" key. An answer
  // that yields no clip is reported as nothing to copy, and the earlier clip stays.
  const auto made = applied->rest ? Clip::of(applied->rest->any()) : std::nullopt;
  if (!made) {
    setError(L(QStringLiteral("복사할 테이블 · 뷰가 없습니다")));
    co_return;
  }
  setClip(made);
  const QString names = made->names().join(QStringLiteral(", "));
  say(made->c4 ? L(QStringLiteral("복사했습니다 — {0} · 붙여넣기 ⌘V (다른 다이어그램에는 같은 요소로, 여기에는 복사본으로)"), names)
               : L(QStringLiteral("복사했습니다 — {0} · 붙여넣기 ⌘V (다른 다이어그램에는 같은 테이블로, 여기에는 복사본으로)"), names));
}

QCoro::Task<void> AppModel::cutTables(std::optional<QStringList> ids) {
  QPointer<AppModel> self(this);
  const auto applied = co_await runOn(QStringLiteral("cutTables"), std::move(ids));
  if (!self || !applied || !applied->rest) co_return;
  const auto rest = applied->rest->any();
  // Without a usable clip in the answer, the clip held so far and the selection are both left as
  // they were.
  if (!rest.is_object() || !rest.contains("clip")) co_return;
  const auto made = Clip::of(rest["clip"]);
  if (!made) co_return;
  setClip(made);
  clearSelection();
  const QString names = made->names().join(QStringLiteral(", "));
  say(made->c4 ? L(QStringLiteral("잘라냈습니다 — {0}. 요소는 모델에 남아 있고, ⌘V 로 원하는 다이어그램에 다시 놓습니다."), names)
               : L(QStringLiteral("잘라냈습니다 — {0}. 테이블은 모델에 남아 있고, ⌘V 로 원하는 다이어그램에 다시 놓습니다."), names));
}

QCoro::Task<void> AppModel::duplicate(std::optional<QStringList> ids) {
  co_await runOn(QStringLiteral("duplicateTables"), std::move(ids));
}

QCoro::Task<void> AppModel::removeViews(std::optional<QStringList> ids) {
  QPointer<AppModel> self(this);
  const auto applied = co_await runOn(QStringLiteral("removeViews"), std::move(ids));
  // The selection is dropped only after the edit went through, so a refused removal keeps it.
  if (self && applied) clearSelection();
}

// A given choice ("view" or "copy") goes straight to the edit; without one, the engine is first
// asked how this clip should be pasted into this diagram.
QCoro::Task<void> AppModel::paste(std::optional<QString> choice, std::optional<QPointF> at) {
  if (!clip_ || !diagramId_ || !engine_) co_return;
  QPointer<AppModel> self(this);
  // Copied before any wait, so that a new clip or a switch to another diagram meanwhile does not
  // change what is pasted or where.
  const Clip taken = *clip_;
  const QString diagram = *diagramId_;
  if (!ClipRules::sameProject(taken.project, projectInfoId)) {
    setError(L(QStringLiteral("다른 프로젝트에서 복사한 것은 붙여넣을 수 없습니다")));
    co_return;
  }
  if (!choice) {
    if (const auto text = idText(taken.ids())) {
      const auto engine = engine_;
      try {
        CoreArgs how{diagram, *text};
        auto asking = engine->group(QStringLiteral("clipboard"), QStringLiteral("pasteHow"), std::move(how));
        const auto answer = co_await asking;
        // When the question fails or brings no answer, choice stays empty and pasteOperation picks
        // the operation for that case.
        if (answer) choice = QString::fromUtf8(*answer);
      } catch (...) {
      }
      if (!self) co_return;
    }
  }
  if (!edits.run) co_return;
  CoreEngine::EditArgs args{diagram.toStdString(), taken.wire, ClipRules::pastePoint(at)};
  co_await edits.run(ClipRules::pasteOperation(choice), std::move(args));
}

// A run of characters that are unsafe in file names becomes a single underscore: "Sales: A/B"
// gives "Sales_ A_B.png", and "a/:*b" gives "a_b.png".
QString AppModel::pictureFileName(const QString& diagramName) {
  static const QRegularExpression unsafe(QStringLiteral(R"([\\/:*?"<>|]+)"));
  return QString(diagramName).replace(unsafe, QStringLiteral("_")) + QStringLiteral(".png");
}

// Looks in the cache first, then fetches the scene and draws it on the pool. The flag gone lets
// the caller call the work off: it is checked before the scene is fetched and handed on to the
// pool.
QCoro::Task<std::optional<QImage>> AppModel::thumbnail(QString diagram, bool dark,
                                                       std::shared_ptr<const std::atomic_bool> gone) {
  // Theme and colours are part of the key, as in "d1|true|" followed by the colours key, so a
  // picture drawn in other colours is not returned.
  const QString key = diagram + QLatin1Char('|') + (dark ? QStringLiteral("true") : QStringLiteral("false")) +
                      QLatin1Char('|') + colorsKey();
  if (auto kept = thumbs.find(key)) co_return kept;
  if (!engine_ || (gone && *gone)) co_return std::nullopt;
  QPointer<AppModel> self(this);
  const auto engine = engine_;
  // Remembered before the first wait, to be compared with the current age once the picture is
  // drawn.
  const std::int64_t age = thumbsAge_;
  std::shared_ptr<const PreparedScene> scene;
  try {
    scene = co_await engine->scene(diagram, dark, view());
  } catch (...) {
    co_return std::nullopt;
  }
  // Drawn off the main thread so that a gallery of thumbnails does not hold up the window.
  auto future = ThumbPool::run([scene] { return SceneImage::thumbnail(*scene, QSizeF(230, 150), 2); }, gone);
  co_await future;
  const auto image = future.result();
  // The picture is still handed back when the model is gone; only the cache, which belongs to the
  // model, is then off limits.
  if (!self || !image) co_return image;
  // A change that landed while it was drawn makes it stale: given, not kept.
  if (age == thumbsAge_) thumbs.insert(key, *image);
  co_return image;
}

// Clearing alone would not be enough: a drawing begun at age 3 would put its old picture back.
// With the age now 4, thumbnail sees the difference and does not store it.
void AppModel::forgetThumbs() {
  thumbs.clear();
  ++thumbsAge_;
}
