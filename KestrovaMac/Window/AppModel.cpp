// The window model's state: construction from the stored layout, the observed fields with their
// side effects, the derived values and the notice line.
#include "Window/AppModel.h"

#include "Window/WindowParts.h"
#include "Window/WindowRules.h"

#include "KestrovaRender/PreparedScene.h"

#include <QSettings>
#include <QTimer>

namespace {
// The constructor reads these keys, and the setters and keepColumnWidths() write them. They name
// no window, so windows share one stored layout: the last write wins and the next window starts
// from it. A changed key text makes the old stored value unreachable.
const char* navigatorKey = "kestrova.columns.navigator";
const char* listKey = "kestrova.columns.list";
const char* inspectorKey = "kestrova.inspector.shown";
const char* byModelKey = "kestrova.sidebar.byModel";
const char* navigatorWidthKey = "kestrova.columns.navigatorWidth";
const char* listWidthKey = "kestrova.columns.listWidth";
const char* inspectorWidthKey = "kestrova.columns.inspectorWidth";
const char* docWidthKey = "kestrova.columns.docWidth";

// A stored object that is a boolean, else the fallback.
bool storedBool(const QSettings& settings, const char* key, bool fallback) {
  // A key that was never written gives an invalid QVariant, which also fails the type test and
  // yields the fallback. Text or a number is not converted.
  const QVariant v = settings.value(key);
  return v.typeId() == QMetaType::Bool ? v.toBool() : fallback;
}
} // namespace

// Stored values go straight into the fields, not through the setters, so construction neither
// signals nor writes the layout back. The model joins the account's window list last, once its
// hooks and parts are in place.
AppModel::AppModel(WindowAccount& account, QObject* parent) : QObject(parent), account_(account) {
  const QSettings settings;
  // The two left columns count only a stored boolean; the inspector and grouping keys read as
  // booleans, so "true" text stored by hand counts as well.
  navigatorShown_ = storedBool(settings, navigatorKey, true);
  listShown_ = storedBool(settings, listKey, true);
  inspectorShown_ = settings.value(inspectorKey, false).toBool();
  listByModel_ = settings.value(byModelKey, false).toBool();
  // Stored widths pass through WindowRules::columnWidth here; the width setters below take their
  // value as given.
  navigatorWidth_ = WindowRules::columnWidth(settings.value(navigatorWidthKey), 270, 200, 480);
  listWidth_ = WindowRules::columnWidth(settings.value(listWidthKey), 300, 200, 520);
  inspectorWidth_ = WindowRules::columnWidth(settings.value(inspectorWidthKey), 320, 260, 520);
  docWidth_ = WindowRules::columnWidth(settings.value(docWidthKey), 420, 280, 760);
  edits = editLink();
  // The lambda only forwards and is no coroutine itself, so its capture is not needed once the
  // call returns; the arguments move into arrangeShown's own parameters. It holds a plain this, so
  // a copy of the hook must not be called after the model is gone.
  arrange = [this](QString mode, std::optional<QString> center, QString layout) {
    return arrangeShown(std::move(mode), std::move(center), std::move(layout));
  };
  attachWindowParts(*this);
  account_.windows.push_back(this);
}

AppModel::~AppModel() {
  // QObject clears its QPointers only in its own destructor, which runs after this body. This
  // model's entry is therefore still set and has to be found by address; entries already null are
  // swept out along with it.
  account_.windows.removeIf([this](const QPointer<AppModel>& w) { return w.isNull() || w.data() == this; });
  // The description window is the model's: it goes with it.
  if (docWindow_) {
    // Deleting a widget emits destroyed. Cutting its connections to this model first keeps that
    // signal from reaching a slot while the model is being torn down.
    docWindow_->disconnect(this);
    delete docWindow_.data();
  }
}

// Stores the value, then signals if it differed, so slots already read the new value through the
// getter. An equal value is still moved in, silently, which matters for a type whose == does not
// compare everything. On a new model setZoom(100) is silent, because zoom_ starts at 100, while
// setZoom(125) emits zoomChanged.
template <class T>
void AppModel::assign(T& field, T value, void (AppModel::*changed)()) {
  if (field == value) {
    field = std::move(value);
    return;
  }
  field = std::move(value);
  emit(this->*changed)();
}

// Signals even when nothing is replaced by nothing. A slot that sets the same field again from its
// own change signal would therefore recurse without end, where assign stops at the first equal
// value.
template <class T>
void AppModel::assignAlways(T& field, T value, void (AppModel::*changed)()) {
  field = std::move(value);
  emit(this->*changed)();
}

void AppModel::setOpened(std::optional<OpenedProject> value) { assignAlways(opened_, std::move(value), &AppModel::openedChanged); }
void AppModel::setReadOnlyCopy(bool value) { assign(readOnlyCopy_, value, &AppModel::readOnlyCopyChanged); }
void AppModel::setSelection(std::optional<QString> value) { assign(selection_, std::move(value), &AppModel::selectionChanged); }
void AppModel::setPast(std::optional<PastRevision> value) { assign(past_, std::move(value), &AppModel::pastChanged); }

void AppModel::setDiagramId(std::optional<QString> value) {
  // The comparison must come before assign, which moves the value away and overwrites the field.
  // Presence goes out last, so it carries the new diagram.
  const bool differs = value != diagramId_;
  assign(diagramId_, std::move(value), &AppModel::diagramIdChanged);
  if (differs) sendPresence();
}

void AppModel::setSelectedShape(std::optional<QString> value) {
  // Selecting a shape, even the one already selected, drops the inspected node first, so slots of
  // selectedShapeChanged no longer see it. Clearing the selection leaves the inspected node alone.
  if (value) setInspectedNode(std::nullopt);
  const bool differs = value != selectedShape_;
  assign(selectedShape_, std::move(value), &AppModel::selectedShapeChanged);
  if (differs) sendPresence();
}

void AppModel::setChosenShapes(QStringList value) {
  // The list comparison respects order: the same shapes in another order count as a change and
  // send presence again. Views get no signal from this field.
  const bool differs = value != chosenShapes_;
  chosenShapes_ = std::move(value);
  if (differs) sendPresence();
}

void AppModel::pointerMoved(std::optional<QPointF> at) {
  pointer = at;
  sendPresence();
}

void AppModel::sendPresence() {
  // Sends the whole state each time, not just what changed. Without a live channel nothing is
  // queued; the fields simply keep their values for the next call.
  if (live) live->setPresence(diagramId_, selectionShapes(), pointer);
}

void AppModel::setInspectedNode(std::optional<QString> value) { assign(inspectedNode_, std::move(value), &AppModel::inspectedNodeChanged); }
void AppModel::setInspected(std::optional<CoreEngine::Inspected> value) { assignAlways(inspected_, std::move(value), &AppModel::inspectedChanged); }
void AppModel::setScene(std::shared_ptr<const PreparedScene> value) { assignAlways(scene_, std::move(value), &AppModel::sceneChanged); }
void AppModel::setSpace(bool value) { assign(space_, value, &AppModel::spaceChanged); }
void AppModel::setApiDoc(bool value) { assign(apiDoc_, value, &AppModel::apiDocChanged); }
void AppModel::setZoom(int value) { assign(zoom_, value, &AppModel::zoomChanged); }
void AppModel::setTree(QMap<QString, QList<CoreEngine::TreeRow>> value) { assign(tree_, std::move(value), &AppModel::treeChanged); }
void AppModel::setTreeOpen(QSet<QString> value) { assign(treeOpen_, std::move(value), &AppModel::treeOpenChanged); }
void AppModel::setFindQuery(QString value) { assign(findQuery_, std::move(value), &AppModel::findQueryChanged); }
void AppModel::setFound(std::optional<CoreEngine::Found> value) { assignAlways(found_, std::move(value), &AppModel::foundChanged); }

void AppModel::setNavigatorShown(bool value) {
  assign(navigatorShown_, value, &AppModel::navigatorShownChanged);
  QSettings().setValue(navigatorKey, value);
}
void AppModel::setListShown(bool value) {
  assign(listShown_, value, &AppModel::listShownChanged);
  QSettings().setValue(listKey, value);
}
void AppModel::setInspectorShown(bool value) {
  assign(inspectorShown_, value, &AppModel::inspectorShownChanged);
  QSettings().setValue(inspectorKey, value);
}
void AppModel::setListByModel(bool value) {
  assign(listByModel_, value, &AppModel::listByModelChanged);
  QSettings().setValue(byModelKey, value);
}
void AppModel::setNavigatorWidth(double value) { assign(navigatorWidth_, value, &AppModel::navigatorWidthChanged); }
void AppModel::setListWidth(double value) { assign(listWidth_, value, &AppModel::listWidthChanged); }
void AppModel::setInspectorWidth(double value) { assign(inspectorWidth_, value, &AppModel::inspectorWidthChanged); }
void AppModel::setDocWidth(double value) { assign(docWidth_, value, &AppModel::docWidthChanged); }

// Writes the four widths together, whichever of them changed. A width set after the last call is
// not in the store for the next window.
void AppModel::keepColumnWidths() {
  QSettings settings;
  settings.setValue(navigatorWidthKey, navigatorWidth_);
  settings.setValue(listWidthKey, listWidth_);
  settings.setValue(inspectorWidthKey, inspectorWidth_);
  settings.setValue(docWidthKey, docWidth_);
}

void AppModel::setColumns(Columns columns) {
  // all and automatic show both columns, doubleColumn hides only the navigator, detailOnly hides
  // both. The setters signal one after the other, so going from all to detailOnly, a slot of
  // navigatorShownChanged still sees the list shown. Both results are stored as the layout.
  setNavigatorShown(columns != Columns::detailOnly && columns != Columns::doubleColumn);
  setListShown(columns != Columns::detailOnly);
}

void AppModel::setNavigator(NavigatorTab value) { assign(navigator_, value, &AppModel::navigatorChanged); }
void AppModel::setRibbonTab(RibbonTab value) { assign(ribbonTab_, value, &AppModel::ribbonTabChanged); }
void AppModel::setInspectorTab(InspectorTab value) { assign(inspectorTab_, value, &AppModel::inspectorTabChanged); }
void AppModel::setDialog(std::optional<QString> value) { assign(dialog_, std::move(value), &AppModel::dialogChanged); }
void AppModel::setAiChatShown(bool value) { assign(aiChatShown_, value, &AppModel::aiChatShownChanged); }
void AppModel::setMenuState(MenuFlags value) { assign(menuState_, std::move(value), &AppModel::menuStateChanged); }
void AppModel::setPalette(QList<CoreEngine::Tool> value) { assignAlways(palette_, std::move(value), &AppModel::paletteChanged); }
void AppModel::setTool(std::optional<ToolState> value) { assign(tool_, std::move(value), &AppModel::toolChanged); }
void AppModel::setToolHint(std::optional<QString> value) { assign(toolHint_, std::move(value), &AppModel::toolHintChanged); }

void AppModel::setEditing(bool value) {
  // Taken before assign changes editing_. Only a real step from on to off ends the tool and the
  // rename; setEditing(false) in view mode does neither.
  const bool endsEditing = editing_ && !value;
  // The refusal "view mode" no longer holds once edit mode is on.
  if (value && !editing_ && error_ && canEdit() && *error_ == notEditable()) setError(std::nullopt);
  assign(editing_, value, &AppModel::editingChanged);
  // This cleanup follows editingChanged, so a slot of that signal may still find the old tool,
  // while receivers of endRename already see editing() false and no tool.
  if (endsEditing) {
    setTool(std::nullopt);
    setToolHint(std::nullopt);
    emit endRename();
  }
}

void AppModel::setEngine(std::shared_ptr<CoreEngine> value) { assignAlways(engine_, std::move(value), &AppModel::engineChanged); }
void AppModel::setEditState(std::optional<CoreEngine::EditState> value) { assign(editState_, std::move(value), &AppModel::editStateChanged); }
void AppModel::setPeers(QList<WindowPeer> value) { assign(peers_, std::move(value), &AppModel::peersChanged); }
void AppModel::setLiveState(std::optional<QString> value) { assign(liveState_, std::move(value), &AppModel::liveStateChanged); }
void AppModel::setNotice(std::optional<QString> value) { assign(notice_, std::move(value), &AppModel::noticeChanged); }
void AppModel::setError(std::optional<QString> value) { assign(error_, std::move(value), &AppModel::errorChanged); }
void AppModel::setBusy(bool value) { assign(busy_, value, &AppModel::busyChanged); }
void AppModel::setLastWritten(std::optional<QString> value) { assign(lastWritten_, std::move(value), &AppModel::lastWrittenChanged); }

QStringList AppModel::selectionShapes() const {
  // The selected shape decides, so a chosen list left over from an earlier selection has no
  // effect. With a and b chosen, selecting a gives both, selecting c gives c alone, and no
  // selected shape gives an empty list.
  if (chosenShapes_.size() > 1 && selectedShape_ && chosenShapes_.contains(*selectedShape_)) return chosenShapes_;
  if (selectedShape_) return {*selectedShape_};
  return {};
}

// Built from the same account values that view() hands to the core. An option added to view() but
// not here would change the drawing options without changing this key.
QString AppModel::colorsKey() const { return WindowRules::colorsKey(account_.colors(), account_.comments()); }

JSONValue::Object AppModel::view() const {
  const DiagramColors colors = account_.colors();
  return {{QStringLiteral("areas"), JSONValue(colors.areas)},
          {QStringLiteral("tables"), JSONValue(colors.tables)},
          {QStringLiteral("others"), JSONValue(colors.others)},
          {QStringLiteral("comments"), JSONValue(account_.comments())}};
}

bool AppModel::may(const QString& right) const {
  // Worked out afresh on each call from the open project, null when there is none, and from
  // whether a past revision is set. Nothing is cached, so setOpened() and setPast() take effect at
  // once.
  return WindowRules::may(opened_ ? &*opened_ : nullptr, past_.has_value(), right);
}

const QStringList& AppModel::ownerAccess() {
  // Built on the first call and shared by every window; the returned reference stays valid after
  // the calling model is gone.
  static const QStringList access{QStringLiteral("owner"),     QStringLiteral("view"),    QStringLiteral("edit"),
                                  QStringLiteral("saveOwner"), QStringLiteral("saveOwn"), QStringLiteral("print")};
  return access;
}

void AppModel::say(const QString& text) {
  setNotice(text);
  QPointer<AppModel> self(this);
  // The timer clears only the text it was started for. With "A" said at 0 s and "B" at 2 s, the
  // timer at 3 s finds "B" and leaves it, and the second one clears it at 5 s. Passing this as
  // context drops the call when the model is destroyed first.
  QTimer::singleShot(3000, this, [self, text] {
    if (self && self->notice() == text) self->setNotice(std::nullopt);
  });
}
