#pragma once
// The plain types the window model's members take and answer, kept out of its header so that it
// stays about the model; AppModel names each one as its own (AppModel::Busy, AppModel::TableSpec, …).
#include "Bridge/CoreEngine.h"
#include "Bridge/JSONValue.h"
#include "Edit/ScreenCapture.h"

#include <nlohmann/json.hpp>

#include <QCoro/QCoroTask>

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <cstdint>
#include <functional>
#include <optional>

class QWidget;

// The past revision the current diagram is compared with, and its name as the user chose it.
struct ComparedRevision {
  std::int64_t revision = 0;
  QString label;
  bool operator==(const ComparedRevision&) const = default;
};

struct WindowMadeProject {
  QString id;
  QString name;
};

struct WindowMadeKey {
  nlohmann::json key;
  QString secret;
};

struct WindowCanvasView {
  QRectF seen;
  double scale = 1;
  double tx = 0;
  double ty = 0;
};

struct WindowBusy {
  QString text;
  QDateTime since;
  bool operator==(const WindowBusy&) const = default;
};

struct WindowServerAlert {
  QUuid id;
  QString what;
  bool signIn = false;
  QString mode;
  std::optional<QString> center;
  QString layout;
};

struct WindowFormatChoices {
  QList<QPair<QString, QList<int>>> named;
  QList<QList<int>> palette;
  QList<QList<double>> styles;
  QList<double> weights;
  QList<int> sizes;
};

struct WindowFillNow {
  QList<int> rgb;
  int see = 0;
};

struct WindowLineNow {
  QList<int> rgb;
  double weight = 1.0;
  int style = 1;
  bool line = false;
};

struct WindowFontNow {
  int size = 11;
  bool bold = false;
  bool italic = false;
  QList<int> rgb;
};

struct WindowTableSpec {
  QString id;
  JSONValue::Object data;
  bool operator==(const WindowTableSpec&) const = default;
};

struct WindowGenerateRequest {
  QUuid id;
  QStringList tables;
  bool operator==(const WindowGenerateRequest&) const = default;
};

struct WindowPendingRename {
  QString shape;
  QString text;
  std::function<void(const QString&)> commit;
};

struct WindowCommandHooks {
  // Refreshes the inspector in place of the model's own inspect() (tests count or narrow it).
  std::function<QCoro::Task<void>()> inspect;
  // Answers the destructive alert in place of the window's message box (tests).
  std::function<bool(const QString& message, const QString& action)> confirm;
  // A screen capture; empty: the desktop portal.
  std::function<QCoro::Task<ScreenCapture::Result>()> capture;
  // The quick editor for an inline form, hosted on the canvas; empty: none is shown.
  std::function<QWidget*(const JSONValue::Object& form, const QList<CoreEngine::Columns::TypeOption>& types,
                         std::function<void()> close)>
      inlineEditor;
};
