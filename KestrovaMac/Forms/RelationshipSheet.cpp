/*
 * Edits one relationship in a working copy and sends it as a whole when applied. f_ holds the
 * edits, stored_ the state last applied, and ordered_ the tick for an index column. A handler
 * writes the user's input into f_ and calls follow(), which refills pop-ups, enables what fits and
 * updates the preview; showFields() first reloads the other inputs through the functions in
 * shows_. outgoing() derives the fields to send, and apply() makes them the new stored_ once the
 * update has succeeded.
 */
#include "Forms/RelationshipSheet.h"

#include "Forms/RelationshipPreview.h"
#include "Forms/SheetLabels.h"
#include "Window/AppModel.h"

#include "KestrovaServer/Words.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// One line of a pop-up: tag is the value the handlers read back through itemData, and a disabled
// entry stays visible but cannot be picked.
struct Entry {
  QString label;
  QVariant tag;
  bool enabled = true;
};

// Fills a pop-up with entries and shows the one tagged `current` (none when no entry is).
void fill(QComboBox* box, const QList<Entry>& entries, const QVariant& current) {
  // clear(), addItem() and setCurrentIndex() would otherwise signal index changes while the box is
  // half filled.
  const QSignalBlocker quiet(box);
  box->clear();
  int shown = -1;
  for (const auto& e : entries) {
    box->addItem(e.label, e.tag);
    if (!e.enabled)
      if (auto* items = qobject_cast<QStandardItemModel*>(box->model())) items->item(box->count() - 1)->setEnabled(false);
    if (shown < 0 && e.tag == current) shown = box->count() - 1;
  }
  box->setCurrentIndex(shown);
}

} // namespace

bool RelationshipSheet::toMany(const QString& m) { return m == QStringLiteral("0..*") || m == QStringLiteral("1..*"); }

// spec is moved into spec_, so the later initialisers read spec_.fields; spec_ must be declared
// before f_, stored_ and ordered_. The order tick starts on when the relationship already has an
// index column.
RelationshipSheet::RelationshipSheet(AppModel& model, CoreEngine::FkSpec spec, QWidget* parent)
    : QDialog(parent), model_(model), spec_(std::move(spec)), f_(spec_.fields), stored_(spec_.fields),
      ordered_(spec_.fields.indexColumn.has_value()) {
  setObjectName(QStringLiteral("relationshipSheet"));
  setWindowModality(Qt::WindowModal);
  setWindowTitle(L(QStringLiteral("관계 명세")));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(20, 20, 20, 20);
  layout->setSpacing(12);

  auto* header = new QHBoxLayout();
  header->addWidget(SheetLabels::title(L(QStringLiteral("관계 명세")), this));
  subtitle_ = SheetLabels::secondary(QString(), this);
  subtitle_->setObjectName(QStringLiteral("subtitle"));
  subtitle_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  header->addWidget(subtitle_, 1);
  layout->addLayout(header);

  auto* tabs = new QTabWidget(this);
  tabs->setObjectName(QStringLiteral("tabs"));
  tabs->addTab(general(), L(QStringLiteral("일반")));
  tabs->addTab(mapping(), L(QStringLiteral("외래키 컬럼 매핑")));
  layout->addWidget(tabs);

  auto* buttons = new QHBoxLayout();
  const auto button = [&](const QString& label, const char* name) {
    auto* b = new QPushButton(label, this);
    b->setObjectName(QString::fromLatin1(name));
    // Keeps a focused button from becoming the default on its own, so that Enter stays with OK.
    b->setAutoDefault(false);
    return b;
  };
  revert_ = button(L(QStringLiteral("되돌리기")), "revert");
  connect(revert_, &QPushButton::clicked, this, [this] { revert(); });
  buttons->addWidget(revert_);
  buttons->addStretch();
  auto* cancel = button(L(QStringLiteral("취소")), "cancel");
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  buttons->addWidget(cancel);
  apply_ = button(L(QStringLiteral("적용")), "apply");
  connect(apply_, &QPushButton::clicked, this, [this] {
    // The sheet comes in as a parameter because a coroutine keeps its parameters, but not the
    // lambda object, across a suspension. The QPointer turns null if the sheet is destroyed
    // meanwhile.
    [](QPointer<RelationshipSheet> self) -> QCoro::Task<void> {
      if (!self) co_return;
      auto applying = self->apply();
      co_await applying;
    }(this);
  });
  buttons->addWidget(apply_);
  auto* ok = button(L(QStringLiteral("확인")), "ok");
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, [this] {
    [](QPointer<RelationshipSheet> self) -> QCoro::Task<void> {
      if (!self) co_return;
      auto applying = self->apply();
      const bool done = co_await applying;
      // OK closes the sheet only after a successful apply(), which includes having nothing to
      // send; after a failure it stays open with the edits.
      if (self && done) self->accept();
    }(this);
  });
  buttons->addWidget(ok);
  layout->addLayout(buttons);

  // Needs the widgets of both tabs and the buttons, as follow() uses the preview, pairs_, revert_
  // and apply_.
  showFields();
  setFixedWidth(620);
}

QWidget* RelationshipSheet::general() {
  auto* page = new QWidget(this);
  auto* form = new QFormLayout(page);
  form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
  using Fields = CoreEngine::FkSpec::Fields;
  const auto line = [&](const QString& label, const char* name, QString Fields::*field, const QString& prompt) {
    auto* edit = new QLineEdit(page);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setPlaceholderText(prompt);
    connect(edit, &QLineEdit::textChanged, this, [this, field](const QString& t) {
      // setText() raises textChanged too. While showFields() loads the form, this return keeps a
      // half-loaded form from running follow().
      if (showing_) return;
      f_.*field = t;
      follow();
    });
    shows_.push_back([this, edit, field] { edit->setText(f_.*field); });
    form->addRow(label, edit);
  };
  const auto picker = [&](const char* name) {
    auto* box = new QComboBox(page);
    box->setObjectName(QString::fromLatin1(name));
    return box;
  };
  const auto chosen = [this](QComboBox* box, std::function<void(const QVariant&)> set) {
    // activated comes from the user's picks and not from setCurrentIndex(), so refilling the boxes
    // in follow() starts no new round.
    connect(box, &QComboBox::activated, this, [this, box, set](int i) {
      set(box->itemData(i));
      follow();
    });
  };

  line(L(QStringLiteral("이름")), "name", &Fields::name, QString());
  line(L(QStringLiteral("시작 쪽 문구")), "fromPhrase", &Fields::fromPhrase, L(QStringLiteral("{0} 이(가) …"), spec_.parent.name));
  fromMultiplicity_ = picker("fromMultiplicity");
  chosen(fromMultiplicity_, [this](const QVariant& v) { f_.fromMultiplicity = v.toString(); });
  form->addRow(L(QStringLiteral("시작 쪽 다중성")), fromMultiplicity_);
  line(L(QStringLiteral("끝 쪽 문구")), "toPhrase", &Fields::toPhrase, L(QStringLiteral("{0} 이(가) …"), spec_.child.name));

  auto* endRow = new QHBoxLayout();
  toMultiplicity_ = picker("toMultiplicity");
  chosen(toMultiplicity_, [this](const QVariant& v) { f_.toMultiplicity = v.toString(); });
  endRow->addWidget(toMultiplicity_, 1);
  ordered_box_ = new QCheckBox(L(QStringLiteral("순서 있음")), page);
  ordered_box_->setObjectName(QStringLiteral("ordered"));
  ordered_box_->setToolTip(L(QStringLiteral("여러 쪽(0 이상 · 1 이상)일 때 — 순서를 정하는 인덱스 컬럼")));
  connect(ordered_box_, &QCheckBox::clicked, this, [this](bool on) {
    // Kept apart from f_.indexColumn: clearing the tick leaves the chosen column in f_, ready if
    // the tick comes back, and outgoing() leaves it out meanwhile.
    ordered_ = on;
    follow();
  });
  endRow->addWidget(ordered_box_);
  form->addRow(L(QStringLiteral("끝 쪽 다중성")), endRow);

  indexColumn_ = picker("indexColumn");
  chosen(indexColumn_, [this](const QVariant& v) {
    f_.indexColumn = v.toString().isEmpty() ? std::nullopt : std::optional<QString>(v.toString());
  });
  form->addRow(L(QStringLiteral("끝 쪽 인덱스 컬럼")), indexColumn_);

  auto* flags = new QHBoxLayout();
  const auto flag = [&](const QString& label, const char* name, bool Fields::*field, const QString& tip) {
    auto* box = new QCheckBox(label, page);
    box->setObjectName(QString::fromLatin1(name));
    box->setToolTip(tip);
    connect(box, &QCheckBox::clicked, this, [this, field](bool on) {
      f_.*field = on;
      follow();
    });
    shows_.push_back([this, box, field] { box->setChecked(f_.*field); });
    flags->addWidget(box);
  };
  flag(L(QStringLiteral("식별 관계")), "identifying", &Fields::identifying, L(QStringLiteral("FK 컬럼이 FK 테이블의 기본 키가 됩니다(실선)")));
  flag(L(QStringLiteral("하위 유형(Subtype)")), "subtype", &Fields::subtype, QString());
  flags->addStretch();
  form->addRow(QString(), flags);

  preview_ = new RelationshipPreview(spec_.parent.name, spec_.child.name, page);
  form->addRow(preview_);

  form->addRow(actionRow(QStringLiteral("ON UPDATE"), &Fields::onUpdate));
  form->addRow(actionRow(QStringLiteral("ON DELETE"), &Fields::onDelete));

  auto* sync = picker("syncToAssociation");
  chosen(sync, [this](const QVariant& v) { f_.syncToAssociation = v.toLongLong(); });
  // The field counts the other way round from a flag: 0 is shown as yes and 1 as no.
  shows_.push_back([this, sync] {
    fill(sync, {{L(QStringLiteral("예")), qlonglong(0)}, {L(QStringLiteral("아니요")), qlonglong(1)}}, qlonglong(f_.syncToAssociation));
  });
  form->addRow(L(QStringLiteral("연관과 동기화")), sync);

  auto* dataModel = picker("dataModel");
  chosen(dataModel, [this](const QVariant& v) {
    // With 0..* at the start end, choosing 2 turns that end into 1 before follow() refills its
    // pop-up from the physical choices.
    f_.dataModel = v.toLongLong();
    // The physical model only knows a start end of one.
    if (f_.dataModel == 2 && f_.fromMultiplicity != QStringLiteral("0..1") && f_.fromMultiplicity != QStringLiteral("1"))
      f_.fromMultiplicity = QStringLiteral("1");
  });
  shows_.push_back([this, dataModel] {
    QList<Entry> models;
    for (const auto& m : spec_.dataModels) models.append({m.label, qlonglong(m.value)});
    fill(dataModel, models, qlonglong(f_.dataModel));
  });
  form->addRow(L(QStringLiteral("데이터 모델")), dataModel);

  auto* doc = new QPlainTextEdit(page);
  doc->setObjectName(QStringLiteral("documentation"));
  doc->setTabChangesFocus(true);
  const int lineHeight = doc->fontMetrics().lineSpacing();
  doc->setMinimumHeight(3 * lineHeight + 12);
  doc->setMaximumHeight(6 * lineHeight + 12);
  connect(doc, &QPlainTextEdit::textChanged, this, [this, doc] {
    if (showing_) return;
    f_.documentation = doc->toPlainText();
    follow();
  });
  shows_.push_back([this, doc] { doc->setPlainText(f_.documentation); });
  form->addRow(L(QStringLiteral("설명")), doc);
  return page;
}

// field points at onUpdate or onDelete in Fields, where nullopt means no action. The widgets are
// refreshed through follows_ rather than shows_, because ticking the box also changes what the
// pop-up offers.
QWidget* RelationshipSheet::actionRow(const QString& title, std::optional<QString> CoreEngine::FkSpec::Fields::*field) {
  auto* row = new QWidget(this);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  const QString name = title == QStringLiteral("ON UPDATE") ? QStringLiteral("onUpdate") : QStringLiteral("onDelete");
  auto* on = new QCheckBox(title, row);
  on->setObjectName(name + QStringLiteral(".on"));
  layout->addWidget(on);
  layout->addStretch();
  auto* box = new QComboBox(row);
  box->setObjectName(name);
  box->setFixedWidth(160);
  box->setAccessibleName(L(QStringLiteral("{0} 동작"), title));
  layout->addWidget(box);
  connect(on, &QCheckBox::clicked, this, [this, field](bool checked) {
    // Ticking again brings back the stored action when there is one; cascade is the start only for
    // a relationship stored without an action.
    if (!checked) f_.*field = std::nullopt;
    else if (stored_.*field) f_.*field = stored_.*field;
    else {
      // The core's own spelling of cascade when it offers one.
      f_.*field = QStringLiteral("Cascade");
      // The comparison ignores case, so an offered CASCADE replaces Cascade, and the pop-up then
      // finds it by its exact text.
      for (const auto& a : spec_.actions)
        if (a.compare(QStringLiteral("cascade"), Qt::CaseInsensitive) == 0) f_.*field = a;
    }
    follow();
  });
  connect(box, &QComboBox::activated, this, [this, box, field](int i) {
    f_.*field = box->itemData(i).toString();
    follow();
  });
  follows_.push_back([this, on, box, field] {
    const auto& value = f_.*field;
    on->setChecked(value.has_value());
    QList<Entry> entries;
    for (const auto& a : spec_.actions) entries.append({a, a});
    // A value the core does not offer gets an entry of its own, so that it is shown and kept.
    // Without a value, a blank entry stands for it in the disabled box.
    if (value && !spec_.actions.contains(*value)) entries.append({*value, *value});
    if (!value) entries.append({QString(), QString()});
    fill(box, entries, value.value_or(QString()));
    box->setEnabled(value.has_value());
  });
  return row;
}

// Makes one pop-up per mapped column and leaves filling them to follow(). pairs_[i] belongs to
// f_.mapping[i]; the rows are made once, so the number and order of the pairs must stay the same
// while the sheet is open. revert() keeps this, as the edits touch only childColumn.
QWidget* RelationshipSheet::mapping() {
  auto* page = new QWidget(this);
  page->setMinimumHeight(240);
  auto* layout = new QVBoxLayout(page);
  layout->setSpacing(8);
  if (f_.mapping.isEmpty()) {
    layout->addWidget(SheetLabels::secondary(L(QStringLiteral("이 관계에는 FK 컬럼이 없습니다.")), page));
  } else {
    auto* grid = new QGridLayout();
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(8);
    grid->addWidget(SheetLabels::bold(L(QStringLiteral("참조 컬럼 ({0})"), spec_.parent.name), page), 0, 0);
    grid->addWidget(SheetLabels::bold(L(QStringLiteral("FK 컬럼 ({0})"), spec_.child.name), page), 0, 2);
    auto* divider = new QFrame(page);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    grid->addWidget(divider, 1, 0, 1, 3);
    for (int i = 0; i < f_.mapping.size(); ++i) {
      std::optional<CoreEngine::FkSpec::Column> parentColumn;
      // The first column with the id counts; an unknown id leaves the name and type blank.
      for (const auto& c : spec_.parent.columns)
        if (!parentColumn && c.id == f_.mapping[i].parentColumn) parentColumn = c;
      auto* cell = new QHBoxLayout();
      cell->setSpacing(4);
      cell->addWidget(new QLabel(parentColumn ? parentColumn->name : QString(), page));
      cell->addWidget(SheetLabels::caption(parentColumn ? parentColumn->type : QString(), page));
      cell->addStretch();
      grid->addLayout(cell, i + 2, 0);
      grid->addWidget(new QLabel(QStringLiteral("→"), page), i + 2, 1);
      auto* box = new QComboBox(page);
      box->setObjectName(QStringLiteral("mapping.%1").arg(i));
      box->setMinimumWidth(220);
      box->setAccessibleName(L(QStringLiteral("{0} 을(를) 담는 컬럼"), parentColumn ? parentColumn->name : QString()));
      connect(box, &QComboBox::activated, this, [this, box, i](int index) {
        f_.mapping[i].childColumn = box->itemData(index).toString();
        follow();
      });
      grid->addWidget(box, i + 2, 2);
      pairs_.append(box);
    }
    grid->setColumnStretch(2, 1);
    layout->addLayout(grid);
  }
  auto* note = SheetLabels::secondary(L(QStringLiteral("참조 컬럼마다 FK 테이블의 어느 컬럼이 그 값을 담는지 고릅니다 — 바꾸면 FK 제약이 그 컬럼으로 옮겨 갑니다.")), page);
  note->setWordWrap(true);
  layout->addWidget(note);
  layout->addStretch();
  return page;
}

// Data model 2 limits the start end to spec_.physicalFrom. A current value that this limit or the
// core's list leaves out is added under its raw text, since the pop-up would otherwise go blank.
void RelationshipSheet::fillFromChoices() {
  QList<Entry> entries;
  bool present = false;
  for (const auto& c : spec_.cardinalities) {
    if (f_.dataModel == 2 && !spec_.physicalFrom.contains(c.value)) continue;
    entries.append({c.label, c.value});
    present = present || c.value == f_.fromMultiplicity;
  }
  if (!present) entries.append({f_.fromMultiplicity, f_.fromMultiplicity});
  fill(fromMultiplicity_, entries, f_.fromMultiplicity);
}

// The flag covers the loading alone: follow() calls from the text inputs are suppressed, then one
// runs with the whole form in place.
void RelationshipSheet::showFields() {
  showing_ = true;
  for (const auto& s : shows_) s();
  showing_ = false;
  follow();
}

void RelationshipSheet::follow() {
  fillFromChoices();
  QList<Entry> ends;
  for (const auto& c : spec_.cardinalities) ends.append({c.label, c.value});
  fill(toMultiplicity_, ends, f_.toMultiplicity);
  const bool many = toMany(f_.toMultiplicity);
  {
    const QSignalBlocker quiet(ordered_box_);
    // The tick shows only for a many end, but ordered_ keeps its value: going from 0..* to 1 and
    // back brings the tick back.
    ordered_box_->setChecked(ordered_ && many);
  }
  ordered_box_->setEnabled(many);
  QList<Entry> candidates{{L(QStringLiteral("(지정 안 함)")), QString()}};
  for (const auto& c : spec_.indexCandidates) candidates.append({c.name, c.id});
  fill(indexColumn_, candidates, f_.indexColumn.value_or(QString()));
  indexColumn_->setEnabled(ordered_ && many);
  for (const auto& f : follows_) f();
  // A child column another row already holds cannot be chosen again.
  QSet<QString> held;
  // With columns a, b and c and two rows holding a and b, the first row can take a or c, while b
  // is shown disabled.
  for (const auto& p : f_.mapping) held.insert(p.childColumn);
  for (int i = 0; i < pairs_.size(); ++i) {
    QList<Entry> entries;
    for (const auto& c : spec_.child.columns)
      entries.append({c.name + QStringLiteral(" — ") + c.type, c.id, c.id == f_.mapping[i].childColumn || !held.contains(c.id)});
    fill(pairs_[i], entries, f_.mapping[i].childColumn);
  }
  preview_->setFields(f_);
  // The header names the relationship as last applied, so typing a new name does not change it
  // until apply() succeeds.
  const QString name = stored_.name.isEmpty() ? L(QStringLiteral("(이름 없음)")) : stored_.name;
  subtitle_->setText(L(QStringLiteral("{0} · {1} → {2}"), name, spec_.parent.name, spec_.child.name));
  const bool pending = changed();
  revert_->setEnabled(pending);
  apply_->setEnabled(pending);
}

// An index column is sent only with the order tick and a many end; otherwise the copy goes without
// it while f_ keeps it.
CoreEngine::FkSpec::Fields RelationshipSheet::outgoing() const {
  auto out = f_;
  if (!(ordered_ && toMany(f_.toMultiplicity))) out.indexColumn = std::nullopt;
  return out;
}

// Goes back to the last applied state, which after a successful apply() is no longer the one the
// sheet opened with. ordered_ lies outside the fields and has to be derived anew.
void RelationshipSheet::revert() {
  f_ = stored_;
  ordered_ = stored_.indexColumn.has_value();
  showFields();
}

QCoro::Task<bool> RelationshipSheet::apply() {
  const auto sending = outgoing();
  // Nothing to send counts as success, so OK can close an unchanged sheet.
  if (sending == stored_) co_return true;
  // Taken before the wait, during which the sheet may be destroyed; self is tested before a member
  // is touched again.
  QPointer<RelationshipSheet> self(this);
  QPointer<AppModel> model(&model_);
  CoreEngine::EditArgs args{spec_.fkId.toStdString(), sending.json()};
  auto running = model->runForDialog(QStringLiteral("updateForeignKey"), std::move(args));
  const auto applied = co_await running;
  if (!self || !applied) co_return false;
  // stored_ takes what was sent, not f_, which may have been edited during the wait; such edits
  // remain in f_.
  stored_ = sending;
  follow();
  co_return true;
}
