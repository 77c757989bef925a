/*
 * Holds account values behind setters that share one pattern: an equal value returns early,
 * otherwise the member is replaced first and the signal sent after, so a listener reads the new
 * value through the getter.
 */
#include "Window/ServerAccount.h"

#include "Window/AppModel.h"

ServerAccount& ServerAccount::of(const AppModel& model) {
  auto* account = qobject_cast<ServerAccount*>(&model.account());
  // The model's account must be a ServerAccount; qobject_cast gives null for anything else.
  Q_ASSERT(account);
  return *account;
}

void ServerAccount::setServer(QString value) {
  if (value == server_) return;
  server_ = std::move(value);
  emit serverChanged();
}

void ServerAccount::setTrash(std::vector<TrashItem> items, std::optional<qint64> days) {
  // Up to two signals follow, items first: during trashChanged, trashDays still gives the earlier
  // count.
  setTrashItems(std::move(items));
  setTrashDays(days);
}

void ServerAccount::setTrashItems(std::vector<TrashItem> items) {
  if (items == trash_) return;
  trash_ = std::move(items);
  emit trashChanged();
}

void ServerAccount::setTrashDays(std::optional<qint64> days) {
  if (days == trashDays_) return;
  trashDays_ = days;
  emit trashDaysChanged();
}

void ServerAccount::setMemberSettings(std::optional<MemberSettings> value) {
  if (value == memberSettings_) return;
  memberSettings_ = std::move(value);
  emit memberSettingsChanged();
}

void ServerAccount::setNoticeMail(bool value) {
  if (value == noticeMail_) return;
  noticeMail_ = value;
  emit noticeMailChanged();
}
