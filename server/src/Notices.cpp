/*
 * Stores members' notices and tells their open sockets, their push devices and, on a shared store,
 * the other server processes. A change of notices is written first and announced after, under
 * mutex_ throughout, so that this process's sockets get unread counts in the order of the changes.
 * Where both locks are taken, mutex_ comes before the store's lock; the reverse order could
 * deadlock. The quiet periods live in memory under a mutex of their own, which is released before
 * a notice is posted or merged.
 */
#include "Notices.h"

#include "Database.h"

#include "KestrovaWire/Cipher.h"
#include "KestrovaWire/Random.h"
#include "Log.h"

#include <cstdio>

namespace server {

using nlohmann::json;

namespace {

constexpr int subscriptionsMost = 20;
// Quiet periods kept beyond which those over are swept out.
constexpr std::size_t quietKept = 4096;

// Gives a stored notice the same shape that post sends out, with readOn added once it is read.
json recordOf(const Database::Statement& s) {
  // id, title, project_id, body, created_at, read_at
  json out = {{"noticeId", s.text(0)}, {"title", s.text(1)}};
  if (const auto project = s.maybeText(2)) out["projectId"] = *project;
  // Parsing without exceptions gives a discarded value for bad text, which is no object and so
  // becomes {}; one damaged row can't fail the whole list.
  out["body"] = json::parse(s.text(3), nullptr, false);
  if (!out["body"].is_object()) out["body"] = json::object();
  out["createdOn"] = isoTime(s.integer(4));
  if (const auto read = s.maybeInteger(5)) out["readOn"] = isoTime(*read);
  return out;
}

} // namespace

json Notices::post(const std::string& memberId, const NoticeDraft& draft) {
  const std::string id = "n" + Wire::hex(Wire::randomBytes(10));
  const std::int64_t at = now_();
  const json body = draft.body.is_object() ? draft.body : json::object();
  json record = {{"noticeId", id}, {"title", draft.title}};
  if (draft.projectId) record["projectId"] = *draft.projectId;
  record["body"] = body;
  record["createdOn"] = isoTime(at);
  {
    // Held from the insert until the sockets are told: two posts that start at 3 unread announce 4
    // and then 5, never 5 first.
    std::lock_guard lock(mutex_);
    {
      auto dbLock = db_.lock();
      db_.prepare("INSERT INTO notices (id, member_id, title, project_id, body, created_at) VALUES (?, ?, ?, ?, ?, ?)")
          .bind(1, id)
          .bind(2, memberId)
          .bind(3, draft.title)
          .bind(4, draft.projectId)
          .bind(5, body.dump())
          .bind(6, at)
          .run();
    }
    tell(memberId, {{"t", "notice"}, {"notice", record}, {"unread", unreadLocked(memberId)}});
  }
  // Pushing works on a copy of the subscriptions with mutex_ released, so a slow delivery doesn't
  // hold up other notices. A failed one is logged and the next device still gets its turn; the
  // notice itself is already stored.
  for (const PushSubscription& to : subscriptions(memberId)) {
    try {
      push_.push(to, record);
    } catch (const std::exception& e) {
      logLine("push: %s", e.what());
    }
  }
  return record;
}

// Returns true when a new notice was posted, false when the draft went into an earlier one.
bool Notices::postMerging(const std::string& memberId, const std::string& kind, const NoticeDraft& draft) {
  // The line breaks keep the parts apart: member "ab" with kind "c" and member "a" with kind "bc"
  // get different keys.
  const std::string key = memberId + '\n' + kind + '\n' + draft.projectId.value_or("");
  const std::int64_t at = now_();
  std::string earlier;
  {
    std::lock_guard lock(quietMutex_);
    // Only periods already over are erased, so the map can stay above quietKept while more than
    // that many still run.
    if (quiet_.size() > quietKept) std::erase_if(quiet_, [&](const auto& e) { return at - e.second.last >= quietMs; });
    const auto it = quiet_.find(key);
    if (it != quiet_.end() && at - it->second.last < quietMs) {
      earlier = it->second.noticeId;
      // Each draft starts the period anew: with drafts at 0, 0.6 and 1.2 times quietMs, the third
      // still merges, being only 0.6 after the second.
      it->second.last = at;
    }
  }
  // When the earlier notice is no longer in the store, merge returns false and a new one is posted
  // and remembered in its place.
  if (!earlier.empty() && merge(memberId, earlier, draft)) return false;
  const json record = post(memberId, draft);
  std::lock_guard lock(quietMutex_);
  quiet_[key] = {record["noticeId"], at};
  return true;
}

bool Notices::merge(const std::string& memberId, const std::string& noticeId, const NoticeDraft& draft) {
  std::lock_guard lock(mutex_);
  bool wasRead = false;
  {
    auto dbLock = db_.lock();
    auto find = db_.prepare("SELECT read_at FROM notices WHERE id = ? AND member_id = ?");
    find.bind(1, noticeId).bind(2, memberId);
    if (!find.step()) return false;
    wasRead = find.maybeInteger(0).has_value();
    // The new created_at moves the notice to the top of the list, and clearing read_at makes it
    // unread again. project_id needs no update, as the project is part of the quiet key.
    db_.prepare("UPDATE notices SET title = ?, body = ?, created_at = ?, read_at = NULL WHERE id = ? AND member_id = ?")
        .bind(1, draft.title)
        .bind(2, (draft.body.is_object() ? draft.body : json::object()).dump())
        .bind(3, now_())
        .bind(4, noticeId)
        .bind(5, memberId)
        .run();
  }
  // A notice that was still unread leaves the count as it was, so there is nothing to announce.
  if (wasRead) unreadChanged(memberId);
  return true;
}

json Notices::list(const std::string& memberId, int most) {
  auto lock = db_.lock();
  // Notices of the same millisecond fall back on rowid, the later insert first.
  auto s = db_.prepare("SELECT id, title, project_id, body, created_at, read_at FROM notices WHERE member_id = ? "
                       "ORDER BY created_at DESC, rowid DESC LIMIT ?");
  s.bind(1, memberId).bind(2, std::int64_t(most));
  json items = json::array();
  while (s.step()) items.push_back(recordOf(s));
  return items;
}

std::int64_t Notices::unreadLocked(const std::string& memberId) {
  auto lock = db_.lock();
  auto s = db_.prepare("SELECT count(*) FROM notices WHERE member_id = ? AND read_at IS NULL");
  s.bind(1, memberId);
  // A count without GROUP BY gives one row even when nothing matches, so the step needs no check.
  s.step();
  return s.integer(0);
}

std::int64_t Notices::unread(const std::string& memberId) { return unreadLocked(memberId); }

void Notices::unreadChanged(const std::string& memberId) { tell(memberId, {{"t", "unread"}, {"unread", unreadLocked(memberId)}}); }

void Notices::tell(const std::string& memberId, const json& message) {
  hub_.toMember(memberId, message);
  if (!db_.shared()) return;
  // The member's notice sockets on the other server processes get it through the store. An
  // announcement holds at most 8000 bytes: past that they get the unread count, and the list
  // shows the notice.
  std::string payload = json{{"o", db_.origin()}, {"m", memberId}, {"msg", message}}.dump();
  if (payload.size() > 7900) {
    payload = json{{"o", db_.origin()}, {"m", memberId}, {"msg", {{"t", "unread"}, {"unread", message.value("unread", 0)}}}}.dump();
  }
  // By now the change is stored and this process's sockets are told, so a failed announcement is
  // logged rather than failing the caller's request.
  try {
    db_.notify(noticeAnnouncements, payload);
  } catch (const std::exception& e) {
    logLine("notice announcement: %s", e.what());
  }
}

std::optional<std::int64_t> Notices::markRead(const std::string& memberId, const std::string& noticeId) {
  std::lock_guard lock(mutex_);
  bool known = false, changed = false;
  {
    auto dbLock = db_.lock();
    auto find = db_.prepare("SELECT read_at FROM notices WHERE id = ? AND member_id = ?");
    find.bind(1, noticeId).bind(2, memberId);
    known = find.step();
    // Marking a read notice again keeps its first read time and announces nothing, but still
    // returns the count: 3 unread become 2, and a repeat answers 2.
    changed = known && !find.maybeInteger(0);
    if (changed) {
      db_.prepare("UPDATE notices SET read_at = ? WHERE id = ? AND member_id = ?")
          .bind(1, now_())
          .bind(2, noticeId)
          .bind(3, memberId)
          .run();
    }
  }
  if (!known) return std::nullopt;
  if (changed) unreadChanged(memberId);
  return unreadLocked(memberId);
}

std::int64_t Notices::markAllRead(const std::string& memberId) {
  std::lock_guard lock(mutex_);
  std::int64_t changed = 0;
  {
    auto dbLock = db_.lock();
    db_.prepare("UPDATE notices SET read_at = ? WHERE member_id = ? AND read_at IS NULL")
        .bind(1, now_())
        .bind(2, memberId)
        .run();
    // Read before the store's lock is released, since another statement would replace the number.
    changed = db_.changes();
  }
  if (changed > 0) unreadChanged(memberId);
  return unreadLocked(memberId);
}

std::optional<std::string> Notices::projectOf(const std::string& memberId, const std::string& noticeId) {
  auto lock = db_.lock();
  auto s = db_.prepare("SELECT project_id FROM notices WHERE id = ? AND member_id = ?");
  s.bind(1, noticeId).bind(2, memberId);
  if (!s.step()) return std::nullopt;
  // An empty string means the notice exists but has no project; nullopt means the member has no
  // such notice.
  return s.maybeText(0).value_or("");
}

SocketId Notices::attach(const Attendee& who, std::shared_ptr<Outlet> outlet) {
  // Counting and joining under one lock leaves no gap: a notice posted meanwhile here is either in
  // the welcome count or sent to the joined socket.
  std::lock_guard lock(mutex_);
  return hub_.joinNotices(who, {{"t", "welcome"}, {"unread", unreadLocked(who.memberId)}}, std::move(outlet));
}

void Notices::subscribe(const PushSubscription& sub) {
  auto lock = db_.lock();
  Transaction t(db_);
  // Registering a known device again refreshes its time, so it counts as the newest: with 20
  // devices, a 21st drops the one registered longest ago. Both statements commit together.
  db_.prepare("INSERT INTO push_subscriptions (member_id, kind, token, env, at) VALUES (?, ?, ?, ?, ?) "
              "ON CONFLICT (member_id, kind, token) DO UPDATE SET env = excluded.env, at = excluded.at")
      .bind(1, sub.memberId)
      .bind(2, sub.kind)
      .bind(3, sub.token)
      .bind(4, sub.env)
      .bind(5, now_())
      .run();
  // Devices come and go; the oldest registrations beyond the limit are dropped.
  db_.prepare("DELETE FROM push_subscriptions WHERE member_id = ?1 AND rowid NOT IN (SELECT rowid FROM "
              "push_subscriptions WHERE member_id = ?1 ORDER BY at DESC, rowid DESC LIMIT ?2)")
      .bind(1, sub.memberId)
      .bind(2, std::int64_t(subscriptionsMost))
      .run();
  t.commit();
}

std::vector<PushSubscription> Notices::subscriptions(const std::string& memberId) {
  auto lock = db_.lock();
  auto s = db_.prepare("SELECT kind, token, env FROM push_subscriptions WHERE member_id = ? ORDER BY at, rowid");
  s.bind(1, memberId);
  std::vector<PushSubscription> out;
  while (s.step()) out.push_back({memberId, s.text(0), s.text(1), s.text(2)});
  return out;
}

} // namespace server
