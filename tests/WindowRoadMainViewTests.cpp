// The project window with the real core and the real server: the sample project opened in a
// QMainWindow with MainView, another diagram, fitted, a table added from the insert menu; each step
// written to build/shots/ in light and dark at two window sizes, to be looked at.
#include "EndToEnd.h"

#include "App/Theme.h"
#include "Main/DiagramPane.h"
#include "Main/MainRules.h"
#include "Main/MainView.h"
#include "Window/AppModel.h"

#include "Canvas/DiagramCanvas.h"
#include "KestrovaRender/PreparedScene.h"
#include "KestrovaServer/Bundle.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QWindow>
#include <QMenuBar>
#include <QSettings>
#include <QStyleFactory>

namespace {

// Runs the event loop until the condition holds or the time is up (not an assertion on speed:
// the steps are checked for what they show, the wait only bounds a hang).
bool settle(const std::function<bool()>& done, int ms = 30000) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  for (int i = 0; i < 10; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  return done();
}

QAction* action(QMainWindow& w, const char* id) { return w.menuBar()->findChild<QAction*>(QString::fromLatin1(id)); }

class MainWindowRoad : public EndToEnd {
protected:
  void SetUp() override {
    EndToEnd::SetUp();
    ASSERT_TRUE(settingsDir.isValid());
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
    QSettings().clear();
    Bundle::setRoot(QStringLiteral(KESTROVA_BUILD_DIR));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    account = std::make_unique<WindowAccount>();
    admin = signUpAdmin();
    account->setClient(admin);
    sample = QStringLiteral(KESTROVA_BUILD_DIR "/sample.vpp");
    QFile f(sample);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(sampleBytes()) > 0);
    QDir().mkpath(QStringLiteral(KESTROVA_BUILD_DIR "/shots"));
  }
  void TearDown() override { Bundle::setRoot(QString()); }

  void shoot(QMainWindow& w, const QString& name) {
    QCoreApplication::processEvents();
    const QString path = QStringLiteral(KESTROVA_BUILD_DIR "/shots/") + name + QStringLiteral(".png");
    EXPECT_TRUE(w.grab().save(path)) << path.toStdString();
  }

  QTemporaryDir settingsDir;
  std::unique_ptr<WindowAccount> account;
  std::shared_ptr<KestrovaClient> admin;
  QString sample;
};

} // namespace

TEST_F(MainWindowRoad, TheSampleOpensSwitchesFitsAndTakesANewTable) {
  const std::pair<const char*, QSize> sizes[] = {{"1400x900", QSize(1400, 900)}, {"1024x700", QSize(1024, 700)}};
  for (const char* theme : {"light", "dark"}) {
    for (const auto& [sizeName, size] : sizes) {
      const QString prefix = QStringLiteral("main-%1-%2-").arg(QLatin1String(theme), QLatin1String(sizeName));
      account->setTheme(QString::fromLatin1(theme));
      // The palette as the application lays it for the theme, so that the shots show it.
      Theme::apply(*qobject_cast<QApplication*>(QCoreApplication::instance()), QLatin1String(theme) == u"dark");
      AppModel model(*account);
      // The edit pipeline's stand-in: the edit goes to the server's copy of the file and its
      // answer into the core, as the pipeline does for a local project.
      QString scratch;
      int edits = 0;
      model.edits.run = [&](QString op, CoreEngine::EditArgs args) -> QCoro::Task<std::optional<CoreEngine::Applied>> {
        ++edits;
        auto engine = model.engine();
        if (scratch.isEmpty()) scratch = co_await admin->uploadScratch(co_await engine->exportVpp(), QStringLiteral("sample.vpp"));
        const QByteArray body = co_await engine->opBody(op, args);
        const QByteArray answer = co_await admin->op(scratch, body);
        auto applied = co_await engine->applyAnswer(answer);
        model.setEditState(co_await engine->editState());
        model.redrawScene();
        co_return applied;
      };
      // Drawn: the current diagram's scene on a fitted canvas, the zoom read-out caught up with it.
      auto drawn = [&](QMainWindow&, MainView& v) {
        auto* c = v.pane().canvas();
        const auto* d = MainRules::diagramOf(model.opened() ? &*model.opened() : nullptr, model.diagramId());
        return d && model.scene() && model.scene()->name == d->name && c && &c->scene() == model.scene().get() &&
               c->fitted() && model.zoom() == qRound(c->state().scale * 100);
      };
      QMainWindow window;
      MainView view(model, window);
      window.resize(size);
      window.show();
      ASSERT_TRUE(settle([&] { return view.pane().centre() == QStringLiteral("start"); }));
      shoot(window, prefix + QStringLiteral("1-start"));

      model.openLocal(sample);
      ASSERT_TRUE(settle([&] { return drawn(window, view); }))
          << (model.error() ? model.error()->toStdString() : "");
      EXPECT_TRUE(window.windowHandle()->title().startsWith(model.opened()->name + QStringLiteral(" — ")))
          << window.windowHandle()->title().toStdString();
      shoot(window, prefix + QStringLiteral("2-opened"));

      const QString first = *model.diagramId();
      ASSERT_TRUE(action(window, "diagram.next")->isEnabled());
      action(window, "diagram.next")->trigger();
      ASSERT_TRUE(settle([&] {
        return model.diagramId() != first && drawn(window, view);
      })) << model.zoom() << " " << (view.pane().canvas() ? view.pane().canvas()->state().scale : -1) << " "
          << (view.pane().canvas() && view.pane().canvas()->fitted());
      shoot(window, prefix + QStringLiteral("3-next-diagram"));
      action(window, "diagram.previous")->trigger();
      ASSERT_TRUE(settle([&] { return model.diagramId() == first && drawn(window, view); }));

      view.pane().canvas()->zoom(2.5, view.pane().canvas()->seen().center());
      settle([] { return false; }, 100);
      action(window, "diagram.fit")->trigger();
      EXPECT_TRUE(settle([&] { return model.zoom() == qRound(view.pane().canvas()->state().scale * 100); }));
      shoot(window, prefix + QStringLiteral("4-fitted"));

      ASSERT_TRUE(settle([&] { return action(window, "diagram.editMode")->isEnabled(); }));
      action(window, "diagram.editMode")->trigger();
      ASSERT_TRUE(settle([&] { return model.editing() && action(window, "insert.table")->isEnabled(); }));
      const std::int64_t before = model.scene()->shapes.size();
      action(window, "insert.table")->trigger();
      ASSERT_TRUE(settle([&] { return model.scene() && std::int64_t(model.scene()->shapes.size()) > before; }))
          << "edits run: " << edits;
      shoot(window, prefix + QStringLiteral("5-table-added"));
      model.setEditState(std::nullopt); // the stand-in's edits are not asked about at the end
      window.close();
    }
  }
  Theme::apply(*qobject_cast<QApplication*>(QCoreApplication::instance()), false);
}
