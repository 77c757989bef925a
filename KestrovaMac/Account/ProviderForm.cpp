/*
 * Edits one provider draft in a grid of fields whose visible rows depend on the provider kind.
 * draft_ holds the state: user edits are written to it at once, and update() then derives row
 * visibility, the console guide and the save button from it. Nothing is sent from here; pressing
 * save hands a copy of the draft to the callback given at construction, and the owner reports a
 * running request through setBusy().
 */
#include "Account/ProviderForm.h"

#include "Account/ConsoleGuide.h"
#include "Window/AppModel.h"
#include "Views/Look.h"

#include "KestrovaServer/Words.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

ProviderForm::ProviderForm(ProviderDraft draft, bool shared, AppModel* model, std::function<void(ProviderDraft)> save,
                           std::function<void()> cancel, QWidget* parent)
    : QWidget(parent), draft_(std::move(draft)), shared_(shared), model_(model) {
  setObjectName(QStringLiteral("ai.form"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(14, 14, 14, 14);
  column->setSpacing(12);
  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(12);
  grid->setVerticalSpacing(10);
  int row = 0;
  auto label = [&](const QString& text) {
    auto* l = new QLabel(text);
    l->setForegroundRole(QPalette::PlaceholderText);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
  };
  // Adds one grid row bound to a draft member through a member pointer. The inner slot outlives
  // the constructor, so it captures only this and the member by value, never the locals.
  // textEdited fires for user input alone, so a setText() from code does not write back to the
  // draft.
  auto field = [&](const QString& title, const char* id, QString ProviderDraft::*member, bool secret = false) {
    auto* edit = new QLineEdit(draft_.*member);
    edit->setObjectName(QString::fromLatin1(id));
    if (secret) edit->setEchoMode(QLineEdit::Password);
    connect(edit, &QLineEdit::textEdited, this, [this, member](const QString& text) {
      draft_.*member = text;
      update();
    });
    QLabel* l = label(title);
    grid->addWidget(l, row, 0);
    grid->addWidget(edit, row, 1);
    ++row;
    return std::pair<QLabel*, QLineEdit*>(l, edit);
  };

  kind_ = new QComboBox;
  kind_->setObjectName(QStringLiteral("ai.form.kind"));
  kind_->addItem(L(QStringLiteral("Claude — API 키")), int(ProviderKind::claude));
  kind_->addItem(L(QStringLiteral("Claude — ID 페더레이션(키 없이)")), int(ProviderKind::claudeFederation));
  kind_->addItem(L(QStringLiteral("Ollama · OpenAI 호환")), int(ProviderKind::other));
  // The combo index is used directly as the enum value, here and in the activated slot, so the
  // items have to stay in the order of ProviderKind: claude 0, claudeFederation 1, other 2. The
  // item data is not consulted.
  kind_->setCurrentIndex(int(draft_.kind));
  connect(kind_, &QComboBox::activated, this, [this](int index) { chooseKind(ProviderKind(index)); });
  grid->addWidget(label(L(QStringLiteral("종류"))), row, 0);
  grid->addWidget(kind_, row++, 1, Qt::AlignLeft);
  field(L(QStringLiteral("이름")), "ai.form.name", &ProviderDraft::name);
  baseUrl_ = field(L(QStringLiteral("기본 주소")), "ai.form.baseUrl", &ProviderDraft::baseUrl).second;
  field(L(QStringLiteral("모델")), "ai.form.model", &ProviderDraft::model);
  for (const auto& [title, id, member] :
       {std::tuple{L(QStringLiteral("조직 ID")), "ai.form.organization", &ProviderDraft::organizationId},
        std::tuple{L(QStringLiteral("서비스 계정 ID")), "ai.form.serviceAccount", &ProviderDraft::serviceAccountId},
        std::tuple{L(QStringLiteral("페더레이션 규칙 ID")), "ai.form.rule", &ProviderDraft::federationRuleId},
        std::tuple{L(QStringLiteral("워크스페이스 ID")), "ai.form.workspace", &ProviderDraft::workspaceId}}) {
    const auto [l, edit] = field(title, id, member);
    federationRows_ << l << edit;
  }
  const auto [keyLabel, key] = field(L(QStringLiteral("API 키")), "ai.form.key", &ProviderDraft::apiKey, true);
  // A stored key is never shown again; the field only replaces it.
  if (draft_.hasKey) key->setPlaceholderText(L(QStringLiteral("저장된 키 — 바꿀 때만 입력")));
  keyRows_ << keyLabel << key;
  // Without the checkbox, draft_.enabled keeps the value it came with and is passed on unchanged
  // by save.
  if (shared) {
    auto* enabled = new QCheckBox(L(QStringLiteral("회원에게 보이기")));
    enabled->setObjectName(QStringLiteral("ai.form.enabled"));
    enabled->setChecked(draft_.enabled);
    connect(enabled, &QCheckBox::toggled, this, [this](bool on) { draft_.enabled = on; });
    grid->addWidget(label(L(QStringLiteral("사용"))), row, 0);
    grid->addWidget(enabled, row++, 1, Qt::AlignLeft);
  }
  column->addLayout(grid);
  guideSlot_ = new QVBoxLayout;
  guideSlot_->setContentsMargins(0, 0, 0, 0);
  column->addLayout(guideSlot_);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* cancelButton = new QPushButton(L(QStringLiteral("취소")));
  cancelButton->setObjectName(QStringLiteral("ai.form.cancel"));
  cancelButton->setAutoDefault(false);
  connect(cancelButton, &QPushButton::clicked, this, [cancel] {
    if (cancel) cancel();
  });
  save_ = new QPushButton(L(QStringLiteral("저장")));
  save_->setObjectName(QStringLiteral("ai.form.save"));
  // Push buttons inside a QDialog are auto-default unless told otherwise, so Enter in a line edit
  // could press one of them. Both buttons of the form opt out.
  save_->setAutoDefault(false);
  connect(save_, &QPushButton::clicked, this, [this, save] {
    if (save) save(draft_);
  });
  buttons->addWidget(cancelButton);
  buttons->addWidget(save_);
  column->addLayout(buttons);
  update();
}

void ProviderForm::chooseKind(ProviderKind kind) {
  draft_.kind = kind;
  // The base address follows the kind when it belongs to the other family.
  if (kind == ProviderKind::other && isClaude(draft_.baseUrl)) draft_.baseUrl = QStringLiteral("https://");
  if (kind != ProviderKind::other && !isClaude(draft_.baseUrl)) draft_.baseUrl = ProviderDraft::claudeBase;
  baseUrl_->setText(draft_.baseUrl);
  update();
}

void ProviderForm::setBusy(bool busy) {
  busy_ = busy;
  update();
}

void ProviderForm::update() {
  const bool federation = draft_.kind == ProviderKind::claudeFederation;
  // Hidden rows keep their text and their draft values, so switching the kind back and forth loses
  // none of them; body() picks the ones that apply.
  for (QWidget* w : federationRows_) w->setVisible(federation);
  for (QWidget* w : keyRows_) w->setVisible(!federation);
  // Made anew each time the kind becomes federation, so it fetches the server's values again.
  if (federation && model_ && !guide_) {
    guide_ = new ConsoleGuide(*model_, shared_, this);
    guideSlot_->addWidget(guide_);
  } else if (!federation && guide_) {
    Look::retire(guide_);
    // A null guide_ is what lets the next switch to federation build a new guide.
    guide_.clear();
  }
  save_->setEnabled(!busy_ && draft_.complete());
}
