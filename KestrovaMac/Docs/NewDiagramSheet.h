#pragma once
// The sheet that adds a diagram to the open project: one of ten kinds, a name (a free one is
// proposed until the person types), and where it goes: an existing model, a new model, or the
// top level. The core supplies the models, the taken names and the defaults; the add is one edit
// and the sheet closes only when it was applied.
#include "Bridge/JSONValue.h"

#include <QDialog>
#include <QPointer>
#include <QSet>

class AppModel;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

class NewDiagramSheet : public QDialog {
  Q_OBJECT
public:
  struct Kind {
    QString id;
    QString label;
    QString base; // the default name
  };
  struct ModelEntry {
    QString id;
    QString path;
  };
  // What the core's answer gives the sheet.
  struct Info {
    QList<ModelEntry> models;
    QSet<QString> names;
    QString kind = QStringLiteral("ERDiagram");
    QString whereTo = QStringLiteral("@new");
  };

  explicit NewDiagramSheet(AppModel& model, QWidget* parent = nullptr);

  static const QList<Kind>& kinds();
  // The first of "base 1", "base 2", … not taken; the base is the kind's default name.
  static QString free(const QString& kind, const QSet<QString>& names);
  static QString rootLabel(const QString& kind);
  static Info read(const JSONValue::Object& answer);
  // The add request: name as typed, kind, and the parent for the place.
  static JSONValue::Object request(const QString& name, const QString& kind, const QString& whereTo, const QString& modelName);
  static bool ready(bool busy, const QString& name, const QString& whereTo, const QString& modelName);

private:
  void load();
  void loaded(const Info& info);
  void kindChanged();
  void update();
  void create();
  void fillPlaces();

  QPointer<AppModel> model_;
  QList<ModelEntry> models_;
  QSet<QString> names_;
  bool typed_ = false;
  bool busy_ = false;
  bool filling_ = false;
  QString kind_ = QStringLiteral("ERDiagram");
  QString whereTo_ = QStringLiteral("@new");

  QComboBox* kindBox_;
  QLineEdit* name_;
  QComboBox* where_;
  QLabel* modelLabel_;
  QLineEdit* modelName_;
  QPushButton* create_;
};
