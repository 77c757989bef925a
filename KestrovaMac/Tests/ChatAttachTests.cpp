// Attachments in the assistant panel, offscreen and by objectName: the drop target, files dropped on the panel
// within the limit of eight, refusals in the notice line, picture data without a file, chips and
// their remove buttons, a question of files only; the pictures a question sends with their data,
// and the conversations kept while the application runs.
#include "WindowTestSupport.h"

#include "Assistant/AiChatPanel.h"
#include "Assistant/FileChips.h"

#include <QApplication>
#include <QBuffer>
#include <QDropEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMimeData>
#include <QTest>
#include <QToolButton>

namespace {

// Shows the panel in a real main window, because the drops are sent to that window and not to the
// panel. Tests either go through the window or change the panel's state directly and then emit
// changed() themselves.
class ChatAttach : public WindowTest::Fixture {
protected:
  void SetUp() override {
    WindowTest::Fixture::SetUp();
    model = window();
    main.resize(1200, 700);
    panel = new AiChatPanel(*model, &main);
    main.setCentralWidget(panel);
    main.show();
    // Drops are sent to windowHandle(), which is null until the native window exists, and chips
    // and notice are judged by what is visible. Both need the window on screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
  }

  QString file(const QString& name, const QByteArray& bytes = "select 1;") {
    const QString path = files.filePath(name);
    EXPECT_TRUE(WindowTest::writeBytes(path, bytes));
    return path;
  }
  AiChatState& state() { return *panel->state(); }
  // Puts files into the state directly, past the drop code and its limit. The signal has to be
  // emitted by hand for the panel to show them. Numbering starts at w0 on every call, so a second
  // call overwrites the same files on disk.
  void waiting(int count) {
    for (int i = 0; i < count; ++i) state().files << ChatFile::read(file(QStringLiteral("w%1.sql").arg(i)));
    emit state().changed();
  }
  // A drag entering the window over the panel and dropped there, as the window system delivers it.
  bool drop(const QMimeData& mime) {
    // Events sent to the window carry window coordinates, so the point is mapped from the panel.
    // The window hands a drop to the widget that took the drag on entering, which is why the enter
    // event must come first.
    const QPoint at = panel->mapTo(&main, QPoint(60, 300));
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(main.windowHandle(), &enter);
    QDropEvent event(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(main.windowHandle(), &event);
    // Tells about the drop alone. An accepted drop doesn't mean a file was attached; tests check
    // the state for that.
    return event.isAccepted();
  }
  // The caller owns the result. Anything with a colon is parsed as a URL and the rest is taken as
  // a local path, so a file name given here must not contain one.
  QMimeData* urls(const QStringList& paths) {
    auto* mime = new QMimeData;
    QList<QUrl> list;
    for (const QString& p : paths) list << (p.contains(u':') ? QUrl(p) : QUrl::fromLocalFile(p));
    mime->setUrls(list);
    return mime;
  }
  QString notice() {
    auto* line = panel->findChild<QLabel*>(QStringLiteral("ai.notice"));
    // A hidden line counts as no notice even if its label still holds an old text.
    return line && line->isVisible() ? line->text() : QString();
  }
  QList<QWidget*> chips() {
    // Looks inside the composer only, since the files of a sent turn use the same object name.
    auto* composer = panel->findChild<QWidget*>(QStringLiteral("ai.composer"));
    return composer ? composer->findChildren<QWidget*>(QStringLiteral("ai.file")) : QList<QWidget*>();
  }

  // Members are destroyed in reverse order: the window goes first and deletes the panel it owns,
  // and the model the panel was built on goes after it.
  std::unique_ptr<AppModel> model;
  QMainWindow main;
  AiChatPanel* panel = nullptr;
};

} // namespace

TEST_F(ChatAttach, ThreeFilesDroppedOnSevenAttachOneWithOneNotice) {
  waiting(7);
  std::unique_ptr<QMimeData> mime(urls({file(QStringLiteral("a.sql")), file(QStringLiteral("b.md")), file(QStringLiteral("c.txt"))}));
  EXPECT_TRUE(drop(*mime));
  // The files may arrive after the drop has returned, so the state is polled. Seven are waiting
  // and three come in: a.sql takes the eighth place, while b.md and c.txt share one notice.
  ASSERT_TRUE(QTest::qWaitFor([&] { return state().files.size() == 8; }));
  EXPECT_EQ(state().files.last().name, QStringLiteral("a.sql"));
  EXPECT_EQ(notice(), QStringLiteral("한 번에 8개까지 첨부할 수 있습니다."));
  EXPECT_EQ(chips().size(), 8);
  EXPECT_FALSE(panel->findChild<QToolButton*>(QStringLiteral("ai.attach"))->isEnabled());

  // With eight waiting a drop is still read, and what it yields is dropped with the same notice.
  state().notice.reset();
  // The old notice has to be off the screen before the next drop. Otherwise the wait below would
  // end at once on the text left from the first one.
  emit state().changed();
  ASSERT_EQ(notice(), QString());
  std::unique_ptr<QMimeData> more(urls({file(QStringLiteral("d.sql"))}));
  drop(*more);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !notice().isEmpty(); }));
  EXPECT_EQ(notice(), QStringLiteral("한 번에 8개까지 첨부할 수 있습니다."));
  EXPECT_EQ(state().files.size(), 8);
}

TEST_F(ChatAttach, RefusalsShareOneNoticeAndADropOfNothingClearsIt) {
  // The middle file is fine and the ones around it are refused for different reasons: one for its
  // kind, the other as a picture that can't be read. Their sentences follow the order of the drop
  // with a space between them.
  std::unique_ptr<QMimeData> mime(urls({file(QStringLiteral("x.bin"), QByteArray(10, '\0')), file(QStringLiteral("ok.sql")),
                                        file(QStringLiteral("bad.png"), "no picture")}));
  drop(*mime);
  ASSERT_TRUE(QTest::qWaitFor([&] { return state().files.size() == 1; }));
  EXPECT_EQ(notice(), QStringLiteral("「x.bin」 — 그림(PNG · JPEG · GIF · WebP)과 글 파일(SQL · 마크다운 · JSON · 코드 …)만 첨부할 수 있습니다. "
                                     "「bad.png」 — 읽지 못하는 그림입니다."));
  std::unique_ptr<QMimeData> remote(urls({QStringLiteral("https://example.com/a.sql")}));
  // The address is not a local file, so the drop is taken but yields nothing. That still replaces
  // the earlier notice with none and leaves ok.sql attached.
  EXPECT_TRUE(drop(*remote));
  ASSERT_TRUE(QTest::qWaitFor([&] { return notice().isEmpty(); }));
  EXPECT_EQ(state().files.size(), 1);
}

TEST_F(ChatAttach, PictureDataWithoutAFileIsNamedAsAPicture) {
  QImage image(40, 30, QImage::Format_RGB32);
  image.fill(Qt::darkCyan);
  QMimeData mime;
  mime.setImageData(image);
  EXPECT_TRUE(drop(mime));
  ASSERT_TRUE(QTest::qWaitFor([&] { return state().files.size() == 1; }));
  // There is no path to take a name from, so the picture gets a fixed one, and its data is typed
  // as PNG.
  EXPECT_EQ(state().files[0].name, QStringLiteral("그림.png"));
  EXPECT_EQ(state().files[0].mime, QStringLiteral("image/png"));
}

TEST_F(ChatAttach, RemovingAChipRemovesThatFileEvenWhenAnotherHasItsName) {
  const QString path = file(QStringLiteral("same.sql"));
  state().files << ChatFile::read(path) << ChatFile::read(path);
  // Both entries come from one path and agree in name and content, so only the id can tell which
  // is left. The first chip is clicked, so the second id has to survive.
  const QUuid second = state().files[1].id;
  emit state().changed();
  ASSERT_EQ(chips().size(), 2);
  QTest::mouseClick(chips()[0]->findChild<QToolButton*>(QStringLiteral("ai.file.remove")), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return state().files.size() == 1; }));
  EXPECT_EQ(state().files[0].id, second);
  EXPECT_EQ(chips().size(), 1);
}

TEST_F(ChatAttach, AQuestionOfFilesAloneIsSentAndItsTurnShowsThemWithoutRemoveButtons) {
  state().providerId = QStringLiteral("p");
  state().notice = QStringLiteral("old");
  auto* input = panel->findChild<QPlainTextEdit*>(QStringLiteral("ai.input"));
  auto* send = panel->findChild<QToolButton*>(QStringLiteral("ai.send"));
  emit state().changed();
  // Blanks alone don't make a question. They stay in the input when a file is added below, and the
  // sent turn's content is nevertheless empty, so the text is trimmed on sending.
  QTest::keyClicks(input, QStringLiteral("  "));
  EXPECT_FALSE(send->isEnabled());
  waiting(1);
  EXPECT_TRUE(send->isEnabled());
  QTest::mouseClick(send, Qt::LeftButton);
  ASSERT_EQ(state().turns.size(), 1);
  EXPECT_EQ(state().turns[0].content, QString());
  EXPECT_EQ(state().turns[0].files.size(), 1);
  // The waiting files have moved to the turn, and the notice set at the start is cleared along
  // with them.
  EXPECT_TRUE(state().files.isEmpty());
  EXPECT_FALSE(state().notice);
  // No diagram is open: the question stays, with the error and its resend.
  EXPECT_EQ(state().error, QStringLiteral("다이어그램을 연 뒤 보낼 수 있습니다."));
  auto* turn = panel->findChild<QWidget*>(QStringLiteral("ai.turn.user"));
  ASSERT_TRUE(turn);
  EXPECT_EQ(turn->findChildren<QWidget*>(QStringLiteral("ai.file")).size(), 1);
  EXPECT_EQ(turn->findChild<QWidget*>(QStringLiteral("ai.file.remove")), nullptr);
}

TEST(ChatChips, BadgesAndSizeTexts) {
  // A badge is the part after the last dot in capitals, at most four characters, so "markdown"
  // gives MARK and "archive.tar.gz" gives GZ. Without a dot the name itself is used, and where
  // nothing follows the last dot it is TXT.
  for (const auto& [name, badge] : std::vector<std::pair<const char*, const char*>>{
           {"schema.sql", "SQL"}, {"notes.markdown", "MARK"}, {"README", "READ"}, {"archive.tar.gz", "GZ"}, {".env", "ENV"}, {"...", "TXT"}})
    EXPECT_EQ(FileChips::badge(QString::fromUtf8(name)), QLatin1String(badge)) << name;
  ChatFile f;
  f.size = 2048;
  EXPECT_EQ(FileChips::sizeText(f), QStringLiteral("2.0 KB"));
  f.cut = true;
  EXPECT_EQ(FileChips::sizeText(f), QStringLiteral("2.0 KB · 앞부분만"));
}

namespace {

// Makes a picture by its size alone: the data is no real image, and only its length matters to the
// history. The division rounds up, so 10 bytes give 42 / 3 = 14 characters, which stand for 42 / 4
// = 10 bytes again.
ChatFile pictureOf(const QString& name, qint64 estimate) {
  ChatFile f;
  f.name = name;
  f.kind = QStringLiteral("image");
  f.mime = QStringLiteral("image/png");
  // Base64 of n characters stands for ⌊3n/4⌋ bytes.
  f.data = QByteArray((estimate * 4 + 2) / 3, 'A');
  return f;
}

} // namespace

TEST(ChatHistory, PicturesGoWithTheirDataNewestFirstWithinEightPlacesAndNineMebibytes) {
  struct Turn {
    const char* role;
    const char* text;
    std::vector<qint64> pictures;
  };
  struct Case {
    const char* what;
    std::vector<Turn> turns;
    std::vector<std::size_t> sent; // attachments per message
    std::vector<const char*> contents;
  };
  const qint64 mb = 1000000;
  // Places go to the newest turn first and from front to back within a turn. In the first case
  // newer takes five and older gets the three left, so p3 and p4 become notes. In the second,
  // three pictures make 7,500,000 bytes and a fourth would pass 9 × 1,048,576 = 9,437,184; it is
  // skipped, and the older million still fits at 8,500,000. In the third the count of eight
  // decides.
  const std::vector<Case> cases{
      {"five and five of a million",
       {{"user", "older", {mb, mb, mb, mb, mb}}, {"assistant", "", {}}, {"user", "newer", {mb, mb, mb, mb, mb}}},
       {3, 0, 5},
       {"[첨부 그림: p3 — 앞에서 보냄]\n[첨부 그림: p4 — 앞에서 보냄]\nolder", "(제안만)", "newer"}},
      {"a large one passed over leaves room for an older small one",
       {{"user", "old", {mb}}, {"user", "new", {2500000, 2500000, 2500000, 2500000}}},
       {1, 3},
       {"old", "[첨부 그림: p3 — 앞에서 보냄]\nnew"}},
      {"nine small ones",
       {{"user", "", {10, 10, 10, 10, 10, 10, 10, 10, 10}}},
       {8},
       {"[첨부 그림: p8 — 앞에서 보냄]"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QList<ChatTurn> turns;
    for (const Turn& t : c.turns) {
      ChatTurn turn;
      turn.role = QString::fromUtf8(t.role);
      turn.content = QString::fromUtf8(t.text);
      for (std::size_t i = 0; i < t.pictures.size(); ++i) turn.files << pictureOf(QStringLiteral("p%1").arg(i), t.pictures[i]);
      turns << turn;
    }
    const auto messages = AiChatState::history(turns);
    ASSERT_EQ(messages.size(), qsizetype(c.sent.size()));
    for (std::size_t i = 0; i < c.sent.size(); ++i) {
      // A message without pictures may lack the key, and reading a missing key of a constant JSON
      // object is undefined, so contains() is asked first.
      EXPECT_EQ(messages[i].contains("attachments") ? messages[i]["attachments"].size() : 0u, c.sent[i]) << i;
      EXPECT_EQ(messages[i]["content"], c.contents[i]) << i;
    }
  }
}

TEST(ChatHistory, KeptConversationsDropOldPictureDataAndKeepFiftyKeys) {
  QList<ChatTurn> turns;
  for (int i = 0; i < 22; ++i) {
    ChatTurn t;
    t.role = QStringLiteral("user");
    t.files << pictureOf(QStringLiteral("p"), 100);
    turns << t;
  }
  // The chat id is stored under the same key as the turns, to see below that both are dropped
  // together.
  AiChatState::keptChat().insert(QStringLiteral("trim|first"), QStringLiteral("c1"));
  AiChatState::store(QStringLiteral("trim|first"), turns);
  const auto kept = AiChatState::kept().value(QStringLiteral("trim|first"));
  ASSERT_EQ(kept.size(), 22);
  // Of 22 turns with one picture each, the newest 20 keep their data. The two oldest keep the file
  // entry and lose only the data.
  for (int i = 0; i < 22; ++i) EXPECT_EQ(kept[i].files[0].data.has_value(), i >= 2) << i;
  // The store is static and outlives a single test, so the keys carry a prefix of their own. As
  // many new keys as the store holds push out "trim|first", which is older than all of them.
  for (int i = 0; i < AiChatState::keysKept; ++i) AiChatState::store(QStringLiteral("trim|%1").arg(i), {});
  EXPECT_FALSE(AiChatState::kept().contains(QStringLiteral("trim|first")));
  EXPECT_FALSE(AiChatState::keptChat().contains(QStringLiteral("trim|first")));
  EXPECT_TRUE(AiChatState::kept().contains(QStringLiteral("trim|0")));
  EXPECT_LE(AiChatState::kept().size(), AiChatState::keysKept);
  // Storing a key again makes it the newest.
  AiChatState::store(QStringLiteral("trim|0"), {});
  // The store is full and "trim|0" has just been renewed, so "trim|1" is now the oldest and makes
  // room for this key.
  AiChatState::store(QStringLiteral("trim|last"), {});
  EXPECT_TRUE(AiChatState::kept().contains(QStringLiteral("trim|0")));
  EXPECT_FALSE(AiChatState::kept().contains(QStringLiteral("trim|1")));
}

TEST_F(ChatAttach, TheDropTargetShowsWhileATakenDragIsOverThePanel) {
  auto* target = panel->findChild<QWidget*>(QStringLiteral("ai.dropTarget"));
  ASSERT_TRUE(target);
  EXPECT_FALSE(target->isVisible());
  std::unique_ptr<QMimeData> mime(urls({file(QStringLiteral("a.sql"))}));
  // The events are sent one by one here, not through drop(), because the target has to be looked
  // at between enter and leave.
  QDragEnterEvent enter(panel->mapTo(&main, QPoint(60, 300)), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(main.windowHandle(), &enter);
  EXPECT_TRUE(enter.isAccepted());
  EXPECT_TRUE(target->isVisible());
  EXPECT_EQ(target->geometry(), panel->rect());
  QDragLeaveEvent leave;
  QApplication::sendEvent(main.windowHandle(), &leave);
  EXPECT_FALSE(target->isVisible());
  // Plain text is not taken: no target.
  QMimeData words;
  words.setText(QStringLiteral("hello"));
  QDragEnterEvent other(panel->mapTo(&main, QPoint(60, 300)), Qt::CopyAction, &words, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(main.windowHandle(), &other);
  EXPECT_FALSE(other.isAccepted());
  EXPECT_FALSE(target->isVisible());
}
