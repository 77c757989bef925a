/*
 * Runs the window's exports, copies, printing and saves as coroutines on the model. An operation
 * asks the engine for a scene or a text, turns it into bytes, and hands them to the save panel,
 * the clipboard or the print hook. Pictures are drawn here from a PreparedScene, while text
 * formats come finished from the engine. paperScene() is the common source for printing,
 * copyImage() and savePNG(). The exporting_ flag belongs to exportAs() alone; the other operations
 * neither test nor set it.
 */
#include "Exports/WindowExport.h"

#include "Edit/EditRules.h"
#include "Edit/SystemClipboard.h"
#include "Window/AnswerFile.h"
#include "Window/AppModel.h"
#include "Window/WindowError.h"
#include "Window/WindowRules.h"

#include "Canvas/ScenePrintView.h"

#include "KestrovaRender/PreparedScene.h"
#include "KestrovaRender/SceneImage.h"

#include "KestrovaServer/Words.h"

#include <QScopeGuard>

// The model (and with it this part) may go at any await: after one, only `self` is touched.

namespace {
// A diagram too large for a double-resolution bitmap is written at single resolution.
std::optional<QByteArray> pngAt2Or1(const PreparedScene& scene) {
  if (auto png = SceneImage::png(scene, 2)) return png;
  // An empty answer here too means there is no picture at all, which exportAs() and savePNG()
  // report as too large.
  return SceneImage::png(scene, 1);
}

// A missing key or a value that is no number gives 0, so the closing message can still be put
// together. A fraction is cut: 12.7 becomes 12.
std::int64_t wholeOr0(const nlohmann::json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_number() ? it->get<std::int64_t>() : 0;
}
} // namespace

WindowExport::WindowExport(AppModel& model) : model_(model) {}

// The signal goes out only on a real change, so setting the same value twice tells listeners
// nothing new.
void WindowExport::setExporting(bool value) {
  if (exporting_ == value) return;
  exporting_ = value;
  emit model_.exportingChanged();
}

QCoro::Task<void> WindowExport::exportAs(QString format, std::optional<QString> diagram) {
  QPointer<AppModel> self(&model_);
  // There is no co_await between this test and setExporting(true), so a second request cannot slip
  // in between them.
  if (!self->engine() || !self->opened() || exporting_) co_return;
  if (!self->may(QStringLiteral("print"))) {
    self->setError(L(QStringLiteral("내보내기는 「인쇄」 권한이 있어야 합니다 — 공유한 사람에게 「인쇄」 권한을 받으세요.")));
    co_return;
  }
  self->setExporting(true);
  // Clears the flag on every way out from here, including the early returns and a failed await. It
  // goes through self because the model may be gone by then.
  const auto done = qScopeGuard([self] {
    if (self) self->setExporting(false);
  });
  // Taken once, so every later call goes to the engine the export began with, even if the model's
  // engine() changes during an await.
  const auto engine = self->engine();
  // Call this only inside a catch block: std::current_exception() supplies the cause that the
  // message names.
  const auto failed = [self] {
    if (self) self->setError(L(QStringLiteral("내보내지 못했습니다: {0}"), WindowErrors::describe(std::current_exception())));
  };

  if (format == QLatin1String("png")) {
    if (!diagram) co_return;
    std::shared_ptr<const PreparedScene> scene;
    try {
      scene = co_await engine->scene(*diagram, false, self->view());
    } catch (...) {
      failed();
      co_return;
    }
    // A null scene that came without an exception ends the export with no message.
    if (!self || !scene) co_return;
    const auto png = pngAt2Or1(*scene);
    if (!png) {
      self->setError(L(QStringLiteral("그림이 너무 큽니다")));
      co_return;
    }
    const auto path =
        self->savePanel(AnswerFile::exportName(scene->name, QStringLiteral("png")), AnswerFile::exportType(format));
    if (path) self->write(*png, *path);
    co_return;
  }

  // The descriptions go with the export; one that cannot be read is left out.
  const QList<QString> ids = diagram ? QList<QString>{*diagram} : self->docIds().values();
  QMap<QString, QString> docs;
  for (const QString& id : ids) {
    // Tested on each turn because the docText() of the turn before was an await, during which the
    // model or its engine may have gone.
    if (!self || !self->engine()) break;
    if (auto text = co_await self->docText(id)) docs.insert(id, *text);
  }
  // The project may have been closed while the descriptions were read, and its name is needed for
  // the export call below.
  if (!self || !self->opened()) co_return;
  if (!diagram) self->say(L(QStringLiteral("내보내는 중…")));
  CoreEngine::Exported exported;
  try {
    exported = co_await engine->exportDocument(format, diagram, docs, self->opened()->name);
  } catch (...) {
    failed();
    co_return;
  }
  if (!self) co_return;
  // An answer without its text has nothing to write: no empty file, and no word of success.
  if (!exported.text) {
    self->setError(L(QStringLiteral("내보내지 못했습니다: {0}"), L(QStringLiteral("내보낼 내용이 오지 않았습니다"))));
    co_return;
  }
  const auto path = self->savePanel(exported.name, AnswerFile::exportType(format));
  if (path) self->write(exported.text->toUtf8(), *path);
}

// A scene that fails to load sets its error here, so callers only have to stop on null. Null also
// comes back, without an error, when there is no engine or no current diagram.
QCoro::Task<std::shared_ptr<const PreparedScene>> WindowExport::paperScene() {
  QPointer<AppModel> self(&model_);
  if (!self->engine() || !self->diagramId()) co_return std::shared_ptr<const PreparedScene>();
  const auto engine = self->engine();
  try {
    co_return co_await engine->scene(*self->diagramId(), false, self->view());
  } catch (...) {
    if (self) self->setError(WindowErrors::describe(std::current_exception()));
  }
  co_return std::shared_ptr<const PreparedScene>();
}

// The permission is tested before a scene is fetched. The print hook is tested after the await,
// just before its use, since it may be unset.
QCoro::Task<void> WindowExport::printDiagram() {
  QPointer<AppModel> self(&model_);
  if (!self->may(QStringLiteral("print"))) co_return;
  const auto scene = co_await self->paperScene();
  if (!self || !scene || !self->asks.print) co_return;
  self->asks.print(*scene, AppModel::printSetup(*scene));
}

// Nothing is awaited in this body, so it works on model_ directly. The path is asked for first, so
// a cancelled panel costs no drawing.
QCoro::Task<void> WindowExport::savePDF(std::shared_ptr<const PreparedScene> scene) {
  if (!scene) co_return;
  const auto path =
      model_.savePanel(WindowRules::safeFileName(scene->name) + QStringLiteral(".pdf"), {QStringLiteral("pdf")});
  if (!path) co_return;
  // The one PDF writer: the page within the largest size a reader opens, nothing written when
  // the page cannot be made.
  const QByteArray pdf = ScenePrintView::pdf(*scene);
  if (pdf.isEmpty()) {
    model_.setError(L(QStringLiteral("PDF 를 만들지 못했습니다")));
    co_return;
  }
  model_.write(pdf, *path);
}

// Gives nullopt both without an engine and when the engine throws. No error is set here, so
// telling the user is left to the caller. model_ is not touched after the await.
QCoro::Task<std::optional<CoreEngine::OpenApi>> WindowExport::openapi(bool wholeProject, bool json) {
  if (!model_.engine()) co_return std::nullopt;
  const auto engine = model_.engine();
  try {
    // Named outside the co_await: g++ 12 destroys a conditional's temporary in one twice.
    std::optional<QString> diagram = wholeProject ? std::nullopt : model_.diagramId();
    auto made = engine->openapi(std::move(diagram), json);
    co_return co_await made;
  } catch (...) {
  }
  co_return std::nullopt;
}

QCoro::Task<void> WindowExport::copyPicture(std::optional<QStringList> ids, bool svg) {
  QPointer<AppModel> self(&model_);
  if (!self->engine() || !self->diagramId()) co_return;
  const auto engine = self->engine();
  // Without ids from the caller, the model's current selection is used.
  const auto text = EditRules::idText(ids ? *ids : self->selectionShapes());
  if (!text) {
    self->setError(L(QStringLiteral("고른 도형이 없습니다")));
    co_return;
  }
  // Stays a null JSON value when the engine throws, sends nothing or sends bytes that do not
  // parse. The is_object() test below then handles all three alike.
  nlohmann::json answer;
  try {
    CoreArgs callArgs{*self->diagramId(), *text, JSONValue(self->view())};
    const auto bytes = co_await engine->group(QStringLiteral("clipboard"), QStringLiteral("selection"), std::move(callArgs));
    if (bytes) answer = nlohmann::json::parse(bytes->constData(), bytes->constData() + bytes->size());
  } catch (...) {
  }
  if (!self) co_return;
  // A PNG copy also stops here when the text is missing, although only the SVG branch puts that
  // text on the clipboard.
  if (!answer.is_object() || !answer.contains("text") || !answer["text"].is_string()) {
    self->setError(L(QStringLiteral("고른 도형이 없습니다")));
    co_return;
  }
  QString kind;
  if (svg) {
    SystemClipboard::putSvg(QString::fromStdString(answer["text"].get<std::string>()));
    kind = QStringLiteral("SVG");
  } else {
    // The clipboard is replaced only once the picture exists: a failed copy keeps what was there.
    std::optional<QByteArray> png;
    try {
      if (answer.contains("scene")) {
        const auto scene = PreparedScene::fromJson(QByteArray::fromStdString(answer["scene"].dump()));
        // Only double resolution is tried for chosen shapes; there is no second attempt at 1 as in
        // pngAt2Or1().
        png = SceneImage::png(scene, 2);
      }
    } catch (...) {
    }
    if (!png) {
      self->setError(L(QStringLiteral("그림을 만들지 못했습니다")));
      co_return;
    }
    SystemClipboard::putPng(*png);
    kind = L(QStringLiteral("그림(PNG)"));
  }
  self->say(L(QStringLiteral("{0} 으로 복사했습니다 — 도형 {1}개, {2}×{3}."), kind, wholeOr0(answer, "shapes"),
              wholeOr0(answer, "width"), wholeOr0(answer, "height")));
}

// Works in two steps: "tables" turns the chosen ids into a description, and that answer is the
// input of "ddl". Between the two awaits only engine and local values are used, so self is first
// tested after both. A failure in either step leaves the clipboard as it was and shows no message.
QCoro::Task<void> WindowExport::copyDdl(std::optional<QStringList> ids) {
  QPointer<AppModel> self(&model_);
  if (!self->engine() || !self->diagramId()) co_return;
  const auto engine = self->engine();
  const auto text = EditRules::idText(ids ? *ids : self->selectionShapes());
  if (!text) co_return;
  std::optional<QByteArray> ddl;
  try {
    CoreArgs chosen{*self->diagramId(), *text};
    const auto tables = co_await engine->group(QStringLiteral("clipboard"), QStringLiteral("tables"), std::move(chosen));
    if (tables) {
      CoreArgs ddlArgs{QString::fromUtf8(*tables)};
      ddl = co_await engine->group(QStringLiteral("clipboard"), QStringLiteral("ddl"), std::move(ddlArgs));
    }
  } catch (...) {
    co_return;
  }
  if (!self || !ddl) co_return;
  SystemClipboard::putText(QString::fromUtf8(*ddl));
  self->say(L(QStringLiteral("DDL 로 복사했습니다")));
}

// Copies the whole current diagram, where copyPicture() takes chosen shapes.
QCoro::Task<void> WindowExport::copyImage() {
  QPointer<AppModel> self(&model_);
  const auto scene = co_await self->paperScene();
  if (!self || !scene) co_return;
  const auto png = pngAt2Or1(*scene);
  if (!png) co_return;
  SystemClipboard::putPng(*png);
  self->say(L(QStringLiteral("그림을 복사했습니다")));
}

QCoro::Task<void> WindowExport::savePNG() {
  QPointer<AppModel> self(&model_);
  const auto scene = co_await self->paperScene();
  if (!self || !scene) co_return;
  const auto png = pngAt2Or1(*scene);
  if (!png) {
    self->setError(L(QStringLiteral("그림이 너무 큽니다")));
    co_return;
  }
  // The panel opens only once the picture exists, so a diagram that is too large is reported
  // before a name is asked for.
  const auto path = self->savePanel(AppModel::pictureFileName(scene->name), {QStringLiteral("png")});
  if (!path) co_return;
  self->write(*png, *path);
}
