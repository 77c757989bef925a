#include "Main/MainWiring.h"

#include "Account/AccountActions.h"
#include "Account/AdminSheet.h"
#include "ApiDoc/ImportApiSheet.h"
#include "Account/ApiKeysSheet.h"
#include "Account/PasswordSheet.h"
#include "Account/MyAiSheet.h"
#include "Canvas/DiagramCanvas.h"
#include "Docs/GallerySheet.h"
#include "Forms/FormatSheet.h"
#include "History/HistorySheet.h"
#include "Main/MainView.h"
#include "Main/NewProjectSheet.h"
#include "Main/ShareSheet.h"
#include "Sql/DbConfigSheet.h"
#include "Sql/GenerateSqlSheet.h"
#include "Sql/ImportDdlSheet.h"
#include "Imports/ErwinSheet.h"
#include "Exports/ExportSheet.h"
#include "Docs/NewDiagramSheet.h"
#include "Docs/RenameDiagramSheet.h"
#include "Projects/ServerProjectsSheet.h"
#include "Window/AppModel.h"

#include <QApplication>
#include <QPointer>

namespace {

QCoro::Task<void> signOut(QPointer<AppModel> model) {
  if (model) co_await AccountActions::signOut(*model);
}

QCoro::Task<void> refresh(QPointer<AppModel> model) {
  if (model) co_await AccountActions::refresh(*model);
}

// A sheet over the window for its model; closing it, whichever way, clears the model's dialog and
// hands the keyboard back to the window and the widget that had it: without a window manager
// nothing else activates the window again, and shortcuts would wait for a click.
void presentSheet(QDialog* sheet, AppModel& model) {
  sheet->setAttribute(Qt::WA_DeleteOnClose);
  QPointer<AppModel> m(&model);
  QPointer<QWidget> window(sheet->parentWidget() ? sheet->parentWidget()->window() : nullptr);
  QPointer<QWidget> focused(QApplication::focusWidget());
  QObject::connect(sheet, &QDialog::finished, &model, [m, window, focused] {
    if (m) m->setDialog(std::nullopt);
    if (!window || !window->isVisible()) return;
    window->activateWindow();
    if (focused && focused->window() == window && focused->isVisible()) focused->setFocus(Qt::OtherFocusReason);
  });
  sheet->open();
}

template <typename Sheet>
void present(QWidget* window, AppModel& model) {
  presentSheet(new Sheet(model, window), model);
}

ServerHealth shown(const AccountState::Health& health) {
  ServerHealth out;
  if (!health.level.isEmpty()) out.level = health.level;
  out.text = health.text;
  return out;
}

} // namespace

namespace MainWiring {

void wireCanvas(CanvasCallbacks& cb, AppModel& model) {
  // The canvas may outlive a closing window's model by a turn.
  QPointer<AppModel> m(&model);
  cb.onPreview = [m](const QString& op, const nlohmann::json& args) {
    if (m) m->previewEdit(op, args);
  };
  cb.onCommit = [m](const QString& op, const nlohmann::json& args) {
    if (m) m->commitEdit(op, args);
  };
  cb.onTool = [m](const ToolEvent& event) {
    if (m) start(m->toolEvent(event));
  };
  cb.onDelete = [m] {
    if (m) start(m->deleteSelection());
  };
  cb.onClipboard = [m](const QString& verb, const QStringList& ids, const std::optional<QPointF>& at) {
    if (m) start(m->clipboard(verb, ids, at));
  };
  cb.onRename = [m](const QString& shape) {
    if (m) start(m->beginRename(shape));
  };
  cb.onInline = [m](const QString& shape, QPointF at) {
    if (m) start(m->inlineAt(shape, at));
  };
  cb.shapeMenu = [m](const QString& shape) -> std::optional<JSONValue::Object> {
    return m ? m->shapeMenu(shape) : std::nullopt;
  };
  cb.onShapeAction = [m](const QString& shape, const QString& action, const JSONValue::Object& args) {
    if (m) start(m->shapeAction(action, shape, args));
  };
  cb.onNewColumn = [m](const QString& shape) {
    if (m) start(m->newColumn(shape));
  };
  cb.onInspect = [m](const QString& shape) {
    if (m) m->showInInspector(shape);
  };
  cb.onSpec = [m](const QString& id) {
    if (m) start(m->openSpec(id));
  };
  cb.lineMenu = [m](const QString& line, std::optional<qint64> bend) -> std::optional<CoreScene::LineMenu> {
    return m ? m->lineMenu(line, bend) : std::nullopt;
  };
}

MainHooks hooks(AppModel& model, AppHooks app) {
  MainHooks hooks;
  QPointer<AppModel> m(&model);
  AccountState& account = AccountState::of(model);

  hooks.toggleEditing = [m] {
    if (m) m->toggleEditing();
  };
  hooks.undo = [m] {
    if (m) m->undoAction();
  };
  hooks.redo = [m] {
    if (m) m->redoAction();
  };
  hooks.wireCanvas = &MainWiring::wireCanvas;

  // The coroutines keep their model in their own frames: a closure may go with its view while
  // they run (signing out replaces the main view).
  hooks.signOut = [m] { return signOut(m); };
  hooks.checkHealth = [&account] { return AccountActions::checkHealth(account); };
  hooks.refresh = [m] { return refresh(m); };

  hooks.openWindow = std::move(app.openWindow);
  hooks.about = std::move(app.about);
  hooks.checkUpdates = std::move(app.checkUpdates);
  hooks.settings = std::move(app.settings);
  hooks.quit = std::move(app.quit);

  // The hooks live no longer than the view over the model: the model is there while they are called.
  hooks.copyImage = [m] { return m->copyImage(); };
  hooks.savePNG = [m] { return m->savePNG(); };
  hooks.deleteDiagram = [m](QString diagram, bool elements) { return m->deleteDiagram(std::move(diagram), elements); };
  // The arrangement subsystem sets the model's; until then the commands stay off.
  if (model.arrange) hooks.arrange = model.arrange;

  hooks.sheets.insert(QStringLiteral("password"), &present<PasswordSheet>);
  hooks.sheets.insert(QStringLiteral("erwin"), &present<ErwinSheet>);
  hooks.sheets.insert(QStringLiteral("newProject"), [openWindow = hooks.openWindow](QWidget* window, AppModel& model) {
    presentSheet(new NewProjectSheet(model, openWindow, window), model);
  });
  hooks.sheets.insert(QStringLiteral("share"), &present<ShareSheet>);
  // The projects sheet opens projects in new windows through the application.
  hooks.sheets.insert(QStringLiteral("projects"), [openWindow = hooks.openWindow](QWidget* window, AppModel& model) {
    presentSheet(new ServerProjectsSheet(model, openWindow, window), model);
  });
  hooks.sheets.insert(QStringLiteral("apiKeys"), &present<ApiKeysSheet>);
  hooks.sheets.insert(QStringLiteral("admin"), &present<AdminSheet>);
  hooks.sheets.insert(QStringLiteral("myAi"), &present<MyAiSheet>);
  hooks.sheets.insert(QStringLiteral("newDiagram"), &present<NewDiagramSheet>);
  hooks.sheets.insert(QStringLiteral("gallery"), &present<GallerySheet>);
  // "renameDiagram:<id>": the sheet of the diagram named after the colon.
  hooks.sheets.insert(QStringLiteral("renameDiagram"), [](QWidget* window, AppModel& model) {
    const QString id = model.dialog().value_or(QString()).section(QLatin1Char(':'), 1);
    presentSheet(new RenameDiagramSheet(model, id, window), model);
  });
  hooks.sheets.insert(QStringLiteral("history"), [openWindow = hooks.openWindow](QWidget* window, AppModel& model) {
    presentSheet(new HistorySheet(model, openWindow, window), model);
  });

  hooks.sheets.insert(QStringLiteral("dbConfig"), &present<DbConfigSheet>);
  // The format sheet acts on the chosen shapes present in the diagram as it opens.
  hooks.sheets.insert(QStringLiteral("format"), [](QWidget* window, AppModel& model) {
    presentSheet(new FormatSheet(model, model.formatTargets(), window), model);
  });
  // The SQL sheets. "generateSql" is shown for the model's generate request, not for a dialog.
  hooks.sheets.insert(QStringLiteral("generateSql"), [](QWidget* window, AppModel& model) {
    const auto request = model.generateRequest();
    if (!request) return;
    auto* sheet = new GenerateSqlSheet(model, request->tables, window);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<AppModel> m(&model);
    QObject::connect(sheet, &QDialog::finished, &model, [m, id = request->id] {
      if (m && m->generateRequest() && m->generateRequest()->id == id) m->setGenerateRequest(std::nullopt);
    });
    sheet->open();
  });
  // The SQL and OpenAPI export sheet, in the kind the menus ask for.
  for (const auto kind : {ExportSheet::Kind::sql, ExportSheet::Kind::swagger})
    hooks.sheets.insert(ExportSheetRules::raw(kind), [kind](QWidget* window, AppModel& model) {
      presentSheet(new ExportSheet(model, kind, window), model);
    });
  hooks.sheets.insert(QStringLiteral("importApi"), &present<ImportApiSheet>);
  // The DDL import sheet, on the tab its dialog names.
  for (const QString tab : {QStringLiteral("import"), QStringLiteral("db")})
    hooks.sheets.insert(QStringLiteral("importDdl:") + tab, [tab](QWidget* window, AppModel& model) {
      presentSheet(new ImportDdlSheet(model, tab, window), model);
    });

  return hooks;
}

void followHealth(MainView& view, AppModel& model) {
  AccountState& account = AccountState::of(model);
  view.setHealth(shown(account.health()));
  QObject::connect(&account, &AccountState::healthChanged, &view,
                   [&view, &account] { view.setHealth(shown(account.health())); });
}

} // namespace MainWiring
