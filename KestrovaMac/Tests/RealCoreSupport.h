#pragma once
// Helpers for the tests that run the real core (the built Core folder) inside JavaScriptCore,
// with the native executor standing in for the server.
#include "CoreTestSupport.h"

#include "EditServer.h"
#include "Model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace RealCore {

using CoreTest::Outcome;

QByteArray projectFile(const kestrova::Model& model);
// A project file read natively, as the server reads it.
kestrova::Model read(const QByteArray& file);
// The sample project's file, written once.
const QByteArray& sampleFile();

// An engine on the built core; null (and a test failure) when it does not start.
std::shared_ptr<CoreEngine> start();

// What went wrong in an outcome, for failure messages.
template <class T>
std::string describe(const Outcome<T>& out) {
  if (!out.error) return "no error";
  try {
    std::rethrow_exception(out.error);
  } catch (const CoreEngine::Failure& f) {
    return f.description().toStdString();
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
  }
}

// The value of a finished task, or a test failure that names the operation.
template <class T>
std::optional<T> need(Outcome<T>&& out, const char* what) {
  if (!out.value) ADD_FAILURE() << what << ": " << describe(out);
  return std::move(out.value);
}

// One member's window on a project: its engine's edits run by the server's native executor.
class Member {
public:
  Member(CoreEngine& engine, kestrova::EditServer& server) : engine_(engine), server_(server) {}

  // opBody, the server's executor, applyAnswer: as the window model and the server will.
  std::optional<CoreEngine::Applied> edit(const QString& op, CoreEngine::EditArgs args);

  struct Step {
    CoreEngine::Stepped stepped;
    CoreEngine::Applied adopted;
  };
  // Undo (forward false) or redo through stepBack, the server and adopt; none when there is
  // nothing to step.
  std::optional<Step> step(bool forward);

  // The outcome of a delete plan's steps: whether each one ran.
  std::vector<bool> carryOut(const QList<CoreEngine::DeletePlan::Step>& steps);

  // Another member's edit: its body posted to the server, the change applied here as a remote one.
  std::optional<CoreEngine::Applied> remote(const std::string& op, const kestrova::Json& args);

  // The model as this member's core holds it, read back natively from its export.
  kestrova::Model exported();

  CoreEngine& engine() { return engine_; }

private:
  CoreEngine& engine_;
  kestrova::EditServer& server_;
  long long otherSeq_ = 0;
};

// The first element found under this name (as its label starts) and of this type.
std::optional<CoreEngine::Found::Element> element(CoreEngine& engine, const QString& name, const QString& type);

// The text of the displayed property `key`, or none.
std::optional<QString> prop(const QList<CoreEngine::Inspected::Value>& props, const QString& key);

// The real core with the sample project open; `er_` is its ER diagram.
class SampleOpen : public ::testing::Test {
protected:
  void SetUp() override {
    engine_ = start();
    ASSERT_TRUE(engine_);
    const auto opened = need(CoreTest::wait(engine_->open(sampleFile(), QStringLiteral("shop.vpp"))), "open");
    ASSERT_TRUE(opened);
    diagrams_ = opened->diagrams;
    // The sample's ER diagram of tables (it has a second one of database objects).
    for (const auto& d : diagrams_)
      if (d.type == QStringLiteral("ERDiagram") && d.name == QStringLiteral("주문 관리")) er_ = d;
  }
  CoreEngine& engine() { return *engine_; }

  std::shared_ptr<CoreEngine> engine_;
  QList<CoreEngine::DiagramInfo> diagrams_;
  CoreEngine::DiagramInfo er_;
};

} // namespace RealCore
