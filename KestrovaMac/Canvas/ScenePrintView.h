#pragma once
// One scene at its natural size for printing and PDF: printing and PDF output share one drawing
// routine, the scene on its paper with the box's top-left corner at the page's origin.
#include <QSizeF>
#include <QWidget>

#include <memory>

class PreparedScene;
class QPagedPaintDevice;
class QPainter;
class QPrinter;

class ScenePrintView : public QWidget {
  Q_OBJECT
public:
  explicit ScenePrintView(std::shared_ptr<const PreparedScene> scene, QWidget* parent = nullptr);

  // The largest page side a PDF allows, in points (200 inches).
  static constexpr double maxPagePoints = 14400;

  // The page for the scene: its box in points, scaled down to the largest PDF page when larger.
  static QSizeF pageSize(const PreparedScene& scene);
  // Paints the scene scaled by k on its paper, the box's top-left corner at the origin.
  static void draw(const PreparedScene& scene, QPainter& painter, double k = 1);
  // One page of PDF; empty when it cannot be written.
  static QByteArray pdf(const PreparedScene& scene);
  // The scene on one printer page, scaled down to the printable area when larger. False when the
  // printer cannot be painted on.
  static bool print(const PreparedScene& scene, QPrinter& printer);

protected:
  void paintEvent(QPaintEvent*) override;

private:
  std::shared_ptr<const PreparedScene> scene_;
};
