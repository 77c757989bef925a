#pragma once
// The two tools under an assistant's answer: copying its markdown source to the clipboard (with a
// two-second confirmation on the button) and saving it as a markdown file named after the diagram
// and the answer's time.
#include <QDateTime>
#include <QPointer>
#include <QPushButton>

class AppModel;

class CopyAnswer : public QPushButton {
  Q_OBJECT
public:
  explicit CopyAnswer(QString text, QWidget* parent = nullptr);

  static constexpr int confirmMs = 2000;
  // The clipboard emptied, then given the text as plain text.
  static void put(const QString& text);
  bool copied() const { return copied_; }

private:
  void setCopied(bool copied);

  QString text_;
  bool copied_ = false;
};

class DownloadAnswer : public QPushButton {
  Q_OBJECT
public:
  DownloadAnswer(AppModel& model, QString text, QDateTime at, QWidget* parent = nullptr);

private:
  void download();

  QPointer<AppModel> model_;
  QString text_;
  QDateTime at_;
};
