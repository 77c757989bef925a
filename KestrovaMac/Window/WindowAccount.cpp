#include "Window/WindowAccount.h"

#include <QSettings>

namespace {
const char* colorsKey = "kestrova.diagramColors";
const char* commentsKey = "kestrova.comments";
const char* themeKey = "kestrova.theme";
} // namespace

WindowAccount::WindowAccount(QObject* parent) : QObject(parent) {
  QSettings settings;
  recentKey_ = RecentRules::key(std::nullopt);
  recent_ = RecentRules::load(recentKey_);
  const QByteArray stored = settings.value(colorsKey).toByteArray();
  if (auto c = DiagramColors::fromJson(nlohmann::json::parse(stored.toStdString(), nullptr, false))) colors_ = *c;
  comments_ = settings.value(commentsKey, true).toBool();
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
  }
  emit clientChanged();
}

void WindowAccount::setRecent(QList<RecentFile> list) {
  const bool changed = list != recent_;
  recent_ = std::move(list);
  RecentRules::store(recentKey_, recent_);
  if (changed) emit recentChanged();
}

void WindowAccount::queueRecentCall(std::function<QCoro::Task<void>(KestrovaClient&)> call) {
  if (!client_) return;
  recentCalls_.push_back(std::move(call));
  if (!draining_) drainRecentCalls();
}

QCoro::Task<void> WindowAccount::drainRecentCalls() {
  draining_ = true;
  QPointer<WindowAccount> self(this);
  while (self && !recentCalls_.empty()) {
    auto call = std::move(recentCalls_.front());
    recentCalls_.pop_front();
    auto client = client_; // kept alive for the call
    if (!client) continue;
    try {
      co_await call(*client);
    } catch (...) {
      // the server's recent list is a mirror; a failed call leaves the local list as it is
    }
  }
  if (self) draining_ = false;
}

void WindowAccount::setColors(const DiagramColors& colors) {
  if (colors == colors_) return;
  colors_ = colors;
  QSettings().setValue(colorsKey, QByteArray::fromStdString(colors_.toJson().dump()));
  emit colorsChanged();
}

void WindowAccount::setComments(bool on) {
  if (on == comments_) return;
  comments_ = on;
  QSettings().setValue(commentsKey, on);
  emit commentsChanged();
}

void WindowAccount::setTheme(const QString& theme) {
  if (theme == theme_) return;
  theme_ = theme;
  QSettings().setValue(themeKey, theme);
  emit themeChanged();
}
