#pragma once
// The centred empty-state block of a tab: a large symbol, a title and an optional description.
#include <QWidget>

class EmptyState : public QWidget {
  Q_OBJECT
public:
  EmptyState(const QString& symbol, const QString& title, const QString& description, QWidget* parent = nullptr);
};
