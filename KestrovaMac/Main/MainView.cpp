#include "Main/MainView.h"

#include "Main/AppCommands.h"
#include "Main/DiagramPane.h"
#include "Main/InspectorFollow.h"
#include "Main/MainRules.h"
#include "Main/MainToolbar.h"

#include "Docs/DocColumn.h"
#include "Docs/DocPane.h"
#include "Docs/MermaidPicture.h"

#include "Main/LeftColumns.h"
#include "Views/TrailingColumn.h"

#include "Window/AppModel.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QMenuBar>
#include <QMimeData>
#include <QPointer>
#include <QTimer>

#include <cmath>

MainView::MainView(AppModel& model, QMainWindow& window, std::optional<QString> local, MainHooks given)
    : QWidget(&window), hooks(std::move(given)), model_(model), window_(window), local_(std::move(local)) {
  setObjectName(QStringLiteral("main"));
  setAcceptDrops(true);
  row_ = new QHBoxLayout(this);
  row_->setContentsMargins(0, 0, 0, 0);
  row_->setSpacing(0);
  pane_ = new DiagramPane(model, hooks, this);
  row_->addWidget(pane_, 1);
  // The description beside the diagram, and the separate description window beside this one.
  doc_ = new DocColumn(model, false, this);
  row_->addWidget(doc_);
  model.window = &window;
  model.docWindowMaker = &DocColumn::makeWindow;
  // Descriptions draw the mermaid code the core lays out as pictures.
  DocPane::setCodeOverrideMaker([](AppModel& m) { return std::optional<MdCodeOverride>(MermaidPicture::codeOverride(m)); });
  // A window with content of its own (the document window's) places the view itself.
  if (!window.centralWidget()) window.setCentralWidget(this);
  toolbar_ = new MainToolbar(model, hooks, &window);
  window.addToolBar(Qt::TopToolBarArea, toolbar_);
  window.setUnifiedTitleAndToolBarOnMac(true);

  new InspectorFollow(model, this);
  watchFlags();
  // One turn later, never inside the action that changed the flags; undo and redo read the edit
  // state, which the flags leave out.
  connect(&model, &AppModel::menuStateChanged, this, [this] { menus_(); });
  connect(&model, &AppModel::editStateChanged, this, [this] { menus_(); });
  for (auto signal : {&AppModel::openedChanged, &AppModel::diagramIdChanged, &AppModel::pastChanged,
                      &AppModel::editStateChanged /* the modified mark */})
    connect(&model, signal, this, &MainView::refreshTitle);
  connect(&model.account(), &WindowAccount::clientChanged, this, &MainView::refreshTitle);
  connect(&model, &AppModel::selectionChanged, this, &MainView::openSelection);
  // Each change presents only what it set: a sheet closed and another asked for within one turn
  // would otherwise present the new one twice.
  connect(&model, &AppModel::dialogChanged, this, [this] {
    QTimer::singleShot(0, this, [this, wanted = model_.dialog()] {
      if (model_.dialog() == wanted) presentDialog();
    });
  });
  // The SQL generation sheet belongs to its request: each new request shows a new sheet.
  connect(&model, &AppModel::generateRequestChanged, this, [this] {
    QTimer::singleShot(0, this, [this, wanted = model_.generateRequest()] {
      const auto it = hooks.sheets.find(QStringLiteral("generateSql"));
      if (wanted && model_.generateRequest() == wanted && it != hooks.sheets.end()) it.value()(&window_, model_);
    });
  });
  // The columns beside the canvas change what room the left ones have.
  for (auto signal : {&AppModel::inspectorShownChanged, &AppModel::inspectorWidthChanged, &AppModel::docShownChanged,
                      &AppModel::docWidthChanged, &AppModel::openedChanged, &AppModel::diagramIdChanged})
    connect(&model, signal, this, [this] { fit_(); });
  model.refreshMenuState();
  rebuildMenus();
  refreshTitle();
}

void MainView::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  fitColumns();
}

namespace {
// The least width the canvas keeps in a narrow window: the left columns narrow and fold first.
constexpr int leastCanvas = 380;
} // namespace

void MainView::fitColumns() {
  auto* left = qobject_cast<LeftColumns*>(leading_);
  auto* doc = qobject_cast<DocColumn*>(doc_);
  auto* inspector = qobject_cast<TrailingColumn*>(trailing_);
  // The columns on the right narrow (the description first) when the canvas would otherwise get
  // less than its least width beside the folded left columns.
  const bool docShown = doc && !doc->isHidden(), inspectorShown = inspector && !inspector->isHidden();
  const int inspectorFrame = inspectorShown ? inspector->frame() : 0;
  const MainRules::RightWidths chosen{docShown ? int(model_.docWidth()) : 0,
                                      inspectorShown ? int(std::lround(model_.inspectorWidth())) : 0};
  const int folded = (left ? left->foldedWidth() : 0) + inspectorFrame;
  const MainRules::RightWidths least{DocColumn::least, inspector ? inspector->least() : 0};
  const auto widths = MainRules::rightWidths(width() - leastCanvas - folded, chosen, least);
  // The window may be made as narrow as the columns at their least widths allow: the fixed widths
  // they have now would otherwise hold it wide before they could narrow.
  setMinimumWidth(folded + (docShown ? std::min(least.doc, chosen.doc) : 0) +
                  (inspectorShown ? std::min(least.inspector, chosen.inspector) : 0) + pane_->minimumSizeHint().width());
  if (doc) doc->setCap(docShown && widths.doc < chosen.doc ? std::optional<int>(widths.doc) : std::nullopt);
  if (inspector)
    inspector->setCap(inspectorShown && widths.inspector < chosen.inspector ? std::optional<int>(widths.inspector) : std::nullopt);
  // The left columns take what the right ones leave (their new widths are laid out later).
  if (left) left->setRoom(std::max(0, width() - widths.doc - widths.inspector - inspectorFrame - leastCanvas));
}

void MainView::setLeading(QWidget* columns) {
  if (leading_) leading_->deleteLater();
  leading_ = columns;
  if (columns) row_->insertWidget(0, columns);
  fitColumns();
}

void MainView::setTrailing(QWidget* columns) {
  if (trailing_) trailing_->deleteLater();
  trailing_ = columns;
  if (columns) row_->addWidget(columns);
  fitColumns();
}

MainView::~MainView() {
  // The window stays when the view goes (signing out shows the sign-in view in it).
  delete toolbar_.data();
  window_.menuBar()->clear();
}

void MainView::setHealth(const ServerHealth& health) { toolbar_->setHealth(health); }

// Every change the flags depend on schedules one comparison; menuState is written only when the
// flags differ, so the menu bar is rebuilt only then.
void MainView::watchFlags() {
  auto later = [this] { flags_(); };
  for (auto signal : {&AppModel::openedChanged, &AppModel::pastChanged, &AppModel::readOnlyCopyChanged,
                      &AppModel::sceneChanged, &AppModel::spaceChanged, &AppModel::busyChanged, &AppModel::exportingChanged,
                      &AppModel::inspectorShownChanged, &AppModel::editingChanged, &AppModel::aiChatShownChanged,
                      &AppModel::selectedShapeChanged, &AppModel::diagramIdChanged, &AppModel::editStateChanged,
                      &AppModel::clipChanged /* edit commands: paste follows the clip */})
    connect(&model_, signal, this, later);
  for (auto signal : {&WindowAccount::clientChanged, &WindowAccount::recentChanged, &WindowAccount::listsChanged,
                      &WindowAccount::colorsChanged, &WindowAccount::commentsChanged})
    connect(&model_.account(), signal, this, later);
}

void MainView::refreshFlags() { model_.refreshMenuState(); }

void MainView::rebuildMenus() {
  AppCommands::build(*window_.menuBar(), model_, model_.menuState(), hooks, &window_);
}

QString MainView::subtitle() const {
  const auto client = model_.account().client();
  std::optional<Member> member;
  if (client) member = client->session().member;
  std::optional<std::int64_t> past;
  if (model_.past()) past = model_.past()->revision;
  return MainRules::subtitle(model_.opened() ? &*model_.opened() : nullptr, model_.diagramId(), past, member);
}

void MainView::refreshTitle() {
  const QString title = MainRules::title(model_.opened() ? &*model_.opened() : nullptr);
  const QString sub = subtitle();
  // "[*]" shows the window system's modified mark while a local document has unsaved edits.
  const QString marked = title + QStringLiteral("[*]");
  window_.setWindowTitle(sub.isEmpty() ? marked : marked + QStringLiteral(" — ") + sub);
  window_.setWindowModified(model_.hasUnsavedEdits());
}

void MainView::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  if (started_) return;
  started_ = true;
  QPointer<MainView> self(this);
  if (hooks.checkHealth) hooks.checkHealth();
  if (local_)
    model_.openLocal(*local_);
  else if (hooks.refresh)
    hooks.refresh();
}

void MainView::openSelection() {
  const auto& selection = model_.selection();
  if (!selection) return;
  const auto& opened = model_.opened();
  if (selection->startsWith(QLatin1String("local:"))) {
    const QString path = selection->mid(6);
    if (opened && opened->id == path) return;
    model_.openLocal(path);
    return;
  }
  const QString id = *selection;
  if (opened && opened->id == id && !opened->gone) return;
  QString name = id;
  bool found = false;
  for (const auto& p : model_.account().projects)
    if (!found && p.projectId == id) {
      name = p.name;
      found = true;
    }
  for (const auto& s : model_.account().shared)
    if (!found && s.projectId == id) {
      name = s.name;
      found = true;
    }
  for (const auto& r : model_.account().recent())
    if (!found && r.id == id) {
      name = r.name;
      found = true;
    }
  model_.open(id, name);
}

void MainView::presentDialog() {
  const auto& dialog = model_.dialog();
  if (!dialog) return;
  // An identity with a payload ("renameDiagram:<id>") is presented by the sheet of its case.
  const QString id = dialog->section(QLatin1Char(':'), 0, 0);
  const auto it = hooks.sheets.find(hooks.sheets.contains(*dialog) ? *dialog : id);
  if (it == hooks.sheets.end()) {
    model_.setDialog(std::nullopt);
    return;
  }
  it.value()(&window_, model_);
}

std::optional<QString> MainView::droppedProject(const QList<QUrl>& urls) {
  for (const QUrl& url : urls) {
    if (!url.isLocalFile()) continue;
    const QString ext = QFileInfo(url.toLocalFile()).suffix().toLower();
    if (ext == u"vpp" || ext == u"kest" || ext == u"erwin") return url.toLocalFile();
  }
  return std::nullopt;
}

void MainView::dragEnterEvent(QDragEnterEvent* e) {
  if (e->mimeData()->hasUrls() && droppedProject(e->mimeData()->urls())) e->acceptProposedAction();
}

void MainView::dropEvent(QDropEvent* e) {
  const auto path = e->mimeData()->hasUrls() ? droppedProject(e->mimeData()->urls()) : std::nullopt;
  if (!path) {
    e->ignore();
    return;
  }
  e->acceptProposedAction();
  model_.openFile(*path);
}
