#pragma once
// A small drawing of one relationship as the sheet edits it: the two tables as boxes, the line
// between them (solid when identifying), the multiplicity marks at each end and the two phrases.
// Read-only; it is drawn again on every change of the fields.
#include "Bridge/CoreEngine.h"

#include <QWidget>

#include <optional>

class RelationshipPreview : public QWidget {
public:
  // The marks at one end, as distances from the box: a crow's foot, a bar, an open circle.
  struct Marks {
    bool foot = false;
    std::optional<int> bar;
    std::optional<int> circle;
    bool operator==(const Marks&) const = default;
  };
  static Marks marks(const QString& multiplicity);

  RelationshipPreview(QString parent, QString child, QWidget* owner = nullptr);
  void setFields(const CoreEngine::FkSpec::Fields& fields);

protected:
  void paintEvent(QPaintEvent*) override;

private:
  QString parent_, child_;
  CoreEngine::FkSpec::Fields fields_;
};
