#pragma once
// The window's parts that live in subsystem folders (the live channel, imports, history, …) are
// made and attached by the composition root: App/WindowParts.cpp defines attachWindowParts, and
// every AppModel calls it at the end of its construction, so that a model made anywhere (a window,
// a test, a benchmark) carries the same parts while Window/ names none of their headers. A part
// reaches the window only through AppModel's public core and its signals; it lives exactly as long
// as its model. AppModel.h names the parts only by declaration, so that a change here rebuilds
// only the model's forwarders and the parts.
#include "Bridge/CoreEngine.h"
#include "Window/AppModelTypes.h"

#include <QCoro/QCoroTask>

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

class AppModel;
class PreparedScene;

void attachWindowParts(AppModel& model);

// The history of a server project seen from the window (History/WindowHistory).
class WindowHistoryPart {
public:
  virtual ~WindowHistoryPart() = default;
  virtual const std::optional<ComparedRevision>& compared() const = 0;
  // Keeps the comparison and signals the model's comparedChanged when it changed.
  virtual void setCompared(std::optional<ComparedRevision> value) = 0;
  virtual std::optional<QString> project() const = 0;
  virtual bool writable() const = 0;
  virtual QCoro::Task<void> openPast(QString projectId, QString name, std::int64_t revision) = 0;
  virtual QCoro::Task<void> compare(std::optional<std::int64_t> revision, QString label) = 0;
  virtual QCoro::Task<void> askRestore(std::int64_t revision) = 0;
  virtual QCoro::Task<bool> restore(std::int64_t revision) = 0;
};

// What leaves the window as a file or on paper: exports, the paper scene, printing, the PDF and the
// OpenAPI text (Exports/WindowExport).
class WindowExportPart {
public:
  virtual ~WindowExportPart() = default;
  // One export at a time; signals the model's exportingChanged.
  virtual bool exporting() const = 0;
  virtual void setExporting(bool value) = 0;
  virtual QCoro::Task<void> exportAs(QString format, std::optional<QString> diagram) = 0;
  virtual QCoro::Task<std::shared_ptr<const PreparedScene>> paperScene() = 0;
  virtual QCoro::Task<void> printDiagram() = 0;
  virtual QCoro::Task<void> savePDF(std::shared_ptr<const PreparedScene> scene) = 0;
  virtual QCoro::Task<std::optional<CoreEngine::OpenApi>> openapi(bool wholeProject, bool json) = 0;
  // The copies that leave the window for the desktop clipboard, and the diagram's PNG file.
  virtual QCoro::Task<void> copyPicture(std::optional<QStringList> ids, bool svg) = 0;
  virtual QCoro::Task<void> copyDdl(std::optional<QStringList> ids) = 0;
  virtual QCoro::Task<void> copyImage() = 0;
  virtual QCoro::Task<void> savePNG() = 0;
};

// The data of the specification sheets and the SQL generation sheet, asked of the core
// (Forms/WindowSheets); it fills the window's dialog state (tableSpec, fkSpec, generateRequest).
class WindowSheetsPart {
public:
  virtual ~WindowSheetsPart() = default;
  virtual QCoro::Task<void> openSpec(QString id) = 0;
  virtual QCoro::Task<void> refreshTableSpec() = 0;
  virtual QCoro::Task<void> generateSqlFor(QStringList ids) = 0;
  virtual QCoro::Task<std::optional<JSONValue::Object>> generateSql(QStringList tables,
                                                                    std::optional<JSONValue::Object> options) = 0;
};
