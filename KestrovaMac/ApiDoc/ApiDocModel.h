#pragma once
// The API document of a diagram as the reference page sees it, decoded from the core's
// "apiDocModel" answer; the line map ("apiDocLines") that ties operations and schemas to the
// lines of the YAML text; the pane's layouts and the colour of an HTTP method. Decoding is strict:
// one missing or mistyped required field anywhere fails the whole document.
#include <QByteArray>
#include <QColor>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

struct ApiDocRead;

struct ApiDocModel {
  struct Property {
    QString name;
    QString type;
    bool required = false;
    std::optional<QString> description;
    bool operator==(const Property&) const = default;
  };
  struct Schema {
    QString name;
    std::optional<QString> description;
    QList<Property> props;
    QStringList operations;
    bool operator==(const Schema&) const = default;
  };
  struct Param {
    QString name;
    QString in;
    bool required = false;
    QString type;
    std::optional<QString> description;
    bool operator==(const Param&) const = default;
  };
  struct Request {
    QString type;
    bool required = false;
    std::optional<QString> description;
    bool operator==(const Request&) const = default;
  };
  struct Response {
    QString code;
    std::optional<QString> description;
    std::optional<QString> type;
    bool operator==(const Response&) const = default;
  };
  struct Operation {
    QString key;
    QString method;
    QString path;
    std::optional<QString> operationId;
    std::optional<QString> summary;
    std::optional<QString> description;
    bool deprecated = false;
    QList<Param> params;
    std::optional<Request> request;
    QList<Response> responses;
    bool operator==(const Operation&) const = default;
  };
  struct Group {
    QString name;
    QList<Operation> operations;
    bool operator==(const Group&) const = default;
  };

  QString title;
  std::optional<QString> version;
  QString spec;
  std::optional<QString> description;
  QList<Group> groups;
  QList<Schema> schemas;
  qint64 operationCount = 0;
  bool operator==(const ApiDocModel&) const = default;

  // The core's answer: the model, or the core's error text, or neither; never throws.
  static ApiDocRead read(const std::optional<QByteArray>& answer);
};

struct ApiDocRead {
  std::optional<ApiDocModel> model;
  std::optional<QString> error;
};

struct ApiDocLine {
  QString key;
  qint64 from = 0;
  qint64 to = 0;
  std::optional<qint64> via;
  bool operator==(const ApiDocLine&) const = default;

  // The key of the first range holding the line, else of the first entry whose extra line it is
  // (named apart from the field `key`, which C++ will not let a function share).
  static std::optional<QString> keyAt(const QList<ApiDocLine>& lines, qint64 line);
  // The whole answer as a map; none when any entry does not decode.
  static std::optional<QList<ApiDocLine>> decode(const QByteArray& answer);
};

enum class ApiDocLayout { editor, split, viewer };

namespace ApiDocLayouts {
QString raw(ApiDocLayout layout);
std::optional<ApiDocLayout> fromRaw(const QString& raw);
QList<ApiDocLayout> all();
} // namespace ApiDocLayouts

namespace ApiMethodColor {
QColor of(const QString& method);
} // namespace ApiMethodColor
