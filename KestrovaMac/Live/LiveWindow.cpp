#include "Live/LiveWindow.h"

#include "Live/LiveChannel.h"
#include "Window/AppModel.h"

#include "KestrovaServer/Words.h"

#include <QPointer>

#include <algorithm>

namespace {

// Reopens the window's project from the server, once the current step is over.
void reopenLater(const QPointer<AppModel>& model, const QString& text) {
  if (!model || !model->opened()) return;
  model->say(text);
  QMetaObject::invokeMethod(
      model.data(),
      [model] {
        if (!model || !model->opened()) return;
        const OpenedProject opened = *model->opened();
        model->open(opened.id, opened.name); // runs on by itself
      },
      Qt::QueuedConnection);
}

// Hands others' changes to the window's apply chain, where own answers take their turns too. After
// a change the core refused, the changes behind it are not applied: the window reopens.
class ChangeFeed : public std::enable_shared_from_this<ChangeFeed> {
public:
  ChangeFeed(QPointer<AppModel> model, QString projectId) : model_(std::move(model)), projectId_(std::move(projectId)) {}

  void push(const LiveChange& change) {
    if (!model_ || !model_->engine()) return;
    const std::string rows = change.rows.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    model_->inOrder([self = shared_from_this(), rows = QByteArray::fromStdString(rows), change] {
      return self->apply(rows, change.revision, change.name, change.label);
    });
  }

private:
  QCoro::Task<void> apply(QByteArray rows, std::int64_t revision, std::optional<QString> name,
                          std::optional<QString> label) {
    if (refused_ || !model_) co_return;
    const bool took = co_await model_->remoteChange(std::move(rows), revision, projectId_, name, label);
    if (took || refused_) co_return;
    // Everything after a refused change would build on a model the server does not have.
    refused_ = true;
    reopenLater(model_, L(QStringLiteral("다른 사람의 편집을 적용하지 못해 프로젝트를 다시 엽니다")));
  }

  QPointer<AppModel> model_;
  QString projectId_;
  bool refused_ = false;
};

} // namespace

std::shared_ptr<LiveChannel> liveChannelFor(AppModel& model, const LiveStart& start) {
  const QPointer<AppModel> self(&model);
  auto channel = LiveChannel::make(start.client, start.projectId, start.revision, start.clientId);
  auto feed = std::make_shared<ChangeFeed>(self, start.projectId);
  channel->onChange = [feed](const LiveChange& change) { feed->push(change); };
  channel->onReload = [self](std::int64_t) {
    if (!self) return;
    // Not from inside the channel's own step: the reload stops the channel.
    QMetaObject::invokeMethod(
        self.data(),
        [self] {
          if (self) self->reload(L(QStringLiteral("다른 사람의 편집이 많아 프로젝트를 다시 읽는 중입니다 — 잠시 뒤에 편집하세요"))); // runs on by itself
        },
        Qt::QueuedConnection);
  };
  channel->onPeers = [self](std::vector<LivePeer> peers) {
    if (!self) return;
    std::stable_sort(peers.begin(), peers.end(), [](const LivePeer& a, const LivePeer& b) { return a.name < b.name; });
    QList<WindowPeer> present;
    for (const LivePeer& peer : peers) present.append({peer.id, peer.name, peer.color, peer.diagramId, peer.selection, peer.cursor});
    self->setPeers(present);
  };
  channel->onState = [self](LiveChannel::State state) {
    if (self) self->setLiveState(LiveChannel::stateName(state));
  };
  channel->onAccessChanged = [self] {
    reopenLater(self, L(QStringLiteral("이 프로젝트에 대한 권한이 바뀌어 다시 엽니다")));
  };
  return channel;
}

std::function<std::shared_ptr<WindowLive>(const LiveStart&)> liveStarterFor(AppModel& model) {
  const QPointer<AppModel> self(&model);
  return [self](const LiveStart& start) -> std::shared_ptr<WindowLive> {
    if (!self) return nullptr;
    auto channel = liveChannelFor(*self, start);
    channel->connect();
    return channel;
  };
}
