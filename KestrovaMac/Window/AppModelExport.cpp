// A diagram or the whole project written out as a picture, a drawing, a markdown document or an
// HTML page: PNG drawn here from the light scene, the rest made by the core's exporter with the
// diagrams' descriptions.
#include "Window/AppModel.h"

#include "Window/AnswerFile.h"
#include "Window/WindowError.h"

#include "KestrovaRender/PreparedScene.h"
#include "KestrovaRender/SceneImage.h"

#include "KestrovaServer/Words.h"

#include <QScopeGuard>

QCoro::Task<void> AppModel::exportAs(QString format, std::optional<QString> diagram) {
  if (!engine_ || !opened_ || exporting_) co_return;
  if (!may(QStringLiteral("print"))) {
    setError(L(QStringLiteral("내보내기는 「인쇄」 권한이 있어야 합니다 — 공유한 사람에게 「인쇄」 권한을 받으세요.")));
    co_return;
  }
  QPointer<AppModel> self(this);
  setExporting(true);
  const auto done = qScopeGuard([self] {
    if (self) self->setExporting(false);
  });
  const auto engine = engine_;
  const auto failed = [self] {
    if (self) self->setError(L(QStringLiteral("내보내지 못했습니다: {0}"), WindowErrors::describe(std::current_exception())));
  };

  if (format == QLatin1String("png")) {
    if (!diagram) co_return;
    std::shared_ptr<const PreparedScene> scene;
    try {
      scene = co_await engine->scene(*diagram, false, view());
    } catch (...) {
      failed();
      co_return;
    }
    if (!self || !scene) co_return;
    // A diagram too large for a double-resolution bitmap is saved at single resolution.
    auto png = SceneImage::png(*scene, 2);
    if (!png) png = SceneImage::png(*scene, 1);
    if (!png) {
      setError(L(QStringLiteral("그림이 너무 큽니다")));
      co_return;
    }
    const auto path = savePanel(AnswerFile::exportName(scene->name, QStringLiteral("png")), AnswerFile::exportType(format));
    if (path) write(*png, *path);
    co_return;
  }

  // The descriptions go with the export; one that cannot be read is left out.
  const QList<QString> ids = diagram ? QList<QString>{*diagram} : docIds_.values();
  QMap<QString, QString> docs;
  for (const QString& id : ids) {
    if (!self || !engine_) break;
    if (auto text = co_await docText(id)) docs.insert(id, *text);
  }
  if (!self || !opened_) co_return;
  if (!diagram) say(L(QStringLiteral("내보내는 중…")));
  CoreEngine::Exported exported;
  try {
    exported = co_await engine->exportDocument(format, diagram, docs, opened_->name);
  } catch (...) {
    failed();
    co_return;
  }
  if (!self) co_return;
  // An answer without its text has nothing to write: no empty file, and no word of success.
  if (!exported.text) {
    setError(L(QStringLiteral("내보내지 못했습니다: {0}"), L(QStringLiteral("내보낼 내용이 오지 않았습니다"))));
    co_return;
  }
  const auto path = savePanel(exported.name, AnswerFile::exportType(format));
  if (path) write(exported.text->toUtf8(), *path);
}
