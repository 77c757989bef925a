// The live channel's rules without a connection: revision order, own edits and undo steps,
// peers, presence messages and stopping.
#include "Live/LiveChannel.h"

#include <gtest/gtest.h>

using nlohmann::json;

namespace {

// Without a client the key is left out altogether, so such a message names no author; with "me" it
// is the echo of the channel's own edit. The rows carry the revision number, which keeps one
// change apart from another.
json change(std::int64_t revision, const char* client = nullptr) {
  json c = {{"t", "change"}, {"revision", revision}, {"rows", json::array({revision})}};
  if (client) c["client"] = client;
  return c;
}

// Records what a channel reports. The channel starts with revision 10 applied, so 11 is the next
// it can take, and its own client id is "me". The callbacks hold this object's address, so a
// Watched must stay where it was built and not be copied.
struct Watched {
  std::shared_ptr<LiveChannel> channel = LiveChannel::make(nullptr, QStringLiteral("p"), 10, QStringLiteral("me"));
  std::vector<std::int64_t> changes;
  std::vector<std::vector<LivePeer>> peers;
  std::vector<LiveChannel::State> states;
  std::vector<std::int64_t> reloads;
  Watched() {
    channel->onChange = [this](const LiveChange& c) { changes.push_back(c.revision); };
    channel->onPeers = [this](const std::vector<LivePeer>& list) { peers.push_back(list); };
    channel->onState = [this](LiveChannel::State s) { states.push_back(s); };
    channel->onReload = [this](std::int64_t r) { reloads.push_back(r); };
  }
  // Stopping reports closed through onState, which appends to states. The destructor body runs
  // before the members are destroyed, so the lists are still there to write to.
  ~Watched() { channel->stop(); }
};

} // namespace

TEST(LiveChannel, ChangesAreAppliedOnceInRevisionOrder) {
  struct Case {
    const char* what;
    std::vector<json> received;
    std::vector<std::int64_t> applied;
  };
  // Traced from 10: in "reversed", 12 is held because 11 is missing; 11 then applies and 12
  // follows at once, giving 11, 12. In "after a gap waits", 11 never comes, so nothing is reported
  // and 10 stays the applied revision.
  const Case cases[] = {
      {"in order", {change(11), change(12)}, {11, 12}},
      {"reversed", {change(12), change(11)}, {11, 12}},
      {"twice", {change(11), change(11)}, {11}},
      {"not above applied", {change(10), change(9)}, {}},
      {"after a gap waits", {change(12)}, {}},
      {"without an integer revision", {{{"t", "change"}, {"revision", "11"}}}, {}},
      {"of another kind", {{{"t", "other"}, {"revision", 11}}, {{"revision", 11}}}, {}},
  };
  for (const Case& c : cases) {
    Watched w;
    for (const json& m : c.received) w.channel->receive(m);
    EXPECT_EQ(w.changes, c.applied) << c.what;
    // With nothing applied the channel must still stand at its starting revision, so a held or
    // refused message may not move it.
    EXPECT_EQ(w.channel->applied(), c.applied.empty() ? 10 : c.applied.back()) << c.what;
  }
}

TEST(LiveChannel, OwnEditsTakeTheirTurn) {
  Watched w;
  // Nothing missing: the edit applies its answer at once.
  std::vector<bool> calls;
  EXPECT_TRUE(w.channel->registerOwn(11, [&](bool applied) { calls.push_back(applied); }));
  // The callback has run before registerOwn returns. Its argument, despite the name, tells the
  // edit to skip: false means it should apply its answer itself.
  EXPECT_EQ(calls, std::vector<bool>{false});
  EXPECT_EQ(w.channel->applied(), 11);

  // Its echo came first: held, then discarded when the answer registers; no onChange.
  w.channel->receive(change(12, "me"));
  // Revision 12 is next in line, yet applied stays at 11: an echo of "me" waits for its answer,
  // where another member's change would go through at once.
  EXPECT_EQ(w.channel->applied(), 11);
  EXPECT_TRUE(w.channel->registerOwn(12, [&](bool applied) { calls.push_back(applied); }));
  EXPECT_EQ(calls.size(), 2u);

  // An own answer behind another member's change waits for it.
  EXPECT_TRUE(w.channel->registerOwn(14, [&](bool applied) { calls.push_back(applied); }));
  EXPECT_EQ(calls.size(), 2u);
  // 13 fills the gap, so one receive moves the channel two revisions: 13 goes out through
  // onChange, then the callback waiting at 14 runs. That is why changes lists 13 alone while
  // applied reaches 14.
  w.channel->receive(change(13, "other"));
  EXPECT_EQ(calls.size(), 3u);
  EXPECT_EQ(w.changes, std::vector<std::int64_t>{13});
  EXPECT_EQ(w.channel->applied(), 14);

  // An answer already applied from its echo is not registered.
  EXPECT_FALSE(w.channel->registerOwn(14, [](bool) {}));

  // An undo step is stepped over and its echo ignored.
  w.channel->registerStep(15);
  w.channel->receive(change(15, "me"));
  EXPECT_EQ(w.channel->applied(), 15);
  EXPECT_EQ(w.changes, std::vector<std::int64_t>{13});
}

TEST(LiveChannel, StopReleasesWaitingEditsAndIgnoresWhatFollows) {
  Watched w;
  int released = 0;
  // Released, each once, and told not to apply: the window is leaving the project.
  w.channel->registerOwn(12, [&](bool skip) { released += skip ? 100 : 1; });
  w.channel->registerOwn(13, [&](bool skip) { released += skip ? 100 : 1; });
  w.channel->stop();
  EXPECT_EQ(released, 200);
  EXPECT_EQ(w.states.back(), LiveChannel::State::closed);
  // On a running channel at 10 both messages would have an effect: 11 is the next change, and 20
  // is newer than what is applied.
  w.channel->receive(change(11));
  w.channel->receive({{"t", "revision"}, {"revision", 20}});
  EXPECT_TRUE(w.changes.empty());
  EXPECT_TRUE(w.reloads.empty());
}

TEST(LiveChannel, ANewerRevisionAsksForAReload) {
  Watched w;
  // Equal to the applied revision, so nothing is missing and no reload is asked for; 12 is above
  // it, and the callback gets that number.
  w.channel->receive({{"t", "revision"}, {"revision", 10}});
  w.channel->receive({{"t", "revision"}, {"revision", 12}});
  EXPECT_EQ(w.reloads, std::vector<std::int64_t>{12});
}

TEST(LiveChannel, PeersFollowWelcomeJoinLeaveAndPresence) {
  Watched w;
  // Four entries leave two peers: the second "a" is dropped in favour of the first, and the one
  // without an id is skipped. The cursor of "b" has x but no y, so it counts as no cursor.
  w.channel->receive({{"t", "welcome"},
                      {"revision", 10},
                      {"peers", json::array({{{"id", "a"}, {"name", "first"}},
                                             {{"id", "a"}, {"name", "second"}},
                                             {{"name", "no id"}},
                                             {{"id", "b"}, {"name", "bee"}, {"color", "#112233"}, {"cursor", {{"x", 1}}}}})}});
  EXPECT_EQ(w.states.back(), LiveChannel::State::live);
  ASSERT_EQ(w.peers.back().size(), 2u);
  const LivePeer& a = w.peers.back()[0];
  EXPECT_EQ(a.name, QStringLiteral("first"));
  EXPECT_EQ(a.color, QStringLiteral("#888888"));
  EXPECT_FALSE(w.peers.back()[1].cursor);

  // The selection mixes a string with a number; the number is dropped and "s1" kept. Presence
  // changes the peer in place, so the name given in the welcome survives a message that has none.
  w.channel->receive({{"t", "presence"}, {"id", "a"}, {"diagramId", "d"}, {"selection", {"s1", 2}},
                      {"cursor", {{"x", 3}, {"y", 4}}}, {"editing", true}});
  const LivePeer& moved = w.peers.back()[0];
  EXPECT_EQ(moved.diagramId, QStringLiteral("d"));
  EXPECT_EQ(moved.selection, QStringList{QStringLiteral("s1")});
  EXPECT_EQ(moved.cursor, QPointF(3, 4));
  EXPECT_TRUE(moved.editing);
  EXPECT_EQ(moved.name, QStringLiteral("first"));

  // Presence from an unknown id is dropped without a report, while a leave for an unknown id still
  // reports the unchanged list.
  const std::size_t reports = w.peers.size();
  w.channel->receive({{"t", "presence"}, {"id", "nobody"}});
  EXPECT_EQ(w.peers.size(), reports);
  w.channel->receive({{"t", "leave"}, {"id", "nobody"}});
  EXPECT_EQ(w.peers.size(), reports + 1);
  EXPECT_EQ(w.peers.back().size(), 2u);
  w.channel->receive({{"t", "join"}, {"peer", {{"id", "c"}, {"name", "sea"}}}});
  EXPECT_EQ(w.peers.back().size(), 3u);
  w.channel->receive({{"t", "leave"}, {"id", "a"}});
  EXPECT_EQ(w.peers.back().size(), 2u);
}

TEST(LiveChannel, PresenceMessages) {
  QStringList many;
  for (int i = 0; i < 250; ++i) many << QString::number(i);
  const json full = presenceMessage(QStringLiteral("d"), many, QPointF(1.5, 2));
  // The selection is cut to its first 200 entries: of "0" to "249", the last one kept is "199".
  EXPECT_EQ(full.at("selection").size(), 200u);
  EXPECT_EQ(full.at("selection").back(), "199");
  EXPECT_EQ(full.at("diagramId"), "d");
  EXPECT_EQ(full.at("cursor"), (json{{"x", 1.5}, {"y", 2.0}}));
  EXPECT_EQ(full.at("editing"), false);
  const json empty = presenceMessage(std::nullopt, {}, std::nullopt);
  // Absent values are sent as JSON null, not left out; at() would throw on a missing key.
  EXPECT_TRUE(empty.at("diagramId").is_null());
  EXPECT_TRUE(empty.at("cursor").is_null());
  EXPECT_EQ(empty.at("t"), "presence");
}
