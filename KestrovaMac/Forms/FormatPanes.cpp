// The format sheet's shared controls (colour row, named colours, swatch grids) and its fill pane.
#include "Forms/Checker.h"
#include "Forms/FormatControls.h"
#include "Forms/FormatSheet.h"

#include "Views/Look.h"

#include "KestrovaServer/Words.h"

#include <QColorDialog>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The fill preview: a sample table over the checkerboard, its background at the fill's opacity.
class FillPreview : public QWidget {
public:
  // The fill comes in as two functions, not as values, so paintEvent() reads the current fields
  // each time and a plain update() is enough after a change. The header text stays fixed for the
  // life of the preview.
  FillPreview(std::function<FormatRules::Colour()> rgb, std::function<double()> see, QString header)
      : rgb_(std::move(rgb)), see_(std::move(see)), header_(std::move(header)) {
    setObjectName(QStringLiteral("format.preview"));
    setFixedHeight(110);
    setMinimumWidth(200);
  }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The clip is set before the checkerboard is drawn, so everything painted from here on gets
    // the rounded corners.
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 8, 8);
    p.setClipPath(clip);
    Checker::paint(p, rect());
    const QFont caption = Look::font(Look::Text::caption);
    QFont bold = caption;
    bold.setBold(true);
    const QFontMetricsF fm(caption), bm(bold);
    const double headH = bm.height() + 6, rowH = fm.height() + 4;
    // The sample table is 150 wide and centred: in a preview 200 wide its left edge lies at 25.
    // Its height is the header, 1 for the dividing line, and two rows.
    const QRectF box((width() - 150) / 2.0, (height() - headH - 1 - 2 * rowH) / 2, 150, headH + 1 + 2 * rowH);
    // The field holds transparency in percent, so opacity runs the other way: 30 gives 0.7. The
    // clamp is needed because the field stores a typed number as it is, and 150 must still paint
    // as 0.
    const double opacity = std::clamp((100 - see_()) / 100, 0.0, 1.0);
    p.fillRect(box, FormatColour::of(rgb_(), opacity));
    const QColor ink(0, 0, 0, 178);
    p.setPen(QPen(ink, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(box);
    p.drawLine(QPointF(box.left(), box.top() + headH), QPointF(box.right(), box.top() + headH));
    p.setPen(Qt::black);
    p.setFont(bold);
    p.drawText(QRectF(box.left(), box.top(), box.width(), headH), Qt::AlignCenter, header_);
    p.setFont(caption);
    const double top = box.top() + headH + 1;
    p.drawText(QRectF(box.left() + 6, top, box.width() - 12, rowH), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("ID"));
    p.drawText(QRectF(box.left() + 6, top + rowH, box.width() - 12, rowH), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("NAME"));
  }

private:
  std::function<FormatRules::Colour()> rgb_;
  std::function<double()> see_;
  QString header_;
};

} // namespace

// The fixed width makes the controls of successive rows start at the same x.
QLabel* FormatSheet::rowLabel(const QString& text) {
  auto* l = new QLabel(text);
  l->setFixedWidth(52);
  QPalette grey = l->palette();
  grey.setColor(QPalette::WindowText, Look::secondary(this));
  l->setPalette(grey);
  return l;
}

// The label starts empty and gets its text from the first refresh(), which rebuild() runs once the
// pane is made. The function is called again on each refresh, so the text may depend on fields
// that change.
QLabel* FormatSheet::note(std::function<QString()> text) {
  auto* l = new QLabel;
  l->setFont(Look::font(Look::Text::caption));
  l->setWordWrap(true);
  l->setFixedWidth(360);
  QPalette grey = l->palette();
  grey.setColor(QPalette::WindowText, Look::secondary(this));
  l->setPalette(grey);
  refreshers_.push_back([l, text = std::move(text)] { l->setText(text()); });
  return l;
}

// The tile here just shows the colour, so it takes neither focus nor mouse; the button beside it
// does the choosing.
QWidget* FormatSheet::colourRow(const ColourBinding& b) {
  auto* row = new QWidget;
  auto* h = new QHBoxLayout(row);
  h->setContentsMargins(0, 0, 0, 0);
  h->addWidget(rowLabel(L(QStringLiteral("색"))));
  auto* tile = new ColourTile(b.get(), {22, 22}, 4);
  tile->setFocusPolicy(Qt::NoFocus);
  tile->setToolTip(QString());
  tile->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* text = new QLabel;
  text->setFont(Look::digits(Look::font(Look::Text::callout)));
  h->addWidget(tile);
  h->addWidget(text);
  h->addStretch();
  auto* pick = new QPushButton(L(QStringLiteral("직접 고르기…")));
  pick->setObjectName(QStringLiteral("format.pick"));
  // In a dialog a push button is auto-default, so with focus here Enter would press it instead of
  // the OK button.
  pick->setAutoDefault(false);
  h->addWidget(pick);
  // The binding is captured by copy, because callers pass a temporary such as fillColour() that is
  // gone before the button is clicked.
  connect(pick, &QPushButton::clicked, this, [this, b] {
    // No alpha: see-through is the transparency row's alone.
    const QColor c = QColorDialog::getColor(FormatColour::of(b.get()), this, L(QStringLiteral("직접 고르기…")));
    // A cancelled dialog returns an invalid colour. Skipping it leaves the field as it was and, as
    // important, not marked as touched.
    if (c.isValid()) b.set(FormatColour::picked(c));
  });
  refreshers_.push_back([tile, text, b] {
    tile->setColour(b.get());
    text->setText(FormatRules::components(b.get()));
  });
  return row;
}

// Each row keeps its index into named_ as item data, and a click looks the colour up through it.
// Rows are made once from named_, so a new set of names needs a rebuild() and not just a
// refresh().
QWidget* FormatSheet::namedList(const ColourBinding& b, const QString& prefix, int height) {
  auto* list = new QListWidget;
  list->setObjectName(prefix + QStringLiteral(".named"));
  list->setFixedSize(260, height);
  list->setIconSize({28, 14});
  list->setSpacing(1);
  for (int i = 0; i < named_.size(); ++i) {
    const auto& [name, rgb] = named_[i];
    QPixmap face(28, 14);
    face.fill(Qt::transparent);
    {
      // The inner block ends the painter before the pixmap is handed to the icon.
      QPainter p(&face);
      p.setRenderHint(QPainter::Antialiasing);
      p.setBrush(FormatColour::of(rgb));
      p.setPen(QPen(Look::withAlpha(Look::secondary(this), 0.4), 1));
      // A pen 1 wide is centred on its path, so the half-pixel inset makes the outline fill whole
      // pixels and stay inside the 28 by 14 face.
      p.drawRoundedRect(QRectF(0.5, 0.5, 27, 13), 2, 2);
    }
    auto* item = new QListWidgetItem(QIcon(face), name, list);
    item->setData(Qt::UserRole, i);
  }
  connect(list, &QListWidget::itemClicked, this, [this, b](QListWidgetItem* item) {
    const int i = item->data(Qt::UserRole).toInt();
    if (i >= 0 && i < named_.size()) b.set(named_[i].second);
  });
  // Marks by comparing colours, not by remembering the clicked row, so a colour chosen in a swatch
  // or the dialog marks its name too, and two names of equal colour are both marked.
  refreshers_.push_back([this, list, b] {
    const QColor marked = Look::withAlpha(Look::accent(this), 0.25);
    for (int i = 0; i < list->count() && i < named_.size(); ++i)
      list->item(i)->setBackground(named_[i].second == b.get() ? QBrush(marked) : QBrush(Qt::transparent));
  });
  return list;
}

// Without a count there is one cell for each colour. With one there are exactly that many cells: a
// count of 8 and three colours give three tiles and five empty slots, and colours past the count
// are left out.
QWidget* FormatSheet::swatches(const QList<Colour>& colours, const ColourBinding& b, const QString& label,
                               const QString& prefix, std::optional<int> count) {
  auto* grid = new QWidget;
  grid->setAccessibleName(label);
  auto* g = new QGridLayout(grid);
  g->setContentsMargins(0, 0, 0, 0);
  g->setHorizontalSpacing(5);
  g->setVerticalSpacing(5);
  g->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  const int cells = count.value_or(int(colours.size()));
  for (int i = 0; i < cells; ++i) {
    QWidget* cell;
    if (i < colours.size()) {
      auto* tile = new ColourTile(colours[i], {24, 24}, 4);
      QStringList parts;
      for (int n : colours[i]) parts.append(QString::number(n));
      // The name is built from the components: prefix "format.swatch" and the colour 255, 128, 0
      // give "format.swatch.255,128,0".
      tile->setObjectName(prefix + QLatin1Char('.') + parts.join(QLatin1Char(',')));
      tile->setCursor(Qt::PointingHandCursor);
      // The colour itself is copied into the handler, so a click does not depend on the list the
      // grid was built from.
      connect(tile, &QAbstractButton::clicked, this, [b, c = colours[i]] { b.set(c); });
      refreshers_.push_back([tile, b] { tile->setCurrent(tile->colour() == b.get()); });
      cell = tile;
    } else {
      cell = new EmptySlot;
    }
    // Eight cells to a row, filled from the left: cell 10 goes to row 1, column 2.
    g->addWidget(cell, i / 8, i % 8, Qt::AlignCenter);
  }
  // Columns without a cell keep their width too, so a short palette lines up with the full row of
  // recent colours below it.
  for (int c = 0; c < 8; ++c) g->setColumnMinimumWidth(c, 24);
  return grid;
}

// The recent colours get a fixed count of recentMost cells, which is one full row, so the preview
// below does not move with the number of colours stored.
QWidget* FormatSheet::recentColumn(QWidget* column, const ColourBinding& b, const QString& prefix, QWidget* preview) {
  auto* v = stack(column, 8);
  v->addWidget(swatches(palette_, b, L(QStringLiteral("팔레트")), prefix, std::nullopt));
  auto* caption = new QLabel(L(QStringLiteral("최근 쓴 색")));
  caption->setFont(Look::font(Look::Text::caption));
  QPalette grey = caption->palette();
  grey.setColor(QPalette::WindowText, Look::secondary(this));
  caption->setPalette(grey);
  v->addWidget(caption);
  v->addWidget(swatches(recent_, b, L(QStringLiteral("최근 쓴 색")), prefix, FormatRules::recentMost));
  v->addWidget(preview);
  return column;
}

// Makes new controls at each call and keeps no value in them: what is set goes to s_ through
// setSee() or the colour binding, and the refreshers bring it back to all the controls. That is
// why the pane can be thrown away on a tab change.
QWidget* FormatSheet::fillPane() {
  const Columns c = columns(std::nullopt);
  QVBoxLayout* v = c.left;
  auto* kind = new QHBoxLayout;
  kind->addWidget(rowLabel(L(QStringLiteral("채우기"))));
  auto* solid = new QRadioButton(L(QStringLiteral("단색")));
  auto* gradient = new QRadioButton(L(QStringLiteral("그라데이션")));
  solid->setChecked(true);
  // Both choices are disabled with solid checked, and nothing reads their state.
  for (QRadioButton* r : {solid, gradient}) {
    r->setEnabled(false);
    r->setToolTip(L(QStringLiteral("그라데이션은 아직 지원하지 않습니다")));
    kind->addWidget(r);
  }
  kind->addStretch();
  v->addLayout(kind);

  auto* see = new QHBoxLayout;
  see->addWidget(rowLabel(L(QStringLiteral("투명도"))));
  auto* slider = new QSlider(Qt::Horizontal);
  slider->setObjectName(QStringLiteral("format.see"));
  slider->setRange(0, 20); // steps of 5 percent
  slider->setMinimumWidth(140);
  auto* field = new QLineEdit;
  field->setObjectName(QStringLiteral("format.see.field"));
  field->setFixedWidth(44);
  field->setAlignment(Qt::AlignRight);
  // The validator has no range, so it accepts 250 or -5 as numbers. The bounds are applied later,
  // by the preview when it paints and by seeSent() when the value is sent.
  field->setValidator(new QDoubleValidator(field));
  see->addWidget(slider);
  see->addWidget(field);
  see->addWidget(new QLabel(QStringLiteral("%")));
  see->addStretch();
  v->addLayout(see);
  // Twenty steps of 5 cover 0 to 100, so step 7 stores 35.
  connect(slider, &QSlider::valueChanged, this, [this](int step) {
    setSee(step * 5);
  });
  // This signal also comes when the field merely loses focus. Comparing with the stored value
  // keeps a visit without a change from marking the transparency as touched, which would make OK
  // send it. The text is read with the same locale that writes it below.
  connect(field, &QLineEdit::editingFinished, this, [this, field] {
    bool number = false;
    const double typed = QLocale().toDouble(field->text(), &number);
    if (number && typed != s_.see) setSee(typed);
  });
  // The slider is blocked while it follows the field. Otherwise a typed 37 would move it to step
  // 7, whose signal would store 35 over the 37 and mark the value as touched.
  refreshers_.push_back([this, slider, field] {
    const QSignalBlocker quiet(slider);
    slider->setValue(static_cast<int>(std::lround(std::clamp(s_.see, 0.0, 100.0) / 5)));
    // While the person is in the field its text is left alone, so a refresh from elsewhere does
    // not replace a half-typed number.
    if (!field->hasFocus()) field->setText(QLocale().toString(s_.see, 'g', 6));
  });

  v->addWidget(colourRow(fillColour()));
  v->addWidget(namedList(fillColour(), QStringLiteral("format"), 220));

  auto* preview = new FillPreview([this] { return s_.rgb; }, [this] { return s_.see; },
                                  tables() ? QStringLiteral("TABLE") : L(QStringLiteral("미리 보기")));
  // The preview holds no copy of the fill, so scheduling a repaint is all its refresher has to do.
  refreshers_.push_back([preview] { preview->update(); });
  c.row->addWidget(recentColumn(new QWidget, fillColour(), QStringLiteral("format.swatch"), preview), 1);
  return c.pane;
}
