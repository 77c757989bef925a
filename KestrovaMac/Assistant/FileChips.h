#pragma once
// A row of attachment chips: a small picture or a type badge, the name and the size. With a remove
// action every chip has a remove button (the files waiting in the composer); without one it only
// shows (the files of a sent question).
#include "Assistant/ChatFile.h"

#include <QScrollArea>

#include <functional>

class FileChips : public QScrollArea {
  Q_OBJECT
public:
  using Remove = std::function<void(const ChatFile&)>;
  FileChips(QList<ChatFile> files, Remove onRemove, QWidget* parent = nullptr);

  // The badge shown for a file without a picture: its extension, at most four letters.
  static QString badge(const QString& name);
  // The size under the name; a cut text says only its beginning goes.
  static QString sizeText(const ChatFile& file);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

private:
  QList<ChatFile> files_;
};
