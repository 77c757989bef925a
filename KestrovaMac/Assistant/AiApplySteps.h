#pragma once
// The step loop that applies an assistant's proposal: the core plans, the window runs each step
// as an ordinary edit and reports what became of it, until the core says it is done. The loop
// only checks that each step is one the assistant may run; it never reads the proposal itself.
#include "Window/AppModel.h"

#include <nlohmann/json.hpp>

#include <QRectF>

#include <functional>
#include <optional>

struct AiApplied {
  QString diagramId;
  std::optional<QString> newDiagram;
  QStringList failed;
  QStringList warnings;
};

namespace AiApply {
// Consecutive "wait" answers taken; one more ends the loop as failed.
inline constexpr int maxWaits = 20;
using Run = std::function<QCoro::Task<std::optional<CoreEngine::Applied>>(QString, CoreEngine::EditArgs)>;
using Refusal = std::function<std::optional<QString>()>;
using Busy = std::function<void(std::optional<AppModel::Busy>)>;
// Whether a step's operation may run: the assistant's operations and the DDL import its plans use.
bool allowed(const QString& op);
// A step that adds a box at a point the assistant chose lands clear of the boxes in `taken`, by
// the insert menu's rule (WindowRules::freeCentre); its box joins `taken`, so that the next step
// keeps clear of it too. Other steps are left as they are.
void placeClear(const QString& op, CoreEngine::EditArgs& args, std::vector<QRectF>& taken);
} // namespace AiApply

QCoro::Task<AiApplied> applyAiSteps(std::shared_ptr<CoreEngine> engine, QString diagram, nlohmann::json proposal,
                                    AiApply::Run run, AiApply::Refusal refusal, AiApply::Busy busy);
