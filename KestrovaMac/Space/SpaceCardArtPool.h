#pragma once
// Card pictures drawn on a small thread pool instead of the GUI thread. A picture comes back on
// the thread that asked, through the callback given with the ask; a key already in work is not
// drawn twice. Dropping the pool drops the answers of the pictures still in work.
#include "Space/SpaceCardArt.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

template <typename T>
class QFutureWatcher;

class SpaceCardArtPool : public QObject {
  Q_OBJECT
public:
  struct Ask {
    QString key;
    Space::Card card;
    int rows = 0;
    SpaceCardArt::Look look;
    std::optional<QSizeF> box;
    double density = 3;
  };
  // Called with the key and the picture (null when none could be made).
  using Done = std::function<void(const QString& key, const QImage& picture)>;

  explicit SpaceCardArtPool(Done done, QObject* parent = nullptr);
  ~SpaceCardArtPool() override;

  void ask(Ask ask);
  // Pictures asked for and not yet handed back.
  int inWork() const { return int(working_.size()); }

private:
  Done done_;
  QHash<QString, QFutureWatcher<QImage>*> working_;
};
