#include "Exports/ExportItems.h"

#include "Window/AppModel.h"

#include "KestrovaServer/Words.h"

#include <QMenu>
#include <QPointer>

#include <functional>

namespace ExportItems {
namespace {

using Which = std::function<std::optional<QString>(const AppModel&)>;

// `project`: the item exports the whole project; a diagram item whose diagram has gone does nothing.
void entry(QMenu& menu, AppModel& model, const char* id, const QString& title, bool enabled, QString format, Which which,
           bool project = false) {
  QAction* a = menu.addAction(title);
  a->setObjectName(QString::fromLatin1(id));
  a->setEnabled(enabled);
  QPointer<AppModel> m(&model);
  // Queued, so that the menu has closed before the export (and its save panel) begins.
  // The model is the context: a row menu is gone by the time the queued call runs.
  QObject::connect(
      a, &QAction::triggered, &model,
      [m, format, which, project] {
        if (!m) return;
        const std::optional<QString> diagram = which(*m);
        if (!diagram && !project) return;
        [](QPointer<AppModel> m, QString format, std::optional<QString> diagram) -> QCoro::Task<void> {
          if (m) co_await m->exportAs(format, diagram);
        }(m, format, diagram);
      },
      Qt::QueuedConnection);
}

void diagramItems(QMenu& menu, AppModel& model, bool enabled, const Which& which) {
  entry(menu, model, "export.md", L(QStringLiteral("마크다운 (Mermaid + 설명서)…")), enabled, QStringLiteral("md"), which);
  entry(menu, model, "export.html", QStringLiteral("HTML…"), enabled, QStringLiteral("html"), which);
  entry(menu, model, "export.svg", QStringLiteral("SVG…"), enabled, QStringLiteral("svg"), which);
  entry(menu, model, "export.png", QStringLiteral("PNG…"), enabled, QStringLiteral("png"), which);
}

} // namespace

bool ready(const AppModel& model) { return model.opened() && model.may(QStringLiteral("print")) && !model.exporting(); }

void add(QMenu& menu, AppModel& model, const std::optional<QString>& diagram) {
  diagramItems(menu, model, ready(model) && diagram.has_value(), [diagram](const AppModel&) { return diagram; });
}

void addCurrent(QMenu& menu, AppModel& model, bool on, bool scene) {
  diagramItems(menu, model, on && scene,
               [](const AppModel& m) { return m.scene() ? m.diagramId() : std::nullopt; });
  menu.addSeparator();
  const Which whole = [](const AppModel&) { return std::optional<QString>(); };
  entry(menu, model, "export.project.md", L(QStringLiteral("프로젝트 전체 — 마크다운…")), on, QStringLiteral("md"), whole, true);
  entry(menu, model, "export.project.html", L(QStringLiteral("프로젝트 전체 — HTML…")), on, QStringLiteral("html"), whole, true);
}

} // namespace ExportItems
