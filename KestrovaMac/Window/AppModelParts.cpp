// The window model's members that forward to the parts of its subsystems (Window/WindowParts.h):
// callers keep naming the model while the state and the work live in the subsystem's folder. A
// part that was never attached answers as if nothing were there.
#include "Window/AppModel.h"
#include "Window/WindowParts.h"

// Passes calls on the window model to three parts it owns, held in history_, export_ and sheets_.
// An attach method moves each part in and drops the one held before. Every forwarder tests its
// pointer first: without a part, a command ends at once and a question answers false, nullopt or a
// null scene, so callers need no check of their own. Coroutine arguments come by value and are
// moved on, which keeps them alive in the frame while the part works.
void AppModel::attachHistory(std::unique_ptr<WindowHistoryPart> part) { history_ = std::move(part); }

const std::optional<AppModel::Compared>& AppModel::compared() const {
  // The answer is a reference, so the empty case needs an object that outlives the call; a
  // temporary would leave the caller with a dangling reference.
  static const std::optional<Compared> none;
  return history_ ? history_->compared() : none;
}

// Without a history part the value is dropped, and compared() goes on answering nullopt.
void AppModel::setCompared(std::optional<Compared> value) {
  if (history_) history_->setCompared(std::move(value));
}

std::optional<QString> AppModel::historyProject() const { return history_ ? history_->project() : std::nullopt; }

bool AppModel::historyWritable() const { return history_ && history_->writable(); }

QCoro::Task<void> AppModel::openPast(QString projectId, QString name, std::int64_t revision) {
  if (history_) co_await history_->openPast(std::move(projectId), std::move(name), revision);
}

QCoro::Task<void> AppModel::compare(std::optional<std::int64_t> revision, QString label) {
  if (history_) co_await history_->compare(revision, std::move(label));
}

QCoro::Task<void> AppModel::askRestore(std::int64_t revision) {
  if (history_) co_await history_->askRestore(revision);
}

QCoro::Task<bool> AppModel::restore(std::int64_t revision) {
  // The && stops before the await when no part is attached, so the answer is false and nothing is
  // started.
  co_return history_ && co_await history_->restore(revision);
}

void AppModel::attachExport(std::unique_ptr<WindowExportPart> part) { export_ = std::move(part); }

bool AppModel::exporting() const { return export_ && export_->exporting(); }

// The flag lives in the part: with none attached, exporting() stays false even after
// setExporting(true).
void AppModel::setExporting(bool value) {
  if (export_) export_->setExporting(value);
}

QCoro::Task<void> AppModel::exportAs(QString format, std::optional<QString> diagram) {
  if (export_) co_await export_->exportAs(std::move(format), std::move(diagram));
}

QCoro::Task<std::shared_ptr<const PreparedScene>> AppModel::paperScene() {
  // A null pointer means there is no scene to draw on paper, so the caller has to test the result
  // before using it.
  if (!export_) co_return std::shared_ptr<const PreparedScene>();
  co_return co_await export_->paperScene();
}

QCoro::Task<void> AppModel::printDiagram() {
  if (export_) co_await export_->printDiagram();
}

QCoro::Task<void> AppModel::savePDF(std::shared_ptr<const PreparedScene> scene) {
  if (export_) co_await export_->savePDF(std::move(scene));
}

QCoro::Task<std::optional<CoreEngine::OpenApi>> AppModel::openapi(bool wholeProject, bool json) {
  if (!export_) co_return std::nullopt;
  co_return co_await export_->openapi(wholeProject, json);
}

// The optional is passed on as it came, so nullopt and an empty list reach the part as different
// requests.
QCoro::Task<void> AppModel::copyPicture(std::optional<QStringList> ids, bool svg) {
  if (export_) co_await export_->copyPicture(std::move(ids), svg);
}

QCoro::Task<void> AppModel::copyDdl(std::optional<QStringList> ids) {
  if (export_) co_await export_->copyDdl(std::move(ids));
}

QCoro::Task<void> AppModel::copyImage() {
  if (export_) co_await export_->copyImage();
}

QCoro::Task<void> AppModel::savePNG() {
  if (export_) co_await export_->savePNG();
}

void AppModel::attachSheets(std::unique_ptr<WindowSheetsPart> part) { sheets_ = std::move(part); }

QCoro::Task<void> AppModel::openSpec(QString id) {
  if (sheets_) co_await sheets_->openSpec(std::move(id));
}

QCoro::Task<void> AppModel::refreshTableSpec() {
  if (sheets_) co_await sheets_->refreshTableSpec();
}

QCoro::Task<void> AppModel::generateSqlFor(QStringList ids) {
  if (sheets_) co_await sheets_->generateSqlFor(std::move(ids));
}

QCoro::Task<std::optional<JSONValue::Object>> AppModel::generateSql(QStringList tables,
                                                                   std::optional<JSONValue::Object> options) {
  // nullopt here looks the same to the caller as a part that had no answer to give.
  if (!sheets_) co_return std::nullopt;
  co_return co_await sheets_->generateSql(std::move(tables), std::move(options));
}
