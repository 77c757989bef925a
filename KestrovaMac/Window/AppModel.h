#pragma once
// The model of one document window: the project it holds, the diagram it shows with its prepared
// scene, the column layout, notices and errors, and every command of the window. It lives on the
// main thread; views read its fields and redraw on its change signals. Observed fields signal only
// real changes, except those whose type has no equality (opened, scene, found, palette, engine),
// which signal on every assignment.
//
// Methods are spread over files by concern, each section naming its file; the subsystems' state and
// work live in their folders, in parts and hooks that App/WindowParts.cpp attaches
// (Window/WindowParts.h, AppModelParts.cpp), so that this header names none of their headers.
//
// Coroutines hold the model through a QPointer and check it after every co_await: a window that
// closed meanwhile is never touched. Opens take a ticket from `opening`; only the newest open may
// change the window.
#include "Window/AppModelTypes.h"
#include "Window/DiagramColors.h"
#include "Window/MenuFlags.h"
#include "Window/RecentFile.h"
#include "Window/ThumbCache.h"
#include "Window/WindowAccount.h"
#include "Window/WindowHooks.h"
#include "Window/WindowTarget.h"

#include "Edit/EditTarget.h"
#include "Edit/FormatApply.h"
#include "Edit/OpenedProject.h"
#include "Edit/SerialQueue.h"
#include "Edit/ToolState.h"
#include "Edit/WindowClip.h"

#include "Canvas/DiagramState.h"
#include "Bridge/CoreEngine.h"

#include <QCoro/QCoroTask>

#include <QHash>
#include <QImage>
#include <QWidget>
#include <QMap>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class DiagramCanvas;
struct MdBlock;
class PreparedScene;
class WindowExportPart;
class WindowHistoryPart;
class WindowSheetsPart;
class QUndoStack;

class AppModel : public QObject {
  Q_OBJECT
public:
  enum class RibbonTab { project, diagram, tools };
  enum class NavigatorTab { projects, model, find };
  enum class InspectorTab { element, diagrams, properties, shape };

  // Reads the layout from QSettings and nothing else: no engine, channel or task starts.
  explicit AppModel(WindowAccount& account, QObject* parent = nullptr);
  ~AppModel() override;

  WindowAccount& account() const { return account_; }
  WindowAsks asks;
  EditLink edits;
  // Starts the live channel of a server project; empty: server projects open without one.
  std::function<std::shared_ptr<WindowLive>(const LiveStart&)> liveStarter;
  // Starts the window's core; empty: CoreEngine::start().
  std::function<QCoro::Task<std::shared_ptr<CoreEngine>>()> engineStarter;

  // ---- Observed fields ----
  const std::optional<OpenedProject>& opened() const { return opened_; }
  void setOpened(std::optional<OpenedProject> value);
  bool readOnlyCopy() const { return readOnlyCopy_; }
  void setReadOnlyCopy(bool value);
  const std::optional<QString>& selection() const { return selection_; }
  void setSelection(std::optional<QString> value);
  const std::optional<PastRevision>& past() const { return past_; }
  void setPast(std::optional<PastRevision> value);

  const std::optional<QString>& diagramId() const { return diagramId_; }
  void setDiagramId(std::optional<QString> value);
  const std::optional<QString>& selectedShape() const { return selectedShape_; }
  void setSelectedShape(std::optional<QString> value);
  const std::optional<QString>& inspectedNode() const { return inspectedNode_; }
  void setInspectedNode(std::optional<QString> value);
  const std::optional<CoreEngine::Inspected>& inspected() const { return inspected_; }
  void setInspected(std::optional<CoreEngine::Inspected> value);

  const std::shared_ptr<const PreparedScene>& scene() const { return scene_; }
  void setScene(std::shared_ptr<const PreparedScene> value);
  bool space() const { return space_; }
  void setSpace(bool value);
  // The API document pane stands in the canvas's place while this is on (class diagrams).
  bool apiDoc() const { return apiDoc_; }
  void setApiDoc(bool value);
  int zoom() const { return zoom_; }
  void setZoom(int value);

  const QMap<QString, QList<CoreEngine::TreeRow>>& tree() const { return tree_; }
  void setTree(QMap<QString, QList<CoreEngine::TreeRow>> value);
  const QSet<QString>& treeOpen() const { return treeOpen_; }
  void setTreeOpen(QSet<QString> value);
  const QString& findQuery() const { return findQuery_; }
  void setFindQuery(QString value);
  const std::optional<CoreEngine::Found>& found() const { return found_; }
  void setFound(std::optional<CoreEngine::Found> value);

  // The column layout; the four switches are written to QSettings on every assignment, the
  // widths only by keepColumnWidths().
  bool navigatorShown() const { return navigatorShown_; }
  void setNavigatorShown(bool value);
  bool listShown() const { return listShown_; }
  void setListShown(bool value);
  bool inspectorShown() const { return inspectorShown_; }
  void setInspectorShown(bool value);
  bool listByModel() const { return listByModel_; }
  void setListByModel(bool value);
  double navigatorWidth() const { return navigatorWidth_; }
  void setNavigatorWidth(double value);
  double listWidth() const { return listWidth_; }
  void setListWidth(double value);
  double inspectorWidth() const { return inspectorWidth_; }
  void setInspectorWidth(double value);
  double docWidth() const { return docWidth_; }
  void setDocWidth(double value);
  void keepColumnWidths();
  enum class Columns { all, automatic, doubleColumn, detailOnly };
  void setColumns(Columns columns);
  NavigatorTab navigator() const { return navigator_; }
  void setNavigator(NavigatorTab value);
  RibbonTab ribbonTab() const { return ribbonTab_; }
  void setRibbonTab(RibbonTab value);
  InspectorTab inspectorTab() const { return inspectorTab_; }
  void setInspectorTab(InspectorTab value);

  // The sheet over the window by its identity text ("share", "importApi", ...).
  const std::optional<QString>& dialog() const { return dialog_; }
  void setDialog(std::optional<QString> value);
  bool aiChatShown() const { return aiChatShown_; }
  void setAiChatShown(bool value);
  const MenuFlags& menuState() const { return menuState_; }
  void setMenuState(MenuFlags value);

  const QList<CoreEngine::Tool>& palette() const { return palette_; }
  void setPalette(QList<CoreEngine::Tool> value);
  const std::optional<ToolState>& tool() const { return tool_; }
  void setTool(std::optional<ToolState> value);
  const std::optional<QString>& toolHint() const { return toolHint_; }
  void setToolHint(std::optional<QString> value);

  bool editing() const { return editing_; }
  void setEditing(bool value);
  const std::shared_ptr<CoreEngine>& engine() const { return engine_; }
  void setEngine(std::shared_ptr<CoreEngine> value);
  const std::optional<CoreEngine::EditState>& editState() const { return editState_; }
  void setEditState(std::optional<CoreEngine::EditState> value);

  const QList<WindowPeer>& peers() const { return peers_; }
  void setPeers(QList<WindowPeer> value);
  const std::optional<QString>& liveState() const { return liveState_; }
  void setLiveState(std::optional<QString> value);

  const std::optional<QString>& notice() const { return notice_; }
  void setNotice(std::optional<QString> value);
  const std::optional<QString>& error() const { return error_; }
  void setError(std::optional<QString> value);
  bool busy() const { return busy_; }
  void setBusy(bool value);
  bool exporting() const;
  void setExporting(bool value);
  const std::optional<QString>& lastWritten() const { return lastWritten_; }
  void setLastWritten(std::optional<QString> value);

  // ---- Plain fields (never signal) ----
  std::optional<QString> pendingDiagram;
  std::optional<WorkingCopy> scratch;
  std::optional<PastRevision> pendingPast;
  std::int64_t opening = 0;
  std::optional<QString> projectInfoId;
  QHash<QString, QString> saveTargets; // project id → the file Save writes without asking
  QHash<QString, QString> kestFiles;   // server project id → the .kest file it came from
  QMap<QString, CoreEngine::Line> sceneLines;
  std::optional<QString> canvasDiagram;
  std::optional<QString> sceneKey;
  std::optional<QString> wantedKey;
  bool shownDark = false;
  std::optional<QPointF> pointer;
  JSONValue::Object formLists;
  std::optional<std::pair<QString, bool>> pendingShape;
  std::shared_ptr<WindowLive> live;
  const QStringList& chosenShapes() const { return chosenShapes_; }
  void setChosenShapes(QStringList value); // sends presence when it changed
  // The pointer moved over the canvas (none: it left): kept, and sent as presence.
  void pointerMoved(std::optional<QPointF> at);

  // ---- Derived ----
  // The shapes that count as selected: chosenShapes when it holds several and the selected one.
  QStringList selectionShapes() const;
  QString colorsKey() const;
  // The drawing options handed to the core with every scene.
  JSONValue::Object view() const;
  bool may(const QString& right) const;
  bool canEdit() const;
  bool canShare() const;
  MenuFlags menuFlags() const;
  // Copies menuFlags() into menuState when it differs (the window's watcher calls it).
  void refreshMenuState();
  static const QStringList& ownerAccess();

  // A transient notice: cleared three seconds later unless replaced.
  void say(const QString& text);

  // ---- Opening (AppModelOpen.cpp) ----
  QCoro::Task<void> open(QString projectId, QString name);
  // The same once the window may be replaced (open() asks first).
  QCoro::Task<void> download(QString projectId, QString name);
  QCoro::Task<void> openLocal(QString path);
  QCoro::Task<void> openBytesAsPast(QByteArray bytes, PastRevision past);
  QCoro::Task<void> openFile(QString path);
  QCoro::Task<void> openKest(QString path);
  void chooseFile();
  void reopen(const RecentFile& entry);
  // Closing the project (or the window, or signing out): with unsaved local edits the view is
  // asked first; false when the user kept the project (cancelled, or the save did not happen).
  QCoro::Task<bool> closeProject();
  // Whether unsaved local edits would be lost.
  bool hasUnsavedEdits() const;
  // The server says the open project is not there for the member any more: the window keeps what
  // it shows, without rights and without its live channel, and says why.
  void loseProject();
  // Before anything replaces the window's project: with unsaved local edits the view is asked
  // (save, discard or cancel); false when the project stays.
  QCoro::Task<bool> mayReplace();
  // Called by the model-file import; the ERwin import (Imports/) installs it.
  std::function<QCoro::Task<void>(QString path)> openErwin;
  // Whether an edit asked of the window now is refused (an import runs whose edits must not
  // interleave with others); empty: never.
  std::function<bool()> editsRefused;

  // ---- Reading and showing (AppModelShow.cpp) ----
  QCoro::Task<std::shared_ptr<CoreEngine>> readyEngine();
  QCoro::Task<void> show(QString diagram, bool dark);
  void redrawScene();
  void reveal(const QString& diagram, const QString& shape);
  QCoro::Task<void> loadChildren(std::optional<QString> key);
  void toggle(const QString& key);
  QCoro::Task<void> expandTree();

  // ---- History: forwarded to the history part (History/WindowHistory.cpp) ----
  using Compared = ComparedRevision;
  const std::optional<Compared>& compared() const;
  void setCompared(std::optional<Compared> value);
  std::optional<QString> historyProject() const;
  bool historyWritable() const;
  QCoro::Task<void> openPast(QString projectId, QString name, std::int64_t revision);
  QCoro::Task<void> compare(std::optional<std::int64_t> revision, QString label);
  QCoro::Task<void> askRestore(std::int64_t revision);
  QCoro::Task<bool> restore(std::int64_t revision);

  // ---- Recent files (AppModelRecent.cpp) ----
  void remember(const QString& id, const QString& name, std::optional<std::int64_t> revision);
  void forget(const QString& id);
  void clearRecent();
  void togglePin(const QString& id);
  QList<RecentFile> shownRecent() const;
  static WindowTarget newWindowTarget(const RecentFile& entry);
  // The target that opens the current project in a new window; none for a new project.
  std::optional<WindowTarget> newWindowTarget(std::optional<QString> diagram) const;

  // ---- Files (AppModelFiles.cpp) ----
  QCoro::Task<void> save();
  QCoro::Task<void> saveCopy();
  QCoro::Task<bool> upload();
  QCoro::Task<void> saveToOwn();
  std::optional<QString> savePanel(const QString& name, const QStringList& extensions, const QString& folder = {});
  // An export's bytes: on failure the system's text alone.
  bool write(const QByteArray& data, const QString& path);
  // A project file: through QSaveFile, the old file whole until the new one is complete.
  bool writeFile(const QByteArray& data, const QString& path);

  // ---- New projects and diagrams (AppModelNew.cpp) ----
  // A new project made on the server and kept as the member's own; none when that failed (the
  // reason is the window's error).
  using MadeProject = WindowMadeProject;
  QCoro::Task<std::optional<MadeProject>> makeProject(QString name, int database, QString model, QString diagram);
  // A new project made and opened in this window.
  QCoro::Task<void> newProject(QString name, int database, QString model, QString diagram);
  QCoro::Task<std::optional<JSONValue::Object>> newDiagramInfo();
  QCoro::Task<bool> newDiagram(JSONValue::Object description);
  QCoro::Task<std::optional<JSONValue::Object>> readImport(QString function, QString text);
  QCoro::Task<std::optional<JSONValue::Object>> projectDatabases();

  // ---- Sharing (AppModelPrint.cpp); printing, PDF, OpenAPI and exports forwarded to the exports
  // part (Exports/WindowExport.cpp) ----
  QCoro::Task<void> share();
  QCoro::Task<std::shared_ptr<const PreparedScene>> paperScene();
  QCoro::Task<void> printDiagram();
  QCoro::Task<void> savePDF(std::shared_ptr<const PreparedScene> scene);
  static PrintSetup printSetup(const PreparedScene& scene);
  QCoro::Task<std::optional<CoreEngine::OpenApi>> openapi(bool wholeProject, bool json);
  QCoro::Task<void> exportAs(QString format, std::optional<QString> diagram);

  // ---- Find and theme (AppModelFind.cpp) ----
  QCoro::Task<void> runFind();
  QCoro::Task<std::optional<JSONValue::Array>> parsedParameters(QString op, QString first, QString second);
  void cycleTheme();
  std::optional<QString> colorScheme() const;
  static QString words(std::exception_ptr error);

  // ---- Personal API keys (defined by the account subsystem, Account/AppModelApiKeys.cpp) ----
  // A new key pair whose public half the server registers; the token (prefix, key id, ".", the
  // private scalar) is handed back once and kept nowhere. Throws ServerError.
  using MadeKey = WindowMadeKey;
  QCoro::Task<MadeKey> makeApiKey(QString name, QString scope, std::optional<QStringList> projects,
                                  std::optional<int> days);

  // ---- Tools (AppModelTools.cpp) ----
  void chooseTool(const QString& id, bool sticky);
  // kind at a diagram point, or, without one, at the centre of the canvas's visible part
  // (`canvasView`, set by the canvas when it is attached).
  QCoro::Task<void> insert(QString kind, std::optional<QPointF> at);
  using CanvasView = WindowCanvasView;
  std::optional<CanvasView> canvasView;

  // ==== Diagram order, the add-operation-or-import command, descriptions ====
  // (AppModelOrder.cpp, AppModelDocs.cpp)
  // The project's diagrams as the diagram list shows them: grouped by model path (listByModel)
  // or by type, the groups' lists joined; empty without a project.
  QList<CoreEngine::DiagramInfo> orderedDiagrams() const;
  // In edit mode with a class or an interface selected: a new operation on it, renamed in place.
  // Otherwise the OpenAPI/Swagger import sheet.
  QCoro::Task<void> optionShiftO();
  // The diagrams that have a description; signals only when the set changes.
  const QSet<QString>& docIds() const { return docIds_; }
  // Raised by every refreshDocs(), so that open description views load again.
  int docTick() const { return docTick_; }
  // Asks the core which diagrams have a description (none without a project or engine), then
  // raises docTick. Runs after a project is read and after every change applied to the core.
  QCoro::Task<void> refreshDocs();

  // The description pane beside the diagram, and the separate description window (a top-level
  // widget the model owns while it is open; made by docWindowMaker, placed beside `window`).
  bool docShown() const { return docShown_; }
  void setDocShown(bool value);
  bool docWindowShown() const { return docWindowShown_; }
  const std::optional<QString>& docWindowPin() const { return docWindowPin_; }
  void setDocWindowPin(std::optional<QString> value);
  QWidget* docWindow() const { return docWindow_.data(); }
  QPointer<QWidget> window;
  std::function<QWidget*(AppModel& model)> docWindowMaker;

  // Shows, moves or hides the description of a diagram (the current one when none is given).
  void toggleDoc(std::optional<QString> id);
  // Opens the description window, or brings it to the front.
  void openDocWindow();
  // Makes the diagram of that name (exact first, then regardless of case) the current one.
  bool openDiagramNamed(const QString& name);
  // The texts of descriptions: defined, and described, by the docs subsystem
  // (Docs/AppModelDocTexts.cpp).
  QCoro::Task<std::optional<QString>> docText(QString id);
  QCoro::Task<QList<MdBlock>> docBlocks(QString text);
  QCoro::Task<std::optional<std::optional<QString>>> comparedDoc(QString id);
  QCoro::Task<QList<std::pair<QString, QString>>> docDiff(QString before, QString after);
  QCoro::Task<bool> saveDoc(QString id, QString text);
  static std::optional<QString> unpack(const QByteArray& data);
  static std::optional<nlohmann::json> packDoc(const QString& text, bool* tooLarge = nullptr);
signals:
  void docIdsChanged();
  void docTickChanged();
  void docShownChanged();
  void docWindowShownChanged();
  void docWindowPinChanged();

private:
  void docWindowClosed();
  void setDocWindowShown(bool value);
  QSet<QString> docIds_;
  int docTick_ = 0;
  bool docShown_ = false;
  bool docWindowShown_ = false;
  std::optional<QString> docWindowPin_;
  QPointer<QWidget> docWindow_;

public:
  // ==== Automatic arrangement and format queries ==== (AppModelArrange.cpp, AppModelFormatQueries.cpp)
  // A long server computation that covers the diagram: what is done and since when.
  using Busy = WindowBusy;
  // An arrangement that failed for a reason the user can act on, with what it takes to run it again.
  using ServerAlert = WindowServerAlert;
  // The kinds of shape an arrangement can be centred on.
  static const QSet<QString>& arranged();
  bool canArrange(const QString& mode) const;
  std::optional<QString> centerCandidate() const;
  std::optional<QString> c4Hub() const;
  QString shapeName(const QString& id) const;
  static std::optional<bool> serverTrouble(std::exception_ptr error);
  // Arranges the diagram shown (the `arrange` hook runs this); reports through error, a notice or
  // serverAlert, never throws.
  QCoro::Task<void> arrangeShown(QString mode, std::optional<QString> center, QString layout);
  const std::optional<Busy>& tidying() const { return tidying_; }
  void setTidying(std::optional<Busy> value);
  const std::optional<ServerAlert>& serverAlert() const { return serverAlert_; }
  void setServerAlert(std::optional<ServerAlert> value);

  // The format sheet's targets and its four questions to the core; each answers fixed fallbacks
  // when anything goes wrong.
  using FormatChoices = WindowFormatChoices;
  using FillNow = WindowFillNow;
  using LineNow = WindowLineNow;
  using FontNow = WindowFontNow;
  QStringList formatTargets() const;
  QCoro::Task<FormatChoices> formatColors();
  QCoro::Task<FillNow> fillOf(QString shape);
  QCoro::Task<LineNow> lineOf(QString shape);
  QCoro::Task<FontNow> fontOf(QString shape);

signals:
  void tidyingChanged();
  void serverAlertChanged();

private:
  std::optional<Busy> tidying_;
  std::optional<ServerAlert> serverAlert_;

public:
  // ==== Edit commands ==== AppModelClipboard.cpp, AppModelPicture.cpp, AppModelShapeMenu.cpp,
  // AppModelDelete.cpp, AppModelFormat.cpp, Forms/WindowSheets.cpp (specification and SQL sheets),
  // AppModelInline.cpp (rename, inline editor and columns).
  using Clip = WindowClip;
  using TableSpec = WindowTableSpec;
  using GenerateRequest = WindowGenerateRequest;
  using PendingRename = WindowPendingRename;
  // What the commands need of the edit pipeline and the view besides edits.run; each may be empty.
  using CommandHooks = WindowCommandHooks;
  CommandHooks commandHooks;

  const std::optional<Clip>& clip() const { return clip_; }
  void setClip(std::optional<Clip> value);
  const std::optional<TableSpec>& tableSpec() const { return tableSpec_; }
  void setTableSpec(std::optional<TableSpec> value);
  int tableSpecTab() const { return tableSpecTab_; }
  void setTableSpecTab(int value);
  const std::optional<CoreEngine::FkSpec>& fkSpec() const { return fkSpec_; }
  void setFkSpec(std::optional<CoreEngine::FkSpec> value);
  const std::optional<GenerateRequest>& generateRequest() const { return generateRequest_; }
  void setGenerateRequest(std::optional<GenerateRequest> value);
  const std::optional<QString>& chosenColumn() const { return chosenColumn_; }
  void setChosenColumn(std::optional<QString> value);
  // The canvas showing the current diagram; canvasReady hands it a waiting rename.
  QPointer<DiagramCanvas> canvas;
  void canvasReady(DiagramCanvas* canvas);
  std::optional<PendingRename> pendingRename;
  // The dialect the database settings sheet hands to the DDL import sheet, which takes it once.
  std::optional<QString> importDialect;
  // Diagram thumbnails by diagram, appearance and drawing options; emptied whenever the project
  // or its model changes, so that a thumbnail never shows a diagram as it was.
  ThumbCache thumbs;
  void forgetThumbs();

  // The warning alert with a destructive action button and "취소": true only for the action.
  bool confirm(const QString& message, const QString& action);

  bool canPaste() const;
  QCoro::Task<void> clipboard(QString verb, QStringList ids, std::optional<QPointF> at);
  QCoro::Task<void> copyTables(std::optional<QStringList> ids);
  QCoro::Task<void> cutTables(std::optional<QStringList> ids);
  QCoro::Task<void> duplicate(std::optional<QStringList> ids);
  QCoro::Task<void> removeViews(std::optional<QStringList> ids);
  QCoro::Task<void> paste(std::optional<QString> choice, std::optional<QPointF> at);
  QCoro::Task<void> copyPicture(std::optional<QStringList> ids, bool svg);
  QCoro::Task<void> copyDdl(std::optional<QStringList> ids);
  QCoro::Task<void> copyImage();
  QCoro::Task<void> savePNG();
  // Drawn on the shared thumbnail threads; none, without drawing, once `gone` is set (the card
  // that asked has left).
  QCoro::Task<std::optional<QImage>> thumbnail(QString diagram, bool dark,
                                               std::shared_ptr<const std::atomic_bool> gone = {});
  // Safe file name of a diagram's picture.
  static QString pictureFileName(const QString& diagramName);

  QCoro::Task<void> placePicture(nlohmann::json at, bool capture);

  std::optional<JSONValue::Object> shapeMenu(const QString& shape);
  QCoro::Task<void> shapeAction(QString action, QString shape, JSONValue::Object args);
  // The automatic arrangement; set by the arrangement subsystem.
  std::function<QCoro::Task<void>(QString mode, std::optional<QString> center, QString layout)> arrange;

  QCoro::Task<void> deleteSelection();
  QCoro::Task<void> deleteShapes(QStringList ids);
  QCoro::Task<void> deleteDiagram(QString diagram, bool elements);
  QCoro::Task<void> deleteModel(QString id, QString name);
  // The diagram delete's question: the core's, then the names going and staying.
  static QString diagramDeleteMessage(const CoreEngine::DiagramDeletePlan& plan);

  QCoro::Task<void> applyFormat(QStringList targets, std::optional<FormatApply::Fill> fill,
                                std::optional<FormatApply::Line> line, std::optional<FormatApply::Font> font);
  void toggleEditing();
  QCoro::Task<bool> renameDiagram(QString diagram, QString name);

  // The form answer of a "forms" or "clipboard" call as a JSON object; none for anything else.
  QCoro::Task<std::optional<JSONValue::Object>> formObject(QString group, QString op, CoreArgs args);
  QCoro::Task<void> openSpec(QString id);
  QCoro::Task<void> refreshTableSpec();
  QCoro::Task<void> generateSqlFor(QStringList ids);
  QCoro::Task<std::optional<JSONValue::Object>> generateSql(QStringList tables, std::optional<JSONValue::Object> options);

  QCoro::Task<void> beginRename(QString shape);
  QCoro::Task<void> inlineAt(QString shape, QPointF at);
  void showInline(const QString& shape, const JSONValue::Object& form);
  QCoro::Task<void> newMember(QString shape, QString node, QString op, QString list);
  QCoro::Task<void> updateColumn(QString column, JSONValue::Object changes);
  QCoro::Task<void> addColumn(QString table);
  QCoro::Task<void> deleteColumn(CoreEngine::Columns::Column column);
  QCoro::Task<void> newColumn(QString shape);
  QCoro::Task<void> afterCreate(std::optional<CoreEngine::Focus> focus, std::optional<QString> edit);
  void showInInspector(const QString& shape);

signals:
  void clipChanged();
  void tableSpecChanged();
  void tableSpecTabChanged();
  void fkSpecChanged();
  void generateRequestChanged();
  void chosenColumnChanged();

private:
  QCoro::Task<std::optional<CoreEngine::Applied>> runOn(QString op, std::optional<QStringList> ids);
  void clearSelection();
  // How a plan's run ended: every step ran (or was skipped), an edit stopped it, or a condition
  // test failed (its error shown).
  enum class StepsEnd { done, editStopped, failed };
  QCoro::Task<StepsEnd> runSteps(QList<CoreEngine::DeletePlan::Step> steps);
  // The core's delete plan for the shapes, its question, then its steps; true when all ran.
  QCoro::Task<bool> deleteByPlan(QStringList shapes);
  // The element a shape of the diagram shown stands for; none when it cannot be inspected.
  QCoro::Task<std::optional<CoreEngine::Inspected::Element>> shapeElement(QString shape);
  QCoro::Task<std::int64_t> editCount();
  // The edits of `body` as one undo entry under `label`; a body answering false ends it ungrouped.
  QCoro::Task<void> grouped(QString label, std::function<QCoro::Task<bool>()> body);
  QCoro::Task<QSet<QString>> memberRows(QString node, QString list);
  // Renames the node when the committed text differs from `old` (any text when there is none).
  std::function<void(const QString&)> renameCommit(QString node, std::optional<QString> old);

  std::optional<Clip> clip_;
  std::optional<TableSpec> tableSpec_;
  int tableSpecTab_ = 0;
  std::optional<CoreEngine::FkSpec> fkSpec_;
  std::optional<GenerateRequest> generateRequest_;
  std::optional<QString> chosenColumn_;
  std::int64_t thumbsAge_ = 0; // raised by forgetThumbs(): a thumbnail drawn before it is not kept

public:
signals:
  void openedChanged();
  void readOnlyCopyChanged();
  void selectionChanged();
  void pastChanged();
  void diagramIdChanged();
  void selectedShapeChanged();
  void inspectedNodeChanged();
  void inspectedChanged();
  void sceneChanged();
  void spaceChanged();
  void apiDocChanged();
  void zoomChanged();
  void treeChanged();
  void treeOpenChanged();
  void findQueryChanged();
  // The find command: the find tab's field takes the keyboard.
  void findWanted();
  void foundChanged();
  void navigatorShownChanged();
  void listShownChanged();
  void inspectorShownChanged();
  void listByModelChanged();
  void navigatorWidthChanged();
  void listWidthChanged();
  void inspectorWidthChanged();
  void docWidthChanged();
  void navigatorChanged();
  void ribbonTabChanged();
  void inspectorTabChanged();
  void dialogChanged();
  void aiChatShownChanged();
  void menuStateChanged();
  void paletteChanged();
  void toolChanged();
  void toolHintChanged();
  void editingChanged();
  void engineChanged();
  void editStateChanged();
  void peersChanged();
  void liveStateChanged();
  void noticeChanged();
  void errorChanged();
  void busyChanged();
  void exportingChanged();
  void lastWrittenChanged();
  void comparedChanged();
  // The canvas reveals the shape (it shows the diagram already), or ends an in-place rename.
  void revealShape(const QString& shape, bool go);
  void endRename();

private:
  template <class T>
  void assign(T& field, T value, void (AppModel::*changed)());
  template <class T>
  void assignAlways(T& field, T value, void (AppModel::*changed)());

  // Reads the bytes into the core and, when that worked and the ticket (if any) is still the
  // newest, switches the window to the project. Throws the engine's or the core's failure.
  // Answers false when a newer open took over meanwhile.
  QCoro::Task<bool> read(QByteArray bytes, QString id, QString name, std::optional<std::int64_t> revision,
                         QStringList access, std::optional<std::int64_t> ticket);
  void dropScratch();
  void stopLive();
  void startLive();
  void sendPresence();
  // Whether the open holding `ticket` is still the newest: only the newest reports or changes
  // the window.
  bool newest(std::int64_t ticket) const { return ticket == opening; }
  // Busy while an open that set it runs (Window/OpenBusy.h).
  class OpenBusy;
  int opensBusy_ = 0;
  QCoro::Task<bool> saveVpp(QString path);
  QCoro::Task<bool> saveKest(QString path);
  // By the extension: .kest (any case) the server-signed file, anything else the project file.
  QCoro::Task<bool> saveAs(QString path);
  QCoro::Task<void> savedHere();
  QCoro::Task<void> settled();

  WindowAccount& account_;
  std::int64_t switches_ = 0; // raised by every read that switched the window to a project

  std::optional<OpenedProject> opened_;
  bool readOnlyCopy_ = false;
  std::optional<QString> selection_;
  std::optional<PastRevision> past_;
  std::optional<QString> diagramId_;
  std::optional<QString> selectedShape_;
  std::optional<QString> inspectedNode_;
  std::optional<CoreEngine::Inspected> inspected_;
  std::shared_ptr<const PreparedScene> scene_;
  bool space_ = false;
  bool apiDoc_ = false;
  int zoom_ = 100;
  QMap<QString, QList<CoreEngine::TreeRow>> tree_;
  QSet<QString> treeOpen_;
  QString findQuery_;
  std::optional<CoreEngine::Found> found_;
  bool navigatorShown_ = true;
  bool listShown_ = true;
  bool inspectorShown_ = false;
  bool listByModel_ = false;
  double navigatorWidth_ = 270;
  double listWidth_ = 300;
  double inspectorWidth_ = 320;
  double docWidth_ = 420;
  NavigatorTab navigator_ = NavigatorTab::projects;
  RibbonTab ribbonTab_ = RibbonTab::project;
  InspectorTab inspectorTab_ = InspectorTab::element;
  std::optional<QString> dialog_;
  bool aiChatShown_ = false;
  MenuFlags menuState_;
  QList<CoreEngine::Tool> palette_;
  std::optional<ToolState> tool_;
  std::optional<QString> toolHint_;
  bool editing_ = false;
  std::shared_ptr<CoreEngine> engine_;
  std::optional<CoreEngine::EditState> editState_;
  QList<WindowPeer> peers_;
  std::optional<QString> liveState_;
  std::optional<QString> notice_;
  std::optional<QString> error_;
  bool busy_ = false;
  std::optional<QString> lastWritten_;
  QStringList chosenShapes_;

  // ==== Edit pipeline (AppModelEdit*.cpp, Edit/): edits, answers, undo, live changes, previews,
  // drawing tools. Every change of the model goes through run(): the edit queue, the server, then
  // the core on the apply chain in revision order.
public:
  int editsPending() const { return editsPending_; }
  std::exception_ptr editFailure; // the raw error of the last failed edit; never cleared here
  bool groupingUndo = false;      // while set, a finished edit registers no undo entry
  QString notEditable() const;
  // The hooks the commands call (wired in AppModelOpen.cpp).
  EditLink editLink();

  // One edit: none when it was refused, failed, or its revision already came in live.
  QCoro::Task<std::optional<CoreEngine::Applied>> run(QString op, CoreEngine::EditArgs args);
  // The same for sheets: switches edit mode on first when the window may edit.
  QCoro::Task<std::optional<CoreEngine::Applied>> runForDialog(QString op, CoreEngine::EditArgs args);
  // The server moved further on than the live channel replays: new edits are refused with `text`,
  // those under way end, then the project is read again keeping the diagram and edit mode
  // (AppModelReload.cpp).
  QCoro::Task<void> reload(QString text);
  bool reloading() const { return reloading_.has_value(); }
  QCoro::Task<std::optional<CoreEngine::Applied>> enqueue(std::function<QCoro::Task<std::optional<CoreEngine::Applied>>()> job);
  QCoro::Task<void> enqueueStep(std::function<QCoro::Task<void>()> job);
  // The server project of the next edit; with create, the working copy is uploaded when needed.
  QCoro::Task<std::optional<EditTarget>> editTarget(bool create);
  // An own answer (adopt: an undo or redo step's) into the core, in revision order with the live
  // channel when the target is the live project. None when it was not applied here.
  QCoro::Task<std::optional<CoreEngine::Applied>> applyOwn(QByteArray answer, EditTarget target, bool adopt = false);
  // Appends a job to the apply chain and returns at once.
  void inOrder(std::function<QCoro::Task<void>()> job);
  // Another member's change (rows), applied on the apply chain; false when the core refused it.
  QCoro::Task<bool> remoteChange(QByteArray rows, std::int64_t revision, QString channelProject,
                                 std::optional<QString> name, std::optional<QString> label);
  // Brings everything shown in line with the core after a change.
  QCoro::Task<void> changed(bool model, std::optional<QList<CoreEngine::DiagramInfo>> diagrams,
                            std::optional<std::int64_t> models, std::optional<CoreEngine::EditState> state,
                            std::optional<CoreEngine::Focus> focus);
  QCoro::Task<void> inspect();
  const std::optional<CoreEngine::Columns>& columnsOf() const { return columnsOf_; }
  void setColumnsOf(std::optional<CoreEngine::Columns> value);
  const std::optional<JSONValue::Object>& form() const { return form_; }
  void setForm(std::optional<JSONValue::Object> value);

  // Undo and redo: the stack mirrors the core's history, one entry per undoable change.
  QUndoStack& undoStack();
  void registerUndo(const QString& label);
  void undoAction();
  void redoAction();
  QCoro::Task<void> stepBack(bool forward);

  // Drag preview (newest wins) and the line menu.
  void previewEdit(QString op, nlohmann::json args);
  void commitEdit(QString op, nlohmann::json args);
  std::optional<CoreEngine::LineMenu> lineMenu(const QString& shape, std::optional<std::int64_t> bend);
  // The preview of the drag under way, for the scene shown now; null otherwise.
  std::shared_ptr<const PreparedScene> previewScene() const;
  int previewsDrawn = 0; // previews the core prepared

  // Drawing tools.
  QCoro::Task<void> loadPalette();
  void paletteClick(const QString& id, int count);
  QCoro::Task<void> toolEvent(ToolEvent event);

signals:
  void editsPendingChanged();
  void columnsOfChanged();
  void formChanged();
  void previewSceneChanged();

private:
  void setEditsPending(int value);
  QCoro::Task<std::optional<CoreEngine::Applied>> editJob(QString op, CoreEngine::EditArgs args);
  QCoro::Task<void> stepJob(bool forward);
  // One tool event after the ones before it have been handled (toolEvent queues it).
  QCoro::Task<void> toolEventNow(ToolEvent event);
  static QCoro::Task<void> takeToolEvent(QPointer<AppModel> self, ToolEvent event);
  QCoro::Task<void> make(nlohmann::json request, ToolState tool);
  QCoro::Task<void> refreshHint();
  void afterMake(const ToolState& tool, quint64 choice);
  void raiseRevision(const EditTarget& target, std::int64_t revision);
  // The window no longer matches the server: a bound project is opened again from the server, a
  // working copy is dropped so that the next edit uploads the core's project afresh.
  QCoro::Task<void> reconcile(EditTarget target);
  void clearStaleUndo();

  int editsPending_ = 0;
  std::optional<QString> reloading_; // the notice that refuses edits while the project is read again
  std::shared_ptr<SerialQueue> editChain_ = SerialQueue::make();
  std::shared_ptr<SerialQueue> applyChain_ = SerialQueue::make();
  std::shared_ptr<SerialQueue> toolChain_ = SerialQueue::make(); // tool events, one at a time
  quint64 toolChoices_ = 0; // counts chooseTool calls: a tool chosen again is not the one that made
  std::optional<CoreEngine::Columns> columnsOf_;
  quint64 inspectTicket_ = 0; // the newest inspect(); older ones drop their answers
  std::optional<JSONValue::Object> form_;
  QUndoStack* undoStack_ = nullptr;
  std::int64_t undoSwitch_ = 0; // the read the stack's entries belong to
  std::optional<std::pair<QString, nlohmann::json>> previewNext_;
  bool previewing_ = false;
  std::pair<std::shared_ptr<const PreparedScene>, std::shared_ptr<const PreparedScene>> preview_; // scene, preview
  std::optional<QString> paletteKey_;

public:
  // The subsystems' parts, made and attached by the composition root (Window/WindowParts.h).
  void attachHistory(std::unique_ptr<WindowHistoryPart> part);
  void attachExport(std::unique_ptr<WindowExportPart> part);
  void attachSheets(std::unique_ptr<WindowSheetsPart> part);

private:
  // Last, so that the parts go first, while the model they reach is still whole.
  std::unique_ptr<WindowHistoryPart> history_;
  std::unique_ptr<WindowExportPart> export_;
  std::unique_ptr<WindowSheetsPart> sheets_;
};
