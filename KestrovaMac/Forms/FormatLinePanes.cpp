// The format sheet's line pane (colour, weight, style of borders and lines) and font pane.
#include "Forms/FormatControls.h"
#include "Forms/FormatSheet.h"

#include "Views/Look.h"

#include "KestrovaServer/Words.h"

#include <QDoubleValidator>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Draws whatever the painter function paints, on a rounded backing.
class Painted : public QWidget {
public:
  // The function is stored and runs at every paint, so whatever it captures must live as long as
  // the widget.
  Painted(const char* name, QSize size, std::function<void(QPainter&, const QRectF&)> paint)
      : paint_(std::move(paint)) {
    setObjectName(QString::fromLatin1(name));
    setFixedSize(size);
  }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The painter is new for each paint, so the function may move the origin or change pens
    // without restoring them.
    paint_(p, QRectF(rect()));
  }

private:
  std::function<void(QPainter&, const QRectF&)> paint_;
};

QLineEdit* numberField(int width, QValidator* validator, const char* name) {
  auto* field = new QLineEdit;
  field->setObjectName(QString::fromLatin1(name));
  field->setFixedWidth(width);
  field->setAlignment(Qt::AlignRight);
  // setValidator() does not take ownership; as a child of the field the validator is deleted with
  // it.
  validator->setParent(field);
  field->setValidator(validator);
  return field;
}

} // namespace

// The controls here write to the shared state s_, directly or through setWeight(), and each adds
// to refreshers_ a function that copies s_ back into its widget. A new control needs both halves,
// or it will not follow changes made elsewhere in the sheet.
QWidget* FormatSheet::linePane() {
  const Columns c = columns(420);
  QVBoxLayout* v = c.left;
  v->addWidget(colourRow(lineColour()));

  auto* weightRow = chipRow(L(QStringLiteral("굵기")));
  for (double w : weights_) {
    auto* chip = new FormatChip(FormatRules::weightText(w));
    chip->setObjectName(FormatRules::weightId(w));
    connect(chip, &QAbstractButton::clicked, this, [this, w] { setWeight(w); });
    // Compared exactly, so a typed weight that equals none of the presets leaves all the chips
    // off.
    refreshers_.push_back([this, chip, w] { chip->setOn(s_.weight == w); });
    weightRow->addWidget(chip);
  }
  auto* weight = numberField(44, new QDoubleValidator, "format.weight.field");
  connect(weight, &QLineEdit::editingFinished, this, [this, weight] {
    bool number = false;
    // Read with the same default locale that writes the field below, so where the decimal sign is
    // a comma "1,5" gives 1.5. Text that is no number changes nothing.
    const double typed = QLocale().toDouble(weight->text(), &number);
    if (number) setWeight(typed);
  });
  refreshers_.push_back([this, weight] {
    // Skipped while the field has the focus, or a refresh would overwrite what is being typed. Up
    // to six significant digits are shown, so 2.0 reads "2".
    if (!weight->hasFocus()) weight->setText(QLocale().toString(s_.weight, 'g', 6));
  });
  weightRow->addWidget(weight);
  weightRow->addStretch();
  v->addLayout(weightRow);

  const bool anyBox = !boxes().isEmpty();
  // With three ids of which two are boxes this is true; with three boxes, or none, it is false.
  // Both flags are worked out once, when the pane is built, and copied into the functions below.
  const bool mixed = anyBox && boxes().size() < ids_.size();
  auto* styleRow = new QHBoxLayout;
  styleRow->setAlignment(Qt::AlignTop);
  auto* styleLabel = rowLabel(L(QStringLiteral("선 모양")));
  styleLabel->setContentsMargins(0, 4, 0, 0);
  styleRow->addWidget(styleLabel, 0, Qt::AlignTop);
  auto* grid = new QWidget;
  grid->setObjectName(QStringLiteral("format.styles"));
  grid->setFixedHeight(176);
  auto* g = new QGridLayout(grid);
  g->setContentsMargins(0, 0, 0, 0);
  g->setHorizontalSpacing(4);
  g->setVerticalSpacing(4);
  g->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  for (int i = 0; i < styles_.size(); ++i) {
    auto* button = new StyleButton(styles_[i]);
    button->setObjectName(QStringLiteral("format.style.") + QString::number(i));
    button->setToolTip(FormatRules::styleHelp(styles_[i]));
    // The state holds the style's index in styles_, not its dashes, so the buttons, the preview
    // and the state all rely on the order of that list. The touched mark goes in before changed()
    // is called.
    connect(button, &QAbstractButton::clicked, this, [this, i] {
      s_.style = i;
      s_.lineTouched.insert(QStringLiteral("style"));
      changed();
    });
    refreshers_.push_back([this, button, i] { button->setOn(s_.style == i); });
    // Three to a row: index 4 lands in row 1, column 1.
    g->addWidget(button, i / 3, i % 3, Qt::AlignCenter);
  }
  if (!anyBox) {
    grid->setEnabled(false);
    // Disabling stops the clicks, but StyleButton's paintEvent does not ask whether it is enabled,
    // so the fading is done by this effect. The grid owns it.
    auto* faint = new QGraphicsOpacityEffect(grid);
    faint->setOpacity(0.4);
    grid->setGraphicsEffect(faint);
  }
  styleRow->addWidget(grid, 0, Qt::AlignTop);
  styleRow->addStretch();
  v->addLayout(styleRow);
  v->addWidget(note([anyBox, mixed] {
    if (!anyBox) return L(QStringLiteral("관계선은 종류마다 정해진 선 모양(실선 · 점선)을 씁니다 — 색과 굵기만 바뀝니다."));
    if (mixed) return L(QStringLiteral("선 모양은 도형 테두리에만 적용됩니다 — 관계선은 색과 굵기만 바뀝니다."));
    return L(QStringLiteral("선 모양은 도형의 바깥 테두리에 적용됩니다."));
  }));

  auto* preview = new Painted("format.line.preview", {200, 90}, [this, anyBox](QPainter& p, const QRectF& r) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgbF(0.93f, 0.93f, 0.93f));
    p.drawRoundedRect(r, 8, 8);
    // From here on coordinates are inside a margin of 10, which makes W 180 for the 200 wide
    // preview.
    p.translate(10, 10);
    const double W = r.width() - 20;
    // A weight of 0 is still drawn, at 0.5, so that the preview shows something.
    const double lw = std::max(s_.weight, 0.5);
    const QColor c = FormatColour::of(s_.lineRgb);
    // The style index may lie outside the list, in which case no style button is on and the box is
    // drawn with an empty dash list. The same happens when no box is selected.
    const bool patterned = anyBox && s_.style >= 0 && s_.style < styles_.size();
    const DashLine shape(patterned ? styles_[s_.style] : QList<double>());
    QPainterPath box;
    box.addRoundedRect(QRectF(8, 14, 64, 42), 3, 3);
    p.setBrush(Qt::white);
    p.drawPath(box);
    shape.stroke(p, box, c, lw);
    QPainterPath line;
    line.moveTo(76, 35);
    line.lineTo(W - 14, 35);
    // The connector ignores the chosen style, as the notes above tell the user. At weight 0 it is
    // drawn at 45 % opacity.
    DashLine(QList<double>()).stroke(p, line, s_.weight == 0 ? FormatColour::of(s_.lineRgb, 0.45) : c, lw);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    // With W at 180 the tip is at 174 and the base at 166, exactly where the connector ends; y 35
    // is the middle of the box, 14 + 42 / 2.
    p.drawPolygon(QPolygonF({QPointF(W - 6, 35), QPointF(W - 14, 31), QPointF(W - 14, 39)}));
  });
  refreshers_.push_back([preview] { preview->update(); });
  c.row->addWidget(recentColumn(new QWidget, lineColour(), QStringLiteral("format.line.swatch"), preview), 1);
  return c.pane;
}

// Built like linePane(): handlers change s_, refreshers read it back. Size goes through setSize()
// for both the chips and the field.
QWidget* FormatSheet::fontPane() {
  const Columns c = columns(420);
  QVBoxLayout* v = c.left;
  v->addWidget(colourRow(fontColour()));

  auto* sizeRow = chipRow(L(QStringLiteral("크기")));
  for (int size : sizes_) {
    auto* chip = new FormatChip(QString::number(size));
    chip->setObjectName(QStringLiteral("format.size.") + QString::number(size));
    connect(chip, &QAbstractButton::clicked, this, [this, size] { setSize(size); });
    refreshers_.push_back([this, chip, size] { chip->setOn(s_.fontSize == size); });
    sizeRow->addWidget(chip);
  }
  auto* size = numberField(40, new QIntValidator, "format.size.field");
  connect(size, &QLineEdit::editingFinished, this, [this, size] {
    bool number = false;
    const int typed = QLocale().toInt(size->text(), &number);
    if (number) setSize(typed);
  });
  // Leaves the field alone while it has the focus, as with the weight.
  refreshers_.push_back([this, size] {
    if (!size->hasFocus()) size->setText(QLocale().toString(s_.fontSize));
  });
  sizeRow->addWidget(size);
  sizeRow->addStretch();
  v->addLayout(sizeRow);

  auto* styleRow = chipRow(L(QStringLiteral("모양")));
  auto* bold = new FormatChip(L(QStringLiteral("굵게")));
  bold->setObjectName(QStringLiteral("format.font.bold"));
  // The chip's own flag is not consulted: the handler flips the value in s_ and marks the property
  // as touched, and the refresher below sets the chip from s_.
  connect(bold, &QAbstractButton::clicked, this, [this] {
    s_.bold = !s_.bold;
    s_.fontTouched.insert(QStringLiteral("bold"));
    changed();
  });
  auto* italic = new FormatChip(L(QStringLiteral("기울임")));
  italic->setObjectName(QStringLiteral("format.font.italic"));
  connect(italic, &QAbstractButton::clicked, this, [this] {
    s_.italic = !s_.italic;
    s_.fontTouched.insert(QStringLiteral("italic"));
    changed();
  });
  refreshers_.push_back([this, bold, italic] {
    bold->setOn(s_.bold);
    italic->setOn(s_.italic);
  });
  styleRow->addWidget(bold);
  styleRow->addWidget(italic);
  styleRow->addStretch();
  v->addLayout(styleRow);
  // True as soon as one selected id is not a box, which decides the note for the whole pane.
  const bool someLine = boxes().size() < ids_.size();
  v->addWidget(note([someLine] {
    return someLine ? L(QStringLiteral("관계선의 이름 상자는 글자 크기에 맞춰 함께 커집니다."))
                    : L(QStringLiteral("도형의 이름과 안의 글자 모두에 적용됩니다."));
  }));
  v->addWidget(namedList(fontColour(), QStringLiteral("format.font"), 150));

  auto* preview = new Painted("format.font.preview", {200, 70}, [this](QPainter& p, const QRectF& r) {
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRoundedRect(r, 8, 8);
    QFont f;
    // Capped at 28 so the sample fits the 70 high preview; a size of 40 is drawn at 28 while s_
    // keeps 40.
    f.setPixelSize(std::min(s_.fontSize, 28));
    f.setBold(s_.bold);
    f.setItalic(s_.italic);
    p.setFont(f);
    p.setPen(FormatColour::of(s_.fontRgb));
    p.drawText(r, Qt::AlignCenter, L(QStringLiteral("가나다 AaBb 123")));
  });
  // The paint function reads s_ afresh each time, so asking for a repaint is enough.
  refreshers_.push_back([preview] { preview->update(); });
  c.row->addWidget(recentColumn(new QWidget, fontColour(), QStringLiteral("format.font.swatch"), preview), 1);
  return c.pane;
}
