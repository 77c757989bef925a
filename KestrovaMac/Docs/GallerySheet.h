#pragma once
// The diagram gallery: every diagram of the open project as a card with its picture, in sections
// by kind, narrowed by a name filter. Choosing a card shows that diagram and closes the sheet;
// cards are made only as they scroll into view, and only they ask for pictures.
#include "Window/DiagramKinds.h"

#include <QDialog>
#include <QPointer>

class AppModel;
class GalleryGrid;
class QLineEdit;

class GallerySheet : public QDialog {
  Q_OBJECT
public:
  explicit GallerySheet(AppModel& model, QWidget* parent = nullptr);

  // The sections shown: the diagrams whose name contains the filter (ignoring case), by kind.
  static QList<DiagramKinds::Group> cards(const QList<CoreEngine::DiagramInfo>& diagrams, const QString& filter);

private:
  void fill();

  QPointer<AppModel> model_;
  QLineEdit* filter_;
  GalleryGrid* grid_;
};
