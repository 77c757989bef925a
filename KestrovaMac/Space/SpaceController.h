#pragma once
// The model behind a window's 3D view: the mode, the centre table and its history, the depth,
// the floors, the table search, the counts, the hover tip and the display settings. It asks the
// core's "space" group for scenes, drops answers a newer request overtook (the generation rule),
// hands the rest to the engine, and turns the engine's clicks, hovers and keys into navigation.
#include "Space/SpaceEngine.h"
#include "Space/SpaceRecords.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointF>

#include <functional>
#include <memory>
#include <optional>

class AppModel;
class SpaceCardArtPool;

class SpaceController : public QObject {
  Q_OBJECT
public:
  enum class Mode { carousel, layers };
  struct Counts {
    int cards = 0, links = 0, layers = 0, routes = 0;
    bool operator==(const Counts&) const = default;
  };
  struct Tip {
    QString text, sub;
    QPointF at;
    bool operator==(const Tip&) const = default;
  };

  explicit SpaceController(AppModel& model, QObject* parent = nullptr);

  AppModel& model() const { return model_; }
  const std::optional<QString>& diagramId() const { return diagramId_; }
  Mode mode() const { return mode_; }
  void setMode(Mode value);
  const std::optional<QString>& focus() const { return focus_; }
  const QList<QString>& history() const { return history_; }
  int depth() const { return depth_; }
  void setDepth(int value);
  bool spin() const { return spin_; }
  void setSpin(bool value);
  const QString& scope() const { return scope_; }
  void setScope(const QString& value);
  const std::optional<QString>& lit() const { return lit_; }
  std::optional<int> floor() const { return floor_; }
  const QList<Space::Floor>& floors() const { return floors_; }
  const QList<Space::Table>& tables() const { return tables_; }
  Counts counts() const { return counts_; }
  const QString& query() const { return query_; }
  void setQuery(const QString& value);
  const std::optional<Tip>& tip() const { return tip_; }
  bool ready() const { return ready_; }
  bool glass() const { return glass_; }
  void setGlass(bool value);
  double glassOpacity() const { return glassOpacity_; }
  void setGlassOpacity(double value);
  double lineWidth() const { return lineWidth_; }
  void setLineWidth(double value);
  const std::optional<QString>& lineColor() const { return lineColor_; }
  void setLineColor(const std::optional<QString>& value);
  bool floorNames() const { return floorNames_; }
  void setFloorNames(bool value);
  int generation() const { return generation_; }

  // The stored settings read as the view uses them (out of range: the defaults).
  struct Settings {
    bool glass = false;
    double glassOpacity = 0.5, lineWidth = 1;
    std::optional<QString> lineColor;
    bool floorNames = true;
  };
  static Settings readSettings();

  // Seconds of a steady clock; tests set their own.
  std::function<double()> clock;

  QCoro::Task<void> start();
  QCoro::Task<void> rebuild(bool recentre);
  void attach(std::shared_ptr<SpaceEngine> engine);
  SpaceEngine* engine() const { return engine_.lock().get(); }

  void click(const std::optional<SpaceEngine::Hit>& hit);
  void doubleClick(const std::optional<SpaceEngine::Hit>& hit);
  void hover(const std::optional<SpaceEngine::Hit>& hit, QPointF at);
  // A key pressed in the stage; true when handled.
  bool key(int key, Qt::KeyboardModifiers modifiers);

  void goFocus(const QString& id);
  void back();
  void choose(const QString& text);
  void setLit(const std::optional<QString>& id);
  void setFloor(std::optional<int> index);
  void floorUp();
  void floorDown();
  void recentre();
  QCoro::Task<void> showIn2D(QString table);
  void themeChanged();
  void commentsChanged();

signals:
  // Any observed field changed.
  void changed();
  // A scene was applied to the engine (the stage redraws).
  void sceneApplied();
  // A card picture of the scene shown arrived in the engine's textures (the stage redraws).
  void pictureArrived();

private:
  QCoro::Task<std::optional<Space::Cards>> cards(QList<QString> ids);
  void rebuildLater(bool recentre);
  template <class T>
  void assign(T& field, const T& value) {
    if (field == value) return;
    field = value;
    emit changed();
  }
  bool darkNow() const;

  AppModel& model_;
  std::weak_ptr<SpaceEngine> engine_;
  std::optional<QString> diagramId_;
  Mode mode_ = Mode::carousel;
  std::optional<QString> focus_;
  QList<QString> history_;
  int depth_ = 2;
  bool spin_ = true;
  QString scope_ = QStringLiteral("related");
  std::optional<QString> lit_;
  std::optional<int> floor_;
  QList<Space::Floor> floors_;
  QList<Space::Table> tables_;
  Counts counts_;
  QString query_;
  std::optional<Tip> tip_;
  bool ready_ = false;
  QHash<QString, Space::Card> cardInfo_;
  bool glass_ = false;
  double glassOpacity_ = 0.5;
  double lineWidth_ = 1;
  std::optional<QString> lineColor_;
  bool floorNames_ = true;
  int generation_ = 0;
  bool pendingRecentre_ = false;
  SpaceCardArtPool* pictures_ = nullptr; // the engine's card pictures, drawn off this thread
};
