#pragma once
// Room on both sides of a button's text: the style's own margin leaves longer texts touching the
// frame, and a row squeezed to its minimum cuts them.
class QAbstractButton;

namespace ButtonRoom {
// At least the button's own width and some room on both sides of its text.
void give(QAbstractButton* button);
// A short-texted button (the style's wide minimum) may give way down to its text and some room,
// so that the longer ones of a narrow row keep theirs.
void yield(QAbstractButton* button);
}
