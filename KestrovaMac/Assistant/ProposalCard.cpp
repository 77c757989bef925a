/*
 * Builds its child widgets once, in the constructor, from two JSON values and an optional state
 * text, and paints a tinted rounded frame behind them. The JSON helpers are lenient: a missing key
 * or a wrong type reads as an empty array, an empty string or zero, so incomplete input gives a
 * sparser card. Without items the constructor takes a short path with at most one caption and no
 * frame. Otherwise it stacks the title, the rows, the folds and then either the state text or the
 * button. Nothing here updates a finished card, so a new state needs a new one.
 */
#include "Assistant/ProposalCard.h"

#include "Views/CodeBlockView.h"
#include "Views/Look.h"

#include "KestrovaServer/Words.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The fallback is static because a reference is returned. A found array is a reference into `o`,
// valid only while `o` lives, so a caller that keeps the result must not pass a temporary.
const nlohmann::json& arrayIn(const nlohmann::json& o, const char* key) {
  static const nlohmann::json none = nlohmann::json::array();
  const auto it = o.is_object() ? o.find(key) : o.end();
  return it != o.end() && it->is_array() ? *it : none;
}

QString textIn(const nlohmann::json& o, const char* key) {
  const auto it = o.is_object() ? o.find(key) : o.end();
  return it != o.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

QColor green() { return QColor(0x34, 0xC7, 0x59); }

// All or nothing: one entry that is not a number empties the whole list, because skipping it would
// shift the entries after it. [1, 2, "x"] gives no tokens rather than 1 and 2.
QList<qint32> tokensOf(const nlohmann::json& source) {
  QList<qint32> out;
  for (const auto& t : arrayIn(source, "tokens")) {
    if (!t.is_number()) return {};
    out << qint32(t.get<double>());
  }
  return out;
}

double dropped(const nlohmann::json& proposal) {
  const auto it = proposal.is_object() ? proposal.find("dropped") : proposal.end();
  return it != proposal.end() && it->is_number() ? it->get<double>() : 0;
}

// A fold over one code block, closed at first.
QWidget* fold(const nlohmann::json& source, QWidget* parent) {
  auto* box = new QWidget(parent);
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  auto* head = new QToolButton(box);
  head->setObjectName(QStringLiteral("ai.source"));
  head->setText(textIn(source, "title"));
  head->setCheckable(true);
  head->setAutoRaise(true);
  head->setArrowType(Qt::RightArrow);
  head->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  head->setFont(Look::font(Look::Text::callout));
  column->addWidget(head);
  auto* code = new CodeBlockView(textIn(source, "lang"), textIn(source, "text"), tokensOf(source), box);
  // toggled fires only on a change, so the closed state has to be set by hand to match the
  // unchecked head.
  code->hide();
  column->addWidget(code);
  // box owns both captured widgets and is also the connection's context, so the pointers stay
  // valid as long as the connection does.
  QObject::connect(head, &QToolButton::toggled, box, [head, code](bool open) {
    head->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
    code->setVisible(open);
  });
  return box;
}

} // namespace

// Tests what the constructor branches on. It is false exactly when the constructor would leave an
// empty widget, so the two have to change together.
bool ProposalCard::shows(const nlohmann::json& proposal, const nlohmann::json& card) {
  return !arrayIn(card, "items").empty() || dropped(proposal) > 0;
}

// Running is told from finished by comparing with the translated text, so the supplier of
// `applied` must use the same L() string. Other text, a failure message included, counts as
// finished.
bool ProposalCard::done(const std::optional<QString>& applied) {
  return applied && *applied != L(QStringLiteral("적용하는 중…"));
}

ProposalCard::ProposalCard(const nlohmann::json& proposal, const nlohmann::json& card, std::optional<QString> applied,
                           std::function<void()> apply, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("ai.card"));
  auto* column = new QVBoxLayout(this);
  const auto& items = arrayIn(card, "items");
  if (items.empty()) {
    column->setContentsMargins(0, 0, 0, 0);
    if (dropped(proposal) > 0) {
      auto* left = new QLabel(L(QStringLiteral("(알 수 없는 제안 {0}개는 뺐습니다)"), qint64(dropped(proposal))), this);
      left->setObjectName(QStringLiteral("ai.dropped"));
      left->setFont(Look::font(Look::Text::caption));
      left->setStyleSheet(QStringLiteral("color: %1").arg(Look::secondary(this).name()));
      column->addWidget(left);
    }
    // boxed_ is still false here, which keeps paintEvent from framing the lone caption.
    return;
  }
  boxed_ = true;
  done_ = done(applied);
  const QColor tint = done_ ? green() : Look::accent(this);
  column->setContentsMargins(12, 12, 12, 12);
  column->setSpacing(8);

  auto* title = new QHBoxLayout;
  title->setSpacing(8);
  auto* mark = new QLabel(done_ ? QStringLiteral("✓") : QStringLiteral("✎"), this);
  mark->setFixedSize(20, 20);
  mark->setAlignment(Qt::AlignCenter);
  mark->setStyleSheet(QStringLiteral("background: %1; color: white; border-radius: 10px; font-weight: bold; font-size: 10px")
                          .arg(tint.name()));
  title->addWidget(mark);
  auto* words = new QLabel(L(QStringLiteral("제안 · {0}"), textIn(card, "words")), this);
  words->setTextFormat(Qt::PlainText); // the assistant's and the model's words, as written
  words->setObjectName(QStringLiteral("ai.card.title"));
  words->setFont(Look::font(Look::Text::body, QFont::Bold));
  title->addWidget(words, 1);
  column->addLayout(title);

  auto* list = new QVBoxLayout;
  list->setSpacing(4);
  for (const auto& item : items) {
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    const QString tag = textIn(item, "tag");
    // A missing tag reads as an empty string and so gets the secondary colour.
    const QColor chip = tag == QStringLiteral("new") || tag == QStringLiteral("draw") ? green() : Look::secondary(this);
    auto* label = new QLabel(textIn(item, "label"), this);
    label->setTextFormat(Qt::PlainText);
    label->setObjectName(QStringLiteral("ai.card.tag"));
    QFont small = font();
    small.setPixelSize(10);
    label->setFont(small);
    // HexArgb carries the alpha into the style sheet; plain name() would drop it and make the 15 %
    // background opaque.
    label->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 4px; padding: 1px 6px")
                             .arg(chip.name(), Look::withAlpha(chip, 0.15).name(QColor::HexArgb)));
    row->addWidget(label, 0, Qt::AlignTop);
    auto* text = new QLabel(textIn(item, "text"), this);
    text->setTextFormat(Qt::PlainText);
    text->setObjectName(QStringLiteral("ai.card.item"));
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text->setFont(Look::font(Look::Text::callout));
    row->addWidget(text, 1);
    list->addLayout(row);
  }
  column->addLayout(list);
  for (const auto& source : arrayIn(card, "sources"))
    if (source.is_object()) column->addWidget(fold(source, this));

  // The state text replaces the button, so a proposal that is running or finished offers nothing
  // to click.
  if (applied) {
    auto* state = new QLabel(*applied, this);
    state->setTextFormat(Qt::PlainText);
    state->setObjectName(QStringLiteral("ai.applied"));
    state->setWordWrap(true);
    state->setTextInteractionFlags(Qt::TextSelectableByMouse);
    state->setFont(Look::font(Look::Text::callout));
    state->setStyleSheet(QStringLiteral("color: %1").arg(Look::secondary(this).name()));
    column->addWidget(state);
  } else {
    auto* button = new QPushButton(L(QStringLiteral("적용")), this);
    button->setObjectName(QStringLiteral("ai.apply"));
    button->setDefault(true);
    // The action is captured by copy and lives with the connection. Calling an empty std::function
    // would throw, hence the test.
    connect(button, &QPushButton::clicked, this, [apply] {
      if (apply) apply();
    });
    column->addWidget(button, 0, Qt::AlignLeft);
  }
}

void ProposalCard::paintEvent(QPaintEvent*) {
  if (!boxed_) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor tint = done_ ? green() : Look::accent(this);
  QPainterPath path;
  // The 1 px pen is centred on the path, so half a pixel of inset keeps the whole line inside: at
  // a width of 100 the path runs from 0.5 to 99.5.
  path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
  p.fillPath(path, Look::withAlpha(tint, 0.07));
  p.setPen(QPen(Look::withAlpha(tint, 0.45), 1));
  p.drawPath(path);
}
