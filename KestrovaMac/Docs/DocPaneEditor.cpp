// The description editor inside the pane: a toolbar (diagram links, a mermaid example, Cancel,
// Save), the markdown text, and its preview 0.25 s after typing pauses.
#include "Docs/DocPane.h"

#include "Views/ButtonRoom.h"
#include "Views/Look.h"
#include "Window/AppModel.h"

#include "KestrovaServer/Words.h"

#include <QFontDatabase>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

// editor_ is made without a parent, so it belongs to nobody until it is put into a layout or given
// one. An engaged draft_ means a description is being edited: the inserting buttons pass a changed
// copy to setDraft(), while typing writes draft_ directly.
void DocPane::buildEditor() {
  editor_ = new QWidget;
  editor_->setObjectName(QStringLiteral("doc.editor"));
  auto* column = new QVBoxLayout(editor_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* bar = new QHBoxLayout;
  bar->setContentsMargins(10, 6, 10, 6);
  bar->setSpacing(8);
  linkMenu_ = new QToolButton;
  linkMenu_->setObjectName(QStringLiteral("doc.linkMenu"));
  linkMenu_->setText(L(QStringLiteral("다이어그램 링크 넣기")));
  linkMenu_->setPopupMode(QToolButton::InstantPopup);
  auto* menu = new QMenu(linkMenu_);
  menu->setObjectName(QStringLiteral("doc.linkMenu.items"));
  linkMenu_->setMenu(menu);
  // Filled as it opens: the project's diagrams at that moment.
  connect(menu, &QMenu::aboutToShow, this, [this, menu] {
    // clear() deletes the actions the menu owns, so entries of the last opening do not pile up.
    // With no project open the menu stays empty.
    menu->clear();
    if (!model_.opened()) return;
    int n = 0;
    for (const auto& d : model_.opened()->diagrams) {
      QAction* a = menu->addAction(d.name);
      a->setObjectName(QStringLiteral("doc.link.%1").arg(n++));
      // The name is captured by value, because d refers into a list that may have changed by the
      // time the action is triggered.
      connect(a, &QAction::triggered, this, [this, name = d.name] { setDraft(withLink(draft_.value_or(QString()), name)); });
    }
  });
  auto* mermaid = new QPushButton(L(QStringLiteral("mermaid 그림")));
  mermaid->setObjectName(QStringLiteral("doc.mermaid"));
  connect(mermaid, &QPushButton::clicked, this, [this] { setDraft(withMermaid(draft_.value_or(QString()))); });
  auto* cancel = new QPushButton(L(QStringLiteral("취소")));
  cancel->setObjectName(QStringLiteral("doc.cancel"));
  // An empty draft ends the editing; save() ends the same way once the text is stored.
  connect(cancel, &QPushButton::clicked, this, [this] { setDraft(std::nullopt); });
  save_ = new QPushButton(L(QStringLiteral("저장")));
  save_->setObjectName(QStringLiteral("doc.save"));
  save_->setDefault(true);
  save_->setEnabled(false);
  connect(save_, &QPushButton::clicked, this, [this] { save(); });
  ButtonRoom::give(linkMenu_);
  ButtonRoom::give(mermaid);
  ButtonRoom::yield(cancel);
  ButtonRoom::yield(save_);
  bar->addWidget(linkMenu_);
  bar->addWidget(mermaid);
  bar->addStretch(1);
  bar->addWidget(cancel);
  bar->addWidget(save_);
  column->addLayout(bar);
  column->addWidget(Look::divider());

  text_ = new QPlainTextEdit;
  text_->setObjectName(QStringLiteral("doc.text"));
  QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  mono.setPointSizeF(12.5 * 0.75);
  mono.setPixelSize(13);
  text_->setFont(mono);
  text_->setFrameShape(QFrame::NoFrame);
  text_->setMinimumHeight(140);
  text_->document()->setDocumentMargin(6);
  // Ctrl+S in the editor saves the description, not the project: the editor takes the chord
  // before the window's menu item sees it.
  text_->installEventFilter(this);
  connect(text_, &QPlainTextEdit::textChanged, this, [this] {
    // Text put in by code while settingText_ is set is not typing and must not be copied back into
    // the draft.
    if (settingText_ || !draft_) return;
    draft_ = text_->toPlainText();
    // Both conditions count: text equal to the stored one has nothing to save, and typing during a
    // running save must not enable the button again.
    save_->setEnabled(changed() && !saving_);
    refreshHead();
    previewTimer_.start();
  });
  column->addWidget(text_, 1);
  column->addWidget(Look::divider());

  auto* scroll = new QScrollArea;
  scroll->setObjectName(QStringLiteral("doc.preview"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setMinimumHeight(140);
  auto* inner = new QWidget;
  auto* c = new QVBoxLayout(inner);
  c->setContentsMargins(12, 12, 12, 12);
  c->setSpacing(6);
  auto* caption = new QLabel(L(QStringLiteral("미리 보기")));
  caption->setTextFormat(Qt::PlainText);
  caption->setFont(Look::font(Look::Text::caption));
  QPalette p = caption->palette();
  p.setColor(QPalette::WindowText, Look::secondary(this));
  caption->setPalette(p);
  c->addWidget(caption);
  previewView_ = new MarkdownView(inner);
  previewView_->onLink = [this](const QUrl& url) { link(url); };
  c->addWidget(previewView_);
  c->addStretch(1);
  scroll->setWidget(inner);
  // The text and the preview both have stretch 1 and a least height of 140, so they share the
  // spare height evenly.
  column->addWidget(scroll, 1);
}

bool DocPane::eventFilter(QObject* watched, QEvent* event) {
  // Qt sends ShortcutOverride to the focused widget before it tries shortcuts. Accepting it claims
  // the chord, which then arrives as an ordinary KeyPress.
  if (watched == text_ && (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)) {
    auto* key = static_cast<QKeyEvent*>(event);
    // The second test ignores the keypad flag but wants no other modifier, so Ctrl+Shift+S does
    // not pass it.
    if (key->matches(QKeySequence::Save) ||
        (key->key() == Qt::Key_S && (key->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier)) {
      event->accept();
      // Saving waits for the KeyPress, or one chord would start it twice. The press is swallowed
      // even while Save is disabled, so it goes no further.
      if (event->type() == QEvent::KeyPress && save_->isEnabled()) save();
      return event->type() == QEvent::KeyPress;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// A coroutine that returns to its caller at the first wait. saving_ is set before that wait, so a
// second click or chord meanwhile ends at the first line.
QCoro::Task<void> DocPane::save() {
  if (!draft_ || saving_) co_return;
  QPointer<DocPane> self(this);
  saving_ = true;
  save_->setEnabled(false);
  save_->setText(L(QStringLiteral("저장 중…")));
  AppModel* model = &model_;
  const bool stored = co_await model->saveDoc(diagram_.id, *draft_);
  // The pane may have been deleted during the wait; no member may be touched before this check.
  if (!self) co_return;
  saving_ = false;
  if (stored) setDraft(std::nullopt);
  else {
    // After a failed save the draft stays, so the user can try again if it still differs.
    save_->setEnabled(changed());
    save_->setText(L(QStringLiteral("저장")));
  }
}
