/*
 * Shows a newly made key with its one-time secret and the ways to put it to use. updateMade()
 * rebuilds the slot from made_ through madeBox(), which adds either the set-up steps of cliSetup()
 * or, when there are none, a single hint. The steps depend on feed_, which opening() fills from
 * servesCli() before it calls updateMade() again, so a box already on screen gains them late. The
 * secret goes to the clipboard through SecretBox, the set-up lines as plain text.
 */
#include "Account/ApiKeysSheet.h"

#include "Views/SheetParts.h"

#include "Views/Glyph.h"
#include "Views/GlyphLabel.h"
#include "Views/Look.h"
#include "Views/SecretBox.h"
#include "Views/ShadeBox.h"
#include "Account/AccountState.h"
#include "Window/AppModel.h"

#include "KestrovaServer/Words.h"

#include <QCoroNetworkReply>
#include <QGuiApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QColor orange(0xFF, 0x95, 0x00);

// A line of text on the text background with a thin border, cut where it runs out of room.
class LineField : public QLabel {
public:
  LineField(const QString& text, Qt::TextElideMode elide, QFont font, int h, int v) : elide_(elide), full_(text) {
    setFont(font);
    setContentsMargins(h, v, h, v);
    setToolTip(QString());
    // An explicit minimum replaces QLabel's own, which follows the text and would stop a long line
    // from narrowing.
    setMinimumWidth(80);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }
  const QString& full() const { return full_; }

protected:
  void resizeEvent(QResizeEvent* event) override {
    // Always cut anew from full_: cutting the label's current text would shorten it further each
    // time and never let it grow back. contentsRect() leaves out the margins, so a field 300 wide
    // with side margins of 10 has 280 for its text.
    setText(fontMetrics().elidedText(full_, elide_, contentsRect().width()));
    QLabel::resizeEvent(event);
  }
  void paintEvent(QPaintEvent* event) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    Look::roundBox(p, QRectF(rect()), 6, palette().color(QPalette::Base), Look::primary(this, 0.12));
    // Ended before QLabel paints the text over the box, as two painters cannot be active on one
    // widget.
    p.end();
    QLabel::paintEvent(event);
  }

private:
  Qt::TextElideMode elide_;
  QString full_;
};

QFont mono(Look::Text style) {
  QFont font = Look::font(style);
  font.setFamily(QStringLiteral("monospace"));
  // Where no font has this family name, the hint makes Qt look for a fixed-pitch one.
  font.setStyleHint(QFont::Monospace);
  return font;
}

QPushButton* copyButton(const QString& id, const QString& title) {
  auto* button = new QPushButton(glyphIcon(Glyph::copy, QGuiApplication::palette().color(QPalette::ButtonText), 14), title);
  button->setObjectName(id);
  // Keeps Return in one of the dialog's text fields from pressing a copy button.
  button->setAutoDefault(false);
  return button;
}

// A plain line (no secret in it) on the clipboard.
void copyPlain(const QString& text) {
  QClipboard* board = QGuiApplication::clipboard();
  board->clear();
  board->setText(text);
}

QLabel* wrapped(const QString& text, Look::Text style) {
  auto* label = new QLabel(text);
  label->setWordWrap(true);
  label->setFont(Look::font(style));
  label->setForegroundRole(QPalette::PlaceholderText);
  return label;
}

} // namespace

// Fetches the client feed; a refused address, a failed request or an unusable body all give no
// value rather than an error. The server text is taken by value because the coroutine outlives the
// call, and no member is used, so no check that the sheet still lives is needed here.
QCoro::Task<std::optional<ApiKeyRules::CliFeed>> ApiKeysSheet::servesCli(QString server, QNetworkAccessManager* network) {
  const auto address = ApiKeyRules::feedAddress(server);
  if (!address || !network) co_return std::nullopt;
  QNetworkRequest request{QUrl(*address)};
  // Bypasses the cache, so the digests are those the server gives now.
  request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  // After five seconds without progress the reply ends in an error and counts as no feed.
  request.setTransferTimeout(5000);
  // Redirects could lead off the trusted transport: none are followed.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  QNetworkReply* reply = network->get(request);
  co_await reply;
  // The caller owns the reply. Deletion waits for the event loop, and nothing below suspends, so
  // the reply can still be read.
  reply->deleteLater();
  // With redirects left alone, a 302 arrives without an error; the test for 200 is what turns it
  // away.
  if (reply->error() != QNetworkReply::NoError ||
      reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
    co_return std::nullopt;
  const QByteArray body = reply->readAll();
  // The last argument turns exceptions off: a body that is not JSON comes back as a discarded
  // value.
  const nlohmann::json json = nlohmann::json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
  if (json.is_discarded() || !json.is_object()) co_return std::nullopt;
  co_return ApiKeyRules::feed(json);
}

// Has to be called after each change to made_ or feed_, since the box is built from their values
// and does not follow them.
void ApiKeysSheet::updateMade() {
  SheetParts::clear(madeSlot_);
  if (made_) madeSlot_->addWidget(madeBox(*made_));
}

QWidget* ApiKeysSheet::madeBox(const Made& made) {
  // Faint orange with an orange edge.
  auto* box = new ShadeBox(14, [](const QWidget*) { return Look::withAlpha(orange, 0.09); },
                           [](const QWidget*) { return Look::withAlpha(orange, 0.35); });
  box->setObjectName(QStringLiteral("apikeys.made"));
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(14, 14, 14, 14);
  column->setSpacing(8);

  auto* head = new QHBoxLayout;
  head->setSpacing(8);
  auto* key = new GlyphLabel(Glyph::key, 16, QPalette::WindowText);
  key->setColor(orange);
  auto* title = new QLabel(L(QStringLiteral("새 키 「{0}」 — 지금 복사해 두세요"), made.name));
  title->setFont(Look::font(Look::Text::headline));
  auto* close = new GlyphButton(Glyph::cross, 14, QPalette::PlaceholderText);
  close->setObjectName(QStringLiteral("apikeys.made.close"));
  close->setToolTip(L(QStringLiteral("닫기")));
  // Dropping made_ removes the sheet's own copy of the secret, so a later updateMade() cannot
  // bring the box back.
  connect(close, &QToolButton::clicked, this, [this] {
    made_.reset();
    updateMade();
  });
  head->addWidget(key);
  head->addWidget(title);
  head->addStretch(1);
  head->addWidget(close);
  column->addLayout(head);
  column->addWidget(wrapped(L(QStringLiteral("이 글은 다시 볼 수 없습니다(서버에는 공개키만 있음). 잃어버리면 폐기하고 새로 만드세요.")),
                            Look::Text::callout));

  auto* tokenRow = new QHBoxLayout;
  tokenRow->setSpacing(8);
  // Cut in the middle, so that both the start and the end of the secret stay visible.
  auto* token = new LineField(made.secret, Qt::ElideMiddle, mono(Look::Text::callout), 10, 6);
  token->setObjectName(QStringLiteral("apikeys.secret"));
  token->setTextInteractionFlags(Qt::TextSelectableByMouse);
  auto* copy = copyButton(QStringLiteral("apikeys.copy"), L(QStringLiteral("복사")));
  const QString secret = made.secret;
  // The secret comes from the lambda's own copy: the label may hold only the shortened text, and
  // made_ can be reset while the box is up.
  connect(copy, &QPushButton::clicked, this, [secret] { SecretBox::copySecret(secret); });
  auto* env = new QPushButton(L(QStringLiteral("환경 변수로 복사")));
  env->setObjectName(QStringLiteral("apikeys.copy.env"));
  env->setAutoDefault(false);
  const QString server = model_ ? AccountState::of(*model_).server() : QString();
  connect(env, &QPushButton::clicked, this,
          [secret, server] { SecretBox::copySecret(ApiKeyRules::environment(server, secret)); });
  tokenRow->addWidget(token, 1);
  tokenRow->addWidget(copy);
  tokenRow->addWidget(env);
  column->addLayout(tokenRow);

  const QList<ApiKeyRules::CliStep> steps =
      feed_ ? ApiKeyRules::cliSteps(made.name, made.keyId, server, *feed_) : QList<ApiKeyRules::CliStep>();
  // Steps can only exist when feed_ has a value, which cliSetup() relies on as it reads feed_
  // without a test.
  if (!steps.isEmpty()) {
    column->addWidget(cliSetup(made));
  } else {
    // The account name fills both places marked {0}. A key named "내 노트북 CLI" is lower-cased, its
    // Korean part and spaces become one "-", and the leading "-" is dropped, which leaves "cli".
    auto* hint = wrapped(L(QStringLiteral("kestrova account add --name {0} --key-stdin(키는 숨겨 물음) → 저장소 폴더에서 kestrova "
                                          "link . {0} · MCP 는 키 없이 「claude mcp add kestrova -s user -- kestrova mcp」 · "
                                          "curl 은 「kestrova proxy」"),
                           ApiKeyRules::cliAccountName(made.name, made.keyId)),
                         Look::Text::caption);
    hint->setObjectName(QStringLiteral("apikeys.cli.hint"));
    column->addWidget(hint);
  }
  return box;
}

// Call only with feed_ set. It asks cliSteps() with the same values as madeBox(), so it gets the
// steps found there.
QWidget* ApiKeysSheet::cliSetup(const Made& made) {
  auto* setup = new QWidget;
  setup->setObjectName(QStringLiteral("apikeys.cli"));
  auto* column = new QVBoxLayout(setup);
  column->setContentsMargins(0, 4, 0, 0);
  column->setSpacing(6);
  auto* title = new QLabel(L(QStringLiteral("명령줄 · MCP 에서 이 키 쓰기")));
  title->setFont(Look::font(Look::Text::callout, QFont::DemiBold));
  column->addWidget(title);
  const QString server = model_ ? AccountState::of(*model_).server() : QString();
  for (const ApiKeyRules::CliStep& step : ApiKeyRules::cliSteps(made.name, made.keyId, server, *feed_)) {
    column->addWidget(wrapped(step.label, Look::Text::caption));
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    auto* line = new LineField(step.line, Qt::ElideRight, mono(Look::Text::caption), 8, 5);
    // The button bears the step's id itself, the field the same id with a suffix, so the two can
    // be told apart.
    line->setObjectName(step.id + QStringLiteral(".line"));
    auto* copy = copyButton(step.id, L(QStringLiteral("복사")));
    // Copies the whole line, not the shortened one on screen. The text is held by the lambda
    // because the list of steps is gone once the loop ends.
    connect(copy, &QPushButton::clicked, this, [text = step.line] { copyPlain(text); });
    row->addWidget(line, 1);
    row->addWidget(copy);
    column->addLayout(row);
  }
  column->addWidget(wrapped(L(QStringLiteral("5. 새 대화에서 「Kestrova 내 프로젝트 보여줘」처럼 말하면 됩니다. 명령줄: kestrova whoami · "
                                            "kestrova projects")),
                            Look::Text::caption));
  return setup;
}
