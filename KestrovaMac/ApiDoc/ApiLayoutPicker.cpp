/*
 * Lays out one symbol button per offered layout in a row over a translucent rounded background.
 * The buttons keep no checked state of their own: each compares its layout with the picker's
 * chosen() while it paints, so a new choice shows only once the buttons are repainted, which
 * setChosen() asks for. A click runs setChosen() before picked is emitted, so a listener already
 * finds the new value in chosen(). Calling setChosen() from code emits nothing.
 */
#include "ApiDoc/ApiLayoutPicker.h"

#include "Views/AppIcons.h"
#include "Views/Look.h"

#include "KestrovaServer/Words.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>

namespace {

class LayoutButton : public QAbstractButton {
public:
  LayoutButton(ApiDocLayout layout, const ApiLayoutPicker* picker, QWidget* parent)
      : QAbstractButton(parent), layout_(layout), picker_(picker) {
    setFixedSize(30, 22);
    setCursor(Qt::PointingHandCursor);
    // Without a focus policy a click leaves the keyboard focus where it was, for example in a text
    // editor.
    setFocusPolicy(Qt::NoFocus);
  }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool on = picker_->chosen() == layout_;
    if (on) Look::roundBox(p, QRectF(rect()), 7, Look::accent(this));
    // QRect::center() rounds down, to (14, 10) in a 30×22 button, so the 14-point glyph runs from
    // 7.5 to 21.5 across and from 3.5 to 17.5 down.
    const QRectF glyph(rect().center().x() - 7 + 0.5, rect().center().y() - 7 + 0.5, 14, 14);
    Look::symbol(p, AppIcons::icon(ApiLayoutPicker::symbolOf(layout_)), glyph,
                 on ? QColor(Qt::white) : Look::secondary(this));
  }

private:
  ApiDocLayout layout_;
  const ApiLayoutPicker* picker_;
};

} // namespace

QString ApiLayoutPicker::symbolOf(ApiDocLayout layout) {
  switch (layout) {
  case ApiDocLayout::editor: return QStringLiteral("sidebar.left");
  case ApiDocLayout::split: return QStringLiteral("rectangle.split.2x1");
  case ApiDocLayout::viewer: return QStringLiteral("eye");
  }
  // Reached only by a value outside the three enumerators.
  return {};
}

QString ApiLayoutPicker::textOf(ApiDocLayout layout) {
  switch (layout) {
  case ApiDocLayout::editor: return L(QStringLiteral("YAML 만 보기"));
  case ApiDocLayout::split: return L(QStringLiteral("나란히 보기"));
  case ApiDocLayout::viewer: return L(QStringLiteral("문서만 보기"));
  }
  return {};
}

ApiLayoutPicker::ApiLayoutPicker(QList<ApiDocLayout> choices, QWidget* parent)
    : QWidget(parent), choices_(std::move(choices)) {
  setObjectName(QStringLiteral("apidoc.layout"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(3, 3, 3, 3);
  row->setSpacing(2);
  for (ApiDocLayout layout : choices_) {
    auto* b = new LayoutButton(layout, this, this);
    b->setObjectName(QStringLiteral("apidoc.layout.") + ApiDocLayouts::raw(layout));
    b->setToolTip(textOf(layout));
    b->setAccessibleName(textOf(layout));
    // The layout is captured by value because the loop variable is gone when a click arrives.
    connect(b, &QAbstractButton::clicked, this, [this, layout] {
      setChosen(layout);
      emit picked(layout);
    });
    row->addWidget(b, 0, Qt::AlignVCenter);
    buttons_.append(b);
  }
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ApiLayoutPicker::setChosen(ApiDocLayout layout) {
  if (layout == chosen_) return;
  chosen_ = layout;
  for (QAbstractButton* b : buttons_) b->update();
}

void ApiLayoutPicker::paintEvent(QPaintEvent*) {
  // The platform's thin material: the window's base colour, half see-through, faintly outlined.
  QPainter p(this);
  Look::roundBox(p, QRectF(rect()), 10, Look::withAlpha(palette().color(QPalette::Base), 0.6), Look::primary(this, 0.08));
}
