// The notice channel: the member's notice socket kept open and alive, its messages, the notice
// list with its unread count, the banner and the desktop notification, and the notice calls.
#include "Account/AccountState.h"

#include "Account/DesktopNotifier.h"
#include "Views/QueryEscape.h"
#include "Window/AppModel.h"

#include "KestrovaServer/LiveSocket.h"
#include "KestrovaServer/Words.h"

#include <QDateTime>
#include <QMetaObject>
#include <QScopeGuard>
#include <QUuid>

#include <algorithm>

namespace {

using Json = nlohmann::json;

// The notice's "noticeId" when it is a string.
std::optional<std::string> noticeId(const Json& notice) {
  const auto it = notice.find("noticeId");
  if (it == notice.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

QString stringField(const Json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

std::optional<qint64> integerField(const Json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_number_integer()) return std::nullopt;
  return it->get<qint64>();
}

// Methods as plain strings: QStringLiteral inside a co_await expression trips the compiler.
const QString get = QString::fromLatin1("GET");
const QString put = QString::fromLatin1("PUT");

QString isoNow() { return QDateTime::currentDateTimeUtc().toString(Qt::ISODate); }

} // namespace

void AccountState::setNotices(std::vector<Json> value) {
  notices_ = std::move(value);
  emit noticesChanged();
}

void AccountState::setNoticesUnread(qint64 value) {
  if (value == noticesUnread_) return;
  noticesUnread_ = value;
  emit noticesUnreadChanged();
}

void AccountState::setNoticeToast(std::optional<Json> value) {
  noticeToast_ = std::move(value);
  emit noticeToastChanged();
}

bool AccountState::quietDesktop() const {
  return switches().memoryOnly || switches().uiTest;
}

void AccountState::startNotices() {
  if (!client() || noticeSocket_) return;
  const std::shared_ptr<KestrovaClient> current = client();
  [](std::shared_ptr<KestrovaClient> c) -> QCoro::Task<void> { co_await c->syncLang(); }(current);

  noticeSocket_ = LiveSocket::notices(*current);
  LiveSocket* socket = noticeSocket_.get();
  QPointer<AccountState> self(this);
  // The callbacks run on the socket's own thread: each hands its work to the main thread.
  socket->setOnMessage([self, socket](const Json& message) {
    QMetaObject::invokeMethod(self, [self, socket, message] {
      if (!self) return;
      self->noticeMessage(message);
      // The server sends its welcome once it has taken the socket in: from then on no notice
      // misses it (the handshake alone finishes before that). The list is read again from here,
      // since one posted between the first read and the welcome came by neither way.
      if (self->noticeSocket_.get() == socket && message.is_object() && stringField(message, "t") == QLatin1String("welcome")) {
        self->loadNotices();
        emit self->noticesOpened();
      }
    }, Qt::QueuedConnection);
  });
  socket->setOnOpen([self, socket] {
    QMetaObject::invokeMethod(self, [self, socket] {
      if (self && self->noticeSocket_.get() == socket) self->noticePing(socket);
    }, Qt::QueuedConnection);
  });
  socket->setOnClose([self, socket](int code) {
    QMetaObject::invokeMethod(self, [self, socket, code] {
      if (self) self->noticeClosed(socket, code);
    }, Qt::QueuedConnection);
  });
  socket->connect();
  loadNotices();
  // A notice clicked while nobody was signed in (or no window was open) opens now.
  if (!quietDesktop()) openPending();
}

void AccountState::noticePing(LiveSocket* socket) {
  noticePinger_.stop();
  noticePinger_.disconnect();
  connect(&noticePinger_, &QTimer::timeout, this, [this, socket] {
    if (noticeSocket_.get() == socket) socket->send(Json{{"t", "ping"}});
  });
  noticePinger_.start(int(noticeTimes.ping.count()));
}

void AccountState::noticeClosed(LiveSocket* socket, int code) {
  if (noticeSocket_.get() != socket) return;
  noticePinger_.stop();
  // The socket may be the one whose callback is running: it is let go on a later turn.
  LiveSocket* closed = noticeSocket_.release();
  QMetaObject::invokeMethod(this, [closed] { delete closed; }, Qt::QueuedConnection);
  // 1008: the server refused the session; the channel stays closed until the next start.
  if (code == 1008 || !client()) return;
  QPointer<AccountState> self(this);
  QTimer::singleShot(noticeTimes.reconnect, this, [self] {
    if (self && !self->noticeSocket_) self->startNotices();
  });
}

void AccountState::stopNotices() {
  noticePinger_.stop();
  if (noticeSocket_) noticeSocket_->close();
  noticeSocket_.reset();
  // A list read still out answers for the member who is leaving: its answer is dropped.
  noticeLoadShown_ = noticeLoadsStarted_ + 1;
  noticesPushed_.clear();
  setNotices({});
  setNoticesUnread(0);
  setNoticeToast(std::nullopt);
}

void AccountState::noticeMessage(const Json& message) {
  if (!message.is_object()) return;
  const QString kind = stringField(message, "t");
  if (kind == QLatin1String("notice")) {
    const auto it = message.find("notice");
    if (it == message.end() || !it->is_object()) return;
    const Json notice = *it;
    const std::string id = noticeId(notice).value_or(std::string());
    std::vector<Json> list{notice};
    for (const Json& entry : notices_)
      if (noticeId(entry) != id) list.push_back(entry);
    setNotices(std::move(list));
    setNoticesUnread(integerField(message, "unread").value_or(noticesUnread_ + 1));
    if (noticeLoadsOut_ > 0) noticesPushed_.push_back({noticeLoadsStarted_, notice});
    setNoticeToast(notice);
    // The banner goes after its time unless a newer notice took its place meanwhile.
    const std::optional<std::string> shownId = noticeId(notice);
    QPointer<AccountState> self(this);
    QTimer::singleShot(noticeTimes.toast, this, [self, shownId] {
      if (self && self->noticeToast_ && noticeId(*self->noticeToast_) == shownId) self->setNoticeToast(std::nullopt);
    });
    if (!isActive() && !quietDesktop()) {
      const QString nid = stringField(notice, "noticeId");
      notifier_->post({nid.isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces) : nid,
                       stringField(notice, "projectId"), QStringLiteral("Kestrova"), stringField(notice, "title")});
    }
  } else if (kind == QLatin1String("welcome") || kind == QLatin1String("unread")) {
    const auto unread = integerField(message, "unread");
    if (!unread) return;
    // More unread without a new notice: a read one was brought up to date (a share changed again
    // soon after), and the list shows it as it is now.
    const bool renewed = kind == QLatin1String("unread") && *unread > noticesUnread_;
    setNoticesUnread(*unread);
    if (renewed) loadNotices(); // runs on by itself
  }
}

QCoro::Task<void> AccountState::loadNotices() {
  const std::shared_ptr<KestrovaClient> c = client();
  if (!c) co_return;
  QPointer<AccountState> self(this);
  const std::uint64_t ticket = ++noticeLoadsStarted_;
  ++noticeLoadsOut_;
  Json data;
  try {
    data = co_await c->call(get, QString::fromLatin1("/notices"));
  } catch (...) {
    data = Json(); // the notice list is a convenience: failures keep what is shown
  }
  if (!self) co_return;
  self->noticeLoaded(ticket, data);
}

void AccountState::noticeLoaded(std::uint64_t ticket, const Json& data) {
  const auto done = qScopeGuard([this] {
    if (--noticeLoadsOut_ == 0) noticesPushed_.clear();
  });
  // An answer older than the one shown would take back notices that one had.
  if (!data.is_object() || ticket < noticeLoadShown_) return;
  noticeLoadShown_ = ticket;
  std::vector<Json> items;
  if (const auto it = data.find("items"); it != data.end() && it->is_array()) {
    bool objects = true;
    for (const Json& item : *it) objects = objects && item.is_object();
    if (objects) items.assign(it->begin(), it->end());
  }
  qint64 unread = integerField(data, "unread").value_or(0);
  // Notices pushed after this read began and missing from it came later: newest first, on top.
  std::vector<Json> later;
  for (auto it = noticesPushed_.rbegin(); it != noticesPushed_.rend(); ++it) {
    if (it->afterLoad < ticket) continue;
    const auto id = noticeId(it->notice);
    const auto same = [&id](const Json& entry) { return noticeId(entry) == id; };
    if (std::any_of(items.begin(), items.end(), same) || std::any_of(later.begin(), later.end(), same)) continue;
    later.push_back(it->notice);
    if (!it->notice.contains("readOn")) ++unread;
  }
  items.insert(items.begin(), later.begin(), later.end());
  setNotices(std::move(items));
  setNoticesUnread(unread);
  const auto mail = data.find("mail");
  setNoticeMail(mail != data.end() && mail->is_boolean() ? mail->get<bool>() : true);
}

// Marks the notice read at once; when the server refuses or cannot be reached, the notice shows
// unread again with the error beside it (the key "readError"), since the server still counts it.
QCoro::Task<void> AccountState::markRead(Json notice) {
  setNoticeToast(std::nullopt);
  // A notice without an id cannot be named in the call: "/notices//read" would be another path.
  const std::optional<QString> segment = escSegment(notice.value("noticeId", Json()));
  if (!segment || (notice.contains("readOn") && notice["readOn"].is_string())) co_return;
  const std::string id = notice["noticeId"].get<std::string>();
  const auto mark = [this, &id](const std::optional<QString>& failure) {
    std::vector<Json> list = notices_;
    for (Json& entry : list) {
      if (noticeId(entry) != id) continue;
      if (failure) {
        entry.erase("readOn");
        entry["readError"] = failure->toStdString();
      } else {
        entry["readOn"] = isoNow().toStdString();
        entry.erase("readError");
      }
    }
    setNotices(std::move(list));
  };
  mark(std::nullopt);
  const std::shared_ptr<KestrovaClient> c = client();
  if (!c) co_return;
  QPointer<AccountState> self(this);
  std::optional<QString> failure;
  try {
    const QString path = QString::fromLatin1("/notices/") + *segment + QString::fromLatin1("/read");
    const Json data = co_await c->call(put, path);
    if (self) {
      if (const auto unread = integerField(data, "unread")) self->setNoticesUnread(*unread);
    }
  } catch (...) {
    failure = AppModel::words(std::current_exception());
  }
  if (self && failure) mark(failure);
}

QCoro::Task<void> AccountState::readAllNotices() {
  QPointer<AccountState> self(this);
  if (const std::shared_ptr<KestrovaClient> c = client()) {
    try {
      const Json data = co_await c->call(put, QString::fromLatin1("/notices/read"));
      if (self && data.is_object()) self->setNoticesUnread(integerField(data, "unread").value_or(0));
    } catch (...) {
      // the reload below shows what the server holds
    }
  }
  if (self) co_await self->loadNotices();
}

QCoro::Task<void> AccountState::switchNoticeMail(bool on) {
  const std::shared_ptr<KestrovaClient> c = client();
  if (!c) co_return;
  QPointer<AccountState> self(this);
  try {
    const Json body{{"mail", on}};
    const Json data = co_await c->call(put, QString::fromLatin1("/notices/settings"), body);
    if (!self || !data.is_object()) co_return;
    const auto mail = data.find("mail");
    self->setNoticeMail(mail != data.end() && mail->is_boolean() ? mail->get<bool>() : on);
  } catch (...) {
    // the switch keeps showing what the server last said
  }
}

QCoro::Task<void> AccountState::openNotice(QPointer<AppModel> model, Json notice) {
  QPointer<AccountState> self(this);
  auto marking = markRead(notice);
  co_await marking;
  const auto project = notice.find("projectId");
  if (!self || !model || project == notice.end() || !project->is_string()) co_return;
  const QString projectId = QString::fromStdString(project->get<std::string>());
  // Already on screen, unless what shows is a project the member had lost (a new share opens it).
  if (model->opened() && model->opened()->id == projectId && !model->opened()->gone) co_return;
  QString name = L(QStringLiteral("프로젝트"));
  if (const auto body = notice.find("body"); body != notice.end() && body->is_object()) {
    if (const auto n = body->find("projectName"); n != body->end() && n->is_string())
      name = QString::fromStdString(n->get<std::string>());
  }
  auto opening = model->open(projectId, name);
  co_await opening;
}
