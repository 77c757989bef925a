#include "App/KestrovaMacApp.h"

#include "Account/AccountState.h"
#include "App/AboutView.h"
#include "App/AppearancePortal.h"
#include "App/BuildInfo.h"
#include "Bridge/LaunchSwitches.h"
#include "App/Theme.h"
#include "App/WindowTargets.h"
#include "Window/AppModel.h"
#include "Window/WindowAccount.h"

#include "KestrovaServer/Updates.h"
#include "KestrovaServer/Words.h"

#include <QApplication>
#include <QLocale>
#include <QDialog>
#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

KestrovaMacApp::KestrovaMacApp(WindowAccount& account, const LaunchSwitches& switches, QObject* parent)
    : QObject(parent), account_(account) {
  QCoreApplication::setApplicationVersion(BuildInfo::version());
  // Dates, times and numbers read in the language of the texts around them, whatever the
  // desktop's own locale is.
  QLocale::setDefault(QLocale(Words::detail::localeName(Words::spoken())));
  if (Words::spoken() != Words::lang())
    qWarning("kestrova: no word table for \"%s\"; texts show in Korean", qPrintable(Words::lang()));
  qApp->setProperty("build", BuildInfo::build());
  // An installed copy shows what it was released as.
  if (const auto released = Updates::runningManifest(QCoreApplication::applicationFilePath())) {
    if (!released->version.isEmpty()) QCoreApplication::setApplicationVersion(released->version);
    if (!released->build.isEmpty()) qApp->setProperty("build", released->build);
  }
  if (const auto vpp = switches.value(QStringLiteral("vpp")); vpp && !vpp->isEmpty()) startFile_ = *vpp;
  sceneMode_ = switches.value(QStringLiteral("scene")).has_value() || qEnvironmentVariableIsSet("KESTROVA_SCENE");
  portal_ = new AppearancePortal(this);
  connect(portal_, &AppearancePortal::changed, this, &KestrovaMacApp::applyTheme);
  connect(&account_, &WindowAccount::themeChanged, this, &KestrovaMacApp::applyTheme);
  connect(&account_, &WindowAccount::frontChanged, this, &KestrovaMacApp::frontChanged);
  connect(this, &KestrovaMacApp::frontChanged, this, &KestrovaMacApp::followFront);
  // A quit closes every window; those windows are the ones to bring back.
  qApp->installEventFilter(this);
  applyTheme();
  // A clicked desktop notification brings the front window forward.
  if (auto* state = qobject_cast<AccountState*>(&account_)) {
    state->raiseFront = [this] {
      if (WindowRoot* w = frontWindow()) {
        w->raise();
        w->activateWindow();
      }
    };
  }
}

KestrovaMacApp::~KestrovaMacApp() {
  quitting_ = true;
  if (auto* state = qobject_cast<AccountState*>(&account_)) state->raiseFront = nullptr;
  storeWindows();
  for (WindowRoot* w : windows()) {
    disconnect(w, nullptr, this, nullptr);
    delete w;
  }
  delete settings_;
  delete about_;
  delete update_;
}

bool KestrovaMacApp::eventFilter(QObject* watched, QEvent* event) {
  if (watched == qApp && event->type() == QEvent::Quit) quitting_ = true;
  // Labels show names, notes and messages as people typed them: a name holding markup is not
  // drawn as markup. A label that means markup (a link, a bold part) says so with Qt::RichText.
  if (event->type() == QEvent::Polish)
    if (auto* label = qobject_cast<QLabel*>(watched); label && label->textFormat() == Qt::AutoText)
      label->setTextFormat(Qt::PlainText);
  return QObject::eventFilter(watched, event);
}

void KestrovaMacApp::applyTheme() {
  dark_ = Theme::isDark(account_.theme(), portal_->prefersDark());
  if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) Theme::apply(*app, dark_);
}

void KestrovaMacApp::start(const QStringList& documents) {
  QList<WindowTarget> stored = WindowTargets::load();
  // After the windows of the last run, so that the files just asked for come up in front; a file
  // already open in one of them is not opened twice.
  for (const QString& path : documents) {
    WindowTarget target;
    target.local = QFileInfo(path).absoluteFilePath();
    if (std::none_of(stored.begin(), stored.end(), [&target](const WindowTarget& t) { return t.opens() == target.opens(); }))
      stored.append(target);
  }
  if (stored.isEmpty()) {
    openWindow();
    return;
  }
  // Signed out, every window would show the same sign-in: one window asks, and the others come
  // back once someone is signed in.
  if (!account_.client() && stored.size() > 1) {
    // The one that asks is the file just asked for, when there is one.
    const qsizetype asks = documents.isEmpty() ? 0 : stored.size() - 1;
    waiting_ = stored;
    waiting_.removeAt(asks);
    stored = {stored[asks]};
    connect(&account_, &WindowAccount::clientChanged, this, &KestrovaMacApp::openWaiting, Qt::UniqueConnection);
  }
  for (const WindowTarget& target : stored) openWindow(target);
}

void KestrovaMacApp::openWaiting() {
  if (!account_.client() || waiting_.isEmpty() || quitting_) return;
  const QList<WindowTarget> waiting = std::exchange(waiting_, {});
  WindowRoot* front = frontWindow();
  for (const WindowTarget& target : waiting) openWindow(target);
  // The window the person signed in with stays in front.
  if (front) {
    front->raise();
    front->activateWindow();
    if (front->model()) account_.bringToFront(*front->model());
  }
}

void KestrovaMacApp::quit() { quitAsking(); }

QCoro::Task<void> KestrovaMacApp::quitAsking() {
  QPointer<KestrovaMacApp> self(this);
  auto closing = closeWindows();
  if (co_await closing && self) QCoreApplication::quit();
}

QCoro::Task<bool> KestrovaMacApp::closeWindows() {
  if (quitting_) co_return false;
  quitting_ = true;
  storeWindows();
  // The windows closing here must not end the run by themselves: the caller decides.
  quitsAlone_ = QGuiApplication::quitOnLastWindowClosed();
  QGuiApplication::setQuitOnLastWindowClosed(false);
  QPointer<KestrovaMacApp> self(this);
  // Windows with unsaved local edits first, the front one first: each asks before anything goes.
  QList<QPointer<WindowRoot>> order;
  QList<WindowRoot*> open = windows();
  if (WindowRoot* f = frontWindow()) {
    open.removeOne(f);
    open.prepend(f);
  }
  for (WindowRoot* w : open)
    if (w->model() && w->model()->hasUnsavedEdits()) order << w;
  for (WindowRoot* w : open)
    if (!order.contains(w)) order << w;
  for (const QPointer<WindowRoot>& w : order) {
    if (!w) continue;
    auto leaving = w->leave();
    const bool left = co_await leaving;
    if (!self) co_return false;
    if (!left) {
      quitting_ = false;
      QGuiApplication::setQuitOnLastWindowClosed(quitsAlone_);
      storeWindows();
      co_return false;
    }
  }
  co_return true;
}

void KestrovaMacApp::reopenWindows() {
  quitting_ = false;
  start();
  QGuiApplication::setQuitOnLastWindowClosed(quitsAlone_);
}

void KestrovaMacApp::showFailure(const QString& title, const QString& text) {
  auto* box = new QMessageBox(QMessageBox::Warning, title, text, QMessageBox::Ok, frontWindow());
  box->setObjectName(QStringLiteral("app.failure"));
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->open();
}

void KestrovaMacApp::relaunch(QStringList arguments) { relaunching(std::move(arguments)); }

QCoro::Task<void> KestrovaMacApp::relaunching(QStringList arguments) {
  QPointer<KestrovaMacApp> self(this);
  auto closing = closeWindows();
  const bool closed = co_await closing;
  if (!self || !closed) co_return;
  // The old run ends only once the new one is under way: a start that fails keeps this one,
  // with its windows back.
  QProcess process;
  process.setProgram(relaunchProgram.isEmpty() ? QCoreApplication::applicationFilePath() : relaunchProgram);
  process.setArguments(arguments);
  // The new run outlives this one and whatever read this one's output.
  process.setStandardOutputFile(QProcess::nullDevice());
  process.setStandardErrorFile(QProcess::nullDevice());
  if (process.startDetached()) {
    QCoreApplication::quit();
    co_return;
  }
  reopenWindows();
  showFailure(L(QStringLiteral("다시 시작하지 못했습니다")), process.errorString());
}

WindowRoot* KestrovaMacApp::openWindow(WindowTarget target) {
  WindowRoot::Start start;
  start.account = &account_;
  start.views = views;
  start.sceneMode = sceneMode_;
  start.setUpModel = setUpModel;
  start.takeLocal = [this]() -> std::optional<QString> {
    if (!startFile_ || localGiven_) return std::nullopt;
    localGiven_ = true;
    return startFile_;
  };
  auto* window = new WindowRoot(std::move(target), std::move(start));
  connect(window, &WindowRoot::targetChanged, this, &KestrovaMacApp::storeWindows);
  connect(window, &WindowRoot::closed, this, &KestrovaMacApp::forget);
  window->show(); // makes its model, which joins the registry
  window->raise();
  window->activateWindow();
  if (window->model()) account_.bringToFront(*window->model());
  storeWindows();
  return window;
}

void KestrovaMacApp::forget() {
  // Closing the last window is how the application quits here: it comes back at the next start.
  if (!quitting_ && !windows().isEmpty()) storeWindows();
  if (WindowRoot* next = frontWindow(); next && !next->isActiveWindow()) {
    next->raise();
    next->activateWindow();
  }
}

void KestrovaMacApp::storeWindows() {
  const QList<WindowRoot*> open = windows();
  if (quitting_ && open.isEmpty()) return;
  QList<WindowTarget> targets;
  for (const WindowRoot* w : open) targets << w->target();
  // Windows waiting for a sign-in are still the person's windows.
  targets << waiting_;
  WindowTargets::store(targets);
}

QList<WindowRoot*> KestrovaMacApp::windows() const {
  QList<WindowRoot*> out;
  for (AppModel* m : account_.attached())
    if (auto* w = qobject_cast<WindowRoot*>(account_.windowOf(*m))) out << w;
  return out;
}

WindowRoot* KestrovaMacApp::frontWindow() const {
  AppModel* model = account_.front();
  return model ? qobject_cast<WindowRoot*>(account_.windowOf(*model)) : nullptr;
}

AppModel* KestrovaMacApp::front() const { return account_.front(); }

AppModel& KestrovaMacApp::commandModel() { return account_.target(); }

MenuFlags KestrovaMacApp::menuFlags() const {
  const AppModel* model = front();
  return model ? model->menuState() : MenuFlags{};
}

namespace {
// A window whose content is not built yet shows its title.
QWidget* orStandIn(QWidget* content, const QString& title) {
  if (content) return content;
  auto* label = new QLabel(title);
  label->setAlignment(Qt::AlignCenter);
  label->setMinimumSize(360, 160);
  return label;
}
} // namespace

QDialog* KestrovaMacApp::single(QPointer<QDialog>& slot, const QString& objectName, const QString& title,
                                const std::function<QWidget*()>& content) {
  if (!slot) {
    auto* dialog = new QDialog;
    dialog->setObjectName(objectName);
    dialog->setWindowTitle(title);
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetFixedSize); // sized to its content
    layout->addWidget(orStandIn(content ? content() : nullptr, title));
    slot = dialog;
  }
  slot->show();
  slot->raise();
  slot->activateWindow();
  return slot;
}

void KestrovaMacApp::showSettings() {
  AppModel& model = commandModel();
  if (!settings_) {
    single(settings_, QStringLiteral("settings"), L(QStringLiteral("설정")), [this, &model]() -> QWidget* {
      return dialogs.settings ? dialogs.settings(model) : nullptr;
    });
    settings_->setProperty("model", QVariant::fromValue<QObject*>(&model));
    return;
  }
  followFront();
  single(settings_, QString(), QString(), {});
}

void KestrovaMacApp::followFront() {
  // The open settings window acts on the front window's model, else the spare one.
  if (!settings_) return;
  AppModel& model = commandModel();
  if (settings_->property("model").value<QObject*>() == &model) return;
  QLayout* layout = settings_->layout();
  // The old content goes now: its model may be on its way out with its window.
  while (QLayoutItem* item = layout->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  layout->addWidget(orStandIn(dialogs.settings ? dialogs.settings(model) : nullptr, settings_->windowTitle()));
  settings_->setProperty("model", QVariant::fromValue<QObject*>(&model));
}

void KestrovaMacApp::showAbout() {
  single(about_, QStringLiteral("about.window"), L(QStringLiteral("Kestrova 정보")), [] {
    return new AboutView(QCoreApplication::applicationVersion(), qApp->property("build").toString());
  });
}

void KestrovaMacApp::showUpdate() {
  single(update_, QStringLiteral("update.window"), L(QStringLiteral("소프트웨어 업데이트")), [this]() -> QWidget* {
    return dialogs.update ? dialogs.update() : nullptr;
  });
}
