#pragma once
// One code block: its language label and a copy button over the code, coloured by its tokens,
// never wrapped and scrolled sideways when wide.
#include <QFrame>
#include <QList>
#include <QString>

class QPushButton;
class QTextEdit;

class CodeBlockView : public QFrame {
  Q_OBJECT
public:
  CodeBlockView(const QString& lang, const QString& text, const QList<qint32>& tokens, QWidget* parent = nullptr);

  // The header label of a language tag: its name from the table, else the tag, else "코드".
  static QString label(const QString& lang);
  QPushButton* copyButton() const { return copy_; }

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  void setCopied(bool value);
  QString text_;
  QPushButton* copy_;
};
