// Carrying a project into the core and out of it again, and its undo and saved state.
#include "CoreWorker.h"

QCoro::Task<CoreEngine::Opened> CoreEngine::open(QByteArray data, QString name) {
  // The bytes cross as one Uint8Array over a native copy; the caller's buffer stays its own.
  return json<Opened>(QStringLiteral("open"), {std::move(data), std::move(name)});
}

QCoro::Task<QByteArray> CoreEngine::exportVpp() {
  return onQueue([this] {
    ScriptContext& s = script();
    const QString op = QStringLiteral("exportVpp");
    JSValueRef answer = callCore(QString(), op, {});
    auto bytes = answer ? s.bytesOf(answer) : std::nullopt;
    // Without bytes a pending exception is not claimed here: the next call logs it.
    if (!bytes) throw Failure::script(op);
    if (auto error = s.takeError()) throw Failure::script(*error);
    return *std::move(bytes);
  });
}

QCoro::Task<CoreEngine::EditState> CoreEngine::markSaved() { return json<EditState>(QStringLiteral("markSaved")); }

QCoro::Task<CoreEngine::EditState> CoreEngine::editState() { return json<EditState>(QStringLiteral("editState")); }
