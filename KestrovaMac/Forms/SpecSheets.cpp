/*
 * Turns the model's two spec signals into dialogs, with the window as both their parent and the
 * context that ends the connections.
 */
#include "Forms/SpecSheets.h"

#include "Forms/RelationshipSheet.h"
#include "Forms/TableSheet.h"
#include "Window/AppModel.h"

#include <QPointer>

namespace SpecSheets {

void follow(AppModel& model, QWidget* window) {
  QObject::connect(&model, &AppModel::fkSpecChanged, window, [&model, window] {
    // The signal also comes when the spec is cleared, and a sheet still among the window's
    // children blocks a second one.
    if (!model.fkSpec() || window->findChild<RelationshipSheet*>()) return;
    auto* sheet = new RelationshipSheet(model, *model.fkSpec(), window);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(sheet, &QDialog::finished, &model, [&model] { model.setFkSpec(std::nullopt); });
    sheet->open();
  });
  QObject::connect(&model, &AppModel::tableSpecChanged, window, [&model, window] {
    if (!model.tableSpec() || window->findChild<TableSheet*>()) return;
    auto* sheet = new TableSheet(model, window);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
  });
}

} // namespace SpecSheets
