/*
 * Shows what a read ERwin file holds and lets the user start or cancel its import. The constructor
 * copies the waiting summary and builds the whole dialog from it through the static text
 * functions. Closing the sheet clears the summary in ErwinImport, but only if it is still the same
 * one by id. A newer summary closes the sheet in turn. Starting the import closes the sheet first
 * and then hands the copied summary to ErwinImport::run.
 */
#include "Imports/ErwinSheet.h"

#include "Views/Detach.h"
#include "Window/AppModel.h"
#include "Imports/ErwinImport.h"

#include "KestrovaServer/Words.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Makes a label in the palette's placeholder colour, so it follows the theme; callout also shrinks
// the font to 92 percent, 13 points becoming about 12.
QLabel* secondary(const QString& text, QWidget* parent, bool callout) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText); // names from the file are shown as written
  QPalette p = label->palette();
  p.setColor(QPalette::WindowText, p.color(QPalette::PlaceholderText));
  label->setPalette(p);
  if (callout) {
    QFont f = label->font();
    f.setPointSizeF(f.pointSizeF() * 0.92);
    label->setFont(f);
  }
  return label;
}

// Writes the number with the locale's separators, for example 12,345 in an English one.
QString grouped(int n) { return QLocale().toString(n); }

} // namespace

QString ErwinSheet::tablesText(const ErwinAsk& ask) {
  return L(QStringLiteral("{0} · 컬럼 {1}"), grouped(ask.tables), grouped(ask.columns));
}

// The subtype part appears only above 0, so a file without generalizations shows the bare foreign
// key count.
QString ErwinSheet::relationsText(const ErwinAsk& ask) {
  QString text = grouped(ask.foreignKeys);
  if (ask.generalizations > 0) text += L(QStringLiteral(" · 일반화(서브타입) {0}"), QString::number(ask.generalizations));
  return text;
}

QString ErwinSheet::diagramsText(const ErwinAsk& ask) {
  return L(QStringLiteral("{0}장 — 주제 영역마다, ERwin 의 자리 그대로"), QString::number(ask.areas.size()));
}

QString ErwinSheet::notesText(const ErwinAsk& ask) {
  QStringList sentences;
  if (ask.renamed > 0) sentences << L(QStringLiteral("같은 이름의 테이블 {0}개는 뒤에 _2 처럼 붙여 구별합니다."), QString::number(ask.renamed));
  if (ask.hiddenColumns > 0)
    sentences << L(QStringLiteral("ERwin 이 숨긴 FK 컬럼 {0}개는 테이블 끝에 넣습니다."), QString::number(ask.hiddenColumns));
  if (ask.lineOnly > 0) sentences << L(QStringLiteral("옮겨 온 컬럼이 없는 관계 {0}개는 선만 긋습니다."), QString::number(ask.lineOnly));
  if (ask.skipped > 0) sentences << L(QStringLiteral("옮기지 못하는 관계 {0}개는 알림에 이름을 적습니다."), QString::number(ask.skipped));
  return sentences.join(QLatin1Char(' '));
}

// The copy keeps the texts and the id stable after the waiting summary is cleared or replaced. If
// none waits, an empty summary with an id of its own stands in, and the sheet shows zeros.
ErwinSheet::ErwinSheet(AppModel& model, QWidget* parent)
    : QDialog(parent), model_(&model), ask_(ErwinImport::of(model).ask().value_or(ErwinAsk(QString(), nlohmann::json::object()))) {
  setObjectName(QStringLiteral("erwin.sheet"));
  setWindowModality(Qt::WindowModal);
  setWindowTitle(L(QStringLiteral("「{0}」 가져오기"), ask_.fileName));
  setFixedWidth(480);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(20, 20, 20, 20);
  column->setSpacing(10);
  column->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  auto* title = new QLabel(L(QStringLiteral("「{0}」 가져오기"), ask_.fileName), this);
  title->setTextFormat(Qt::PlainText);
  QFont big = title->font();
  big.setPointSizeF(big.pointSizeF() * 1.35);
  big.setBold(true);
  title->setFont(big);
  title->setWordWrap(true);
  column->addWidget(title);
  column->addWidget(secondary(
      L(QStringLiteral("ERwin 파일 — {0}"), ask_.made.isEmpty() ? QStringLiteral("ERwin Data Modeler") : ask_.made), this, true));

  auto* summary = new QWidget(this);
  summary->setObjectName(QStringLiteral("erwin.summary"));
  auto* grid = new QGridLayout(summary);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(14);
  grid->setVerticalSpacing(4);
  const auto row = [&](int r, const QString& label, const QString& value) {
    grid->addWidget(secondary(label, summary, false), r, 0, Qt::AlignLeft);
    auto* v = new QLabel(value, summary);
    v->setTextFormat(Qt::PlainText);
    grid->addWidget(v, r, 1, Qt::AlignLeft);
    return v;
  };
  row(0, L(QStringLiteral("테이블")), tablesText(ask_));
  row(1, L(QStringLiteral("관계")), relationsText(ask_));
  // The row shows only the number of diagrams; the area names are in its tooltip, one to a line.
  row(2, QStringLiteral("ERD"), diagramsText(ask_))->setToolTip(ask_.areas.join(QLatin1Char('\n')));
  // Column 2 holds nothing and takes the spare width, which keeps the labels and values close
  // together on the left.
  grid->setColumnStretch(2, 1);
  column->addWidget(summary);

  // Without such tables no box is made and udps_ stays null, which startImport() has to allow for.
  if (ask_.udpTables > 0) {
    udps_ = new QCheckBox(L(QStringLiteral("사용자 정의 속성 값을 주석 끝에 붙이기 (테이블 {0}개)"), QString::number(ask_.udpTables)), this);
    udps_->setObjectName(QStringLiteral("erwin.udps"));
    udps_->setChecked(true);
    column->addWidget(udps_);
  }
  const QString notes = notesText(ask_);
  if (!notes.isEmpty()) {
    auto* n = secondary(notes, this, true);
    n->setObjectName(QStringLiteral("erwin.notes"));
    n->setWordWrap(true);
    column->addWidget(n);
  }
  auto* footer = secondary(L(QStringLiteral("서버에 새 프로젝트를 만들어 넣고, 다 되면 .kest 로 저장할 곳을 묻습니다.")), this, true);
  footer->setWordWrap(true);
  column->addWidget(footer);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* cancel = new QPushButton(L(QStringLiteral("취소")), this);
  cancel->setObjectName(QStringLiteral("erwin.cancel"));
  auto* import = new QPushButton(L(QStringLiteral("새 프로젝트로 가져오기")), this);
  import->setObjectName(QStringLiteral("erwin.import"));
  import->setDefault(true);
  buttons->addWidget(cancel);
  buttons->addWidget(import);
  column->addLayout(buttons);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(import, &QPushButton::clicked, this, &ErwinSheet::startImport);

  // Dismissed any way, the summary has been answered; a newer summary closes this sheet.
  ErwinImport& erwin = ErwinImport::of(model);
  // finished comes after accept() as well as reject(). The id test keeps a sheet that closes late
  // from clearing a newer file's summary.
  connect(this, &QDialog::finished, this, [this] {
    if (!model_) return;
    ErwinImport& e = ErwinImport::of(*model_);
    if (e.ask() && e.ask()->id == ask_.id) e.setAsk(std::nullopt);
  });
  // A cleared summary does not close the sheet, only one with another id does. reject() then runs
  // the handler above, which leaves the newer summary alone.
  connect(&erwin, &ErwinImport::askChanged, this, [this] {
    if (model_ && ErwinImport::of(*model_).ask() && ErwinImport::of(*model_).ask()->id != ask_.id) reject();
  });
}

void ErwinSheet::startImport() {
  const bool udps = udps_ ? udps_->isChecked() : true;
  // Model, summary and choice are taken into locals before accept(), because that runs the
  // finished handlers, which clear the waiting summary; nothing after it reads the sheet's
  // members.
  QPointer<AppModel> model = model_;
  const ErwinAsk ask = ask_;
  accept();
  if (model) detach(ErwinImport::of(*model).run(ask, udps));
}
