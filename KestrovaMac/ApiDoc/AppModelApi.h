#pragma once
// What the API document pane asks of a window: the diagram's YAML, reading an edited text into the
// reference page, its line map and colours, showing an operation's shape on the canvas, and
// applying an edited text as ordinary edits with one undo entry. Core failures are never shown:
// each read gives its empty result. Free functions over the window model, so that the model's
// header stays as it is.
#include "ApiDoc/ApiDocModel.h"
#include "Window/AppModel.h"

#include <optional>

namespace AppModelApi {

// Leaves the API document view and brings the canvas back at the operation's or schema's shape.
QCoro::Task<> revealApi(AppModel& model, std::optional<QString> method, std::optional<QString> path,
                        std::optional<QString> schema);
// The current diagram as YAML; none without an engine, a diagram or an answer.
QCoro::Task<std::optional<QString>> apiDocText(AppModel& model);
QCoro::Task<ApiDocRead> apiDocRead(AppModel& model, QString text);
QCoro::Task<QList<ApiDocLine>> apiDocLines(AppModel& model, QString text);
// Flat (start, length, kind) triples in UTF-16 units for the YAML editor.
QCoro::Task<QList<qint32>> yamlTokens(AppModel& model, QString text);
// True when the document is now in the diagram (applied, or nothing had to change).
QCoro::Task<bool> applyApiDoc(AppModel& model, QString text);

} // namespace AppModelApi
