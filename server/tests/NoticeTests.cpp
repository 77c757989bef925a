// Notices: stored per member, sent live on the notice channel with the unread count, read through
// the notice routes; devices registered for push.
#include "LiveFixture.h"

using namespace server;
using kestrova::Json;
using http_verb = boost::beast::http::verb;

namespace {

// Keeps a copy of each subscription and notice in call order, so the test can compare them later.
// push and the test's own reading both take the mutex, because the app may call push from a thread
// of its own.
struct RecordingPush final : PushSender {
  std::mutex mutex;
  std::vector<std::pair<PushSubscription, Json>> pushed;
  void push(const PushSubscription& to, const Json& notice) override {
    std::lock_guard lock(mutex);
    pushed.emplace_back(to, notice);
  }
};

} // namespace

TEST_F(LiveFixture, NoticesArriveLiveAndKeepTheirReadState) {
  // The App takes ownership of the sender, so the reference is taken first; it stays valid only as
  // long as this App lives.
  auto recording = std::make_unique<RecordingPush>();
  RecordingPush& pushes = *recording;
  // The old App goes before another one is built on the same options, and serve comes last because
  // the server is bound to the App that exists when it is called.
  app.reset();
  app = std::make_unique<App>(options, [this] { return now; }, nullptr, std::move(recording));
  serve();
  auto bell = notices(other);
  auto second = notices(other);
  auto ownerBell = notices(owner);
  // Taking the welcome off each socket first means the next message read further down is a notice.
  // The ASSERT guards the dereference when nothing arrived.
  for (WsClient* s : {bell.get(), second.get(), ownerBell.get()}) {
    const auto welcome = s->next();
    ASSERT_TRUE(welcome);
    EXPECT_EQ(*welcome, (Json{{"t", "welcome"}, {"unread", 0}}));
  }
  // Only this member registers a device, and only one, so each of its notices gives one push and
  // the owner's notice gives none.
  ASSERT_TRUE(post(other, "/push/subscriptions", {{"kind", "APNS"}, {"token", "00ff"}, {"env", "production"}}).ok());

  const Json body = {{"projectName", "가게"}, {"permissions", {"view", "edit"}}};
  const Json shared = app->notices().post(other.member.id, {"Owner 님이 가게를 공유했습니다", "p1", body});
  // A minute between the two notices gives them different times: the first is expected at now -
  // 60'000, and the list can be checked for order.
  now += 60'000;
  const Json later = app->notices().post(other.member.id, {"later", std::nullopt});
  EXPECT_TRUE(shared["noticeId"].get<std::string>().starts_with("n"));
  EXPECT_EQ(without(shared, "noticeId"), (Json{{"title", "Owner 님이 가게를 공유했습니다"},
                                               {"projectId", "p1"},
                                               {"body", body},
                                               {"createdOn", isoTime(now - 60'000)}}));
  for (WsClient* s : {bell.get(), second.get()}) {
    EXPECT_EQ(s->next(), (Json{{"t", "notice"}, {"notice", shared}, {"unread", 1}}));
    EXPECT_EQ(s->next(), (Json{{"t", "notice"}, {"notice", later}, {"unread", 2}}));
  }
  // Another member's socket hears nothing of them: its first message is its own notice.
  const Json own = app->notices().post(owner.member.id, {"mine", std::nullopt});
  EXPECT_EQ(ownerBell->next(), (Json{{"t", "notice"}, {"notice", own}, {"unread", 1}}));
  {
    // Three notices were posted but two pushes are expected. The test does not wait here, so both
    // must have been handed to the sender by now.
    std::lock_guard lock(pushes.mutex);
    ASSERT_EQ(pushes.pushed.size(), 2u);
    EXPECT_EQ(pushes.pushed[0].first.token, "00ff");
    EXPECT_EQ(pushes.pushed[1].second, later);
  }

  Reply list = get(other, "/notices");
  // Newest first, so the shared notice is at index 1, which the check of readOn below relies on.
  EXPECT_EQ(list.data, (Json{{"items", {later, shared}}, {"unread", 2}, {"mail", true}}));

  // Reading: the count goes to every socket of the member, once per change of it.
  const std::string sharedId = shared["noticeId"];
  const auto put = [&](const Caller& who, const std::string& target, std::optional<std::string> body = std::nullopt) {
    return send(who, http_verb::put, target, body);
  };
  // The first read takes the count from 2 to 1; reading the same notice again answers 1 and
  // changes nothing.
  EXPECT_EQ(put(other, "/notices/" + sharedId + "/read").data, (Json{{"unread", 1}}));
  EXPECT_EQ(put(other, "/notices/" + sharedId + "/read").data, (Json{{"unread", 1}}));
  EXPECT_EQ(put(other, "/notices/nope/read").code, "NOT_FOUND");
  // Someone else's notice gets the same answer as an id that does not exist.
  EXPECT_EQ(put(owner, "/notices/" + sharedId + "/read").code, "NOT_FOUND");
  EXPECT_EQ(put(other, "/notices/read").data, (Json{{"unread", 0}}));
  EXPECT_EQ(put(other, "/notices/read").data, (Json{{"unread", 0}}));
  // Four successful reads give 1, 1, 0, 0, but the sockets see 1 and then 0. Had the repeated read
  // sent a message too, the second next() would return 1.
  for (WsClient* s : {bell.get(), second.get()}) {
    EXPECT_EQ(s->next(), (Json{{"t", "unread"}, {"unread", 1}}));
    EXPECT_EQ(s->next(), (Json{{"t", "unread"}, {"unread", 0}}));
  }
  list = get(other, "/notices");
  EXPECT_EQ(list.data["items"][1]["readOn"], isoTime(now));
  EXPECT_EQ(list.data["unread"], 0);
  auto late = notices(other);
  EXPECT_EQ(late->next(), (Json{{"t", "welcome"}, {"unread", 0}}));

  // The e-mail option.
  EXPECT_EQ(put(other, "/notices/settings", R"({"mail":false})").data, (Json{{"mail", false}}));
  EXPECT_EQ(get(other, "/notices").data["mail"], false);
  // The same choice shows up in the general settings as notifyMail.
  EXPECT_EQ(get(other, "/settings").data["notifyMail"], false);
  for (const char* bad : {R"({"mail":"no"})", R"({})", "[]"}) EXPECT_NE(put(other, "/notices/settings", bad).code, "") << bad;
}

TEST_F(ProjectFixture, PushSubscriptionsAreCheckedAndKeptFew) {
  for (const Json& bad : {Json{{"kind", ""}, {"token", "ab"}, {"env", "production"}},
                          Json{{"kind", "APNS"}, {"token", "a b"}, {"env", "production"}},
                          Json{{"kind", "APNS"}, {"token", "ab"}},
                          Json{{"kind", "APNS"}, {"token", 12}, {"env", "production"}}}) {
    EXPECT_EQ(post(owner, "/push/subscriptions", bad).code, "BAD_REQUEST") << bad.dump();
  }
  // With 25 devices and room for 20, the oldest five, t0 to t4, are dropped and t5 becomes the
  // first.
  for (int i = 0; i < 25; ++i) {
    ASSERT_TRUE(post(owner, "/push/subscriptions", {{"kind", "APNS"}, {"token", "t" + std::to_string(i)}, {"env", "production"}}).ok());
  }
  // Registering a device again refreshes it instead of adding it twice.
  ASSERT_TRUE(post(owner, "/push/subscriptions", {{"kind", "APNS"}, {"token", "t24"}, {"env", "development"}}).ok());
  // Had t24 been added a second time, t5 would have been pushed out; instead it stays in front and
  // t24 carries its new env.
  const auto kept = app->notices().subscriptions(owner.member.id);
  ASSERT_EQ(kept.size(), 20u);
  EXPECT_EQ(kept.front().token, "t5");
  EXPECT_EQ(kept.back().env, "development");
}
