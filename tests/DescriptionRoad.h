#pragma once
// Roads that write a diagram's description first: the shown description pane's editor, typed
// into as a keyboard does, saved with Ctrl+S.
#include "PersonRoad.h"

#include <QPlainTextEdit>

class DescriptionRoad : public PersonRoad {
protected:
  // The first visible widget of that objectName in the front window, or in `in`.
  QWidget* shown(const char* name, QWidget* in = nullptr) const {
    QWidget& root = in ? *in : static_cast<QWidget&>(window());
    for (QWidget* w : root.findChildren<QWidget*>(QString::fromLatin1(name)))
      if (w->isVisible()) return w;
    return nullptr;
  }
  // Key presses with their text, as a keyboard (and an input method for Hangul) sends them.
  static void typeInto(QWidget* w, const QString& text) {
    for (const QChar c : text) {
      if (c == QLatin1Char('\n')) QTest::keyClick(w, Qt::Key_Return);
      else QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
  }
  // The pane's Write button, its text replaced by the typed one, then Ctrl+S, until it reads again.
  void writeDescription(const QString& typed) {
    click("doc.edit");
    auto* text = qobject_cast<QPlainTextEdit*>(shown("doc.text"));
    ASSERT_TRUE(text);
    text->setFocus();
    QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(text, Qt::Key_Backspace);
    typeInto(text, typed);
    ASSERT_EQ(text->toPlainText(), typed);
    chord(QKeySequence(QStringLiteral("Ctrl+S")));
    ASSERT_TRUE(until([&] { return !shown("doc.editor"); })) << why();
    ASSERT_TRUE(settled());
  }
};
