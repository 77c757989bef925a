#pragma once
#include <QUndoStack>
// A window model on the real core with the sample project open, signed in and in edit mode, whose
// edits run as the edit pipeline will run them: the core builds the body, the native executor
// applies it as the server does, and the answer goes back into the core. Every edit is recorded;
// undo entries, confirmations and the diagram list are kept as the pipeline and the view would.
#include "WindowTestSupport.h"

#include "KestrovaRender/PreparedScene.h"

#include "CoreError.h"
#include "EditServer.h"

#include <QCoro/QCoroTimer>

#include <QDeadlineTimer>
#include <QNetworkAccessManager>
#include <QScopeGuard>

namespace CommandTest {

struct Ran {
  QString op;
  nlohmann::json args;
};

class Window : public WindowTest::Fixture {
protected:
  void SetUp() override {
    Fixture::SetUp();
    account->setClient(std::make_shared<KestrovaClient>(Session{QStringLiteral("http://127.0.0.1:9")}, &network));
    m = window();
    WindowTest::run(m->openLocal(sample()));
    ASSERT_TRUE(m->opened()) << m->error().value_or(QStringLiteral("no error")).toStdString();
    m->setEditing(true);
    server = std::make_unique<kestrova::EditServer>(RealCore::read(RealCore::sampleFile()));
    m->edits.run = [this](QString op, CoreEngine::EditArgs args) { return runLocally(op, std::move(args)); };
    m->edits.settled = [this]() -> QCoro::Task<void> {
      while (inFlight > 0) co_await QCoro::sleepFor(std::chrono::milliseconds(5));
    };
    // Entries the model itself registers (grouped edits) land on its undo stack.
    QObject::connect(&m->undoStack(), &QUndoStack::indexChanged, m.get(), [this](int index) {
      if (index > 0 && index == m->undoStack().count()) undoEntries.append(m->undoStack().text(index - 1));
    });
    m->commandHooks.confirm = [this](const QString& message, const QString& action) {
      asked.append({message, action});
      return answer;
    };
  }

  // An edit a test set going (a key press, a field left) ends before the fixture goes: resumed
  // later, inside another test, it would write into this fixture's server and lists.
  void TearDown() override {
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    QDeadlineTimer deadline(10000);
    while ((inFlight > 0 || (m && m->editsPending() > 0)) && !deadline.hasExpired())
      WindowTest::run(QCoro::sleepFor(std::chrono::milliseconds(5)));
    EXPECT_EQ(inFlight, 0) << "an edit was still running when the test ended";
    Fixture::TearDown();
  }

  // What the pipeline does with one edit, without the queue and the network.
  QCoro::Task<std::optional<CoreEngine::Applied>> runLocally(QString op, CoreEngine::EditArgs args) {
    ran.push_back({op, nlohmann::json(args)});
    ++inFlight;
    const auto done = qScopeGuard([this] { --inFlight; });
    if (!m->canEdit() || !m->editing()) {
      m->setError(m->notEditable());
      co_return std::nullopt;
    }
    const auto engine = m->engine();
    std::optional<CoreEngine::Applied> applied;
    try {
      const QByteArray body = co_await engine->opBody(op, std::move(args));
      const auto answer = server->post(body.toStdString());
      applied = co_await engine->applyAnswer(QByteArray::fromStdString(answer.dump()));
    } catch (const kestrova::CoreError& e) {
      m->setError(QString::fromUtf8(e.what()));
      co_return std::nullopt;
    } catch (const CoreEngine::Failure& f) {
      m->setError(f.description());
      co_return std::nullopt;
    }
    if (applied->label && !m->groupingUndo) undoEntries.append(*applied->label);
    if (applied->diagrams && m->opened()) {
      auto opened = *m->opened();
      opened.diagrams = *applied->diagrams;
      m->setOpened(opened);
    }
    m->setEditState(applied->state);
    if (m->diagramId()) m->setScene(co_await engine->scene(*m->diagramId(), false, m->view()));
    co_return applied;
  }

  // Shows the diagram of the given type (the first one) and answers its id.
  QString showFirst(const char* type) {
    for (const auto& d : m->opened()->diagrams)
      if (d.type == QLatin1String(type)) {
        m->setDiagramId(d.id);
        WindowTest::run(m->show(d.id, false));
        return d.id;
      }
    ADD_FAILURE() << "no diagram of type " << type;
    return {};
  }
  std::optional<CoreEngine::Found::Element> element(const char* name, const char* type) {
    return RealCore::element(*m->engine(), QString::fromUtf8(name), QString::fromLatin1(type));
  }
  // The shape of the current scene with this id.
  const SceneShape* shape(const QString& id) const {
    if (!m->scene()) return nullptr;
    for (const auto& s : m->scene()->shapes)
      if (s.id == id) return &s;
    return nullptr;
  }

  QNetworkAccessManager network;
  std::unique_ptr<AppModel> m;
  std::unique_ptr<kestrova::EditServer> server;
  std::vector<Ran> ran;
  QStringList undoEntries;
  QList<std::pair<QString, QString>> asked;
  bool answer = true;
  int inFlight = 0; // edits started and not finished, for commits that start their own task
};

} // namespace CommandTest
