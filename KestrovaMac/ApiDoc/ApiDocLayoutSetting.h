#pragma once
// The API document pane's layout, one choice for the whole application: kept in QSettings under
// "kestrova.apiDoc.layout", and announced by one shared object so that every open pane follows a
// change made in any window.
#include "ApiDoc/ApiDocModel.h"

#include <QObject>

class ApiDocLayoutSetting : public QObject {
  Q_OBJECT
public:
  static constexpr const char* key = "kestrova.apiDoc.layout";
  static ApiDocLayoutSetting& shared();

  // "editor" and "viewer" as they stand; nothing stored, "split" or any other text: split.
  static ApiDocLayout fromStored(const QString& raw);

  ApiDocLayout layout() const;
  // Stores the layout's raw value; announces it when the stored layout changed.
  void set(ApiDocLayout layout);

signals:
  void changed();

private:
  using QObject::QObject;
};
