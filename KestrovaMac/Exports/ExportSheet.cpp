/*
 * Shows a dialog that generates SQL or an OpenAPI document from the model and lets the user copy
 * or save the text. An option control changes options_ through pick(), which starts make() when
 * the choice differs from the last one generated. make() waits for the result and hands it to
 * apply(), which stores it and calls refresh() to bring the widgets in line with the fields.
 * Generations may overlap, so each carries a ticket and a result is applied only while its ticket
 * is the newest.
 */
#include "Exports/ExportSheet.h"

#include "Bridge/CoreEngine.h"
#include "Edit/SystemClipboard.h"
#include "Views/DialectStrip.h"
#include "Views/OptionBar.h"
#include "Views/BandTone.h"
#include "Views/Card.h"
#include "Views/CodeText.h"
#include "Views/CopiedMark.h"
#include "Views/Detach.h"
#include "Views/Dialects.h"
#include "Views/Glyph.h"
#include "Views/Look.h"
#include "Views/SegStrip.h"
#include "Views/SheetBand.h"
#include "Views/SheetFoot.h"
#include "Window/AppModel.h"
#include "Window/WindowError.h"

#include "KestrovaRender/PreparedScene.h"
#include "KestrovaServer/Words.h"

#include <QCheckBox>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace ExportSheetRules;

namespace {

QString title(bool crud) { return crud ? L(QStringLiteral("CRUD SQL 생성")) : L(QStringLiteral("DDL 생성")); }
QString about(bool crud) {
  return crud ? L(QStringLiteral("테이블마다 SELECT · INSERT · UPDATE · DELETE 문을 만듭니다."))
              : L(QStringLiteral("ERD 의 테이블 · 관계 · 시퀀스로 CREATE 문을 만듭니다."));
}

// The code view's frame: its content clipped to a rounded rectangle.
class RoundedCode : public QWidget {
public:
  explicit RoundedCode(QWidget* content) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
  }

protected:
  // A widget mask doesn't follow the widget's size, so it is rebuilt on each resize; otherwise a
  // grown frame would stay clipped to its old outline.
  void resizeEvent(QResizeEvent* e) override {
    QWidget::resizeEvent(e);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 10, 10);
    setMask(QRegion(path.toFillPolygon().toPolygon()));
  }
};

// The layout reparents the given widgets to the new one, which has no parent itself until the
// caller adds it to a layout.
QWidget* row(std::initializer_list<QWidget*> widgets, int spacing) {
  auto* w = new QWidget;
  auto* layout = new QHBoxLayout(w);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(spacing);
  for (QWidget* each : widgets) layout->addWidget(each);
  return w;
}

} // namespace

ExportSheet::ExportSheet(AppModel& model, Kind kind, QWidget* parent)
    : QDialog(parent), model_(model), alive_(&model), kind_(kind) {
  const bool sql = kind_ == Kind::sql;
  setObjectName(QStringLiteral("export.sheet"));
  setWindowTitle(sql ? title(false) : L(QStringLiteral("OpenAPI/Swagger 생성")));
  setWindowModality(Qt::WindowModal);
  setFixedSize(940, 720);
  // Set before the controls are built, because the dialect strip below takes its initial selection
  // from options_.
  options_.dialect = Dialects::preferred();

  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);
  if (sql) {
    // The segment ids are the option's own values, false for DDL and true for CRUD. The inner
    // lambda may capture id by reference because pick() runs it before returning.
    auto* kinds = new SegStrip({{false, QStringLiteral("DDL"), std::nullopt}, {true, QStringLiteral("CRUD"), std::nullopt}},
                               false, QStringLiteral("export.kind"),
                               [this](const QVariant& id) { pick([&](Options& o) { o.crud = id.toBool(); }); });
    kinds->setObjectName(QStringLiteral("export.kind"));
    kinds->setToolTip(L(QStringLiteral("종류")));
    band_ = new SheetBand(symbol(QStringLiteral("chevron.left.forwardslash.chevron.right")), BandTone::indigo(), title(false),
                          about(false), kinds);
  } else {
    band_ = new SheetBand(symbol(QStringLiteral("curlybraces")), BandTone::teal(), L(QStringLiteral("OpenAPI/Swagger 생성")),
                          L(QStringLiteral("클래스 다이어그램의 REST 리소스 · 클래스로 OpenAPI 3 문서를 만듭니다.")));
  }
  // The label is looked up by object name so that refresh() can change the title when the kind
  // switches; refresh() allows for a null result.
  bandTitle_ = band_->findChild<QLabel*>(QStringLiteral("band.title"));
  root->addWidget(band_);
  root->addWidget(Look::divider());

  // The options.
  auto* options = new QHBoxLayout;
  options->setAlignment(Qt::AlignBottom | Qt::AlignLeft);
  auto* scope = new SegStrip(
      {{false, L(QStringLiteral("이 다이어그램")), std::nullopt}, {true, L(QStringLiteral("프로젝트 전체")), std::nullopt}}, false,
      QStringLiteral("export.scope"), [this](const QVariant& id) { pick([&](Options& o) { o.wholeProject = id.toBool(); }); });
  scope->setObjectName(QStringLiteral("export.scope"));
  options->addWidget(new OptionField(L(QStringLiteral("범위")), scope));
  if (sql) {
    auto* dialects = new DialectStrip(options_.dialect, [this](const QString& id) {
      // The choice is also recorded as the preferred dialect, which the constructor reads for its
      // starting value.
      Dialects::setPreferred(id);
      pick([&](Options& o) { o.dialect = id; });
    }, nullptr, QStringLiteral("export.dialect"));
    dialects->setObjectName(QStringLiteral("export.dialect"));
    options->addWidget(new OptionField(L(QStringLiteral("데이터베이스")), dialects));
    // These ids are stored in options_.binds and passed to the engine as they stand; the second
    // string is only the label the user sees.
    auto* binds = new SegStrip({{QStringLiteral("colon"), QStringLiteral(":name"), std::nullopt},
                                {QStringLiteral("mybatis"), QStringLiteral("#{name}"), std::nullopt},
                                {QStringLiteral("question"), QStringLiteral("?"), std::nullopt}},
                               options_.binds, QStringLiteral("export.binds"),
                               [this](const QVariant& id) { pick([&](Options& o) { o.binds = id.toString(); }); });
    binds->setObjectName(QStringLiteral("export.binds"));
    // Kept in a member because refresh() shows this field for CRUD only. It exists only on the SQL
    // sheet.
    bindsField_ = new OptionField(L(QStringLiteral("바인드")), binds);
    options->addWidget(bindsField_);
    // The check box carries no text of its own, since its label needs two lines in different
    // fonts; the buddy link ties the first line to it.
    auto* quote = new QCheckBox;
    quote->setObjectName(QStringLiteral("export.quote"));
    connect(quote, &QCheckBox::toggled, this, [this](bool on) { pick([&](Options& o) { o.quoteAll = on; }); });
    auto* label = new QWidget;
    auto* lines = new QVBoxLayout(label);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(0);
    auto* first = new QLabel(L(QStringLiteral("이름 모두 따옴표")));
    first->setBuddy(quote);
    auto* second = new QLabel(L(QStringLiteral("대소문자 보존")));
    second->setFont(Look::font(Look::Text::caption));
    second->setForegroundRole(QPalette::PlaceholderText);
    lines->addWidget(first);
    lines->addWidget(second);
    options->addWidget(row({quote, label}, 6));
  } else {
    auto* format = new SegStrip({{false, QStringLiteral("YAML"), std::nullopt}, {true, QStringLiteral("JSON"), std::nullopt}},
                                false, QStringLiteral("export.format"),
                                [this](const QVariant& id) { pick([&](Options& o) { o.json = id.toBool(); }); });
    format->setObjectName(QStringLiteral("export.format"));
    options->addWidget(new OptionField(L(QStringLiteral("형식")), format));
  }
  options->addStretch(1);

  // The result: the file name over the coloured text, the summary beside the name.
  summaryLabel_ = new QLabel;
  summaryLabel_->setObjectName(QStringLiteral("export.summary"));
  summaryLabel_->setFont(Look::digits(Look::font(Look::Text::callout)));
  summaryLabel_->setForegroundRole(QPalette::PlaceholderText);
  code_ = new CodeText(false, false);
  code_->setObjectName(QStringLiteral("export.text"));
  code_->setFrameShape(QFrame::NoFrame);
  // The frame holds both the code view and the hint that takes its place; refresh() shows exactly
  // one of them.
  auto* framed = new RoundedCode(code_);
  // In place of an empty box once a generation found no table: what to do instead.
  emptyHint_ = new QLabel;
  emptyHint_->setObjectName(QStringLiteral("export.empty"));
  emptyHint_->setWordWrap(true);
  emptyHint_->setAlignment(Qt::AlignCenter);
  emptyHint_->setForegroundRole(QPalette::PlaceholderText);
  emptyHint_->setContentsMargins(24, 24, 24, 24);
  emptyHint_->hide();
  framed->layout()->addWidget(emptyHint_);
  framed->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  auto* card = new Card(fileName(), std::nullopt, true, summaryLabel_, framed);
  cardTitle_ = card->findChild<QLabel*>(QStringLiteral("card.title"));
  // The code view fills the card's box rather than sitting at its top-left at its own size.
  if (auto* inside = qobject_cast<QVBoxLayout*>(card->box()->layout())) {
    // An empty alignment lets the frame fill its cell; with an alignment set, the layout would
    // keep it at its size hint.
    inside->setAlignment(framed, Qt::Alignment());
    inside->setStretchFactor(framed, 1);
    // Only a trailing spacer is removed, as spacerItem() is null for a widget's item. takeAt()
    // gives up ownership, so the item must be deleted here.
    if (QLayoutItem* stretch = inside->itemAt(inside->count() - 1); stretch && stretch->spacerItem()) delete inside->takeAt(inside->count() - 1);
  }

  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(20, 20, 20, 20);
  column->setSpacing(14);
  column->addWidget(new OptionBar(options));
  column->addWidget(card, 1);
  root->addWidget(body, 1);
  root->addWidget(Look::divider());

  copyButton_ = new QPushButton;
  // Push buttons in a QDialog are auto-default, so Enter could trigger one of them; the three
  // buttons here turn that off.
  copyButton_->setAutoDefault(false);
  connect(copyButton_, &QPushButton::clicked, this, &ExportSheet::copy);
  saveButton_ = new QPushButton(symbol(QStringLiteral("square.and.arrow.down")),
                                sql ? L(QStringLiteral(".sql 저장…")) : L(QStringLiteral("저장…")));
  saveButton_->setObjectName(QStringLiteral("export.save"));
  saveButton_->setAutoDefault(false);
  connect(saveButton_, &QPushButton::clicked, this, &ExportSheet::save);
  auto* close = new QPushButton(L(QStringLiteral("닫기")));
  close->setObjectName(QStringLiteral("export.close"));
  close->setAutoDefault(false);
  close->setMinimumHeight(30);
  connect(close, &QPushButton::clicked, this, &QDialog::reject); // Escape rejects too
  auto* buttons = row({copyButton_, saveButton_, close}, 8);
  root->addWidget(new SheetFoot(std::nullopt, buttons));

  // The first refresh puts the labels and disabled buttons in place before any text exists. made_
  // is then set as pick() would set it, so choosing the initial options again does not start a
  // second generation.
  refresh();
  made_ = identity(options_);
  detach(make());
}

// Picks the base name by scope, the project's or the shown scene's, and leaves it absent when
// there is none. The rules function of the same name turns it into the file name.
QString ExportSheet::fileName() const {
  std::optional<QString> base;
  if (options_.wholeProject) {
    if (model_.opened()) base = model_.opened()->name;
  } else if (model_.scene()) {
    base = model_.scene()->name;
  }
  return ExportSheetRules::fileName(kind_, base, options_);
}

// The refresh comes before the comparison, so the title, file name and binds field follow the
// options at once, while the old text stays until the new one arrives.
void ExportSheet::pick(const std::function<void(Options&)>& change) {
  change(options_);
  refresh();
  // A press on the chosen segment changes nothing and makes nothing again.
  const QString now = identity(options_);
  if (now == made_) return;
  // Recorded before the generation starts, so the same choice made again during the wait doesn't
  // start another.
  made_ = now;
  detach(make());
}

QCoro::Task<void> ExportSheet::make() {
  // If tickets 4 and 5 are both running and 5 answers first, 4 later finds ticket_ at 5 and is
  // dropped.
  const int ticket = ++ticket_;
  // The sheet may be destroyed during a wait, so after each co_await self is tested before any
  // member is touched.
  QPointer<ExportSheet> self(this);
  // A copy, because pick() can change options_ during the wait and the summary must match the
  // options that were sent.
  const Options o = options_;
  if (kind_ == Kind::swagger) {
    if (!alive_) co_return;
    const auto made = co_await model_.openapi(o.wholeProject, o.json);
    // Only the newest generation is shown, whichever order the answers come back in.
    if (!self || !alive_ || ticket != ticket_ || !made) co_return;
    // The token list is empty because apply() passes no colours for this kind. With no resources
    // the summary line becomes advice, and the text is still shown.
    apply(made->text, {},
         made->resources > 0
             ? L(QStringLiteral("REST 리소스 {0} 개 · 오퍼레이션 {1} 개"), made->resources, made->operations)
             : L(QStringLiteral("이 범위에 REST 리소스가 없습니다 — 클래스 다이어그램의 「REST 서비스」를 고르세요")),
         ticket);
    co_return;
  }
  // The local shared pointer keeps the engine alive across both waits. Without an engine the text
  // stays empty, which leaves copy and save disabled.
  const std::shared_ptr<CoreEngine> engine = alive_ ? model_.engine() : nullptr;
  QString text;
  QList<qint32> tokens;
  if (engine) {
    // An absent diagram id asks for the whole project.
    const std::optional<QString> diagram = o.wholeProject ? std::nullopt : model_.diagramId();
    // C++ doesn't allow co_await inside a catch handler, so the message is carried out of it and
    // the colouring call is made afterwards.
    std::optional<QString> failed;
    try {
      // The text and its colours in one call: a large project's DDL crosses the bridge once.
      CoreEngine::ColouredSql made = co_await engine->colouredSql(diagram, o.dialect, o.quoteAll, o.crud, o.binds);
      text = std::move(made.text);
      tokens = std::move(made.tokens);
    } catch (...) {
      failed = WindowErrors::describe(std::current_exception());
    }
    if (failed) {
      // The failure is shown in the code view as an SQL comment, coloured like any other result.
      text = QStringLiteral("-- ") + *failed;
      // Checked before the second call too, so an outdated failure doesn't cost another trip to
      // the engine.
      if (!self || ticket != ticket_) co_return;
      try {
        tokens = co_await engine->sqlTokens(text);
      } catch (...) {
        // If the colouring fails as well, the message is still shown, only without colours.
        tokens.clear();
      }
    }
  }
  if (!self || ticket != ticket_) co_return;
  apply(text, tokens, sqlSummary(text, o.crud), ticket);
}

// Stores the whole result before calling refresh(), which reads text_, summary_ and shown_. The
// caller must have compared the ticket already, as it isn't checked here.
void ExportSheet::apply(const QString& text, const QList<qint32>& tokens, const QString& summary, int ticket) {
  tokens_ = tokens;
  text_ = text;
  summary_ = summary;
  shown_ = ticket;
  // No token list at all, rather than an empty one, is passed for text that isn't SQL.
  code_->setContent(text_, kind_ == Kind::sql ? std::optional<QList<qint32>>(tokens_) : std::nullopt);
  refresh();
}

// Derives the widgets' state from the fields and starts no generation, so it can be called after
// any change. The first block is limited to SQL because bindsField_ is created only for that kind.
void ExportSheet::refresh() {
  if (kind_ == Kind::sql) {
    if (bandTitle_) bandTitle_->setText(title(options_.crud));
    band_->setSummary(about(options_.crud));
    bindsField_->setVisible(options_.crud);
  }
  if (cardTitle_) cardTitle_->setText(fileName());
  summaryLabel_->setText(summary_);
  // shown_ holds the ticket of the last applied result, and tickets are counted up before use, so
  // the hint can't appear before the first result.
  const auto hint = kind_ == Kind::sql && shown_ > 0 ? emptyHint(text_, options_) : std::nullopt;
  emptyHint_->setText(hint.value_or(QString()));
  emptyHint_->setVisible(hint.has_value());
  code_->setVisible(!hint);
  showCopied(*copyButton_, copied_);
  // The object name follows the state, so a lookup for "export.copy" finds nothing while the
  // confirmation shows.
  copyButton_->setObjectName(copied_ ? QStringLiteral("export.copied") : QStringLiteral("export.copy"));
  copyButton_->setEnabled(!text_.isEmpty());
  saveButton_->setEnabled(!text_.isEmpty());
}

void ExportSheet::copy() {
  SystemClipboard::putText(text_);
  // Reads the clipboard back, so the confirmation appears only if the text really got there.
  copied_ = QGuiApplication::clipboard()->text() == text_;
  refresh();
  if (!copied_) return;
  // The confirmation shows for two seconds after the latest copy.
  const int ticket = ++copyTicket_;
  // With copies at 0 and 1 second, the first timer fires at 2 seconds, finds a newer ticket and
  // does nothing; the second ends the confirmation at 3 seconds. With the sheet as context, the
  // timer is dropped if the sheet is destroyed.
  QTimer::singleShot(2000, this, [this, ticket] {
    if (ticket != copyTicket_) return;
    copied_ = false;
    refresh();
  });
}

void ExportSheet::save() {
  const QString name = fileName();
  // The suggested name's own suffix is the one type offered, so a name ending in ".json" offers
  // "json".
  const auto path = model_.savePanel(name, {QFileInfo(name).suffix()});
  // No path means that nothing was chosen, and the sheet stays as it was.
  if (!path || !alive_) return;
  model_.write(text_.toUtf8(), *path);
}
