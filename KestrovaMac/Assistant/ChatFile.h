#pragma once
// One attachment of a question to the assistant: a picture, sent as Base64 data with its type and
// made smaller first when it is large, or a text file, sent as its text and cut when very long.
// Every refusal carries a sentence naming the file, for the composer's notice line.
#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QImage>
#include <QSet>
#include <QString>
#include <QUuid>

#include <optional>
#include <stdexcept>
#include <variant>

struct ChatFile {
  QUuid id = QUuid::createUuid();
  QString name;
  QString kind; // "image" or "text"
  std::optional<QString> text;
  std::optional<QString> mime;
  std::optional<QByteArray> data; // Base64; none for a text and for a picture read back from a saved chat
  qint64 size = 0;                // of the original file or picture data
  bool cut = false;
  QImage thumbnail; // what chips show; null when none could be made
  std::optional<QByteArray> thumb; // Base64 of a small JPEG preview

  class Refused : public std::runtime_error {
  public:
    explicit Refused(QString description);
    QString description;
  };
  // What one offered file or picture came to: the attachment or the refusal's sentence.
  using Result = std::variant<ChatFile, QString>;

  static constexpr qint64 largestFile = 32 * 1024 * 1024; // never read into memory beyond this
  static constexpr qsizetype zeroProbe = 8000;
  static constexpr qsizetype textKept = 200000;
  static constexpr qint64 plainBytes = 3145728;
  static constexpr int plainSide = 1600;
  static constexpr int reducedSide = 1600;
  static constexpr int reducedQuality = 85;
  static constexpr int previewSide = 160;
  static constexpr int previewQuality = 70;
  static constexpr qsizetype previewBytes = 40960;
  static constexpr int thumbnailSide = 160;

  static const QSet<QString>& textExtensions();

  // Reads a file; throws Refused.
  static ChatFile read(const QString& path);
  // The same as read(), the refusal kept as its sentence.
  static Result tryRead(const QString& path);
  // A picture attachment from picture bytes; throws Refused.
  static ChatFile picture(const QByteArray& bytes, const QString& name);
  static Result tryPicture(const QByteArray& bytes, const QString& name);
  // The attachment's part of a chat message, or none when a picture goes without its data.
  std::optional<nlohmann::json> wire(bool picture) const;
  // One attachment object of a saved chat; never fails.
  static ChatFile fromHistory(const nlohmann::json& saved);
  static QString sizeWords(qint64 bytes);
  // Base64 of a small JPEG of the picture, or none when it can't be made small enough.
  static std::optional<QByteArray> preview(const QImage& picture);
};
