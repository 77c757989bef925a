#include "Window/WindowAccount.h"

#include <QSettings>

#include <QCoro/QCoroSignal>

namespace {
const char* colorsKey = "kestrova.diagramColors";
const char* commentsKey = "kestrova.erdComments";
const char* themeKey = "kestrova.theme";
} // namespace

WindowAccount::WindowAccount(QObject* parent) : QObject(parent) {
  QSettings settings;
  recentKey_ = RecentRules::key(std::nullopt);
  recent_ = RecentRules::load(recentKey_);
  const QByteArray stored = settings.value(colorsKey).toByteArray();
  if (auto c = DiagramColors::fromJson(nlohmann::json::parse(stored.toStdString(), nullptr, false))) colors_ = *c;
  comments_ = settings.value(commentsKey, false).toBool();
  theme_ = settings.value(themeKey, QStringLiteral("system")).toString();
}

void WindowAccount::setClient(std::shared_ptr<KestrovaClient> client) {
  client_ = std::move(client);
  const QString key = RecentRules::key(client_ ? std::optional<Session>(client_->session()) : std::nullopt);
  if (key != recentKey_) {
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
  if (!draining_) drainRecentCalls();
}

QCoro::Task<void> WindowAccount::drainRecentCalls() {
  draining_ = true;
  QPointer<WindowAccount> self(this);
  while (self && !recentCalls_.empty()) {
    const RecentCall next = std::move(recentCalls_.front());
    recentCalls_.pop_front();
    try {
      co_await next.call(*next.client);
    } catch (...) {
      // the server's recent list is a mirror; a failed call leaves the local list as it is
    }
  }
  if (!self) co_return;
  draining_ = false;
  emit recentCallsDrained();
}

QCoro::Task<void> WindowAccount::recentCallsDone() {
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
