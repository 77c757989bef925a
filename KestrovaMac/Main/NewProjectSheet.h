#pragma once
// The new-project sheet: the project's name, its database, the names of its first model and ER
// diagram. Confirming closes the sheet at once and leaves the making (on the server) and its
// reporting to the window model; nothing typed is remembered between showings.
#include "Window/WindowTarget.h"

#include <QDialog>
#include <QPointer>

#include <functional>

class AppModel;
class SegStrip;
class QLineEdit;
class QPushButton;

class NewProjectSheet : public QDialog {
  Q_OBJECT
public:
  // A window that already shows a project gets the new one in a new window, through openWindow
  // (when given); an empty window opens it itself.
  NewProjectSheet(AppModel& model, std::function<void(const WindowTarget&)> openWindow, QWidget* parent = nullptr);

  // The databases offered, as (flag sent to the server, label): the flags are powers of two.
  struct Database {
    int flag;
    const char* label;
    const char* mark; // the dialect drawn as its database symbol
  };
  static const QList<Database>& databases();
  // A name without its leading and trailing blanks (spaces and tabs; line breaks stay).
  static QString trimmed(const QString& text);
  // The ER diagram's name as sent: the typed one when it holds more than blanks, else the proposal
  // made from the project's name.
  static QString erd(const QString& name, const QString& diagram);

  int database() const { return database_; }

private:
  void create();
  void update();

  QPointer<AppModel> model_;
  std::function<void(const WindowTarget&)> openWindow_;
  QLineEdit* name_;
  QLineEdit* modelName_;
  QLineEdit* diagram_;
  SegStrip* databaseBar_;
  QPushButton* create_;
  int database_ = 256;
};
