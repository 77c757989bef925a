/*
 * Shows the steps for registering an identity federation in the vendor's console and, below them,
 * the values to enter there. The constructor lays out the fixed steps and starts one request;
 * fetch stores its outcome in info_ or error_, and refresh redraws the value area from those two.
 * While neither is set, a loading line stands in that area. Redrawing touches values_ alone, so
 * the steps above it stay as built.
 */
#include "Account/ConsoleGuide.h"

#include "Views/Detach.h"
#include "Views/Look.h"
#include "Window/AppModel.h"

#include "KestrovaServer/ServerError.h"
#include "KestrovaServer/Words.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

const QString ConsoleGuide::consoleHost = QStringLiteral("console.anthropic.com");

namespace {

// A missing key, a value of another type or a record that is no object gives an empty string, so
// its row is still drawn, with a blank value.
QString textIn(const nlohmann::json& o, const char* key) {
  const auto it = o.is_object() ? o.find(key) : o.end();
  return it != o.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

QLabel* line(const QString& text, Look::Text style, bool secondary, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  // Error wording passes through here as well; as plain text its angle brackets are shown and not
  // read as markup.
  l->setTextFormat(Qt::PlainText);
  l->setWordWrap(true);
  l->setFont(Look::font(style));
  if (secondary) {
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, Look::secondary(parent));
    l->setPalette(p);
  }
  return l;
}

// At most eight lines of a value on screen; the copy button takes the whole value.
QString firstLines(const QString& value, int lines) {
  // After the loop, at is the newline that ends the last line allowed. With lines = 2, "a\nb\nc"
  // has newlines at 1 and 3 and gives a, b and a line with the ellipsis; "a\nb" has no second
  // newline and comes back whole.
  qsizetype at = -1;
  for (int i = 0; i < lines; ++i) {
    at = value.indexOf(QLatin1Char('\n'), at + 1);
    if (at < 0) return value;
  }
  return value.left(at) + QStringLiteral("\n…");
}

} // namespace

ConsoleGuide::ConsoleGuide(AppModel& model, bool shared, QWidget* parent) : QWidget(parent), model_(&model), shared_(shared) {
  setObjectName(QStringLiteral("ai.guide"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(10, 10, 10, 10);
  column->setSpacing(8);
  column->addWidget(line(L(QStringLiteral("Claude Console({0})에서 차례로 만들고, 나온 ID 를 아래 칸에 넣으세요. Kestrova 서버가 짧은 신원 토큰에 "
                                          "서명하므로 API 키를 두지 않습니다."),
                           consoleHost),
                         Look::Text::callout, false, this));
  auto* steps = new QVBoxLayout;
  steps->setSpacing(2);
  const QString texts[] = {
      QStringLiteral("서비스 계정 — Settings ▸ Service accounts 에서 만들고 쓸 워크스페이스에 넣기 → svac_… ID"),
      QStringLiteral("발급자 — Workload identity ▸ 발급자 추가: 발급자 URL 은 아래 값, JWKS 는 「인라인」으로 아래 키를 붙여 넣기"),
      QStringLiteral("규칙 — 그 발급자 · 서비스 계정을 고르고, 주체(subject)는 아래 값 그대로(정확히 일치), 범위는 "
                     "workspace:inference → fdrl_… ID"),
      QStringLiteral("조직 ID — Settings ▸ Organization 의 UUID. 규칙이 워크스페이스 여럿에 걸치면 워크스페이스 ID(wrkspc_…)도")};
  // The number is put in front outside L, so L gets the bare step, and the order of the array
  // alone sets the numbering.
  int n = 0;
  for (const QString& step : texts)
    steps->addWidget(line(QString::number(++n) + QStringLiteral(". ") + L(step), Look::Text::caption, true, this));
  column->addLayout(steps);
  values_ = new QVBoxLayout;
  values_->setSpacing(6);
  column->addLayout(values_);
  // Both calls need values_ to exist. Signed out, fetch fails before it first suspends and so
  // calls refresh while this constructor is still running.
  refresh();
  detach(fetch());
}

QList<std::pair<QString, QString>> ConsoleGuide::rows(const nlohmann::json& info, bool shared) {
  return {{L(QStringLiteral("발급자 URL")), textIn(info, "issuer")},
          {L(QStringLiteral("주체(subject)")), textIn(info, shared ? "sharedSubject" : "subject")},
          {L(QStringLiteral("대상(audience)")), textIn(info, "audience")},
          {L(QStringLiteral("공개 키(인라인 JWKS)")), keysText(info)}};
}

QString ConsoleGuide::keysText(const nlohmann::json& info) {
  const auto it = info.is_object() ? info.find("keys") : info.end();
  const nlohmann::json keys = it == info.end() ? nlohmann::json::array() : *it;
  // nlohmann keeps object keys sorted.
  if (!keys.is_array() && !keys.is_object()) return {};
  return QString::fromStdString(keys.dump(2));
}

QCoro::Task<void> ConsoleGuide::fetch() {
  // The widget can be destroyed while the request is away. The outcome is therefore gathered in
  // locals and moved into the members only after self has been checked.
  QPointer<ConsoleGuide> self(this);
  std::optional<nlohmann::json> info;
  std::optional<QString> error;
  try {
    // Signed out: the not-signed-in wording, and nothing is sent.
    const auto client = model_ ? model_->account().client() : nullptr;
    if (!client) throw ServerError::network(L(QStringLiteral("로그인한 뒤 쓸 수 있습니다.")));
    const nlohmann::json data = co_await client->call(QStringLiteral("GET"), QStringLiteral("/ai/federation"));
    if (data.is_object()) info = data;
  } catch (...) {
    error = AppModel::words(std::current_exception());
  }
  if (!self) co_return;
  info_ = std::move(info);
  error_ = std::move(error);
  refresh();
}

void ConsoleGuide::refresh() {
  // takeAt hands the item over to the caller, and a layout item does not own its widget: the
  // widget is retired and the item deleted separately.
  while (auto* item = values_->takeAt(0)) {
    if (item->widget()) Look::retire(item->widget());
    delete item;
  }
  if (error_) {
    auto* e = line(*error_, Look::Text::callout, false, this);
    e->setObjectName(QStringLiteral("ai.guide.error"));
    e->setStyleSheet(QStringLiteral("color: #d33"));
    values_->addWidget(e);
    return;
  }
  if (!info_) {
    auto* loading = line(L(QStringLiteral("Claude Console 에 넣을 값을 불러오는 중…")), Look::Text::callout, true, this);
    loading->setObjectName(QStringLiteral("ai.guide.loading"));
    values_->addWidget(loading);
    return;
  }
  for (const auto& [title, value] : rows(*info_, shared_)) {
    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("ai.guide.row"));
    auto* r = new QHBoxLayout(row);
    r->setContentsMargins(0, 0, 0, 0);
    r->setSpacing(8);
    auto* name = line(title, Look::Text::caption, true, row);
    // The rows are separate widgets without a common grid; the fixed title width is what lines
    // their values up.
    name->setFixedWidth(120);
    name->setAlignment(Qt::AlignRight | Qt::AlignTop);
    r->addWidget(name, 0, Qt::AlignTop);
    auto* shown = new QLabel(firstLines(value, 8), row);
    shown->setObjectName(QStringLiteral("ai.guide.value"));
    shown->setTextFormat(Qt::PlainText);
    shown->setWordWrap(true);
    shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // The system's fixed font comes with a size of its own; it takes the caption's, to match the
    // title beside it.
    mono.setPixelSize(Look::font(Look::Text::caption).pixelSize());
    shown->setFont(mono);
    shown->setMinimumWidth(0);
    // With its size hint ignored, a long unbroken value cannot widen the box; the label takes the
    // width the row has left.
    shown->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    r->addWidget(shown, 1, Qt::AlignTop);
    auto* copy = new QPushButton(L(QStringLiteral("복사")), row);
    copy->setObjectName(QStringLiteral("ai.guide.copy"));
    // In a dialog a push button is an auto-default by itself, and Enter in a field could then
    // press it.
    copy->setAutoDefault(false);
    copy->setFont(Look::font(Look::Text::caption));
    // The lambda keeps its own copy, as value refers into the temporary list that ends with the
    // loop. It is the full text, not the eight lines shown.
    const QString whole = value;
    connect(copy, &QPushButton::clicked, this, [whole] {
      QClipboard* board = QApplication::clipboard();
      board->clear();
      board->setText(whole);
    });
    r->addWidget(copy, 0, Qt::AlignTop);
    values_->addWidget(row);
  }
}

void ConsoleGuide::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // A widget paints before its children, so the tint lies behind the labels and buttons.
  p.setRenderHint(QPainter::Antialiasing);
  Look::roundBox(p, QRectF(rect()), 8, Look::withAlpha(Look::accent(this), 0.05));
}
