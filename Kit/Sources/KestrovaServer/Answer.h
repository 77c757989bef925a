#pragma once
// The raw reply of one request. For a sealed reply, body is the opened plaintext and type the
// value of x-kestrova-type; otherwise body as received and type the content type.
#include <QByteArray>
#include <QHash>
#include <QString>

struct Answer {
  int status = 0;
  QByteArray body;
  QString type;
  // Every header, the name lower-cased; of two names differing only in case the later wins.
  QHash<QString, QString> headers;
};
