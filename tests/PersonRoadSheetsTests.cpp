// A person's roads through the window's sheets and panes where something moved, was refused or
// was lost: the share sheet's rights, the new-diagram sheet in view mode, a description being
// written while the project is read again, names typed with markup in them. Clicks, keys and menu
// items act; the window model and the server are read to check, and the server's word to the live
// channel is played to it.
#include "PersonRoad.h"

#include "Live/LiveChannel.h"
#include "Main/ShareSheet.h"
#include "Navigator/NotationPalette.h"
#include "Space/SpaceController.h"
#include "Space/SpaceView.h"
#include "Docs/NewDiagramSheet.h"
#include "Projects/ServerProjectsSheet.h"
#include "Views/TagEditor.h"

#include "KestrovaServer/Words.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTextDocument>
#include <QTreeView>

namespace {

// Plays a person's visits to the sheets and panes in the real window and checks what the window,
// its model or the server shows afterwards. Each test begins with launch() and signUp(), then
// opens the sample or makes a project, and steps on only once until() has seen the state the next
// step needs. ASSERT guards what later lines rest on, such as a pointer they follow, while EXPECT
// lets the road go on. The two helpers serve the checks on layout: placeOf() gives a widget's
// rectangle in its window, so two readings can be compared, and clickIn() clicks and lets the
// window settle before the next reading.
class SheetsRoad : public PersonRoad {
protected:
  // Where a widget stands in its top-level window.
  static QRect placeOf(QWidget* w) { return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size()); }
  // A person's click: the pointer comes to the point, the button goes down and up there, and the
  // window draws what followed before the next step.
  static void clickIn(QWidget* w) {
    // The point is worked out once, so the move, the press and the release all land on the same
    // spot. For a widget 80 by 20 it is (39, 9).
    const QPoint at = w->rect().center();
    QTest::mouseMove(w, at);
    QTest::mouseClick(w, Qt::LeftButton, {}, at);
    // Handles the events already waiting, layout among them, so that a placeOf() read straight
    // after the click sees the new geometry and not the old one.
    QApplication::processEvents();
  }
};

} // namespace

// The places of three controls are read once before the first click and compared after the later
// ones, so a control that shifts by a single pixel fails the test.
TEST_F(SheetsRoad, TheShareSheetCountsEveryClickAndNothingMovesUnderThePointer) {
  launch();
  signUp();
  openFile(sample);
  menu("file.share");
  ShareSheet* sheet = nullptr;
  // The lambda assigns the pointer it looks for, so each poll looks afresh, and once the wait
  // succeeds the sheet can be used below without another lookup.
  ASSERT_TRUE(until([&] { return (sheet = window().findChild<ShareSheet*>()) && sheet->isVisible(); })) << why();
  ASSERT_TRUE(until([&] { return model().opened() && model().opened()->access.contains(QStringLiteral("owner")); }));
  // The address is typed before the places are measured, so whatever typing does to the layout is
  // already part of the starting point.
  type("share.email.field", QStringLiteral("bora@example.com"), sheet);
  auto* edit = find<QCheckBox>(*sheet, "share.perm.edit");
  auto* saveOwner = find<QCheckBox>(*sheet, "share.perm.saveOwner");
  auto* submit = find<QAbstractButton>(*sheet, "share.submit");
  ASSERT_TRUE(edit && saveOwner && submit);
  // Pending layout has to run before the three rectangles are read; otherwise a late first layout
  // would look like a control moved by the click.
  QApplication::processEvents();
  const QRect editAt = placeOf(edit), ownerAt = placeOf(saveOwner), submitAt = placeOf(submit);

  // Edit on: saving to the owner comes along, the hint shows, and no control has moved.
  clickIn(edit);
  ASSERT_TRUE(until([&] { return sheet->findChild<QWidget*>(QStringLiteral("share.hint"))->isVisible(); }));
  QApplication::processEvents();
  EXPECT_TRUE(edit->isChecked());
  EXPECT_TRUE(saveOwner->isChecked());
  EXPECT_EQ(placeOf(edit), editAt);
  EXPECT_EQ(placeOf(saveOwner), ownerAt);
  EXPECT_EQ(placeOf(submit), submitAt) << "the hint line does not push the share button";

  // Each click on "save to the owner" counts, the first one too.
  for (const bool expected : {false, true, false}) {
    // Ticking edit left this box ticked, so three clicks must give false, true, false. If the
    // first click were swallowed, the box would still be ticked where false is expected, and the
    // first pass would fail.
    clickIn(saveOwner);
    EXPECT_EQ(saveOwner->isChecked(), expected);
    EXPECT_TRUE(edit->isChecked()) << "edit stays";
    EXPECT_EQ(placeOf(saveOwner), ownerAt);
    EXPECT_EQ(placeOf(submit), submitAt);
  }
  // Edit off: the hint goes, and still nothing moves.
  clickIn(edit);
  EXPECT_FALSE(edit->isChecked());
  // The third click of the loop already left this box unticked; turning edit off must not tick it
  // again.
  EXPECT_FALSE(saveOwner->isChecked());
  EXPECT_EQ(placeOf(submit), submitAt);
  shot(QStringLiteral("sheets-share"), sheet);
}

TEST_F(SheetsRoad, ANewDiagramFromViewModeTakesEditMode) {
  launch();
  signUp();
  openFile(sample);
  // The road is about view mode, so the test stops here if opening the file has already started
  // editing. Nothing below clicks the edit button, which means the editing state found at the end
  // comes from creating the diagram.
  ASSERT_FALSE(model().editing());
  // The count is compared with before + 1, which catches a diagram that was not added as well as
  // one added twice.
  const int before = int(model().opened()->diagrams.size());

  // In view mode the menu offers a new diagram, and the sheet adds it.
  menu("diagram.new");
  NewDiagramSheet* sheet = nullptr;
  ASSERT_TRUE(until([&] { return (sheet = window().findChild<NewDiagramSheet*>()) && sheet->isVisible(); }));
  // The sheet fills in a name of its own. Waiting for it keeps that name from arriving in the
  // field after the test has typed another.
  ASSERT_TRUE(until([&] { return !sheet->findChild<QLineEdit*>(QStringLiteral("newDiagram.name"))->text().isEmpty(); }));
  type("newDiagram.name", QStringLiteral("Payments"), sheet);
  click("newDiagram.create", sheet);
  ASSERT_TRUE(until([&] { return model().opened() && int(model().opened()->diagrams.size()) == before + 1; }, 30000)) << why();
  EXPECT_TRUE(until([&] { return !window().findChild<NewDiagramSheet*>(); }));
  EXPECT_TRUE(model().editing());
  EXPECT_FALSE(model().error()) << why();

}

TEST_F(SheetsRoad, ANewDiagramOfAServerProjectFollowedLiveIsAddedAtOnce) {
  launch();
  signUp();
  newProject(QStringLiteral("Fresh"));
  ASSERT_TRUE(until([&] { return model().liveState() == QStringLiteral("live"); })) << why();
  // From view mode and then in edit mode: each Create adds one diagram and closes the sheet.
  click("toolbar.edit");
  // A new project opens in edit mode, so this click on the edit button leaves it. The first pass
  // of the loop then starts in view mode and the second in the edit mode the first one brought.
  ASSERT_TRUE(until([&] { return !model().editing(); }));
  for (const QString& name : {QStringLiteral("First"), QStringLiteral("Second")}) {
    // Counted anew on each pass: if the project starts with n diagrams, the first pass expects n +
    // 1 and the second n + 2.
    const int before = int(model().opened()->diagrams.size());
    menu("diagram.new");
    NewDiagramSheet* sheet = nullptr;
    ASSERT_TRUE(until([&] { return (sheet = window().findChild<NewDiagramSheet*>()) && sheet->isVisible(); }));
    ASSERT_TRUE(until([&] { return !sheet->findChild<QLineEdit*>(QStringLiteral("newDiagram.name"))->text().isEmpty(); }));
    type("newDiagram.name", name, sheet);
    click("newDiagram.create", sheet);
    ASSERT_TRUE(until([&] { return !window().findChild<NewDiagramSheet*>(); })) << name.toStdString() << ": " << why();
    // Read once, with no wait. When the sheet is gone the diagram must already be in the project,
    // and one that was added here and again by the live channel would make the count before + 2.
    EXPECT_EQ(int(model().opened()->diagrams.size()), before + 1) << name.toStdString();
    EXPECT_TRUE(model().editing());
    EXPECT_FALSE(model().error()) << why();
    EXPECT_EQ(model().liveState(), QStringLiteral("live"));
  }
}

// The draft exists only in the editor while two messages are handed to the live channel by hand.
// The first makes the model read the project again in place, the second makes it open the project
// anew with another channel. After each, the editor must be open with the same text.
TEST_F(SheetsRoad, ADescriptionBeingWrittenOutlivesAReadOfTheProjectAgain) {
  launch();
  signUp();
  openFile(sample);
  menu("file.upload");
  // The revision is there only once the project is on the server. It is waited for because the
  // live channel depends on it and because its value is read further down.
  ASSERT_TRUE(until([&] { return model().opened() && model().opened()->revision && canvas(); })) << why();
  ASSERT_TRUE(until([&] { return model().liveState() == QStringLiteral("live"); })) << why();
  click("toolbar.edit");
  ASSERT_TRUE(until([&] { return model().editing(); })) << why();
  const QString diagram = *model().diagramId();
  menu("diagram.doc");
  ASSERT_TRUE(until([&] {
    auto* b = window().findChild<QAbstractButton*>(QStringLiteral("doc.edit"));
    return b && b->isVisible() && b->isEnabled();
  }));
  click("doc.edit");
  QPlainTextEdit* text = nullptr;
  ASSERT_TRUE(until([&] { return (text = window().findChild<QPlainTextEdit*>(QStringLiteral("doc.text"))) && text->isVisible(); }));
  text->setFocus();
  // The old description is selected and deleted first, so that the field holds the draft and
  // nothing else and can be compared as a whole.
  QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(text, Qt::Key_Backspace);
  const QString draft = QStringLiteral("# draft kept");
  QTest::keyClicks(text, draft);

  // The server says this window fell too far behind: the project is read again in place.
  auto* channel = dynamic_cast<LiveChannel*>(model().live.get());
  ASSERT_TRUE(channel);
  channel->receive({{"t", "revision"}, {"revision", 100000}});
  // The start of the reload has to be seen first. The next wait asks for a model that is not
  // reloading, which is also true before the reload begins, so without this line it could pass too
  // early.
  ASSERT_TRUE(until([&] { return model().reloading(); }));
  ASSERT_TRUE(until([&] { return !model().reloading() && !model().busy() && model().liveState() == QStringLiteral("live"); }, 30000))
      << why();
  EXPECT_TRUE(model().editing());
  EXPECT_EQ(model().diagramId(), diagram);
  // The editor is looked up again instead of using the old pointer, since the widget may have been
  // replaced while the project was read.
  text = window().findChild<QPlainTextEdit*>(QStringLiteral("doc.text"));
  ASSERT_TRUE(text && text->isVisible()) << "the editor stays open";
  EXPECT_EQ(text->toPlainText(), draft);

  // A change this window's core refuses makes it reopen the project: the draft stays again.
  const auto revision = *model().opened()->revision;
  // The present channel is remembered so that the wait below can tell a reopened project, which
  // has a different one, from a project that merely carries on.
  const auto first = model().live;
  channel = dynamic_cast<LiveChannel*>(first.get());
  ASSERT_TRUE(channel);
  // The revision is the next in line, for example 8 when the project stands at 7, so the message
  // does not look like a gap. What cannot be applied is the rows value, which is a plain string.
  channel->receive({{"t", "change"}, {"revision", revision + 1}, {"by", "x"}, {"rows", "not rows"}});
  ASSERT_TRUE(until([&] { return model().live && model().live != first && !model().busy(); }, 30000)) << why();
  ASSERT_TRUE(until([&] { return model().liveState() == QStringLiteral("live"); })) << why();
  EXPECT_TRUE(model().editing());
  text = window().findChild<QPlainTextEdit*>(QStringLiteral("doc.text"));
  ASSERT_TRUE(text && text->isVisible());
  EXPECT_EQ(text->toPlainText(), draft);

  // And it is saved as written.
  text->setFocus();
  // The shortcut goes to whatever has the focus, which is why the editor found after the reopening
  // is given it first.
  chord(QKeySequence(QStringLiteral("Ctrl+S")));
  ASSERT_TRUE(until([&] { return !window().findChild<QPlainTextEdit*>(QStringLiteral("doc.text"))->isVisible(); })) << why();
  ASSERT_TRUE(settled());
}

TEST_F(SheetsRoad, TheTagFieldKeepsItsWidthAndNamesShowAsTyped) {
  launch();
  signUp();
  openFile(sample);
  menu("file.upload");
  ASSERT_TRUE(until([&] { return model().opened() && model().opened()->revision; })) << why();
  const QString id = model().opened()->id;

  // The tag editor: the first chip takes room from the field's text, not from the field's end.
  menu("file.openServer");
  ServerProjectsSheet* sheet = nullptr;
  ASSERT_TRUE(until([&] { return (sheet = window().findChild<ServerProjectsSheet*>()) && sheet->isVisible() && !sheet->loading(); }));
  std::optional<QRect> tag;
  // The tag spot is a part of the list's own drawing and not a widget, so it is found as a
  // rectangle by name and clicked through the viewport. The rectangle is missing until the
  // project's row is there, hence the wait.
  ASSERT_TRUE(until([&] { return (tag = sheet->list()->partRect(QStringLiteral("projects.tag.") + id)).has_value(); }));
  QTest::mouseClick(sheet->list()->viewport(), Qt::LeftButton, {}, tag->center());
  TagEditor* editor = nullptr;
  ASSERT_TRUE(until([&] { return (editor = sheet->findChild<TagEditor*>(QStringLiteral("tags.editor"))) && editor->isVisible(); }));
  auto* field = find<QLineEdit>(*editor, "tags.input");
  auto* save = find<QAbstractButton>(*editor, "tags.save");
  QApplication::processEvents();
  const QRect saveAt = placeOf(save);
  // The right edge is kept and not the width, because chips may push the start of the field along.
  // A field at x 20 that is 200 wide has its right edge at 219.
  const int fieldEnd = placeOf(field).right();
  // The comma ends a word and makes it a chip, so the checks run once with one chip and once with
  // two.
  for (const QString& word : {QStringLiteral("alpha,"), QStringLiteral("beta,")}) {
    QTest::keyClicks(field, word);
    QApplication::processEvents();
    EXPECT_EQ(placeOf(save), saveAt) << word.toStdString();
    EXPECT_EQ(placeOf(field).right(), fieldEnd) << word.toStdString();
    // The right edge alone would stay put even if the chips squeezed the field to nothing, so some
    // room for typing is asked for as well.
    EXPECT_GT(field->width(), 100);
  }
  shot(QStringLiteral("sheets-tags"), sheet);
  QTest::keyClick(sheet, Qt::Key_Escape);
  // The order matters: if the window no longer has such a sheet, the first half is true and the
  // old pointer is not touched.
  ASSERT_TRUE(until([&] { return !window().findChild<ServerProjectsSheet*>() || !sheet->isVisible(); }));

  // A member whose name holds markup: every list shows the name as it was typed.
  const QString markup = QStringLiteral("<b>Bold</b> Kim");
  // Signing up a member takes three calls, each needing the answer before it: the invite gives a
  // code, the code gives a verifyId, and that goes in with the number the server last sent. The
  // invite is made by the signed-in person, who is the administrator.
  const auto invite = await(serverClient()->call(QStringLiteral("POST"), QStringLiteral("/admin/invites"),
                                                 kestrova::Json{{"email", "bold@example.com"}}));
  const auto sent = await(KestrovaClient::signupCode(
      server->base(), QString::fromStdString(invite.at("code").get<std::string>()), QStringLiteral("bold@example.com"), &network));
  await(KestrovaClient::signUp(server->base(), QString::fromStdString(sent.at("verifyId").get<std::string>()),
                               server->lastNumber(), markup, QStringLiteral("a member's password"), &network));
  // The first visible label that contains "Bold" decides. Equal text is not enough: a label left
  // on automatic format would hold the same string and still draw it in bold, so the format must
  // be plain text too.
  const auto shownAsTyped = [&](QWidget* in) {
    for (QLabel* l : in->findChildren<QLabel*>())
      if (l->isVisible() && l->text().contains(QStringLiteral("Bold"))) return l->text() == markup && l->textFormat() == Qt::PlainText;
    return false;
  };
  accountMenuItem("account.admin");
  QDialog* admin = nullptr;
  ASSERT_TRUE(until([&] { return (admin = shownDialog("admin.sheet")) != nullptr; })) << why();
  EXPECT_TRUE(until([&] { return shownAsTyped(admin); })) << "the members tab";
  shot(QStringLiteral("sheets-admin-markup"), admin);
  QTest::keyClick(admin, Qt::Key_Escape);
  // Both the dialog and the model's note of it must be gone before the next menu item is chosen.
  ASSERT_TRUE(until([&] { return !shownDialog("admin.sheet") && !model().dialog(); }));

  menu("file.share");
  ShareSheet* share = nullptr;
  ASSERT_TRUE(until([&] { return (share = window().findChild<ShareSheet*>()) && share->isVisible(); })) << why();
  type("share.email.field", QStringLiteral("bold"), share);
  ASSERT_TRUE(until([&] {
    auto* b = share->findChild<QAbstractButton*>(QStringLiteral("share.pick.bold@example.com"));
    return b && b->isVisible();
  }));
  EXPECT_TRUE(shownAsTyped(share)) << "the share sheet's suggestions";
  click("share.pick.bold@example.com", share);
  click("share.submit", share);
  ASSERT_TRUE(until([&] {
    auto* row = share->findChild<QWidget*>(QStringLiteral("share.row.0"));
    return row && row->isVisible();
  }));
  EXPECT_TRUE(shownAsTyped(share->findChild<QWidget*>(QStringLiteral("share.row.0")))) << "the share list";
}

TEST_F(SheetsRoad, TextsPeopleTypedShowAsTypedWhereverALabelShowsThem) {
  launch();
  signUp();
  newProject(QStringLiteral("<i>Ital</i> plan"));
  ASSERT_TRUE(until([&] { return model().editing(); })) << why();
  // Qt reports a focus widget only while one of the application's windows is active, and the name
  // below is typed into that widget.
  window().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
  // Chosen only when the inspector is hidden, so that the menu item cannot close one that is
  // already open.
  if (!model().inspectorShown()) menu("diagram.inspector");
  ASSERT_TRUE(until([&] { return model().inspectorShown(); }));

  // A table placed and named with markup in its name.
  PaletteRow* table = nullptr;
  ASSERT_TRUE(until([&] {
    for (PaletteRow* row : window().findChildren<PaletteRow*>())
      if (row->isVisible() && row->tool().tool == QLatin1String("table")) table = row;
    return table != nullptr;
  }));
  QTest::mouseClick(table, Qt::LeftButton);
  const std::size_t before = canvas()->scene().shapes.size();
  clickAt(QPointF(300, 200));
  // One click both places the table and opens the field for its name, so the wait asks for one
  // more shape and for the field.
  ASSERT_TRUE(until([&] { return canvas() && canvas()->scene().shapes.size() > before && canvas()->renameField(); })) << why();
  ASSERT_TRUE(until([&] { return QApplication::focusWidget() == canvas()->renameField(); }));
  QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("<b>Bold</b> buyer"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  ASSERT_TRUE(until([&] { return canvas() && !canvas()->renameField(); }));
  ASSERT_TRUE(settled());
  // With the name committed, a second click on the same point selects the table, and the inspector
  // then shows its name as the title.
  clickAt(QPointF(300, 200));
  auto* title = window().findChild<QLabel*>(QStringLiteral("inspector.title"));
  ASSERT_TRUE(until([&] { return (title = window().findChild<QLabel*>(QStringLiteral("inspector.title"))) && title->isVisible() &&
                                 title->text().contains(QStringLiteral("Bold")); }))
      << why();

  // Every label on screen that holds the name or the project's name shows the text itself.
  QStringList drawnAsMarkup;
  // A label is listed if it would draw the typed name as markup: its format is rich text, or
  // automatic with text Qt takes for rich. "<b>Bold</b> buyer" in an automatic label is caught,
  // the same text in a plain label is not, and a rich label holding "&lt;b&gt;Bold" passes because
  // it shows the brackets. All top-level windows are searched.
  for (QWidget* top : QApplication::topLevelWidgets())
    for (QLabel* l : top->findChildren<QLabel*>())
      if (l->isVisible() && (l->text().contains(QStringLiteral("Bold")) || l->text().contains(QStringLiteral("Ital"))) &&
          (l->textFormat() == Qt::RichText || (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(l->text()))) &&
          !l->text().contains(QStringLiteral("&lt;")))
        drawnAsMarkup << l->objectName() + QStringLiteral(": ") + l->text();
  EXPECT_TRUE(drawnAsMarkup.isEmpty()) << drawnAsMarkup.join(QStringLiteral(" | ")).toStdString();
  shot(QStringLiteral("sheets-markup-names"));
}

TEST_F(SheetsRoad, DatesFollowTheInterfaceLanguageAndTextsNameThisDesktopsPlaces) {
  launch();
  signUp();
  // The open panel's title bar holds a title, not an instruction.
  QString panelTitle;
  // The answer is set up before the menu item that opens the panel. The title is copied out while
  // the panel is open, for the check after it has closed.
  answer<QFileDialog>("panel.open", [this, &panelTitle](QFileDialog& panel) {
    panelTitle = panel.windowTitle();
    // This is the object name of the field in Qt's own file dialog; a native panel has no such
    // child.
    auto* field = panel.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!field) return;
    field->setText(sample);
    // QFileDialog makes accept() protected, while in QDialog it is public. The call through the
    // base is virtual, so the file dialog's own version still runs.
    static_cast<QDialog&>(panel).accept();
  });
  menu("file.open");
  ASSERT_TRUE(until([&] { return model().opened() && model().scene() && canvas(); })) << why();
  EXPECT_EQ(panelTitle, L(QStringLiteral("열기")));
  menu("file.upload");
  ASSERT_TRUE(until([&] { return model().opened() && model().opened()->revision; })) << why();

  // History: the group's date and time in the Korean way, whatever the desktop's locale.
  menu("diagram.history");
  QWidget* history = nullptr;
  ASSERT_TRUE(until([&] { return (history = shownDialog("history.sheet")) && history->findChild<QWidget*>(QStringLiteral("history.group.0")); }))
      << why();
  QStringList texts;
  for (QLabel* l : history->findChild<QWidget*>(QStringLiteral("history.group.0"))->findChildren<QLabel*>()) texts << l->text();
  // The separator keeps the texts of neighbouring labels apart, so that a searched word cannot
  // arise from the end of one and the start of the next.
  const QString joined = texts.join(u'|');
  // The two words are the Korean for before and after noon. Either will do, since the test may run
  // at any time of day.
  EXPECT_TRUE(joined.contains(QStringLiteral("오전")) || joined.contains(QStringLiteral("오후"))) << joined.toStdString();
  EXPECT_FALSE(joined.contains(QRegularExpression(QStringLiteral("Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec|AM|PM"))))
      << joined.toStdString();
  QTest::keyClick(history, Qt::Key_Escape);
  ASSERT_TRUE(until([&] { return !shownDialog("history.sheet"); }));

  // The trash tab names the menu item this desktop has.
  menu("file.openServer");
  ServerProjectsSheet* sheet = nullptr;
  ASSERT_TRUE(until([&] { return (sheet = window().findChild<ServerProjectsSheet*>()) && sheet->isVisible() && !sheet->loading(); }));
  click("projects.tab.trash", sheet);
  auto* hint = find<QLabel>(*sheet, "projects.hint");
  ASSERT_TRUE(hint);
  EXPECT_TRUE(until([&] { return hint->text().contains(QStringLiteral("파일 ▸ 설정…")); })) << hint->text().toStdString();
  EXPECT_FALSE(hint->text().contains(QStringLiteral("Kestrova ▸")));
  QTest::keyClick(sheet, Qt::Key_Escape);

  // The notices list points to the desktop's notification settings, not to another system's.
  click("toolbar.notices");
  QWidget* notices = nullptr;
  // The popover is a top-level widget of its own, so it is looked for among those and not below
  // the window.
  ASSERT_TRUE(until([&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == u"notices.popover" && w->isVisible()) notices = w;
    return notices != nullptr;
  }));
  QStringList said;
  for (QLabel* l : notices->findChildren<QLabel*>()) said << l->text();
  EXPECT_TRUE(said.join(u'|').contains(QStringLiteral("데스크톱의 알림 설정"))) << said.join(u'|').toStdString();
  EXPECT_FALSE(said.join(u'|').contains(QStringLiteral("시스템 설정")));
  QTest::keyClick(notices, Qt::Key_Escape);
  ASSERT_TRUE(until([&] { return !notices->isVisible(); }));

  // A wrong password is told in the words the sign-in fields use.
  menu("file.signOut");
  ASSERT_TRUE(until([&] { return window().findChild<QLineEdit*>(QStringLiteral("login.email")) != nullptr; })) << why();
  type("login.email", QString::fromLatin1(email));
  type("login.password", QStringLiteral("not the password at all"));
  click("login.submit");
  QLabel* error = nullptr;
  ASSERT_TRUE(until([&] { return (error = window().findChild<QLabel*>(QStringLiteral("login.error"))) && error->isVisible() && !error->text().isEmpty(); }));
  // Both words mean e-mail in Korean. The message must use the first, as the sign-in fields do,
  // and not the second.
  EXPECT_TRUE(error->text().contains(QStringLiteral("전자우편"))) << error->text().toStdString();
  EXPECT_FALSE(error->text().contains(QStringLiteral("이메일"))) << error->text().toStdString();
}

TEST_F(SheetsRoad, TheThreeDimensionalViewFollowsTheDiagramTheWindowShows) {
  launch();
  signUp();
  openSampleForEditing();
  ASSERT_TRUE(until([&] { return canvas() != nullptr; }));
  const QString first = *model().diagramId();
  std::optional<CoreRecord::DiagramInfo> other;
  for (const auto& d : model().opened()->diagrams)
    if (d.id != first && d.type == u"ERDiagram") other = d;
  ASSERT_TRUE(other) << "the sample has a second ER diagram";
  menu("diagram.space");
  // Looked up afresh on each call, and hidden views are passed over, so the checks follow
  // whichever 3D view is on screen at that moment.
  const auto shownView = [&]() -> SpaceView* {
    for (auto* v : window().findChildren<SpaceView*>())
      if (v->isVisible()) return v;
    return nullptr;
  };
  ASSERT_TRUE(until([&] { return shownView() != nullptr; })) << why();
  EXPECT_EQ(shownView()->controller().diagramId(), first);

  // The other diagram chosen in the diagram list while the 3D view shows.
  auto* list = window().findChild<QTreeView*>(QStringLiteral("diagrams.list"));
  ASSERT_TRUE(list);
  QModelIndex row;
  ASSERT_TRUE(until([&] {
    const QAbstractItemModel* rows = list->model();
    // The index is cleared on each poll, because one found earlier may no longer be valid if the
    // list was rebuilt. The list has two levels, groups and the diagrams below them, and the match
    // is by the name shown.
    row = {};
    for (int s = 0; s < rows->rowCount() && !row.isValid(); ++s)
      for (int r = 0; r < rows->rowCount(rows->index(s, 0)); ++r)
        if (const QModelIndex at = rows->index(r, 0, rows->index(s, 0)); at.data().toString() == other->name) row = at;
    return row.isValid() && list->isVisible();
  }));
  // A row scrolled out of sight has its rectangle outside the viewport, and a click there would
  // miss it.
  list->scrollTo(row);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(row).center());
  // The model is waited for first and the view second, so a failure tells whether the choice in
  // the list or the 3D view's following went wrong.
  ASSERT_TRUE(until([&] { return model().diagramId() == other->id; })) << why();
  ASSERT_TRUE(until([&] { return shownView() && shownView()->controller().diagramId() == other->id; })) << why();
  shot(QStringLiteral("sheets-space-other"));
}

TEST_F(SheetsRoad, TwoWindowsSignedOutAtTheNextStartAskForOneSignIn) {
  launch();
  signUp();
  openFile(sample);
  menu("file.newWindow");
  ASSERT_TRUE(until([&] { return app->windows().size() == 2; }));
  // Ends the run with two windows open, so that the next launch() has both to bring back.
  endRun();

  // The next start, signed out: one window asks; the other comes back after the sign-in.
  launch();
  ASSERT_TRUE(until([&] { return window().findChild<QLineEdit*>(QStringLiteral("login.email")) != nullptr; })) << why();
  // That a second window does not appear cannot be waited for, so several rounds of events give it
  // the chance to open before the windows are counted.
  for (int i = 0; i < 20; ++i) QApplication::processEvents();
  EXPECT_EQ(app->windows().size(), 1);
  type("login.email", QString::fromLatin1(email));
  type("login.password", QString::fromLatin1(password));
  click("login.submit");
  ASSERT_TRUE(until([&] { return app->windows().size() == 2; })) << why();
  ASSERT_TRUE(until([&] {
    bool local = false;
    // The order in which windows come back is not relied on, and a window may not have its model
    // or project yet. A project opened from disk has the file's absolute path as its id, which
    // tells it from one on the server.
    for (WindowRoot* w : app->windows())
      local = local || (w->model() && w->model()->opened() && w->model()->opened()->id == QFileInfo(sample).absoluteFilePath());
    return local;
  })) << "the window of the file opens it again";
}

TEST_F(SheetsRoad, InANarrowWindowTheColumnsGiveWayBeforeTheCanvas) {
  launch();
  signUp();
  // The start page at 800 wide: its buttons lie inside the page.
  window().resize(800, 700);
  ASSERT_TRUE(until([&] { return window().width() <= 800; }));
  QWidget* open = nullptr;
  ASSERT_TRUE(until([&] { return (open = window().findChild<QWidget*>(QStringLiteral("start.open"))) && open->isVisible(); }));
  QApplication::processEvents();
  QWidget* page = window().findChild<QWidget*>(QStringLiteral("start"));
  ASSERT_TRUE(page);
  // The button's rectangle is turned into the page's coordinates, so it can be compared with the
  // page's own rectangle, which starts at (0, 0).
  const QRect button(open->mapTo(page, QPoint(0, 0)), open->size());
  EXPECT_TRUE(page->rect().contains(button)) << "the start page is not cut";
  shot(QStringLiteral("sheets-narrow-start"));

  openSampleForEditing();
  ASSERT_TRUE(until([&] { return canvas() != nullptr; }));
  QApplication::processEvents();
  EXPECT_TRUE(until([&] { return canvas()->width() >= 360; })) << "the canvas keeps its room: " << canvas()->width();
  shot(QStringLiteral("sheets-narrow-canvas"));

  // A folded column opened from its strip gets the room; wide again, both come back.
  auto* strip = window().findChild<QAbstractButton*>(QStringLiteral("column.list.open"));
  ASSERT_TRUE(strip && strip->isVisible()) << "the list folded in the narrow window";
  QTest::mouseClick(strip, Qt::LeftButton);
  ASSERT_TRUE(until([&] {
    auto* list = window().findChild<QWidget*>(QStringLiteral("diagrams.list"));
    return list && list->isVisible();
  }));
  EXPECT_TRUE(model().listShown());
  window().resize(1400, 900);
  // The navigator has no pane to look for here; its strip being absent or hidden is the sign that
  // the column is open.
  ASSERT_TRUE(until([&] {
    auto* list = window().findChild<QWidget*>(QStringLiteral("diagrams.list"));
    auto* navigator = window().findChild<QAbstractButton*>(QStringLiteral("column.navigator.open"));
    return list && list->isVisible() && !(navigator && navigator->isVisible());
  })) << "wide again, both columns are open";
}

// The inspector and the description both open in a window 800 wide: the columns on the right
// narrow too (the description first, each to its least width), the window keeps the width asked
// for and the canvas keeps room beside them; wide again, they take their chosen widths back.
TEST_F(SheetsRoad, InANarrowWindowTheColumnsOnTheRightNarrowToo) {
  launch();
  signUp();
  openSampleForEditing();
  ASSERT_TRUE(until([&] { return canvas() != nullptr; }));
  if (!model().inspectorShown()) menu("diagram.inspector");
  menu("diagram.doc");
  QWidget* doc = window().findChild<QWidget*>(QStringLiteral("doc.column"));
  ASSERT_TRUE(doc);
  ASSERT_TRUE(until([&] { return model().inspectorShown() && doc->isVisible(); })) << why();
  window().resize(800, 700);
  // Asks for exactly 800: a window cannot go below the least width of its contents, so columns
  // that refuse to narrow would hold it wider and fail here.
  ASSERT_TRUE(until([&] { return window().width() == 800; })) << "the window is held at " << window().width();
  QWidget* inspector = window().findChild<QWidget*>(QStringLiteral("column.inspector"));
  ASSERT_TRUE(inspector);
  EXPECT_TRUE(until([&] { return canvas()->width() >= 150; })) << "the canvas keeps room: " << canvas()->width();
  // docWidth() is the width the person chose. Narrowing must squeeze only the column and leave
  // that value alone, because the last check measures the restored column against it.
  EXPECT_LT(doc->width(), int(model().docWidth()));
  shot(QStringLiteral("sheets-narrow-right"));
  window().resize(1400, 900);
  EXPECT_TRUE(until([&] { return doc->width() == int(model().docWidth()); }))
      << "wide again, the description takes its width back: " << doc->width();
}
