#pragma once
// Each member's notices (for example that somebody shared a project), stored so that they can be
// listed and marked read, and sent at once to the member's open notice sockets and push devices.
// The member's sockets learn the unread count when they join and whenever it changes.
#include "Clock.h"
#include "LiveHub.h"
#include "PushSender.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace server {

class Database;

struct NoticeDraft {
  std::string title;
  std::optional<std::string> projectId;
  nlohmann::json body = nlohmann::json::object(); // e.g. projectName, permissions
};

// The store's channel on which server processes announce a member's notice messages.
inline constexpr const char* noticeAnnouncements = "kestrova_notice";

class Notices {
public:
  Notices(Database& db, NowMs now, LiveHub& hub, PushSender& push) : db_(db), now_(std::move(now)), hub_(hub), push_(push) {}

  // Stores the notice, sends {"t":"notice","notice","unread"} to the member's notice sockets and
  // hands it to the member's push devices; answers the stored record.
  nlohmann::json post(const std::string& memberId, const NoticeDraft& draft);
  // Posts a notice of one kind about one project, unless the member was told of that kind about
  // that project within the quiet period: then the earlier notice takes the new title and body
  // and reads as unread again, and nobody is told at once (no notice message, no push), so that
  // changes in quick succession reach the member as one. Answers whether a notice was posted (and
  // the member may be told otherwise too).
  bool postMerging(const std::string& memberId, const std::string& kind, const NoticeDraft& draft);
  // Changes within this long of the last one of the same kind about the same project merge.
  static constexpr std::int64_t quietMs = 10 * 60'000;

  // The member's newest notices first, at most `most`: noticeId, title, projectId, body,
  // createdOn and, once read, readOn.
  nlohmann::json list(const std::string& memberId, int most = 100);
  std::int64_t unread(const std::string& memberId);
  // Marks one notice of the member read; none when the member has no such notice. The member's
  // sockets get {"t":"unread"} when the count changed.
  std::optional<std::int64_t> markRead(const std::string& memberId, const std::string& noticeId);
  std::int64_t markAllRead(const std::string& memberId);
  // The project of the member's notice, empty for a notice about none; none when the member has
  // no such notice.
  std::optional<std::string> projectOf(const std::string& memberId, const std::string& noticeId);

  // A notice socket joins with {"t":"welcome","unread"} as its first message.
  SocketId attach(const Attendee& who, std::shared_ptr<Outlet> outlet);

  // Stores a device for push delivery (again: refreshed); a member keeps at most 20.
  void subscribe(const PushSubscription& subscription);
  std::vector<PushSubscription> subscriptions(const std::string& memberId);

private:
  // To the member's notice sockets, on every server process of the store.
  void tell(const std::string& memberId, const nlohmann::json& message);
  std::int64_t unreadLocked(const std::string& memberId);
  // Gives the member's notice the draft's title and body; false when it is gone.
  bool merge(const std::string& memberId, const std::string& noticeId, const NoticeDraft& draft);
  void unreadChanged(const std::string& memberId);

  Database& db_;
  NowMs now_;
  LiveHub& hub_;
  PushSender& push_;
  // Held from a change of the stored notices to the message about it, so that the counts reach
  // the sockets in the order they were made and a joining socket misses none.
  std::mutex mutex_;
  // The last notice posted per member, kind and project, and when it last took a change.
  struct Quiet {
    std::string noticeId;
    std::int64_t last = 0;
  };
  std::mutex quietMutex_;
  std::unordered_map<std::string, Quiet> quiet_;
};

} // namespace server
