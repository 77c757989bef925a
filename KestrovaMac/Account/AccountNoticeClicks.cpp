// Clicks on desktop notifications: the clicked notice waits until a signed-in front window can
// open it.
#include "Account/AccountState.h"

#include "Window/AppModel.h"

void AccountState::noticeClicked(const DesktopNotifier::Clicked& clicked) {
  if (raiseFront) raiseFront();
  pending_ = nlohmann::json{{"noticeId", clicked.noticeId.toStdString()}, {"projectId", clicked.projectId.toStdString()}};
  openPending();
}

void AccountState::openPending() {
  if (!pending_ || !client()) return;
  AppModel* model = front();
  if (!model) return;
  nlohmann::json notice = std::move(*pending_);
  pending_.reset();
  auto opening = openNotice(QPointer<AppModel>(model), std::move(notice));
  Q_UNUSED(opening); // runs on by itself
}
