#pragma once
// Folder Forms/: the inspector column and the element forms it shows (the column editor among
// them), and the table, relationship, format and spec sheets. It may include Views, Bridge, Canvas,
// Edit and Window (the window model AppModel), Kit and the core; no other subsystem.
//
// The element form of the inspector: it follows AppModel::form(), shows the fields of the
// element's kind (FormKinds.cpp) and the delete button the core offers. Every field commits one
// edit through the window's sheet path. The inspector shows the element's name and description
// itself; the kinds that edit a member's own name carry it among their fields.
#include "Bridge/CoreEngine.h"

#include <QHash>
#include <QWidget>

class AppModel;
class QFormLayout;
class QVBoxLayout;

class ElementFormView : public QWidget {
  Q_OBJECT
public:
  ElementFormView(AppModel& model, QWidget* parent);

  AppModel& model() const { return model_; }
  const JSONValue::Object& form() const { return form_; }
  QString node() const;
  // One edit of the element; runs in the background, its failure shown by the window.
  void send(const QString& op, CoreEngine::EditArgs args);
  // The list a list editor starts from: the one it last sent while edits are still under way
  // (a form answered in between may not hold them yet), else the form's.
  nlohmann::json listToEdit(const QString& key, nlohmann::json fromForm) const;
  void listSent(const QString& key, nlohmann::json rows);
  // The core's delete entry run: asked first when it has a question (even an empty one), then its
  // preparatory steps and the delete as one undo entry; nothing sent when the entry is malformed.
  void deleteElement();
  struct Step {
    QString op;
    CoreEngine::EditArgs args;
  };
  // The preparatory steps of a delete entry ([op, args...] each; lists without an operation name
  // are passed over); none when `before` is not a list of lists.
  static std::optional<QList<Step>> steps(const JSONValue::Object& del);
  // The member `id` shown in the inspector (a row of a class, procedure or trigger list).
  void inspectMember(const QString& id);
  // The diagram the form's edits of a drawing act on: the one the core names (a fragment's), else
  // the window's; empty for none.
  std::string diagramOfElement() const;
  // The member chosen in the form's member lists; kept while the same element is drawn again.
  QString chosen() const { return chosen_; }
  void setChosen(const QString& id);

signals:
  void chosenChanged();

private:
  void rebuild();

  AppModel& model_;
  QVBoxLayout* layout_;
  QWidget* body_ = nullptr;
  JSONValue::Object form_;
  bool shown_ = false;
  QString chosen_;
  QHash<QString, nlohmann::json> sentLists_; // node + key → the list last sent
};
