/*
 * Converts models to project files and back with the native code, starts the script core, and
 * carries edits between that core and the server. In a member's edit the engine makes a body, the
 * server runs it, and the server's answer goes back into the engine; the engine has to receive
 * each answer before the next edit, so that both hold the same state. Errors are recorded as test
 * failures and returned as empty values, so callers can stop without reporting them again.
 */
#include "RealCoreSupport.h"

#include "CoreError.h"
#include "ModelBuilder.h"
#include "NativeSql.h"
#include "ProjectFile.h"
#include "SampleProject.h"

namespace RealCore {

QByteArray projectFile(const kestrova::Model& model) {
  const auto bytes = kestrova::projectBytes(model);
  return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

kestrova::Model read(const QByteArray& file) {
  kestrova::NativeSqlDb db(std::vector<uint8_t>(file.begin(), file.end()));
  return kestrova::readProject(db, "read.vpp").model;
}

const QByteArray& sampleFile() {
  // Built on the first call and kept until the program ends, so callers may hold the reference.
  static const QByteArray file = projectFile(kestrova::sampleProject());
  return file;
}

std::shared_ptr<CoreEngine> start() {
  auto out = CoreTest::startAt(QStringLiteral(KESTROVA_BUILD_DIR));
  if (!out.value) {
    // ADD_FAILURE does not end the test, so callers must check for null themselves.
    ADD_FAILURE() << "the core in " KESTROVA_BUILD_DIR "/Core did not start: " << describe(out);
    return nullptr;
  }
  return *out.value;
}

std::optional<CoreEngine::Applied> Member::edit(const QString& op, CoreEngine::EditArgs args) {
  const auto body = need(CoreTest::wait(engine_.opBody(op, std::move(args))), "opBody");
  if (!body) return std::nullopt;
  kestrova::Json answer;
  try {
    answer = server_.post(body->toStdString());
  } catch (const kestrova::CoreError& e) {
    ADD_FAILURE() << "the executor refused " << op.toStdString() << ": " << e.what();
    return std::nullopt;
  }
  return need(CoreTest::wait(engine_.applyAnswer(QByteArray::fromStdString(answer.dump()))), "applyAnswer");
}

std::optional<Member::Step> Member::step(bool forward) {
  auto stepped = need(CoreTest::wait(engine_.stepBack(forward, server_.revision())), "stepBack");
  // An empty outer value is a failed call, already reported by need(). An empty inner one means
  // there is nothing to step, which is no failure.
  if (!stepped || !*stepped) return std::nullopt;
  kestrova::Json answer;
  try {
    answer = server_.post((*stepped)->body.toStdString());
  } catch (const kestrova::CoreError& e) {
    ADD_FAILURE() << "the executor refused the step: " << e.what();
    return std::nullopt;
  }
  auto adopted = need(CoreTest::wait(engine_.adopt(QByteArray::fromStdString(answer.dump()))), "adopt");
  if (!adopted) return std::nullopt;
  return Step{**stepped, *adopted};
}

// The result is shorter than the list when a step fails, as the rest is then not tried. If the
// first of three steps runs, the second lacks what it needs and the third is refused, it is {true,
// false}.
std::vector<bool> Member::carryOut(const QList<CoreEngine::DeletePlan::Step>& steps) {
  std::vector<bool> ran;
  for (const auto& s : steps) {
    if (s.needs) {
      const auto holds = need(CoreTest::wait(engine_.has(*s.needs)), "has");
      // No answer at all stops the plan; an answer of false only skips this step.
      if (!holds) break;
      if (!*holds) {
        ran.push_back(false);
        continue;
      }
    }
    if (!edit(s.op, s.argList())) break;
    ran.push_back(true);
  }
  return ran;
}

std::optional<CoreEngine::Applied> Member::remote(const std::string& op, const kestrova::Json& args) {
  // Counted up before posting, so a refused edit uses up its number too and the ids built from it,
  // such as mother-1, do not repeat.
  const long long seq = ++otherSeq_;
  const kestrova::Json body = {{"op", op},   {"args", args}, {"client", "mother"}, {"seq", seq},
                               {"base", server_.revision()}, {"ids", "mother-" + std::to_string(seq)}, {"time", 0}};
  kestrova::Json answer;
  try {
    answer = server_.post(body.dump());
  } catch (const kestrova::CoreError& e) {
    ADD_FAILURE() << "the executor refused the other member's " << op << ": " << e.what();
    return std::nullopt;
  }
  return need(CoreTest::wait(engine_.applyRemote(QByteArray::fromStdString(answer.dump()))), "applyRemote");
}

kestrova::Model Member::exported() {
  const auto file = need(CoreTest::wait(engine_.exportVpp()), "exportVpp");
  // After a failed export the empty model only stands in; need() has already failed the test.
  return file ? read(*file) : kestrova::Model();
}

std::optional<CoreEngine::Found::Element> element(CoreEngine& engine, const QString& name, const QString& type) {
  const auto found = need(CoreTest::wait(engine.find(name)), "find");
  if (!found) return std::nullopt;
  for (const auto& e : found->elements)
    // A named relationship's label adds its ends: "fk_category (category → product)".
    if (e.type == type && (e.label == name || e.label.startsWith(name + QStringLiteral(" (")))) return e;
  return std::nullopt;
}

std::optional<QString> prop(const QList<CoreEngine::Inspected::Value>& props, const QString& key) {
  for (const auto& p : props)
    if (p.key == key) return p.text;
  return std::nullopt;
}

} // namespace RealCore
