/*
 * Keeps the state that window models share and signals its changes. The recent list follows the
 * client: setClient derives a key, and a different key loads another list. Calls about that list
 * pass through a queue that one coroutine empties in order. The window registry ties models to
 * windows through found, whose event filter turns activation into setFront and a close into a
 * delayed detach. Registered models and their windows are held by QPointer, so one destroyed
 * elsewhere reads as null.
 */
#include "Window/WindowAccount.h"

#include "Window/AppModel.h"

#include <QEvent>
#include <QSettings>
#include <QTimer>
#include <QWidget>

#include <QCoro/QCoroSignal>

namespace {
const char* colorsKey = "kestrova.diagramColors";
const char* commentsKey = "kestrova.erdComments";
const char* themeKey = "kestrova.theme";
} // namespace

WindowAccount::WindowAccount(AccountSwitches switches, QObject* parent)
    : QObject(parent), switches_(std::move(switches)) {
  QSettings settings;
  recentKey_ = RecentRules::key(std::nullopt);
  recent_ = RecentRules::load(recentKey_);
  const QByteArray stored = settings.value(colorsKey).toByteArray();
  // Parsing with exceptions off yields a discarded value for missing or broken text, and colors_
  // keeps its default when fromJson gives nothing.
  if (auto c = DiagramColors::fromJson(nlohmann::json::parse(stored.toStdString(), nullptr, false))) colors_ = *c;
  comments_ = settings.value(commentsKey, false).toBool();
  theme_ = settings.value(themeKey, QStringLiteral("system")).toString();
}

void WindowAccount::setClient(std::shared_ptr<KestrovaClient> client) {
  client_ = std::move(client);
  const QString key = RecentRules::key(client_ ? std::optional<Session>(client_->session()) : std::nullopt);
  if (key != recentKey_) {
    // The key changes before any signal goes out, so a setRecent made by a listener is stored
    // under the new member. listedAt is cleared because it dates the earlier member's lists;
    // without it RecentRules::shown passes every entry.
    recentKey_ = key;
    recent_ = RecentRules::load(key);
    listedAt.reset();
    emit recentChanged();
    setRecentFromServer(false);
  }
  emit clientChanged();
}

void WindowAccount::setRecent(QList<RecentFile> list) {
  const bool changed = list != recent_;
  recent_ = std::move(list);
  RecentRules::store(recentKey_, recent_);
  if (changed) emit recentChanged();
}

void WindowAccount::setRecentFromServer(bool value) {
  if (value == recentFromServer_) return;
  recentFromServer_ = value;
  emit recentFromServerChanged();
}

void WindowAccount::queueRecentCall(std::function<QCoro::Task<void>(KestrovaClient&)> call) {
  if (!client_) return;
  recentCalls_.push_back({client_, std::move(call)});
  // A running drain picks up the new call itself; starting a second one would let two calls
  // overlap.
  if (!draining_) drainRecentCalls();
}

QCoro::Task<void> WindowAccount::drainRecentCalls() {
  draining_ = true;
  QPointer<WindowAccount> self(this);
  while (self && !recentCalls_.empty()) {
    // Moved out before the await, since calls queued meanwhile change the deque. next also keeps
    // the client and the function's captures alive until the call ends.
    const RecentCall next = std::move(recentCalls_.front());
    recentCalls_.pop_front();
    try {
      co_await next.call(*next.client);
    } catch (...) {
      // the server's recent list is a mirror; a failed call leaves the local list as it is
    }
  }
  // The account may be destroyed during the await, and its members must not be touched then.
  if (!self) co_return;
  draining_ = false;
  emit recentCallsDrained();
}

QCoro::Task<void> WindowAccount::recentCallsDone() {
  // With nothing draining, no signal is on its way, and the await below could wait without end.
  if (!draining_) co_return;
  co_await qCoro(this, &WindowAccount::recentCallsDrained);
}

// The three drawing settings are written on every assignment; observers hear only of changes.
void WindowAccount::setColors(const DiagramColors& colors) {
  QSettings().setValue(colorsKey, QByteArray::fromStdString(colors.toJson().dump()));
  if (colors == colors_) return;
  colors_ = colors;
  emit colorsChanged();
}

void WindowAccount::setComments(bool on) {
  QSettings().setValue(commentsKey, on);
  if (on == comments_) return;
  comments_ = on;
  emit commentsChanged();
}

void WindowAccount::setTheme(const QString& theme) {
  QSettings().setValue(themeKey, theme);
  if (theme == theme_) return;
  theme_ = theme;
  emit themeChanged();
}

// ---- The window registry ----

WindowAccount::~WindowAccount() = default;

QList<AppModel*> WindowAccount::attached() const {
  QList<AppModel*> out;
  for (const QPointer<AppModel>& m : attached_)
    if (m) out << m.data();
  return out;
}

AppModel* WindowAccount::front() const { return front_.data(); }

AppModel& WindowAccount::target() { return front_ ? *front_ : spare(); }

void WindowAccount::setFront(AppModel* model) {
  if (front_ == model) return;
  front_ = model;
  emit frontChanged();
}

void WindowAccount::attach(AppModel& model) {
  if (!attached().contains(&model)) attached_ << &model;
  if (!front_) setFront(&model);
}

void WindowAccount::found(AppModel& model, QWidget* window) {
  if (!window) return;
  // Climbs to the top-level widget, the one that gets the activation and close events.
  window = window->window();
  windowOf_.insert(&model, window);
  window->installEventFilter(this); // its activation and its close
  QPointer<AppModel> m(&model);
  connect(window, &QObject::destroyed, this, [this, m] {
    if (m) detach(*m);
  });
  if (window->isActiveWindow() && attached().contains(&model)) setFront(&model);
}

QWidget* WindowAccount::windowOf(const AppModel& model) const { return windowOf_.value(&model); }

void WindowAccount::bringToFront(AppModel& model) {
  if (attached().contains(&model)) setFront(&model);
}

bool WindowAccount::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::WindowActivate) {
    for (AppModel* m : attached())
      if (windowOf_.value(m) == watched) {
        setFront(m);
        break;
      }
  } else if (event->type() == QEvent::Close) {
    // The window decides whether it closes (it may ask about unsaved edits first): its model goes
    // once the window is hidden or gone.
    for (AppModel* m : attached())
      if (windowOf_.value(m) == watched) {
        // The zero timer runs after the close event is handled: a window still visible by then has
        // refused to close, and its model stays attached.
        QTimer::singleShot(0, this, [this, model = QPointer<AppModel>(m), window = QPointer<QObject>(watched)] {
          auto* widget = qobject_cast<QWidget*>(window.data());
          if (model && (!widget || !widget->isVisible())) detach(*model);
        });
        break;
      }
  }
  return QObject::eventFilter(watched, event);
}

void WindowAccount::detach(AppModel& model) {
  if (QWidget* window = windowOf_.take(&model)) window->removeEventFilter(this);
  attached_.removeIf([&model](const QPointer<AppModel>& m) { return m.isNull() || m.data() == &model; });
  // front_ also reads null once its model is destroyed, so a successor is chosen in that case too.
  if (front_ == &model || !front_) {
    const QList<AppModel*> left = attached();
    setFront(left.isEmpty() ? nullptr : left.last());
  }
}

AppModel& WindowAccount::spare() {
  // Made on first use, over this same account, and owned by it.
  if (!spare_) spare_ = std::make_unique<AppModel>(*this);
  return *spare_;
}
