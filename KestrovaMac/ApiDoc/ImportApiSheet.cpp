/*
 * Lets a person type an OpenAPI document or open one from a file, shows what the core reads in it,
 * and draws it into the current class diagram. Typing and opening both store the text, drop the
 * last report and start a new reading; put() then sends the "doc" entry of the latest reading. The
 * handlers change the members first and leave the widgets to refresh(), which derives the labels
 * and the button's state from those members and the model's scene. Readings run asynchronously,
 * and only the newest one may store its answer.
 */
#include "ApiDoc/ImportApiSheet.h"

#include "Views/CodeText.h"
#include "Views/ButtonRoom.h"
#include "Views/Look.h"
#include "Window/AppModel.h"

#include "KestrovaRender/PreparedScene.h"
#include "KestrovaServer/Words.h"

#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStringDecoder>
#include <QVBoxLayout>

namespace {

// Points into the given object, so it is valid only as long as that object lives unchanged; null
// when the entry is missing or no text.
const QString* textAt(const JSONValue::Object& o, const char* key) {
  const auto it = o.find(QString::fromLatin1(key));
  return it == o.end() ? nullptr : it->second.string();
}

// A whole number of the reading; anything else counts as 0.
qint64 countAt(const JSONValue::Object& o, const char* key) {
  const auto it = o.find(QString::fromLatin1(key));
  const double* n = it == o.end() ? nullptr : it->second.number();
  // The number is a double, and the round trip through an integer detects fractions: 12.0 gives
  // 12, while 12.5 becomes 12, differs, and counts as 0.
  return n && *n == static_cast<double>(static_cast<qint64>(*n)) ? static_cast<qint64>(*n) : 0;
}

// The texts of an array of texts; none when the entry is missing or holds anything else.
std::optional<QStringList> textsAt(const JSONValue::Object& o, const char* key) {
  const auto it = o.find(QString::fromLatin1(key));
  const JSONValue::Array* list = it == o.end() ? nullptr : it->second.array();
  if (!list) return std::nullopt;
  QStringList out;
  for (const JSONValue& v : *list) {
    // A single entry of another type rejects the whole list.
    if (!v.string()) return std::nullopt;
    out.append(*v.string());
  }
  return out;
}

bool classDiagram(const QString& diagramType) { return diagramType == u"ClassDiagram"; }

// The editor's frame: a rounded border drawn over the code view.
class EditorFrame : public QWidget {
public:
  using QWidget::QWidget;

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Look::withAlpha(Look::secondary(this), 0.3), 1));
    p.setBrush(Qt::NoBrush);
    // The inset of half a pixel keeps the one-pixel line inside the widget instead of letting its
    // outer half be clipped.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
  }
};

} // namespace

// Begins with a separator because refresh() puts it directly behind the bold title. A missing kind
// or version leaves its place empty.
QString ImportApiSheet::summaryRest(const JSONValue::Object& read) {
  const QString* kind = textAt(read, "kind");
  const QString* version = textAt(read, "version");
  return L(QStringLiteral(" · {0} {1} · 오퍼레이션 {2} · 스키마 {3}"), kind ? *kind : QString(),
           version ? *version : QString(), countAt(read, "operations"), countAt(read, "schemas"));
}

QString ImportApiSheet::title(const JSONValue::Object& read) {
  const QString* t = textAt(read, "title");
  return t && !t->isEmpty() ? *t : L(QStringLiteral("(제목 없음)"));
}

// Only the sizes of the lists are shown; a missing or malformed list counts as 0.
QString ImportApiSheet::reportLine(const JSONValue::Object& report) {
  return L(QStringLiteral("리소스 {0} · 새 클래스 {1}"), textsAt(report, "resources").value_or(QStringList()).size(),
           textsAt(report, "classes").value_or(QStringList()).size());
}

// An empty result tells refresh() to hide the label; notKeptLine() works the same way.
QString ImportApiSheet::reusedLine(const JSONValue::Object& report) {
  const QStringList reused = textsAt(report, "reused").value_or(QStringList());
  return reused.isEmpty() ? QString() : L(QStringLiteral("이미 있는 클래스를 씀: {0}"), reused.join(QStringLiteral(", ")));
}

QString ImportApiSheet::notKeptLine(const JSONValue::Object& read) {
  const QStringList lost = textsAt(read, "notKept").value_or(QStringList());
  return lost.isEmpty() ? QString() : L(QStringLiteral("다이어그램에 담지 못해 가져오지 않는 것: {0}"), lost.join(QStringLiteral(", ")));
}

QString ImportApiSheet::footer(const QString& diagramType, const QString& name) {
  if (!classDiagram(diagramType)) return L(QStringLiteral("클래스 다이어그램을 연 뒤에 그릴 수 있습니다."));
  return L(QStringLiteral("「{0}」 아래쪽에 그립니다 — ⌘Z 한 번으로 되돌립니다."), name);
}

// All three must hold: no drawing under way, a reading that has a "doc" entry, and a class diagram
// on the canvas.
bool ImportApiSheet::canPut(bool busy, const Reading& read, const QString& diagramType) {
  return !busy && read && read->count(QStringLiteral("doc")) && classDiagram(diagramType);
}

// Unpacks the report level by level and gives none as soon as one is missing or no object. The
// result is a copy, independent of the answer it came from.
ImportApiSheet::Reading ImportApiSheet::reportOf(const std::optional<JSONValue>& rest) {
  const JSONValue::Object* o = rest ? rest->object() : nullptr;
  if (!o) return std::nullopt;
  const auto it = o->find(QStringLiteral("report"));
  if (it == o->end() || !it->second.object()) return std::nullopt;
  return *it->second.object();
}

ImportApiSheet::ImportApiSheet(AppModel& model, QWidget* parent) : QDialog(parent), model_(model), alive_(&model) {
  setObjectName(QStringLiteral("importApi"));
  setWindowTitle(L(QStringLiteral("OpenAPI/Swagger 가져오기")));
  setWindowModality(Qt::WindowModal);
  setFixedSize(760, 600);
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(20, 20, 20, 20);
  root->setSpacing(10);

  auto* heading = new QLabel(L(QStringLiteral("OpenAPI/Swagger 가져오기")));
  QFont big = Look::font(Look::Text::title3, QFont::Bold);
  big.setPixelSize(big.pixelSize() + 2);
  heading->setFont(big);
  root->addWidget(heading);

  auto* openRow = new QHBoxLayout;
  openRow->setSpacing(10);
  auto* open = new QPushButton(L(QStringLiteral(".yaml · .json 열기")));
  open->setObjectName(QStringLiteral("api.open"));
  open->setAutoDefault(false);
  ButtonRoom::give(open);
  connect(open, &QPushButton::clicked, this, [this] { openFile(); });
  auto* about = new QLabel(L(QStringLiteral("OpenAPI 3.x 와 Swagger 2.0 — 오퍼레이션마다 REST 리소스, 스키마마다 클래스를 그립니다.")));
  about->setFont(Look::font(Look::Text::caption));
  about->setForegroundRole(QPalette::PlaceholderText);
  about->setWordWrap(true);
  openRow->addWidget(open);
  openRow->addWidget(about, 1);
  root->addLayout(openRow);

  // The editor in its frame, the placeholder over it while it is empty.
  auto* frame = new EditorFrame;
  frame->setObjectName(QStringLiteral("api.source"));
  frame->setMinimumHeight(260);
  auto* frameLayout = new QVBoxLayout(frame);
  frameLayout->setContentsMargins(1, 1, 1, 1);
  editor_ = new CodeText(true, false);
  editor_->setObjectName(QStringLiteral("api.editor"));
  editor_->setFrameShape(QFrame::NoFrame);
  editor_->onEdit = [this](const QString& text) { edited(text); };
  frameLayout->addWidget(editor_);
  // Created after the editor has joined the frame, so it is stacked above it. It is in no layout,
  // which is why it is placed by hand here and sized in refresh().
  placeholder_ = new QLabel(QStringLiteral("openapi: 3.0.3 …"), frame);
  placeholder_->setFont(CodeText::font());
  placeholder_->setForegroundRole(QPalette::PlaceholderText);
  // Clicks go through the text to the editor below.
  placeholder_->setAttribute(Qt::WA_TransparentForMouseEvents);
  placeholder_->move(9, 9);
  root->addWidget(frame, 1);

  error_ = new QLabel;
  error_->setObjectName(QStringLiteral("api.error"));
  error_->setFont(Look::font(Look::Text::callout));
  error_->setStyleSheet(QStringLiteral("color: #d92c20"));
  error_->setWordWrap(true);
  error_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  summary_ = new QLabel;
  summary_->setObjectName(QStringLiteral("api.summary"));
  // Rich text is needed for the bold title, so whatever goes into this label has to be escaped.
  summary_->setTextFormat(Qt::RichText);
  report_line_ = new QLabel;
  report_line_->setObjectName(QStringLiteral("api.report"));
  QFont bold = Look::font(Look::Text::body, QFont::Bold);
  report_line_->setFont(bold);
  reused_ = new QLabel;
  reused_->setObjectName(QStringLiteral("api.reused"));
  reused_->setFont(Look::font(Look::Text::caption));
  reused_->setWordWrap(true);
  not_kept_ = new QLabel;
  not_kept_->setObjectName(QStringLiteral("api.notKept"));
  not_kept_->setFont(Look::font(Look::Text::caption));
  not_kept_->setForegroundRole(QPalette::PlaceholderText);
  not_kept_->setWordWrap(true);
  // At most four lines, so a long list cannot push the editor out of the fixed-size sheet; the
  // tooltip holds the full text.
  not_kept_->setMaximumHeight(QFontMetrics(not_kept_->font()).lineSpacing() * 4);
  not_kept_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // This order is the order on screen: the error or the reading first, then the report of the
  // drawing.
  for (QLabel* l : {error_, summary_, not_kept_, report_line_, reused_}) root->addWidget(l);

  auto* foot = new QHBoxLayout;
  footer_ = new QLabel;
  footer_->setObjectName(QStringLiteral("api.footer"));
  footer_->setFont(Look::font(Look::Text::caption));
  footer_->setForegroundRole(QPalette::PlaceholderText);
  auto* close = new QPushButton(L(QStringLiteral("닫기")));
  close->setObjectName(QStringLiteral("api.close"));
  close->setAutoDefault(false);
  connect(close, &QPushButton::clicked, this, &QDialog::reject); // the cancel key rejects too
  put_ = new QPushButton(L(QStringLiteral("이 다이어그램에 그리기")));
  put_->setObjectName(QStringLiteral("api.put"));
  put_->setAutoDefault(false);
  // The other buttons have autoDefault off, so the Return key in the dialog can only mean this
  // one.
  put_->setDefault(true);
  connect(put_, &QPushButton::clicked, this, [this] { put(); });
  foot->addWidget(footer_, 1);
  foot->addWidget(close);
  foot->addWidget(put_);
  root->addLayout(foot);

  // The footer and the draw button depend on the open diagram, which can change while the sheet is
  // up.
  connect(&model_, &AppModel::sceneChanged, this, [this] { refresh(); });
  // Puts the empty sheet in its first state, with the result labels hidden and drawing disabled.
  refresh();
}

// The report belongs to the text that was drawn, so it goes as soon as the text changes.
void ImportApiSheet::edited(const QString& text) {
  source_ = text;
  report_.reset();
  refresh();
  reread(text);
}

// Takes the text by value because the coroutine outlives the caller's string. Each call takes a
// new ticket: if readings 4 and 5 are under way and 4 answers last, 4 no longer equals ticket_ and
// its answer is dropped.
QCoro::Task<void> ImportApiSheet::reread(QString text) {
  const int ticket = ++ticket_;
  QPointer<ImportApiSheet> self(this);
  auto answer = co_await model_.readImport(QStringLiteral("api"), text);
  // The sheet is tested first, since ticket_ is a member and cannot be read once the sheet is
  // gone.
  if (!self || ticket != ticket_) co_return;
  read_ = std::move(answer);
  refresh();
}

void ImportApiSheet::openFile() {
  QFileDialog panel(this, L(QStringLiteral(".yaml · .json 열기")));
  panel.setObjectName(QStringLiteral("panel.api"));
  panel.setFileMode(QFileDialog::ExistingFile);
  panel.setAcceptMode(QFileDialog::AcceptOpen);
  panel.setNameFilters({QStringLiteral("OpenAPI (*.yaml *.yml *.json)")});
  if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty()) return;
  QFile file(panel.selectedFiles().first());
  // Larger files are refused by the core's reader; reading one byte more tells them apart.
  if (!file.open(QIODevice::ReadOnly)) return;
  const QByteArray bytes = file.read(8 * 1024 * 1024 + 1);
  // Stateless makes an incomplete sequence at the end an error too, instead of keeping it for a
  // next call.
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  // The decoding happens in this conversion to QString, so hasError() means something only after
  // it.
  const QString text = utf8.decode(bytes);
  if (utf8.hasError()) return; // not UTF-8: the editor keeps its text
  // From here on the steps match edited(), with the editor filled as well.
  source_ = text;
  editor_->setContent(text, QList<qint32>());
  report_.reset();
  refresh();
  reread(text);
}

QCoro::Task<void> ImportApiSheet::put() {
  if (!read_ || !read_->count(QStringLiteral("doc"))) co_return;
  // Set before refresh() so that the button is disabled while the edit runs and a second click
  // cannot draw the document twice.
  busy_ = true;
  refresh();
  QPointer<ImportApiSheet> self(this);
  const QString diagram = model_.diagramId().value_or(QString());
  // The parsed document goes back to the core as the reader gave it; the text in the editor is not
  // parsed again.
  CoreEngine::EditArgs args{nlohmann::json(diagram.toStdString()), read_->at(QStringLiteral("doc")).any()};
  const auto applied = co_await model_.runForDialog(QStringLiteral("importOpenApi"), std::move(args));
  if (!self) co_return;
  // A failed edit brings no report, but busy_ is cleared in both cases so that the person can try
  // again.
  if (applied) report_ = reportOf(applied->rest);
  busy_ = false;
  refresh();
}

void ImportApiSheet::refresh() {
  placeholder_->setVisible(source_.isEmpty());
  placeholder_->adjustSize();
  // There are three cases: with no reading both the error and the summary are hidden, with an
  // error only the error shows, and otherwise only the summary does.
  const QString* error = read_ ? textAt(*read_, "error") : nullptr;
  error_->setVisible(error);
  error_->setText(error ? *error : QString());
  summary_->setVisible(read_ && !error);
  // Title, kind and version come from the document, so they are escaped; a title like "A<B" would
  // otherwise be taken as markup.
  if (read_ && !error)
    summary_->setText(QStringLiteral("<b>") + title(*read_).toHtmlEscaped() + QStringLiteral("</b>") +
                      summaryRest(*read_).toHtmlEscaped());
  const QString lost = read_ && !error ? notKeptLine(*read_) : QString();
  not_kept_->setVisible(!lost.isEmpty());
  not_kept_->setText(lost);
  not_kept_->setToolTip(lost);
  report_line_->setVisible(report_.has_value());
  const QString reused = report_ ? reusedLine(*report_) : QString();
  reused_->setVisible(!reused.isEmpty());
  if (report_) report_line_->setText(reportLine(*report_));
  reused_->setText(reused);
  // Without a scene the type is empty: the footer then asks for a class diagram and canPut()
  // refuses.
  const auto& scene = model_.scene();
  const QString type = scene ? scene->diagramType : QString();
  footer_->setText(footer(type, scene ? scene->name : QString()));
  put_->setEnabled(canPut(busy_, read_, type));
}
