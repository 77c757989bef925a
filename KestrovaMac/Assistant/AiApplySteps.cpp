/*
 * Applies an assistant's proposal in a dialogue with the engine. aiApplyStart hands over the
 * diagram and the proposal; then aiApplyNext is asked again and again, and answers with a finished
 * result, an error, a request to wait or one edit step. Each step goes through the caller's `run`,
 * and its outcome is reported with aiApplyStep before the next one is asked for, so later steps
 * can build on it. The `busy` callback mirrors the engine's progress text and is cleared on every
 * normal way out. placeClear adjusts the arguments of box-adding steps.
 */
#include "Assistant/AiApplySteps.h"

#include "Window/WindowRules.h"

#include "KestrovaServer/Words.h"

#include "core/src/AiOps.h"

namespace {

// One entry that is not a string empties the whole list: ["a", 3] gives nothing, not "a".
QStringList texts(const nlohmann::json& value) {
  QStringList out;
  if (!value.is_array()) return out;
  for (const auto& v : value) {
    if (!v.is_string()) return {};
    out << QString::fromStdString(v.get<std::string>());
  }
  return out;
}

// Both keys are present in a successful report, null when the edit gave no focus or no further
// result.
nlohmann::json reportOf(const CoreEngine::Applied& applied) {
  nlohmann::json report = {{"focus", nullptr}, {"rest", nullptr}};
  if (applied.focus)
    report["focus"] = {{"shapeId", applied.focus->shapeId.toStdString()}, {"nodeId", applied.focus->nodeId.toStdString()}};
  if (applied.rest) report["rest"] = applied.rest->any();
  return report;
}

} // namespace

bool AiApply::allowed(const QString& op) {
  const std::string name = op.toStdString();
  // importParsed is let in by name, beside what the core itself lists as assistant operations.
  return kestrova::isAiOp(name) || name == "importParsed";
}

void AiApply::placeClear(const QString& op, CoreEngine::EditArgs& args, std::vector<QRectF>& taken) {
  // Where the point stands and the box's size as the edit makes it (a table grows with its name
  // later; the rule's gap covers the start).
  std::size_t at = 1;
  QSizeF size(160, 60);
  if (op == u"addNote") {
    size = QSizeF(200, 80);
  } else if (op == u"addElement") {
    // addElement carries its point one place later than the others, and may carry a [width,
    // height] pair after it; without a usable pair 160 × 80 is assumed.
    at = 2;
    size = QSizeF(160, 80);
    if (args.size() > 3 && args[3].is_array() && args[3].size() == 2 && args[3][0].is_number() && args[3][1].is_number())
      size = QSizeF(args[3][0].get<double>(), args[3][1].get<double>());
  } else if (op != u"addTable") {
    return;
  }
  // Arguments of another shape are left untouched, and no box is recorded for them.
  if (args.size() <= at || !args[at].is_array() || args[at].size() != 2 || !args[at][0].is_number() || !args[at][1].is_number())
    return;
  const QPointF corner(args[at][0].get<double>(), args[at][1].get<double>());
  // The rule works on centres while the step holds a corner, so half the size is added and taken
  // off again. A table at (100, 100) has its centre at (180, 130); if the free centre is (180,
  // 230), the step's point becomes (100, 200).
  const QPointF centre = WindowRules::freeCentre(corner + QPointF(size.width() / 2, size.height() / 2), size, taken);
  const QPointF placed = centre - QPointF(size.width() / 2, size.height() / 2);
  args[at] = {WindowRules::roundAway(placed.x()), WindowRules::roundAway(placed.y())};
  taken.push_back(QRectF(placed, size));
}

QCoro::Task<AiApplied> applyAiSteps(std::shared_ptr<CoreEngine> engine, QString diagram, nlohmann::json proposal,
                                    AiApply::Run run, AiApply::Refusal refusal, AiApply::Busy busy) {
  AiApplied out{diagram, std::nullopt, {}, {}};
  std::optional<QString> shown;
  // Ends the run with one failure text and the diagram it began with, taking down the busy display
  // if one is up.
  const auto fail = [&](const QString& text) {
    if (shown) busy(std::nullopt);
    return AiApplied{diagram, std::nullopt, {text}, {}};
  };
  std::string text;
  try {
    // dump() throws when a string in the proposal is not valid UTF-8.
    text = proposal.dump();
  } catch (...) {
    co_return fail(L(QStringLiteral("제안을 읽지 못했습니다.")));
  }
  try {
    CoreArgs args{diagram, QString::fromStdString(text)};
    co_await engine->group(QStringLiteral("imports"), QStringLiteral("aiApplyStart"), std::move(args));
  } catch (const CoreEngine::Failure& f) {
    co_return fail(f.description());
  } catch (const std::exception& e) {
    co_return fail(QString::fromUtf8(e.what()));
  }
  const QString unusable = L(QStringLiteral("제안을 적용하지 못했습니다."));
  int waits = 0;
  for (;;) {
    nlohmann::json next;
    try {
      const auto answer = co_await engine->group(QStringLiteral("imports"), QStringLiteral("aiApplyNext"));
      if (!answer) co_return fail(unusable);
      // Text that is not JSON parses to a discarded value without throwing, and the object check
      // below ends the loop.
      next = nlohmann::json::parse(answer->toStdString(), nullptr, false);
    } catch (...) {
      co_return fail(unusable);
    }
    if (!next.is_object()) co_return fail(unusable);
    if (const auto done = next.find("done"); done != next.end() && done->is_object()) {
      if (shown) busy(std::nullopt);
      // An answer without a diagram id leaves the one the run was started for.
      if (const auto d = done->find("diagramId"); d != done->end() && d->is_string())
        out.diagramId = QString::fromStdString(d->get<std::string>());
      if (const auto n = done->find("newDiagram"); n != done->end() && n->is_string())
        out.newDiagram = QString::fromStdString(n->get<std::string>());
      out.failed = texts(done->value("failed", nlohmann::json()));
      out.warnings = texts(done->value("warnings", nlohmann::json()));
      co_return out;
    }
    if (const auto error = next.find("error"); error != next.end() && error->is_string())
      co_return fail(QString::fromStdString(error->get<std::string>()));
    if (next.contains("wait")) {
      // Twenty waits in a row are taken and the twenty-first fails, so an engine that never gets
      // ready cannot hold the loop for good. A step that was run starts the count afresh.
      if (waits == AiApply::maxWaits) co_return fail(unusable);
      ++waits;
      continue;
    }
    const auto op = next.find("op");
    const auto args = next.find("args");
    if (op == next.end() || !op->is_string() || args == next.end() || !args->is_array()) co_return fail(unusable);

    const auto busyText = next.find("busy");
    if (busyText != next.end() && busyText->is_string()) {
      const QString now = QString::fromStdString(busyText->get<std::string>());
      // The same text in consecutive steps is sent once, so its start time is that of the first
      // step and the elapsed time does not jump back.
      if (now != shown) {
        busy(AppModel::Busy{now, QDateTime::currentDateTime()});
        shown = now;
      }
    } else if (shown) {
      busy(std::nullopt);
      shown.reset();
    }

    const QString name = QString::fromStdString(op->get<std::string>());
    nlohmann::json report;
    // A proposal is model output that a diagram or an attachment may have steered: a step outside
    // the assistant's operations never runs, whatever the plan says.
    if (!AiApply::allowed(name)) {
      // The refusal is reported to the engine like any failed edit, and the loop goes on with the
      // next step.
      report = {{"error", L(QStringLiteral("허용되지 않은 편집은 하지 않습니다: {0}"), name).toStdString()}};
    } else {
      const auto applied = co_await run(name, CoreEngine::EditArgs(args->begin(), args->end()));
      if (applied) {
        report = reportOf(*applied);
      } else {
        // Asked right after the edit came back empty, so that the reason belongs to this step.
        const auto why = refusal();
        report = {{"error", (why ? *why : L(QStringLiteral("편집하지 못했습니다"))).toStdString()}};
      }
    }
    // If the report cannot be written as JSON, an empty object goes out in its place, so the
    // engine still hears that the step ended.
    std::string reportText = "{}";
    try {
      reportText = report.dump();
    } catch (...) {
    }
    // A report that fails does not end the run; the next aiApplyNext answer decides how it goes
    // on.
    try {
      CoreArgs args{QString::fromStdString(reportText)};
      co_await engine->group(QStringLiteral("imports"), QStringLiteral("aiApplyStep"), std::move(args));
    } catch (...) {
    }
    waits = 0;
  }
}
