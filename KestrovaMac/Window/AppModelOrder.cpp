// The order in which the project's diagrams are listed and stepped through, and the command that
// adds an operation to the selected class or interface or else asks for an OpenAPI import.
#include "Window/AppModel.h"

#include "Window/DiagramKinds.h"

QList<CoreEngine::DiagramInfo> AppModel::orderedDiagrams() const {
  QList<CoreEngine::DiagramInfo> out;
  if (!opened_) return out;
  for (auto& group : DiagramKinds::groups(opened_->diagrams, listByModel_)) out.append(std::move(group.diagrams));
  return out;
}

QCoro::Task<void> AppModel::optionShiftO() {
  if (canEdit() && editing_ && selectedShape_) {
    const QString shape = *selectedShape_;
    QString type;
    if (const auto menu = shapeMenu(shape))
      if (const auto it = menu->find(QStringLiteral("type")); it != menu->end() && it->second.string())
        type = *it->second.string();
    if (type == QLatin1String("Class") || type == QLatin1String("Interface")) {
      auto adding = shapeAction(QStringLiteral("newOperation"), shape, {});
      co_await adding;
      co_return;
    }
  }
  setDialog(QStringLiteral("importApi"));
}
