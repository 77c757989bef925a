/*
 * Fills a tab widget with one page for each entry of SettingsRules::sections() and stores the
 * chosen tab by name. Tab index and Section are cast into each other, so tabs must be added in
 * enum order. Each show also starts a load of the member settings.
 */
#include "SettingsView/SettingsView.h"

#include "SettingsView/GeneralSettings.h"
#include "SettingsView/MemberSettingsCalls.h"
#include "SettingsView/SettingsPages.h"
#include "Views/Glyph.h"
#include "Window/AppModel.h"

#include "KestrovaServer/Words.h"

#include <QScrollArea>
#include <QSettings>

using SettingsRules::Section;

SettingsView::SettingsView(AppModel& model, Hooks hooks, QWidget* parent)
    : QTabWidget(parent), model_(&model), hooks_(std::move(hooks)) {
  setObjectName(QStringLiteral("settings.tabs"));
  setDocumentMode(true);
  setFixedWidth(560);
  for (const SettingsRules::SectionInfo& info : SettingsRules::sections()) {
    QWidget* content = page(info.section);
    content->setMinimumHeight(260);
    addTab(content, symbol(info.symbol), L(info.title));
  }
  // Done before currentChanged is connected, so restoring the page does not write it back. A
  // missing or unknown name selects the general tab.
  setCurrentIndex(int(SettingsRules::sectionOf(QSettings().value(QLatin1String(SettingsRules::sectionKey)).toString())));
  connect(this, &QTabWidget::currentChanged, this, [](int index) {
    QSettings().setValue(QLatin1String(SettingsRules::sectionKey), SettingsRules::rawOf(Section(index)));
  });
}

Section SettingsView::section() const { return Section(currentIndex()); }

QWidget* SettingsView::page(Section section) {
  switch (section) {
  case Section::general:
    // Calling an empty std::function throws, so the hook is tested first; without it the general
    // page gets a null pane.
    return new GeneralSettings(*model_, hooks_.relaunch, hooks_.updatePane ? hooks_.updatePane() : nullptr);
  case Section::diagram: return new DiagramSettings(*model_);
  case Section::files: return new FileSettings(*model_);
  case Section::notices: return new NoticeSettings(*model_);
  case Section::account: return new AccountSettings(*model_);
  }
  return new QWidget;
}

void SettingsView::showEvent(QShowEvent* event) {
  QTabWidget::showEvent(event);
  MemberSettingsCalls::load(model_);
}
