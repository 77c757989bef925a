#pragma once
// The inspector column: four tabs over what the window model inspects (the element with its
// editors, the diagrams showing it, its properties, the selected shape's properties). It asks
// the core nothing: edits go through AppModel::run, moves through inspectedNode and reveal.
// The name and documentation fields live as long as the inspected element, so a refresh of the
// same element (after any applied change) keeps what the user is typing.
#include "Bridge/CoreEngine.h"
#include "Views/CommitField.h"
#include "Views/CommitText.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class AppModel;
class IconBar;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

class InspectorPanel : public QWidget {
  Q_OBJECT
public:
  using Part = std::function<QWidget*(AppModel&)>;
  // elementForm: the property form of the inspected element, made while `form` is present (none
  // without a maker).
  explicit InspectorPanel(AppModel& model, Part elementForm = {}, QWidget* parent = nullptr);

  IconBar* tabs() const { return tabs_; }
  CommitField* nameField() const { return name_; }
  CommitText* docField() const { return doc_; }
  // Rebuilds from the window model (each observed change calls it).
  void refresh();

private:
  // The tab's content in three slots: above the edit block, the edit block, below it.
  struct Parts {
    QWidget* top = nullptr;
    bool edit = false;
    QWidget* rest = nullptr;
  };
  Parts elementTab();
  QWidget* diagramsTab();
  QWidget* propertiesTab();
  QWidget* shapeTab();
  QWidget* editBlock();
  QString editKey() const;
  void place(QPointer<QWidget>& slot, QWidget* fresh, int at);
  void showColumns();

  AppModel& model_;
  Part elementForm_;
  IconBar* tabs_;
  QStackedWidget* pages_;
  QScrollArea* scroll_;
  QWidget* content_;
  QVBoxLayout* stack_;
  QPointer<QWidget> top_, rest_;
  // The element the fields belong to, and the fields (owned by the content while shown).
  QString fieldsOf_;
  QPointer<CommitField> name_;
  QPointer<CommitText> doc_;
  QPointer<QWidget> edit_;
  QString editKey_;
  // The column editor, built again whenever the column list changes.
  QPointer<QVBoxLayout> columnsSlot_;
  QPointer<QWidget> columns_;
  std::optional<QList<CoreEngine::Columns::Column>> shownColumns_;
};
