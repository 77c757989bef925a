// The automatic arrangement of the diagram shown: the checks, the busy cover, the "tidy" edit the
// server computes, and what the user is told afterwards.
#include "Window/AppModel.h"

#include "Window/ArrangeRules.h"

#include "KestrovaRender/PreparedScene.h"
#include "KestrovaServer/Words.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include "Canvas/DiagramCanvas.h"

namespace {

// Swallows the key presses of one window while its arrangement runs; other windows stay usable.
class KeySwallow : public QObject {
public:
  // Installed on the application rather than on the window, so the filter sees events for all
  // objects in this thread and eventFilter has to narrow them down itself.
  explicit KeySwallow(QWidget* window) : window_(window) { qApp->installEventFilter(this); }
  ~KeySwallow() override { qApp->removeEventFilter(this); }

protected:
  bool eventFilter(QObject* target, QEvent* e) override {
    const auto type = e->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride) return false;
    auto* w = qobject_cast<QWidget*>(target);
    // A null window_, either because there was no canvas or because the window has since been
    // destroyed, lets the keys through, as does a target that is not a widget.
    if (!w || !window_ || w->window() != window_) return false;
    // Accepted as an override, a chord does not reach the window's shortcuts either.
    e->accept();
    return true;
  }

private:
  QPointer<QWidget> window_;
};

// The result points into the scene's own shapes, so it must not outlive the scene. A null scene
// and an unknown id both give null.
const SceneShape* shapeIn(const PreparedScene* scene, const QString& id) {
  if (!scene) return nullptr;
  for (const auto& s : scene->shapes)
    if (s.id == id) return &s;
  return nullptr;
}

} // namespace

const QSet<QString>& AppModel::arranged() {
  static const QSet<QString> kinds = {
      QStringLiteral("DBTable"), QStringLiteral("DBView"), QStringLiteral("Class"), QStringLiteral("NOTE"),
      QStringLiteral("DBSequence"), QStringLiteral("DBStoredProcedureContainer"), QStringLiteral("DBTriggerContainer"),
      QStringLiteral("DBStoredProcedureResultSet"), QStringLiteral("Interface"), QStringLiteral("RestResource")};
  return kinds;
}

bool AppModel::canArrange(const QString& mode) const {
  return ArrangeRules::canArrange(scene_ ? std::optional<QString>(scene_->diagramType) : std::nullopt, mode);
}

// Yields an id only when exactly one shape is selected and its type is in arranged(). The scene is
// dereferenced right after canArrange, so this relies on the rules refusing "tables" when no
// diagram type is given.
std::optional<QString> AppModel::centerCandidate() const {
  if (!canArrange(QStringLiteral("tables")) || ArrangeRules::isC4(scene_->diagramType)) return std::nullopt;
  const QStringList chosen = selectionShapes();
  if (chosen.size() != 1) return std::nullopt;
  const auto* s = shapeIn(scene_.get(), chosen.front());
  if (!s || !arranged().contains(s->type)) return std::nullopt;
  return s->id;
}

// The counterpart of centerCandidate for C4 diagrams: a single selected shape of any type
// qualifies except a relationship.
std::optional<QString> AppModel::c4Hub() const {
  if (!scene_ || !ArrangeRules::isC4(scene_->diagramType)) return std::nullopt;
  const QStringList chosen = selectionShapes();
  if (chosen.size() != 1) return std::nullopt;
  const auto* s = shapeIn(scene_.get(), chosen.front());
  if (!s || s->type == QLatin1String("C4modelRelationship")) return std::nullopt;
  return s->id;
}

QString AppModel::shapeName(const QString& id) const {
  const auto* s = shapeIn(scene_.get(), id);
  return ArrangeRules::nameOf(s ? s->label : QString());
}

std::optional<bool> AppModel::serverTrouble(std::exception_ptr error) { return ArrangeRules::serverTrouble(error); }

void AppModel::setTidying(std::optional<Busy> value) {
  if (tidying_ == value) return;
  tidying_ = std::move(value);
  emit tidyingChanged();
}

// Alerts are compared by id alone, and the new value is stored even when no signal goes out.
// arrangeShown makes a fresh id per failure, so the same trouble twice in a row is still announced
// twice.
void AppModel::setServerAlert(std::optional<ServerAlert> value) {
  const bool same = (!serverAlert_ && !value) || (serverAlert_ && value && serverAlert_->id == value->id);
  serverAlert_ = std::move(value);
  if (!same) emit serverAlertChanged();
}

// tidying_ doubles as the guard against a second run: it is set before the first suspension and
// cleared once the edit returns. The arguments are taken by value because they are still needed
// after the wait.
QCoro::Task<void> AppModel::arrangeShown(QString mode, std::optional<QString> center, QString layout) {
  if (!diagramId_ || tidying_) co_return;
  if (!canEdit()) {
    setError(notEditable());
    co_return;
  }
  // With a centre given, the check is made for "tables" whatever the mode says.
  if (!canArrange(center ? QStringLiteral("tables") : mode)) {
    setError(L(QStringLiteral("이 다이어그램은 자동 정리할 수 없습니다.")));
    co_return;
  }
  // Looked up before the wait, since the scene may be replaced while the edit runs and the notice
  // still has to name the shape.
  const QString centreName = center ? shapeName(*center) : QString();
  const ArrangeRules::Call call =
      ArrangeRules::call(*diagramId_, scene_ ? std::optional<QString>(scene_->diagramType) : std::nullopt, mode, center,
                         centreName, layout);
  setTidying(Busy{call.busy, QDateTime::currentDateTime()});
  auto swallow = std::make_unique<KeySwallow>(canvas ? canvas->window() : nullptr);
  // Cleared first so that a failure left by an earlier edit is not read below as this run's
  // trouble.
  editFailure = nullptr;
  QPointer<AppModel> self(this);
  const auto applied = co_await runForDialog(QStringLiteral("tidy"), call.args);
  // Keys work again before an alert or a notice appears.
  swallow.reset();
  if (!self) co_return;
  setTidying(std::nullopt);
  if (!applied) {
    const auto trouble = serverTrouble(editFailure);
    // An empty result ends the run without an alert; true and false both count as trouble, and the
    // value is passed on in the alert together with the request's mode, centre and layout.
    if (!trouble) co_return;
    setError(std::nullopt);
    setServerAlert(ServerAlert{QUuid::createUuid(), call.title, *trouble, mode, center, layout});
    co_return;
  }
  const bool labelled = applied->label && !applied->label->isEmpty();
  say(ArrangeRules::notice(call, center, centreName, mode, labelled, ArrangeRules::count(applied->rest, "tables"),
                           ArrangeRules::count(applied->rest, "routed")));
}
