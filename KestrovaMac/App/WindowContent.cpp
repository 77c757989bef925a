/*
 * Keeps a window's view, its model and its target in step. A change of client picks the view
 * again, closes the project on sign-out and may open the target; a change of target opens it too.
 * In the other direction, a change of project or diagram in the model is written back to the
 * target. Each direction compares a remembered key first, and openTarget() returns early for a
 * project that is already open, which keeps the two from chasing each other.
 */
#include "App/WindowContent.h"

#include "App/WindowRoot.h"
#include "App/WindowTargets.h"
#include "Forms/SpecSheets.h"
#include "Window/AppModel.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// Project "p1" with diagram "d2" gives "p1|d2"; with nothing open the key is "|".
QString openedKey(const AppModel& model) {
  return (model.opened() ? model.opened()->id : QString()) + QLatin1Char('|') + model.diagramId().value_or(QString());
}

} // namespace

WindowContent::WindowContent(WindowRoot& root, AppModel& model, std::optional<QString> local, bool sceneMode,
                             WindowViews views, QWidget* parent)
    : QWidget(parent), root_(root), model_(model), local_(std::move(local)), sceneMode_(sceneMode),
      views_(std::move(views)) {
  setObjectName(QStringLiteral("window.content"));
  // Central before any view is made: the main view places itself inside it then.
  root_.setCentralWidget(this);
  layout_ = new QVBoxLayout(this);
  layout_->setContentsMargins(0, 0, 0, 0);
  // The starting state is recorded before the signals are connected, so that only later changes
  // count as a sign-out or a new diagram.
  signedOut_ = !model_.account().client();
  openedKey_ = openedKey(model_);
  // The window and its model join the application's registry: front window, menu commands.
  model_.account().attach(model_);
  model_.account().found(model_, &root_);
  refresh();
  connect(&model_.account(), &WindowAccount::clientChanged, this, [this] {
    refresh();
    followClient();
    rekey();
  });
  connect(&root_, &WindowRoot::targetChanged, this, &WindowContent::rekey);
  connect(&model_, &AppModel::openedChanged, this, &WindowContent::followDiagramKey);
  connect(&model_, &AppModel::diagramIdChanged, this, &WindowContent::followDiagramKey);
  SpecSheets::follow(model_, this);
  rekey();
}

WindowContent::Shows WindowContent::choose(bool sceneMode, bool hasLocal, bool signedIn) {
  if (sceneMode) return Shows::scene;
  // A start-up file comes before the sign-in test, so it is shown with nobody signed in.
  if (hasLocal) return Shows::mainWithFile;
  if (!signedIn) return Shows::login;
  return Shows::main;
}

QWidget* WindowContent::make(Shows shows) {
  QWidget* made = nullptr;
  switch (shows) {
  case Shows::scene:
    if (views_.scene) made = views_.scene(model_);
    break;
  case Shows::mainWithFile:
    if (views_.main) made = views_.main(model_, root_, local_);
    break;
  case Shows::main:
    if (views_.main) made = views_.main(model_, root_, std::nullopt);
    break;
  case Shows::login:
    if (views_.login) made = views_.login(model_);
    break;
  }
  // A factory that is unset or returns null ends up here, so the caller always gets a widget to
  // lay out.
  if (!made) {
    // Stands in until the view is built.
    auto* label = new QLabel(QStringLiteral("Kestrova"));
    label->setAlignment(Qt::AlignCenter);
    label->setForegroundRole(QPalette::PlaceholderText);
    made = label;
  }
  return made;
}

void WindowContent::refresh() {
  const Shows next = choose(sceneMode_, local_.has_value(), model_.account().client() != nullptr);
  // The test on view_ matters for the first run: shows_ starts as login, and without it a
  // signed-out window would never get its view. Later, a new client that leads to the same choice
  // keeps the view as it is.
  if (view_ && next == shows_) return;
  shows_ = next;
  QWidget* old = view_;
  // Deletion waits for the event loop, since this may be running inside a signal that the old view
  // set off.
  if (old) old->deleteLater();
  view_ = make(next);
  view_->setParent(this);
  layout_->addWidget(view_);
  view_->show();
  if (next == Shows::login && views_.signedOutMenus) {
    // The main view empties the menu bar when it goes: the sign-in view's menus come after it.
    const QPointer<QWidget> shown(view_);
    auto install = [this, shown] {
      // The view may have been replaced again before the old one is destroyed; menus are then not
      // installed for a view on its way out.
      if (shown && shown == view_) views_.signedOutMenus(model_, root_, *shown);
    };
    if (old)
      connect(old, &QObject::destroyed, view_, install);
    else
      install();
  }
  // A view that names itself (the scene viewer) names the window.
  if (!view_->windowTitle().isEmpty()) root_.setWindowTitle(view_->windowTitle());
  connect(view_, &QWidget::windowTitleChanged, &root_, &QWidget::setWindowTitle);
}

void WindowContent::rekey() {
  // Opening runs again when the target or the sign-in changes, and only then.
  const QString key = root_.target().opens().value_or(QString()) + QLatin1Char('|') +
                      (model_.account().client() ? QStringLiteral("true") : QStringLiteral("false"));
  // The remembered key starts empty while a built one contains at least the bar, so the first call
  // always goes on to open. Later, signing in turns "x|false" into "x|true" and opens the same
  // target again.
  if (key == taskKey_) return;
  taskKey_ = key;
  openTarget();
}

void WindowContent::followDiagramKey() {
  const QString key = openedKey(model_);
  if (key == openedKey_) return;
  openedKey_ = key;
  keepTarget();
}

void WindowContent::followClient() {
  const bool signedOut = !model_.account().client();
  // Only a switch between signed in and signed out counts; one client replacing another leaves the
  // project open.
  if (signedOut == signedOut_) return;
  signedOut_ = signedOut;
  if (signedOut && model_.opened()) model_.closeProject();
}

QCoro::Task<void> WindowContent::openTarget() {
  // A copy, because the window's target can be rewritten while the opens below are waiting.
  const WindowTarget target = root_.target();
  const auto opens = target.opens();
  if (!opens) co_return;
  // The window can close during a wait, so after each co_await only this guarded pointer and the
  // local copy are used, not the members.
  QPointer<AppModel> model(&model_);
  const auto current = WindowTargets::identity(model_.opened());
  if (current && *current == *opens) {
    // Already open: only the diagram may still differ.
    if (target.diagram && model_.diagramId() != target.diagram && model_.opened()) {
      // The diagram is switched only if the open project has it; an unknown id leaves the current
      // one showing.
      for (const auto& d : model_.opened()->diagrams)
        if (d.id == *target.diagram) {
          model_.setDiagramId(target.diagram);
          break;
        }
    }
    co_return;
  }
  // Set before the opens start, so that it is in place while they run.
  model_.pendingDiagram = target.diagram;
  const bool signedIn = model_.account().client() != nullptr;
  if (target.local) {
    // A local file needs no sign-in. The revision case has to come before the plain project, whose
    // test it would also pass.
    co_await model_.openLocal(*target.local);
  } else if (target.project && target.revision && signedIn) {
    co_await model_.openPast(*target.project, target.name.value_or(*target.project), *target.revision);
  } else if (target.project && signedIn) {
    co_await model_.open(*target.project, target.name.value_or(*target.project));
    // Another project may have been opened during the wait, or this one may have failed to open;
    // selection and editing apply only if the wanted project is there.
    if (model && model->opened() && model->opened()->id == *target.project) {
      model->setSelection(target.project);
      if (target.editing) model->setEditing(model->canEdit());
    }
  }
  // A project target waits for a sign-in: the key changes then and this runs again.
}

void WindowContent::keepTarget() {
  root_.setTarget(WindowTargets::kept(root_.target(), model_.opened(), model_.past(), model_.diagramId()));
}
