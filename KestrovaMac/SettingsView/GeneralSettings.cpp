/*
 * Builds the general settings page and keeps its controls in step with values stored elsewhere.
 * The theme runs both ways through the window's account: a pick is written to it, and its change
 * signal moves the strip. The language and the default dialect have no such signal here, so they
 * are read again on each show. A language pick is stored at once, then the restart button and the
 * missing-table note are worked out from it.
 */
#include "SettingsView/GeneralSettings.h"

#include "SettingsView/SettingLabel.h"
#include "SettingsView/SettingsRules.h"
#include "Views/DialectStrip.h"
#include "Views/Dialects.h"
#include "Window/AppModel.h"
#include "Window/WindowAccount.h"

#include "KestrovaServer/Words.h"
#include "KestrovaServer/WordsTables.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

GeneralSettings::GeneralSettings(AppModel& model, std::function<void()> relaunch, QWidget* updatePane, QWidget* parent)
    : QWidget(parent), model_(&model), relaunch_(std::move(relaunch)) {
  setObjectName(QStringLiteral("settings.page.general"));
  auto* layout = new QVBoxLayout(this);
  auto* section = new QGroupBox;
  auto* rows = new QVBoxLayout(section);
  layout->addWidget(section);

  WindowAccount& account = model.account();
  theme_ = new SegStrip({{QStringLiteral("system"), L(QStringLiteral("시스템")), std::nullopt},
                         {QStringLiteral("light"), L(QStringLiteral("라이트")), std::nullopt},
                         {QStringLiteral("dark"), L(QStringLiteral("다크")), std::nullopt}},
                        account.theme(), QStringLiteral("settings.theme"));
  connect(theme_, &SegStrip::selectionChanged, this, [this](const QVariant& id) {
    // The model is held weakly, so a pick made after it is gone does nothing.
    if (model_) model_->account().setTheme(id.toString());
  });
  connect(&account, &WindowAccount::themeChanged, theme_, [this] {
    if (model_) theme_->setSelection(model_->account().theme());
  });
  rows->addWidget(SettingLabel::row(L(QStringLiteral("테마")), L(QStringLiteral("「시스템」은 데스크톱의 밝기 설정을 따릅니다.")), theme_));

  auto* langBox = new QWidget;
  auto* langColumn = new QVBoxLayout(langBox);
  langColumn->setContentsMargins(0, 0, 0, 0);
  langColumn->setSpacing(6);
  langMenu_ = new QComboBox;
  langMenu_->setObjectName(QStringLiteral("settings.lang"));
  langMenu_->setAccessibleName(L(QStringLiteral("언어")));
  langMenu_->setFixedWidth(200);
  langMenu_->addItem(L(QStringLiteral("시스템")), QStringLiteral("system"));
  // The ids stored as item data are what reload() searches for and what a pick hands to
  // Words::choose, so the shown names can differ freely from them.
  for (const Words::Language& language : Words::languages()) langMenu_->addItem(language.name, language.id);
  restart_ = new QPushButton(L(QStringLiteral("다시 시작해 바꾸기")));
  restart_->setObjectName(QStringLiteral("settings.relaunch"));
  connect(restart_, &QPushButton::clicked, this, [this] {
    if (relaunch_) relaunch_();
  });
  // A language without a word table would show every text in Korean: said here, not found out later.
  noTable_ = new QLabel(L(QStringLiteral("이 언어의 단어표가 없어 화면이 한국어로 나옵니다.")));
  noTable_->setObjectName(QStringLiteral("settings.lang.noTable"));
  noTable_->setWordWrap(true);
  noTable_->setMaximumWidth(260);
  langColumn->addWidget(langMenu_, 0, Qt::AlignRight);
  langColumn->addWidget(restart_, 0, Qt::AlignRight);
  langColumn->addWidget(noTable_, 0, Qt::AlignRight);
  // Only the person's choice is stored: showing the stored one again writes nothing.
  connect(langMenu_, &QComboBox::activated, this, [this](int index) {
    lang_ = langMenu_->itemData(index).toString();
    Words::choose(lang_);
    followLang();
  });
  rows->addWidget(SettingLabel::row(
      L(QStringLiteral("언어")),
      L(QStringLiteral("화면 · 메뉴 · 알림의 언어. 「시스템」은 데스크톱의 언어를 따릅니다. 앱을 다시 시작하면 바뀝니다.")), langBox));

  dialect_ = new DialectStrip(
      Dialects::preferred(), [](const QString& dialect) { Dialects::setPreferred(dialect); }, nullptr,
      QStringLiteral("settings.dialect"));
  rows->addWidget(SettingLabel::row(
      L(QStringLiteral("기본 데이터베이스")),
      L(QStringLiteral("DDL 생성 · SQL 생성 · DB 에서 가져오기를 열 때 처음 고른 DB — 거기서 바꾸면 이것도 바뀝니다.")), dialect_));

  // The pane is optional; adding it to the layout makes this page its parent, and so its owner.
  if (updatePane) layout->addWidget(updatePane);
  layout->addStretch(1);
  // Comes last because it touches the menu, the button, the note and the dialect strip. The button
  // and the note already sit in the language box by now; shown without a parent, they would open
  // as windows of their own.
  reload();
}

void GeneralSettings::showEvent(QShowEvent* event) {
  reload();
  QWidget::showEvent(event);
}

void GeneralSettings::reload() {
  lang_ = Words::choice();
  const int at = langMenu_->findData(lang_);
  // findData gives -1 for a stored id the menu does not list; index 0, the system entry, is then
  // shown while lang_ keeps the stored id.
  langMenu_->setCurrentIndex(at < 0 ? 0 : at);
  dialect_->setSelection(Dialects::preferred());
  followLang();
}

void GeneralSettings::followLang() {
  const QString resolved = SettingsRules::resolved(lang_);
  // Compares the resolved language, not the raw choice, with the running one: "system" is a menu
  // id, not a language. If the choice resolves to the language already running, the button stays
  // hidden.
  restart_->setVisible(resolved != Words::lang());
  noTable_->setVisible(!Words::hasTable(resolved));
}
