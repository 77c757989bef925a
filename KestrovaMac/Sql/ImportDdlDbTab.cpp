// The database tab of the DDL import sheet: which dialect, where its database is, and the read
// the server makes of it. The application never connects to a database itself.
#include "Sql/ImportDdlSheet.h"

#include "Sql/ConnectionFields.h"
#include "Sql/DbTile.h"
#include "Sql/ImportDdlRules.h"
#include "Views/OptionBar.h"
#include "Views/Card.h"
#include "Views/Dialects.h"
#include "Views/Glyph.h"
#include "Views/Look.h"
#include "Views/Pill.h"
#include "Window/AppModel.h"
#include "Window/WindowError.h"

#include "KestrovaServer/KestrovaClient.h"
#include "KestrovaServer/ServerError.h"
#include "KestrovaServer/Words.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Builds the page only. Its tiles, title, pill and button are filled in by refreshDb(), which
// load() reaches through showConn().
QWidget* ImportDdlSheet::dbTab() {
  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(14);
  auto* tileRow = new QHBoxLayout;
  tileRow->setSpacing(10);
  for (const Dialects::Dialect& d : Dialects::all()) {
    auto* tile = new DbTile(d.id, [this, id = d.id] { pickDialect(id); });
    // refreshDb() finds the tile again by dialect id to set its caption and selection.
    tiles_.insert(d.id, tile);
    tileRow->addWidget(tile);
  }
  column->addLayout(tileRow);

  auto* form = new QWidget;
  // The card lays its content out at its own width: the sheet's less the body's margins.
  form->setFixedWidth(900 - 40);
  fields_ = ConnectionFields::onForm(form, QStringLiteral("ddl.db"), L(QStringLiteral("데이터베이스")));
  fields_.grid->setColumnStretch(0, 1);
  fields_.grid->setColumnStretch(1, 1);
  fields_.onEdited(this, [this] { formEdited(); });
  // The password is held in password_, apart from conn_. textEdited() reports typing only, so code
  // that changes the field must also set password_ itself.
  connect(fields_.password, &QLineEdit::textEdited, this, [this](const QString& t) { password_ = t; });

  // An empty holder in the card's header; refreshDb() puts the pill in or takes it out as the form
  // matches the saved connection or not.
  savedPill_ = new QWidget;
  auto* pillRow = new QHBoxLayout(savedPill_);
  pillRow->setContentsMargins(0, 0, 0, 0);
  auto* card = new Card(QString(), std::nullopt, false, savedPill_, form);
  // The card is made with an empty title and its label looked up by object name, so refreshDb()
  // can name the current dialect. That name must match the one Card gives its label.
  cardTitle_ = card->findChild<QLabel*>(QStringLiteral("card.title"));
  column->addWidget(card);

  auto* hint = new QLabel(L(QStringLiteral("「도구 ▸ DB ▸ 데이터베이스 설정」에 접속 정보를 저장해 두면 여기가 채워집니다. 받은 DDL 은 "
                                           "「DDL 가져오기」에서 확인한 뒤 다이어그램에 넣습니다.")));
  hint->setObjectName(QStringLiteral("ddl.db.hint"));
  hint->setWordWrap(true);
  hint->setFont(Look::font(Look::Text::callout));
  hint->setForegroundRole(QPalette::PlaceholderText);
  column->addWidget(hint);
  column->addStretch(1);
  return page;
}

// Fills the form twice: at once from this machine's settings, then again when the server's saved
// connections have arrived. The sheet or the model may be gone by then, hence the check after the
// wait.
QCoro::Task<void> ImportDdlSheet::load() {
  QPointer<ImportDdlSheet> self(this);
  if (!alive_) co_return;
  dbType_ = model_.importDialect.value_or(Dialects::preferred());
  // The hand-over of the database settings sheet is used once.
  model_.importDialect.reset();
  conn_ = DbConnection::load(dbType_);
  showConn();
  auto records = co_await serverConnections(model_);
  if (!self || !alive_) co_return;
  server_ = std::move(records);
  // The server's saved connection wins over the one this machine keeps.
  if (const auto it = server_.find(dbType_); it != server_.end()) conn_ = DbConnection::of(it->second, dbType_);
  loaded_ = true;
  showConn();
}

// Applies the same precedence as load(): the server's record for the dialect if there is one, else
// this machine's. The typed password is dropped so that it is not sent to a different database.
void ImportDdlSheet::pickDialect(const QString& id) {
  Dialects::setPreferred(id);
  dbType_ = id;
  password_.clear();
  const auto it = server_.find(id);
  conn_ = it != server_.end() ? DbConnection::of(it->second, id) : DbConnection::load(id);
  showConn();
}

void ImportDdlSheet::showConn() {
  fields_.show(conn_);
  fields_.password->setText(password_);
  refreshDb();
}

// conn_ must be updated first: the pill, the password hint and the button's state are all worked
// out from it.
void ImportDdlSheet::formEdited() {
  fields_.readInto(conn_);
  refreshDb();
}

std::optional<nlohmann::json> ImportDdlSheet::savedConnection() const {
  return ImportDdlRules::savedConnection(server_, dbType_, conn_);
}

// Derives everything shown on the page from dbType_, conn_, server_ and busy_, so it can be called
// after any change to them.
void ImportDdlSheet::refreshDb() {
  for (const Dialects::Dialect& d : Dialects::all()) {
    DbTile* tile = tiles_.value(d.id);
    if (!tile) continue;
    tile->setSub(server_.count(d.id) ? L(QStringLiteral("저장한 접속 정보"))
                                     : L(QStringLiteral("기본 포트 {0}"), Dialects::port(d.id)),
                 Look::secondary(this));
    tile->setSelected(d.id == dbType_);
  }
  cardTitle_->setText(L(QStringLiteral("{0} 접속 정보"), Dialects::label(dbType_)));
  fields_.setDialect(dbType_);
  const auto saved = savedConnection();
  // takeAt() gives up ownership of the layout item, so the item is deleted here. The widget is
  // separate and goes with deleteLater().
  while (QLayoutItem* item = savedPill_->layout()->takeAt(0)) {
    if (QWidget* w = item->widget()) w->deleteLater();
    delete item;
  }
  if (saved) {
    auto* pill = new Pill(DbConnection::hasPassword(*saved) ? L(QStringLiteral("서버에 저장된 접속 정보 · 비밀번호"))
                                              : L(QStringLiteral("서버에 저장된 접속 정보")),
                          QColor(0x34, 0xC7, 0x59), symbol(QStringLiteral("checkmark.seal.fill")));
    pill->setObjectName(QStringLiteral("ddl.db.saved"));
    savedPill_->layout()->addWidget(pill);
  }
  // Tells the user that the field may stay blank, because the server already holds a password for
  // this connection.
  fields_.password->setPlaceholderText(saved && DbConnection::hasPassword(*saved) ? L(QStringLiteral("서버에 저장됨 — 바꿀 때만")) : QString());
  fetch_->setText(busy_ ? L(QStringLiteral("읽는 중…")) : L(QStringLiteral("DDL 받기")));
  fetch_->setEnabled(ImportDdlRules::canFetch(conn_, busy_));
}

// Sends the read to the server, then hands the DDL to the import tab through setSource() and
// parse(). A failure is kept in fetchFailure_ and leaves the source text and the current tab as
// they were.
QCoro::Task<void> ImportDdlSheet::fetch() {
  if (busy_ || !alive_) co_return;
  QPointer<ImportDdlSheet> self(this);
  fetchFailure_.reset();
  setBusy(true);
  // Fixed now: later edits of the form do not change this read.
  const nlohmann::json body = ImportDdlRules::fetchBody(dbType_, conn_, password_, savedConnection());
  // The typed password serves this one read only.
  password_.clear();
  // clear() does not emit textEdited(), so the field and password_ have to be emptied separately.
  fields_.password->clear();
  nlohmann::json answer;
  std::optional<QString> failure;
  const auto client = model_.account().client();
  try {
    // Thrown rather than returned, so that a missing login ends in the same failure text and
    // cleanup as a failed call.
    if (!client) throw ServerError::network(L(QStringLiteral("로그인한 뒤 쓸 수 있습니다.")));
    answer = co_await client->call(QStringLiteral("POST"), QStringLiteral("/db/ddl"), body);
  } catch (...) {
    // Captured as a pointer so that both the server's code and the readable words can be drawn
    // from the same error.
    const std::exception_ptr error = std::current_exception();
    failure = ImportDdlRules::fetchFailure(WindowErrors::serverCode(error), AppModel::words(error));
  }
  if (!self) co_return;
  if (failure) {
    fetchFailure_ = *failure;
  } else {
    // Gives an empty string when the answer is not an object, the key is missing or its value is
    // not a string.
    const auto text = [&](const char* key) {
      const auto it = answer.is_object() ? answer.find(key) : answer.end();
      return answer.is_object() && it != answer.end() && it->is_string() ? QString::fromStdString(it->get<std::string>())
                                                                          : QString();
    };
    setSource(text("ddl"));
    // Awaited before the message is made, as the message counts what read_ holds after the parse.
    co_await parse(source_);
    if (!self) co_return;
    showTab(QStringLiteral("import"));
    // Said of the reading the sheet shows, so the count and the button agree; a reading that
    // failed says so in the foot instead.
    const std::optional<ImportDdlRules::Reading> r =
        read_ ? std::optional(ImportDdlRules::reading(*read_)) : std::nullopt;
    if (r && !r->failed) message_ = ImportDdlRules::fetchedLine(text("via"), *r);
    else message_.reset();
  }
  // Emptied a second time: this drops whatever was typed while the read was running.
  password_.clear();
  fields_.password->clear();
  setBusy(false);
}
