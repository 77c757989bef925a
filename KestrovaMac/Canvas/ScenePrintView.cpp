/*
 * Draws one prepared scene at its natural size onto three targets: the widget itself, a one-page
 * PDF held in memory, and a printer page. Each target works out a scale and passes its painter to
 * draw(), which fills the paper and renders the scene over it. Box sides go through side() before
 * they size a page or divide a scale, so a degenerate box still gives finite numbers.
 */
#include "Canvas/ScenePrintView.h"

#include "KestrovaRender/PreparedScene.h"
#include "KestrovaRender/Renderer.h"

#include <QBuffer>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

#include <algorithm>
#include <cmath>

namespace {

// Page sides a PDF reader accepts: at least 3 points, at most 200 inches.
constexpr double minPagePoints = 3;

// NaN, infinite, zero and negative lengths all become 1, which keeps later divisions by a side
// valid.
double side(double v) { return std::isfinite(v) && v > 0 ? v : 1; }

} // namespace

ScenePrintView::ScenePrintView(std::shared_ptr<const PreparedScene> scene, QWidget* parent)
    : QWidget(parent), scene_(std::move(scene)) {
  setFixedSize(QSizeF(side(scene_->box.width()), side(scene_->box.height())).toSize());
}

QSizeF ScenePrintView::pageSize(const PreparedScene& scene) {
  const double w = side(scene.box.width()), h = side(scene.box.height());
  // One factor serves both sides, so the proportions hold: a box of 28800 by 1000 gives k = 0.5
  // and a page of 14400 by 500.
  const double k = std::min({1.0, maxPagePoints / w, maxPagePoints / h});
  return {std::max(minPagePoints, w * k), std::max(minPagePoints, h * k)};
}

void ScenePrintView::draw(const PreparedScene& scene, QPainter& painter, double k) {
  const QRectF& box = scene.box;
  painter.save();
  painter.scale(k, k);
  painter.fillRect(QRectF(0, 0, side(box.width()), side(box.height())), scene.paper);
  // The paper is filled before this shift because its rectangle starts at the origin, while the
  // scene is drawn in its own coordinates.
  painter.translate(-box.topLeft());
  Renderer::draw(scene, painter, box, 1);
  painter.restore();
}

QByteArray ScenePrintView::pdf(const PreparedScene& scene) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  {
    QPdfWriter writer(&buffer);
    writer.setResolution(72); // one painter unit is one point
    writer.setTitle(scene.name);
    writer.setCreator(QStringLiteral("Kestrova"));
    const QSizeF page = pageSize(scene);
    if (!writer.setPageSize(QPageSize(page, QPageSize::Point, QString(), QPageSize::ExactMatch))) return {};
    writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    QPainter painter;
    if (!painter.begin(&writer)) return {};
    draw(scene, painter, page.width() / side(scene.box.width()));
    // Painting must end while the writer and its buffer still exist, and before the bytes are
    // returned.
    painter.end();
  }
  return bytes;
}

bool ScenePrintView::print(const PreparedScene& scene, QPrinter& printer) {
  QPainter painter;
  if (!painter.begin(&printer)) return false;
  const QRectF area = printer.pageLayout().paintRectPixels(printer.resolution());
  const double dpp = printer.resolution() / 72.0; // device pixels per point
  // At 600 dpi dpp is about 8.33; a box 1000 points wide on an area 4800 pixels wide gets at most
  // 4.8.
  const double k = std::min({dpp, area.width() / side(scene.box.width()), area.height() / side(scene.box.height())});
  draw(scene, painter, k);
  return painter.end();
}

void ScenePrintView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  draw(*scene_, painter);
}
