#pragma once
// The inspector's building blocks: a column of texts, headings and link rows; the property grid
// with its node and shape links; and the hint shown while nothing is inspected.
#include "Bridge/CoreEngine.h"

#include <QIcon>
#include <QWidget>

#include <functional>

class AppModel;
class QLabel;
class QVBoxLayout;

namespace InspectorParts {

class Block : public QWidget {
  Q_OBJECT
public:
  enum Style { title, body, caption, secondary };
  explicit Block(QWidget* parent = nullptr);

  QLabel* text(const QString& text, Style style);
  QLabel* heading(const QString& text);
  // A full-width row: the text in the accent colour and the note in quieter caption text.
  QWidget* link(const QString& text, const QString& note, const QString& id, std::function<void()> action,
               const QIcon& icon = {});
  void add(QWidget* widget, Qt::Alignment alignment = {});

private:
  QVBoxLayout* stack_;
};

QLabel* secondaryText(const QString& text);
// Key and value rows; a value linking to a node inspects it, one linking to a shape on the shown
// diagram reveals it.
QWidget* propertyGrid(AppModel& model, const QList<CoreEngine::Inspected::Value>& values);

// The empty inspector: a faint stamp and the hint to pick something.
class EmptyHint : public QWidget {
  Q_OBJECT
public:
  explicit EmptyHint(QWidget* parent = nullptr);

protected:
  void paintEvent(QPaintEvent*) override;
};

} // namespace InspectorParts
