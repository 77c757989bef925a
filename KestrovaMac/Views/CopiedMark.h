#pragma once
// A copy button's two states: "복사", and after a copy "복사됨" behind a check mark. The mark is the
// button's icon, not a character of its text, so it keeps its distance from the word at every
// font size (a text space after "✓" all but vanishes at caption size).
class QAbstractButton;

void showCopied(QAbstractButton& button, bool copied);
