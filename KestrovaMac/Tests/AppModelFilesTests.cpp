// Saving local projects on the real core: the first Save asks, later ones do not; a write that
// fails leaves the old file whole and says why; unsaved edits are asked about before a close; the
// PDF of a diagram and the print hand-off.
#include "WindowTestSupport.h"

#include "Canvas/ScenePrintView.h"
#include "Window/FileIO.h"
#include "Window/WindowError.h"

#include "KestrovaRender/PreparedScene.h"

#include <QDir>
#include <QRegularExpression>
#include <QSignalSpy>

#include <csignal>
#include <sys/resource.h>

using namespace WindowTest;

namespace {

// Window model and disk are checked against each other: a test opens a project from the fixture's
// folder, lets the model save, close, print or export, then compares the bytes on disk with the
// model's error, last written path and remembered save targets. The user's part is played by
// callbacks in `m->asks`, which have to be set before the `run` that triggers the question. Where
// no callback answers the save question, it counts as cancelled. Files are often overwritten with
// marker bytes after opening, so that a later read shows whether the model wrote.
class AppModelFiles : public Fixture {};

// Files may not grow past `bytes` while it lives: writes beyond fail as on a full device.
class FileSizeLimit {
public:
  // Past the limit the system raises SIGXFSZ, whose default action ends the process; ignored, the
  // write just fails with an error. It is therefore ignored before the limit drops. Only the soft
  // limit is lowered, since an unprivileged process could not raise a lowered hard limit again.
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &before_);
    previous_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = before_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  // Reverse order of the constructor: the limit goes back first, so the signal's default action is
  // never active while the low limit still holds.
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &before_);
    std::signal(SIGXFSZ, previous_);
  }

private:
  rlimit before_{};
  void (*previous_)(int) = nullptr;
};

} // namespace

TEST_F(AppModelFiles, TheFirstSaveAsksLaterOnesWriteTheSameFile) {
  auto m = window();
  const QString path = sample();
  run(m->openLocal(path));
  int asked = 0;
  m->asks.saveKind = [&](const QString& name, bool signedIn) {
    ++asked;
    EXPECT_EQ(name, QStringLiteral("shop.vpp"));
    EXPECT_FALSE(signedIn);
    return SaveKind::overwrite;
  };
  // Different bytes on disk make the save visible: the sample can only be read back below if the
  // save really wrote it.
  ASSERT_TRUE(writeBytes(path, "changed on disk meanwhile"));
  run(m->save());
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(readBytes(path), RealCore::sampleFile()) << "no edit: the bytes it was opened with";
  EXPECT_EQ(m->saveTargets.value(path), path);
  EXPECT_EQ(m->lastWritten(), path);
  // The target remembered under the opened path answers this time, so the count stays at 1.
  run(m->save());
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(m->error(), std::nullopt);
}

TEST_F(AppModelFiles, CancellingTheQuestionWritesNothing) {
  auto m = window();
  const QString path = sample();
  run(m->openLocal(path));
  ASSERT_TRUE(writeBytes(path, "kept"));
  run(m->save()); // no view answers: cancel
  EXPECT_EQ(readBytes(path), QByteArray("kept"));
  EXPECT_TRUE(m->saveTargets.isEmpty());
}

TEST_F(AppModelFiles, AFailedWriteLeavesTheOldFileWholeAndSaysWhy) {
  auto m = window();
  const QString path = files.filePath(QStringLiteral("old.vpp"));
  const QByteArray old(2000, 'o');
  ASSERT_TRUE(writeBytes(path, old));
  {
    // The limit lies between the two sizes: the old 2,000 bytes fit, while the new 65,536 cannot
    // be written in full. It applies to the whole process, so the block ends it before anything
    // else is written.
    FileSizeLimit limit(4096);
    EXPECT_FALSE(m->writeFile(QByteArray(64 * 1024, 'n'), path));
  }
  EXPECT_EQ(readBytes(path), old);
  ASSERT_TRUE(m->error());
  EXPECT_TRUE(m->error()->startsWith(QStringLiteral("저장하지 못했습니다 — "))) << m->error()->toStdString();
  EXPECT_EQ(m->lastWritten(), std::nullopt);
  EXPECT_EQ(QDir(files.path()).entryList(QDir::Files), QStringList{QStringLiteral("old.vpp")}) << "no temporary file left";

  // A regular file cannot act as a folder, so this path cannot be opened at all. `write` reports
  // that without the prefix `writeFile` puts in front.
  const QString underAFile = path + QStringLiteral("/inside.vpp");
  m->setError(std::nullopt);
  EXPECT_FALSE(m->write(QByteArray("x"), underAFile));
  ASSERT_TRUE(m->error());
  EXPECT_FALSE(m->error()->startsWith(QStringLiteral("저장하지"))) << "an export shows the system's text alone";
}

TEST_F(AppModelFiles, FilesReadWholeHaveASizeCap) {
  const QString path = files.filePath(QStringLiteral("big.vpp"));
  ASSERT_TRUE(writeBytes(path, QByteArray(5000, 'x')));
  // The cap is inclusive: 5,000 bytes pass a cap of 5,000, and a cap of 4,999 throws an error that
  // names the file.
  EXPECT_EQ(FileIO::readWholeNow(path, 5000).size(), 5000);
  try {
    FileIO::readWholeNow(path, 4999);
    ADD_FAILURE() << "a file past the cap was read";
  } catch (const WindowError& e) {
    EXPECT_TRUE(e.text().contains(QStringLiteral("big.vpp"))) << e.text().toStdString();
  }
}

TEST_F(AppModelFiles, ClosingWithUnsavedEditsAsksFirst) {
  auto m = window();
  const QString path = sample();
  run(m->openLocal(path));
  // Marked dirty by hand on a copy of the loaded state, so no real edit is needed and the same
  // copy can be set again in each round.
  auto dirty = *m->editState();
  dirty.dirty = true;
  dirty.edits = 1;

  struct Case {
    UnsavedAnswer answer;
    bool closes;
  } cases[] = {{UnsavedAnswer::cancel, false}, {UnsavedAnswer::discard, true}, {UnsavedAnswer::save, true}};
  for (const auto& c : cases) {
    // Cancel leaves the project open for the second round; discard closes it, so the third has to
    // reopen it. By then the file holds "before", which is no project, so the sample is written
    // back first.
    if (!m->opened()) {
      ASSERT_TRUE(writeBytes(path, RealCore::sampleFile()));
      run(m->openLocal(path));
    }
    m->setEditState(dirty);
    // Read before closing, because a closed project has no name left to compare.
    const QString projectName = m->opened()->name;
    int asked = 0;
    m->asks.unsaved = [&](const QString& name) {
      ++asked;
      EXPECT_EQ(name, projectName);
      return c.answer;
    };
    m->asks.saveKind = [](const QString&, bool) { return SaveKind::overwrite; };
    ASSERT_TRUE(writeBytes(path, "before"));
    const auto closed = run(m->closeProject());
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(closed, c.closes) << (m->editState() ? m->editState()->dirty : -1) << " edits " << (m->editState() ? m->editState()->edits : -1) << " err " << m->error().value_or(QString()).toStdString();
    EXPECT_EQ(m->opened().has_value(), !c.closes);
    // Both sides are booleans: after cancel and discard the marker must still be there, after save
    // it must be gone.
    EXPECT_EQ(readBytes(path) == QByteArray("before"), c.answer != UnsavedAnswer::save);
  }

  // A save that does not happen keeps the project.
  ASSERT_TRUE(writeBytes(path, RealCore::sampleFile()));
  run(m->openLocal(path));
  // The answer is to save, but the save itself is then cancelled. Closing has to report false and
  // keep the project, or the edits would be lost. The target left by the save round is cleared
  // below, as it would skip the question and let the save succeed.
  m->setEditState(dirty);
  m->asks.unsaved = [](const QString&) { return UnsavedAnswer::save; };
  m->asks.saveKind = [](const QString&, bool) { return SaveKind::cancel; };
  m->saveTargets.clear(); // a new window would ask again
  EXPECT_EQ(run(m->closeProject()), false);
  EXPECT_TRUE(m->opened());

  // Without edits nothing is asked; what went wrong with the project (a save refused) closes with
  // it, and is not shown afterwards as why no project is open.
  m->setEditState(std::nullopt);
  m->setError(QStringLiteral(".kest 로 저장하려면 서버에 로그인해야 합니다"));
  m->asks.unsaved = [](const QString&) -> UnsavedAnswer {
    ADD_FAILURE() << "asked without edits";
    return UnsavedAnswer::cancel;
  };
  EXPECT_EQ(run(m->closeProject()), true);
  EXPECT_EQ(m->error(), std::nullopt);
}

TEST_F(AppModelFiles, PdfPageIsTheSceneBoxAndPrintingFitsOnePage) {
  auto m = window();
  run(m->openLocal(sample()));
  m->setDiagramId(m->diagramId()); // the ER diagram
  const auto paper = run(m->paperScene());
  // Both the result of `run` and the scene inside it can be empty, so each is checked before the
  // double dereference.
  ASSERT_TRUE(paper && *paper);
  const PreparedScene& scene = **paper;
  const QByteArray pdf = ScenePrintView::pdf(scene);
  EXPECT_TRUE(pdf.startsWith("%PDF"));
  // Latin-1 maps each byte to one character, so the binary parts of the PDF cannot break the
  // search. The numbers captured are the page's width and height, expected to equal the scene box
  // unit for unit.
  const auto page = QRegularExpression(QStringLiteral(R"(/MediaBox \[0 0 ([0-9.]+) ([0-9.]+)\])"))
                        .match(QString::fromLatin1(pdf));
  ASSERT_TRUE(page.hasMatch());
  EXPECT_DOUBLE_EQ(page.captured(1).toDouble(), scene.box.width());
  EXPECT_DOUBLE_EQ(page.captured(2).toDouble(), scene.box.height());

  // Stays empty unless the print callback is called, which is how the test knows the hand-off took
  // place.
  std::optional<PrintSetup> printed;
  m->asks.print = [&](const PreparedScene& s, const PrintSetup& setup) {
    EXPECT_EQ(s.name, scene.name);
    printed = setup;
  };
  run(m->printDiagram());
  ASSERT_TRUE(printed);
  EXPECT_EQ(printed->title, scene.name);
  // Only a box wider than it is tall prints as landscape; a square one stays upright.
  EXPECT_EQ(printed->landscape, scene.box.width() > scene.box.height());

  const QString pdfPath = files.filePath(QStringLiteral("diagram.pdf"));
  m->asks.savePanel = [&](const QString& name, const QStringList& extensions, const QString&) -> std::optional<QString> {
    EXPECT_TRUE(name.endsWith(QStringLiteral(".pdf")));
    EXPECT_EQ(extensions, QStringList{QStringLiteral("pdf")});
    return pdfPath;
  };
  run(m->savePDF(*paper));
  EXPECT_TRUE(readBytes(pdfPath).startsWith("%PDF"));
  EXPECT_EQ(m->lastWritten(), pdfPath);
}
