#pragma once
// The quick editor over the canvas for one element: the most used fields of a column, attribute,
// operation, procedure, trigger, note, shape text or guard, read once from the core's inline form.
// Apply closes it and sends at most one edit; Escape and Cancel only close it.
#include "Bridge/CoreEngine.h"
#include "Navigator/InlineRules.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class AppModel;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

class InlineForm : public QWidget {
  Q_OBJECT
public:
  InlineForm(JSONValue::Object form, AppModel& model, const QList<CoreEngine::Columns::TypeOption>& types,
             std::function<void()> close, QWidget* parent = nullptr);

  // The values as edited now.
  InlineRules::Values values() const;
  // Compares, closes and sends; a refused field keeps the editor open with its message.
  void apply();

protected:
  void showEvent(QShowEvent*) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  QLineEdit* line(const QString& label, const QString& value, const QString& id, int width);
  QComboBox* visibilities(const char* list, int current);
  void typeNames(QLineEdit* field);

  JSONValue::Object form_;
  QString kind_;
  QPointer<AppModel> model_;
  std::function<void()> close_;
  QWidget* first_ = nullptr;
  QLineEdit* name_ = nullptr;
  QPlainTextEdit* text_ = nullptr;
  QLineEdit* guard_ = nullptr;
  QComboBox* typeCode_ = nullptr;
  QLineEdit* type_ = nullptr;
  QLineEdit* length_ = nullptr;
  QLineEdit* comment_ = nullptr;
  QComboBox* visibility_ = nullptr;
  QLineEdit* parameters_ = nullptr;
  QLineEdit* returnType_ = nullptr;
  QLabel* message_ = nullptr;
};
