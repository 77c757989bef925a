// Reading a project into the core and switching the window to it, drawing the current diagram
// with newest-wins, revealing shapes, and the lazily loaded model tree.
#include "Window/AppModel.h"

#include "Window/WindowError.h"
#include "Window/WindowRules.h"

#include "KestrovaRender/PreparedScene.h"

QCoro::Task<std::shared_ptr<CoreEngine>> AppModel::readyEngine() {
  if (engine_) co_return std::shared_ptr<CoreEngine>(engine_);
  QPointer<AppModel> self(this);
  // Named, and out of a conditional: g++ 12 destroys temporaries of such co_await expressions twice.
  auto starting = engineStarter ? engineStarter() : CoreEngine::start();
  std::shared_ptr<CoreEngine> made = co_await starting;
  if (!self) co_return made;
  if (!engine_) setEngine(made); // two first reads at once keep the first engine made
  // A copy: QCoro moves from what co_return names, and the window keeps its engine.
  co_return std::shared_ptr<CoreEngine>(engine_);
}

QCoro::Task<bool> AppModel::read(QByteArray bytes, QString id, QString name, std::optional<std::int64_t> revision,
                                 QStringList access, std::optional<std::int64_t> ticket) {
  QPointer<AppModel> self(this);
  auto stale = [&] { return !self || (ticket && !newest(*ticket)); };
  const std::shared_ptr<CoreEngine> engine = co_await readyEngine();
  if (stale()) co_return false;
  // Into the core first: a file the core refuses leaves the window, its working copy and its
  // channel as they were.
  const CoreEngine::Opened read = co_await engine->open(bytes, name);
  if (stale()) co_return false;

  std::optional<QString> infoId;
  try {
    if (const auto text = co_await engine->group(QStringLiteral("clipboard"), QStringLiteral("projectId")))
      infoId = QString::fromUtf8(*text);
  } catch (...) {
  }
  if (stale()) co_return false;
  JSONValue::Object lists;
  try {
    if (const auto text = co_await engine->group(QStringLiteral("forms"), QStringLiteral("lists")))
      if (auto object = JSONValue::objectOf(*text)) lists = std::move(*object);
  } catch (...) {
  }
  if (stale()) co_return false;

  // The same server project read again (a catch-up past the live bound, a reopen after a refused
  // change) keeps the person's place: the diagram in view and edit mode, and with them the
  // description being written.
  const bool again = revision && opened_ && opened_->revision && opened_->id == id;
  const bool keepEditing = again && editing_;
  if (again && !pendingDiagram) pendingDiagram = diagramId_;

  // The switch: nothing below waits until the project is the window's.
  ++switches_;
  dropScratch();
  stopLive();
  projectInfoId = infoId;
  formLists = std::move(lists);
  bool copy = false;
  if (!revision && !id.startsWith(QLatin1String("past:")))
    for (const auto& other : account_.windows)
      if (other && other.data() != this && other->opened() && !other->opened()->revision && other->opened()->id == id)
        copy = true;
  setReadOnlyCopy(copy);
  setPast(pendingPast);
  pendingPast.reset();
  setCompared(std::nullopt);
  OpenedProject project{id,   revision ? name : read.name, revision, access, bytes, read.database, read.models,
                        read.diagrams};
  setOpened(std::move(project));
  setScene(nullptr);
  sceneKey.reset();
  sceneLines.clear();
  setSpace(false);
  setSelectedShape(std::nullopt);
  setDiagramId(WindowRules::firstDiagram(read.diagrams, pendingDiagram));
  pendingDiagram.reset();
  pendingShape.reset();
  setInspectedNode(std::nullopt);
  setInspected(std::nullopt);
  setFound(std::nullopt);
  setTree({});
  setTreeOpen({});
  forgetThumbs();
  setError(std::nullopt);

  // ---- descriptions: which diagrams of the new project have one (AppModelDocs.cpp) ----
  auto docs = refreshDocs();
  co_await docs;
  if (stale()) co_return true;
  // ---- end of descriptions ----

  std::optional<CoreEngine::EditState> state;
  try {
    state = co_await engine->markSaved();
  } catch (...) {
  }
  if (stale()) co_return true;
  setEditState(state);
  setEditing(keepEditing && canEdit());
  startLive();
  remember(id, opened_->name, revision);
  if (!revision && navigator_ == NavigatorTab::projects) setNavigator(NavigatorTab::model);
  co_await loadChildren(std::nullopt);
  co_return true;
}

QCoro::Task<void> AppModel::show(QString diagram, bool dark) {
  if (!engine_ || !opened_) co_return;
  QPointer<AppModel> self(this);
  const QString key = WindowRules::sceneKey(diagram, dark, colorsKey());
  shownDark = dark;
  wantedKey = key;
  if (scene_ && sceneKey == key) co_return;
  const std::shared_ptr<CoreEngine> engine = engine_;
  // The same diagram id may name a diagram of the next project: a read in between drops this.
  const std::int64_t readAt = switches_;
  std::shared_ptr<const PreparedScene> drawn;
  try {
    // The scene shown goes along: when the core still knows it, only what changed comes back.
    auto drawing = engine->scene(diagram, dark, view(), scene_);
    drawn = co_await drawing;
  } catch (...) {
    const auto failure = std::current_exception();
    if (self && wantedKey == key) setError(WindowErrors::describe(failure));
    co_return;
  }
  if (!self) co_return;
  QMap<QString, CoreEngine::Line> lines;
  try {
    auto lining = engine->lines(diagram, drawn->generation.isEmpty() ? std::nullopt : std::optional(drawn->generation));
    lines = co_await lining;
  } catch (...) {
  }
  if (!self) co_return;
  if (diagramId_ != diagram || wantedKey != key || switches_ != readAt) co_return;
  sceneKey = key;
  sceneLines = std::move(lines);
  setScene(std::move(drawn));
  setError(std::nullopt);
}

void AppModel::redrawScene() {
  sceneKey.reset();
  if (diagramId_) show(*diagramId_, shownDark);
}

void AppModel::reveal(const QString& diagram, const QString& shape) {
  setSpace(false);
  if (diagramId_ == diagram && scene_) {
    emit revealShape(shape, true);
    return;
  }
  pendingShape = std::make_pair(shape, true);
  setDiagramId(diagram);
}

QCoro::Task<void> AppModel::loadChildren(std::optional<QString> key) {
  if (!engine_ || !opened_) co_return;
  const QString slot = key.value_or(QString());
  if (tree_.contains(slot)) co_return;
  QPointer<AppModel> self(this);
  const std::shared_ptr<CoreEngine> engine = engine_;
  QList<CoreEngine::TreeRow> rows;
  try {
    rows = co_await engine->children(key);
  } catch (...) {
  }
  if (!self) co_return;
  auto tree = tree_;
  tree.insert(slot, rows);
  setTree(std::move(tree));
}

void AppModel::toggle(const QString& key) {
  auto open = treeOpen_;
  if (open.remove(key)) {
    setTreeOpen(std::move(open));
    return;
  }
  open.insert(key);
  setTreeOpen(std::move(open));
  loadChildren(key);
}

QCoro::Task<void> AppModel::expandTree() {
  if (!engine_) co_return;
  QPointer<AppModel> self(this);
  const std::shared_ptr<CoreEngine> engine = engine_;
  QList<QString> keys;
  try {
    keys = co_await engine->expanded();
  } catch (...) {
  }
  if (!self) co_return;
  for (const QString& key : keys) {
    co_await loadChildren(key);
    if (!self) co_return;
  }
  setTreeOpen(QSet<QString>(keys.begin(), keys.end()));
}
