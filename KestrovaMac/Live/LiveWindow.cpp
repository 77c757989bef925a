#include "Live/LiveWindow.h"

#include "Live/LiveChannel.h"
#include "Window/AppModel.h"

#include "KestrovaServer/Words.h"

#include <QPointer>

#include <algorithm>
#include <deque>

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

// Applies others' changes to the window's core one at a time, in the order they were handed over.
class ApplyChain : public std::enable_shared_from_this<ApplyChain> {
public:
  explicit ApplyChain(QPointer<AppModel> model) : model_(std::move(model)) {}

  void push(LiveChange change) {
    waiting_.push_back(std::move(change));
    if (!running_) run();
  }

private:
  QCoro::Task<void> run() {
    const auto keep = shared_from_this(); // changes already handed over run after the channel is gone
    running_ = true;
    while (!waiting_.empty()) {
      LiveChange change = std::move(waiting_.front());
      waiting_.pop_front();
      if (!co_await apply(change)) {
        // Everything after a refused change would build on a model the server does not have.
        waiting_.clear();
        reopenLater(model_, L(QStringLiteral("다른 사람의 편집을 적용하지 못해 프로젝트를 다시 엽니다")));
      }
    }
    running_ = false;
  }

  // False when the core refused the change.
  QCoro::Task<bool> apply(const LiveChange& change) {
    if (!model_ || !model_->engine()) co_return true;
    const std::shared_ptr<CoreEngine> engine = model_->engine();
    const std::string rows = change.rows.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    try {
      co_await engine->applyRemote(QByteArray::fromStdString(rows));
    } catch (...) {
      co_return false;
    }
    if (!model_ || model_->engine() != engine) co_return true;
    if (auto opened = model_->opened(); opened && opened->revision && *opened->revision < change.revision) {
      opened->revision = change.revision;
      model_->setOpened(std::move(opened));
    }
    model_->redrawScene();
    model_->say(L(QStringLiteral("{0} — {1}"), change.name.value_or(L(QStringLiteral("다른 사람"))),
                  change.label ? Words::translate(*change.label) : L(QStringLiteral("편집"))));
    co_return true;
  }

  QPointer<AppModel> model_;
  std::deque<LiveChange> waiting_;
  bool running_ = false;
};

} // namespace

std::function<std::shared_ptr<WindowLive>(const LiveStart&)> liveStarterFor(AppModel& model) {
  const QPointer<AppModel> self(&model);
  return [self](const LiveStart& start) -> std::shared_ptr<WindowLive> {
    auto channel = LiveChannel::make(start.client, start.projectId, start.revision, start.clientId);
    auto chain = std::make_shared<ApplyChain>(self);
    channel->onChange = [chain](const LiveChange& change) { chain->push(change); };
    channel->onReload = [self](std::int64_t) {
      if (self) self->say(L(QStringLiteral("다른 사람이 고쳤습니다 — 다시 열면 최신입니다")));
    };
    channel->onPeers = [self](std::vector<LivePeer> peers) {
      if (!self) return;
      std::stable_sort(peers.begin(), peers.end(), [](const LivePeer& a, const LivePeer& b) { return a.name < b.name; });
      QStringList names;
      for (const LivePeer& peer : peers) names << peer.name;
      self->setPeers(names);
    };
    channel->onState = [self](LiveChannel::State state) {
      if (self) self->setLiveState(LiveChannel::stateName(state));
    };
    channel->onAccessChanged = [self] {
      reopenLater(self, L(QStringLiteral("이 프로젝트에 대한 권한이 바뀌어 다시 엽니다")));
    };
    channel->connect();
    return channel;
  };
}
