// Drawing through the core: scenes of diagrams and of edits being dragged, prepared for the
// renderer with their pictures loaded; the geometry of lines and the line menu; the palette.
#include "CoreWorker.h"
#include "JSONWriter.h"

#include "KestrovaRender/PreparedScene.h"
#include "KestrovaRender/SceneFile.h"

#include <QImage>

QByteArray CoreEngine::sceneText(const QString& op, const QString& label, const CoreArgs& args) {
  ScriptContext& s = script();
  JSValueRef answer = callCore(QString(), op, args);
  if (auto error = s.takeError()) throw Failure::script(*error);
  if (!answer) throw Failure::script(label);
  // The core hands a diagram's scene over as UTF-8 bytes, never decoded into a script string on
  // the way; bytes that are not UTF-8 get U+FFFD, as a script string would have.
  if (auto bytes = s.bytesOf(answer)) return bytes->isValidUtf8() ? *std::move(bytes) : QString::fromUtf8(*bytes).toUtf8();
  const auto text = s.text(answer);
  if (!text) throw Failure::script(label);
  return text->toUtf8();
}

std::shared_ptr<const PreparedScene> CoreEngine::preparedWithPictures(const QByteArray& json) {
  return withPictures(std::make_shared<PreparedScene>(PreparedScene::fromJson(json)));
}

std::shared_ptr<const PreparedScene> CoreEngine::withPictures(std::shared_ptr<PreparedScene> prepared) {
  for (const QString& reference : prepared->imageRefs())
    if (!prepared->images.contains(reference))
      if (const auto image = picture(reference)) prepared->images.insert(reference, *image);
  return prepared;
}

std::optional<QImage> CoreEngine::picture(const QString& reference) {
  const QString scheme = QString::fromLatin1(CoreScene::pictureScheme);
  if (!reference.startsWith(scheme)) return std::nullopt;
  const QString key = reference.mid(scheme.size());
  if (const auto hit = pictures_.constFind(key); hit != pictures_.constEnd()) return *hit;

  ScriptContext& s = script();
  // The scene's own call has been checked; a failure here must not become anybody else's.
  const std::optional<QString> before = s.lastError;
  JSValueRef answer = callCore(QString(), QStringLiteral("file"), {key});
  if (s.lastError != before) {
    coreLog(QStringLiteral("picture %1: %2").arg(key, s.lastError.value_or(QString())));
    s.lastError = before;
    return std::nullopt;
  }
  if (!answer) return std::nullopt;
  const auto bytes = s.bytesOf(answer);
  if (!bytes) return std::nullopt;
  const auto inflated = gunzip(*bytes);
  if (!inflated) return std::nullopt;
  QImage image = QImage::fromData(*inflated);
  if (image.isNull()) return std::nullopt;
  pictures_.insert(key, image);
  return image;
}

QCoro::Task<std::shared_ptr<const PreparedScene>> CoreEngine::scene(QString diagram, bool dark, JSONValue::Object view,
                                                                    std::shared_ptr<const PreparedScene> base) {
  // Only a scene the core named can be changed; the core answers whole when it no longer knows it.
  if (base && base->generation.isEmpty()) base.reset();
  auto job = onQueue([this, diagram = std::move(diagram), dark, view = std::move(view), base = std::move(base)] {
    const std::optional<QString> since = base ? std::optional<QString>(base->generation) : std::nullopt;
    QByteArray json = sceneText(QStringLiteral("scene"), QStringLiteral("scene"), {diagram, dark, JSONValue(view), since});
    if (base) {
      // A change that does not fit the scene held (it cannot, unless the core went wrong) is
      // asked for again whole rather than shown as an error.
      const SceneFile file = SceneFile::decode(std::string_view(json.data(), std::size_t(json.size())));
      if (!file.base) return preparedWithPictures(json);
      if (base->mergesWith(file)) return withPictures(std::make_shared<PreparedScene>(PreparedScene::merged(*base, file)));
      json = sceneText(QStringLiteral("scene"), QStringLiteral("scene"), {diagram, dark, JSONValue(view), std::nullopt});
    }
    return preparedWithPictures(json);
  });
  co_return co_await job;
}

QCoro::Task<QByteArray> CoreEngine::sceneDocument(QString diagram, bool dark, JSONValue::Object view) {
  return onQueue([this, diagram = std::move(diagram), dark, view = std::move(view)] {
    return sceneText(QStringLiteral("scene"), QStringLiteral("scene"), {diagram, dark, JSONValue(view)});
  });
}

QCoro::Task<std::shared_ptr<const PreparedScene>> CoreEngine::preview(QString diagram, QString op, EditArgs args,
                                                                      bool dark, JSONValue::Object view) {
  // Written before any queue work, so that arguments the writer refuses never reach the core.
  const QString text = QString::fromUtf8(JSONWriter::write(nlohmann::json(std::move(args))));
  auto job = onQueue([this, diagram = std::move(diagram), op = std::move(op), text, dark, view = std::move(view)] {
    const QByteArray json = sceneText(QStringLiteral("previewPart"), QStringLiteral("preview"),
                                      {diagram, op, text, dark, JSONValue(view)});
    return preparedWithPictures(json);
  });
  co_return co_await job;
}

QCoro::Task<QMap<QString, CoreEngine::Line>> CoreEngine::lines(QString diagram, std::optional<QString> generation) {
  auto job = onQueue([this, diagram = std::move(diagram), generation = std::move(generation)] {
    ScriptContext& s = script();
    JSValueRef answer = callCore(QString(), QStringLiteral("lines"), {diagram, generation});
    if (auto error = s.takeError()) throw Failure::script(*error);
    // An answer of nothing at all (undefined) is no lines, like a missing text.
    const auto text = answer && !JSValueIsUndefined(s.ref(), answer) ? s.text(answer) : std::nullopt;
    return text ? text->toUtf8() : QByteArrayLiteral("{}");
  });
  const QByteArray bytes = co_await job;
  co_return CoreScene::decodeLines(bytes);
}

std::optional<CoreEngine::LineMenu> CoreEngine::lineMenuNow(const QString& diagram, const QString& shape,
                                                           std::optional<std::int64_t> bend,
                                                           std::chrono::milliseconds within) {
  return sync<LineMenu>(QString(), QStringLiteral("lineMenu"), {diagram, shape, bend}, within);
}

QCoro::Task<QList<CoreEngine::Tool>> CoreEngine::tools(QString diagram) {
  auto job = onQueue([this, diagram = std::move(diagram)] { return callForText(QStringLiteral("tools"), {diagram}); });
  const QByteArray bytes = co_await job;
  // Decoded, and the icons drawn, here: off the queue, so other core calls need not wait.
  auto tools = CoreScene::decodeTools(bytes);
  if (!tools) throw Failure::script(QStringLiteral("tools"));
  co_return *std::move(tools);
}

std::optional<QString> CoreEngine::optionalText(const QString& op, const CoreArgs& args) {
  ScriptContext& s = script();
  JSValueRef answer = callCore(QString(), op, args);
  if (s.takeError() || !answer || JSValueIsNull(s.ref(), answer)) return std::nullopt;
  return s.text(answer);
}

QCoro::Task<std::optional<QString>> CoreEngine::toolHint(QString diagram, QString tool, std::optional<QString> first) {
  return onQueue([this, diagram = std::move(diagram), tool = std::move(tool), first = std::move(first)] {
    return optionalText(QStringLiteral("toolHint"), {diagram, tool, first});
  });
}

QCoro::Task<std::optional<QString>> CoreEngine::pickToolEnd(QString diagram, QString tool, std::optional<QString> first,
                                                            QString shape) {
  return onQueue([this, diagram = std::move(diagram), tool = std::move(tool), first = std::move(first),
                  shape = std::move(shape)] {
    return optionalText(QStringLiteral("pickToolEnd"), {diagram, tool, first, shape});
  });
}

QCoro::Task<std::optional<CoreEngine::EditArgs>> CoreEngine::createRequest(QString diagram, nlohmann::json request) {
  const QString text = QString::fromUtf8(JSONWriter::write(request));
  auto job = onQueue([this, diagram = std::move(diagram), text]() -> std::optional<QByteArray> {
    ScriptContext& s = script();
    JSValueRef answer = callCore(QString(), QStringLiteral("createRequest"), {diagram, text});
    if (auto error = s.takeError()) throw Failure::script(*error);
    if (!answer || JSValueIsNull(s.ref(), answer)) return std::nullopt;
    const auto out = s.text(answer);
    if (!out) return std::nullopt;
    return out->toUtf8();
  });
  const std::optional<QByteArray> bytes = co_await job;
  if (!bytes) co_return std::nullopt;
  co_return CoreScene::decodeRequest(*bytes);
}
