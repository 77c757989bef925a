/*
 * Turns each change of the view's state into a reload from the core: a setter stores the value,
 * emits changed() and starts rebuild(), which asks for the scene, then for its cards, and applies
 * both to the engine. Opacity, line style and floor names skip that trip and go straight to the
 * engine. rebuild() does nothing until start() has set ready_ and attach() has supplied an engine;
 * whichever of the two comes last brings the first scene. The coroutines can outlive the object,
 * so each holds a QPointer to it and checks that after a wait before touching members.
 */
#include "Space/SpaceController.h"

#include "Space/SpaceCardArtPool.h"

#include "Bridge/CoreEngine.h"
#include "Window/AppModel.h"
#include "Window/WindowAccount.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPalette>
#include <QPointer>
#include <QSettings>

namespace {

const QString kGlass = QStringLiteral("kestrova.3d.glass");
const QString kGlassOpacity = QStringLiteral("kestrova.3d.glassOpacity");
const QString kLineWidth = QStringLiteral("kestrova.3d.lineWidth");
const QString kLineColor = QStringLiteral("kestrova.3d.lineColor");
const QString kFloorNames = QStringLiteral("kestrova.3d.floorNames");
const QString kSpace = QStringLiteral("space");

// The timer starts on the first call, so the values count from then and only differences between
// them mean anything.
double steadySeconds() {
  static QElapsedTimer timer = [] {
    QElapsedTimer t;
    t.start();
    return t;
  }();
  return double(timer.nsecsElapsed()) / 1e9;
}

// Directions from the target towards the eye; their length doesn't matter, since fitView()
// normalises them. One floor is seen more steeply (height 1.0 against about 0.62 sideways) than
// all floors together (1.05 against about 1.19).
const QVector3D kCarouselDirection(0, 0.42f, 1), kOverviewDirection(0.55f, 1.05f, 1.05f), kFloorDirection(0.15f, 1.0f, 0.6f);

} // namespace

SpaceController::Settings SpaceController::readSettings() {
  const QSettings s;
  Settings out;
  const QVariant glass = s.value(kGlass);
  // Depending on the settings backend a stored flag comes back as a bool or as text, so both are
  // read. A missing value counts as false.
  out.glass = glass.typeId() == QMetaType::Bool ? glass.toBool() : glass.toString() == u"true";
  bool ok = false;
  const double opacity = s.value(kGlassOpacity).toDouble(&ok);
  // A missing, unreadable or out-of-range number becomes the default and isn't clamped: a stored
  // 1.4 gives 0.5, not 1.
  out.glassOpacity = ok && opacity >= 0.1 && opacity <= 1 ? opacity : 0.5;
  const double width = s.value(kLineWidth).toDouble(&ok);
  out.lineWidth = ok && width >= 1 && width <= 6 ? width : 1;
  const QString color = s.value(kLineColor).toString();
  if (Space::cssColor(color)) out.lineColor = color;
  const QVariant names = s.value(kFloorNames);
  // The text test is the reverse of the one for glass: only "false" turns the names off, so a
  // missing value leaves them on.
  out.floorNames = names.typeId() == QMetaType::Bool ? names.toBool()
                   : names.toString() == u"false" ? false
                                                  : true;
  return out;
}

SpaceController::SpaceController(AppModel& model, QObject* parent)
    : QObject(parent), clock(steadySeconds), model_(model), diagramId_(model.diagramId()) {
  const Settings s = readSettings();
  glass_ = s.glass;
  glassOpacity_ = s.glassOpacity;
  lineWidth_ = s.lineWidth;
  lineColor_ = s.lineColor;
  floorNames_ = s.floorNames;
  // A picture reaches the engine only while the scene shown still uses it.
  pictures_ = new SpaceCardArtPool(
      [this](const QString& key, const QImage& picture) {
        if (auto* e = engine(); e && e->pictureMade(key, picture)) emit pictureArrived();
      },
      this);
}

void SpaceController::rebuildLater(bool recentre) {
  // A QCoro task starts running at once and goes on after its handle is dropped, so nobody has to
  // wait for it here.
  auto task = rebuild(recentre);
  Q_UNUSED(task);
}

void SpaceController::setMode(Mode value) {
  if (value == mode_) return;
  mode_ = value;
  emit changed();
  rebuildLater(true);
}

void SpaceController::setDepth(int value) {
  if (value == depth_) return;
  depth_ = value;
  emit changed();
  rebuildLater(false);
}

void SpaceController::setSpin(bool value) {
  assign(spin_, value);
  // Only the carousel turns. In layers mode the wish stays in spin_, and rebuild() hands it to the
  // engine with the next carousel.
  if (auto* e = engine()) e->autoRotate = mode_ == Mode::carousel && spin_;
}

void SpaceController::setScope(const QString& value) {
  if (value == scope_) return;
  scope_ = value;
  emit changed();
  rebuildLater(true);
}

void SpaceController::setQuery(const QString& value) { assign(query_, value); }

void SpaceController::setGlass(bool value) {
  assign(glass_, value);
  QSettings().setValue(kGlass, value);
  if (auto* e = engine()) e->glass = value;
  // Card pictures are asked for with the glass flag in their look, so this setting needs a rebuild
  // where the ones below only need a redraw.
  rebuildLater(false);
}

void SpaceController::setGlassOpacity(double value) {
  assign(glassOpacity_, value);
  QSettings().setValue(kGlassOpacity, value);
  if (auto* e = engine()) e->setGlassOpacity(float(value));
  emit sceneApplied();
}

void SpaceController::setLineWidth(double value) {
  assign(lineWidth_, value);
  QSettings().setValue(kLineWidth, value);
  // Width and colour go to the engine as a pair, so the one that didn't change has to be passed
  // again.
  if (auto* e = engine()) e->setLineStyle(float(lineWidth_), lineColor_ ? Space::cssColor(*lineColor_) : std::nullopt);
  emit sceneApplied();
}

void SpaceController::setLineColor(const std::optional<QString>& value) {
  assign(lineColor_, value);
  QSettings().setValue(kLineColor, value.value_or(QString()));
  if (auto* e = engine()) e->setLineStyle(float(lineWidth_), lineColor_ ? Space::cssColor(*lineColor_) : std::nullopt);
  emit sceneApplied();
}

void SpaceController::setFloorNames(bool value) {
  assign(floorNames_, value);
  QSettings().setValue(kFloorNames, value);
  if (auto* e = engine()) e->setNamesShown(value);
  emit sceneApplied();
}

bool SpaceController::darkNow() const {
  // A scheme set in the model wins; without one, the lightness of the palette's window colour
  // decides.
  if (const auto scheme = model_.colorScheme()) return *scheme == u"dark";
  return QApplication::palette().color(QPalette::Window).lightnessF() < 0.5;
}

QCoro::Task<void> SpaceController::start() {
  QPointer<SpaceController> self(this);
  const std::shared_ptr<CoreEngine> core = model_.engine();
  if (!core) co_return;
  // A selected shape takes precedence over an inspected node as the hint for the centre table.
  const std::optional<QString> hint = model_.selectedShape() ? model_.selectedShape() : model_.inspectedNode();
  try {
    auto asking = core->group(kSpace, QStringLiteral("start"), {diagramId_, hint});
    const auto answer = co_await asking;
    if (!self) co_return;
    if (const auto s = Space::decodeAnswer<Space::Start>(answer)) {
      assign(focus_, s->focus);
      // Any answer other than 1 becomes 2, so a 0 or a 3 can't get into depth_ from here.
      assign(depth_, s->depth == 1 ? 1 : 2);
    }
  } catch (const CoreEngine::Failure&) {
  }
  // A failed or unreadable answer doesn't stop the opening: focus_ stays as it was and the table
  // list is still asked for. The check is repeated because a failure skips the one inside the try
  // block.
  if (!self) co_return;
  try {
    auto asking = core->group(kSpace, QStringLiteral("tables"));
    const auto answer = co_await asking;
    if (!self) co_return;
    if (answer) {
      try {
        // Parsing can throw on malformed text; the search list then stays as it was and the view
        // still opens.
        tables_ = Space::decodeTables(CoreRecord::parse(*answer));
        emit changed();
      } catch (const std::exception&) {
      }
    }
  } catch (const CoreEngine::Failure&) {
  }
  if (!self) co_return;
  // Opens the gate in rebuild(), and does so even when both requests failed.
  ready_ = true;
  emit changed();
  co_await rebuild(true);
}

// Fetches the contents of the given cards and also keeps them in cardInfo_, where hover() finds
// its tips. The answer is nullopt when there is no core, the request fails or the controller is
// gone. The ids are taken by value so that they live in the coroutine's own frame.
QCoro::Task<std::optional<Space::Cards>> SpaceController::cards(QList<QString> ids) {
  QPointer<SpaceController> self(this);
  const std::shared_ptr<CoreEngine> core = model_.engine();
  if (!core) co_return std::nullopt;
  nlohmann::json list = nlohmann::json::array();
  for (const QString& id : ids) list.push_back(id.toStdString());
  std::optional<QByteArray> answer;
  try {
    auto asking = core->group(kSpace, QStringLiteral("cards"),
                              {QString::fromStdString(list.dump()), model_.account().comments()});
    answer = co_await asking;
  } catch (const CoreEngine::Failure&) {
    co_return std::nullopt;
  }
  if (!self) co_return std::nullopt;
  auto decoded = Space::decodeAnswer<Space::Cards>(answer);
  if (decoded)
    for (auto it = decoded->cards.cbegin(); it != decoded->cards.cend(); ++it) cardInfo_.insert(it.key(), it.value());
  co_return decoded;
}

// Loads the scene of the current mode and then its cards, and shows them together. Calls may
// overlap, so each takes a number and only the newest may apply its answer: with 4 and 5 both
// waiting, 4 is dropped even if it comes back last.
QCoro::Task<void> SpaceController::rebuild(bool recentre) {
  QPointer<SpaceController> self(this);
  const std::shared_ptr<CoreEngine> core = model_.engine();
  if (!ready_ || !core || !engine()) co_return;
  const int mine = ++generation_;
  // A wish to recentre outlives the request that carried it. If rebuild(true) is overtaken by
  // rebuild(false), the second finds the flag still set and recentres; only an applied scene
  // clears it.
  const bool effective = recentre || pendingRecentre_;
  pendingRecentre_ = effective;
  engine()->setDark(darkNow());
  const Mode mode = mode_;
  std::optional<Space::Carousel> carousel;
  std::optional<Space::Layers> layers;
  QList<QString> ids;
  try {
    if (mode == Mode::carousel) {
      if (!focus_) co_return;
      auto asking = core->group(kSpace, QStringLiteral("carousel"), {*focus_, depth_});
      const auto answer = co_await asking;
      if (!self) co_return;
      carousel = Space::decodeAnswer<Space::Carousel>(answer);
      if (!carousel) co_return;
      for (const Space::Placed& p : carousel->placed) ids.push_back(p.id);
    } else {
      auto asking = core->group(kSpace, QStringLiteral("layers"), {diagramId_, scope_});
      const auto answer = co_await asking;
      if (!self) co_return;
      layers = Space::decodeAnswer<Space::Layers>(answer);
      if (!layers) co_return;
      // The same table can stand on several floors, so its id may repeat among the placed cards;
      // its contents are asked for once.
      QSet<QString> seen;
      for (const Space::Placed& p : layers->placed)
        if (!seen.contains(p.id)) {
          seen.insert(p.id);
          ids.push_back(p.id);
        }
    }
  } catch (const CoreEngine::Failure&) {
    co_return;
  }
  auto fetching = cards(ids);
  const auto got = co_await fetching;
  // Checked before the scene, the counts and the floors are touched, so an overtaken request
  // leaves them alone.
  if (!self || !got || generation_ != mine) co_return;
  // Fetched again after the waits, because the controller holds the engine weakly and it may be
  // gone by now.
  SpaceEngine* e = engine();
  if (!e) co_return;
  pendingRecentre_ = false;
  const bool comments = model_.account().comments();
  const double now = clock();
  if (carousel) {
    e->showCarousel(*carousel, *got, comments, effective, now);
    assign(counts_, Counts{int(carousel->placed.size()), int(carousel->links.size()), 0, 0});
    e->autoRotate = spin_;
    e->flyZoom = false;
  } else {
    QList<QString> before, after;
    for (const Space::Floor& f : floors_) before.push_back(f.diagram);
    for (const Space::Floor& f : layers->floors) after.push_back(f.diagram);
    // The floors are compared by diagram and in order. A reload that keeps them, such as one that
    // lights a table, doesn't ask for recentring.
    const bool floorsChanged = effective || before != after;
    floors_ = layers->floors;
    // floor_ is an index, which could mean another floor once the list has changed.
    if (floorsChanged) floor_.reset();
    e->showLayers(*layers, *got, comments, lit_, floorsChanged, now);
    e->applyFloor(floor_);
    assign(counts_, Counts{int(layers->placed.size()), int(layers->links.size()), int(layers->floors.size()),
                           int(layers->routes.size())});
    e->autoRotate = false;
    e->flyZoom = true;
    // floors_ and floor_ were set without assign(), so the signal has to be sent by hand.
    emit changed();
  }
  emit sceneApplied();
}

// Only a weak reference is kept, so the caller must keep the engine alive. The stored settings are
// pushed first, as the engine starts with its own defaults. The callbacks go through a QPointer
// because the engine may outlive this controller.
void SpaceController::attach(std::shared_ptr<SpaceEngine> engine) {
  engine_ = engine;
  engine->glass = glass_;
  engine->setGlassOpacity(float(glassOpacity_));
  engine->setLineStyle(float(lineWidth_), lineColor_ ? Space::cssColor(*lineColor_) : std::nullopt);
  engine->setNamesShown(floorNames_);
  QPointer<SpaceController> self(this);
  engine->cardArtLater = [self](SpaceEngine::ArtAsk a) {
    if (self)
      self->pictures_->ask({std::move(a.key), std::move(a.card), a.rows, {std::move(a.accent), a.glass, a.dark},
                            a.box, a.density});
  };
  engine->onClick = [self](std::optional<SpaceEngine::Hit> hit) {
    if (self) self->click(hit);
  };
  engine->onDouble = [self](std::optional<SpaceEngine::Hit> hit) {
    if (self) self->doubleClick(hit);
  };
  engine->onHover = [self](std::optional<SpaceEngine::Hit> hit, QPointF at) {
    if (self) self->hover(hit, at);
  };
  // If start() is already done, nothing else would ask for this engine's first scene.
  if (ready_) rebuildLater(true);
}

void SpaceController::click(const std::optional<SpaceEngine::Hit>& hit) {
  if (!hit) return;
  if (hit->floor) {
    setFloor(*hit->floor);
  } else if (hit->id) {
    // Layer cards are keyed "table@floor": the table is before the last "@".
    const QString id = mode_ == Mode::layers ? hit->id->left(hit->id->lastIndexOf(u'@')) : *hit->id;
    // A click on the table already lit puts its light out.
    if (mode_ == Mode::layers) setLit(lit_ == id ? std::nullopt : std::optional<QString>(id));
    else goFocus(id);
  }
}

void SpaceController::doubleClick(const std::optional<SpaceEngine::Hit>& hit) {
  if (!hit) return;
  if (hit->diagram) {
    model_.setSpace(false);
    model_.setDiagramId(*hit->diagram);
  } else if (hit->id) {
    // Here the "@" in the key decides, not the mode: "a@b@2" gives "a@b", while a key without "@"
    // is kept whole.
    const QString id = hit->id->contains(u'@') ? hit->id->left(hit->id->lastIndexOf(u'@')) : *hit->id;
    auto task = showIn2D(id);
    Q_UNUSED(task);
  }
}

void SpaceController::hover(const std::optional<SpaceEngine::Hit>& hit, QPointF at) {
  if (hit && hit->id) {
    const QString id = hit->id->contains(u'@') ? hit->id->left(hit->id->lastIndexOf(u'@')) : *hit->id;
    const auto it = cardInfo_.constFind(id);
    if (it != cardInfo_.constEnd()) {
      // The pointer's place is part of the tip, so a move within the same card also emits
      // changed().
      assign(tip_, std::optional<Tip>(Tip{it->name, it->tip, at}));
      return;
    }
  }
  if (tip_) assign(tip_, std::optional<Tip>());
}

bool SpaceController::key(int key, Qt::KeyboardModifiers modifiers) {
  // Shift is let through, while Ctrl, Alt and Meta combinations are left to others.
  if (key == Qt::Key_R && !(modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
    recentre();
    return true;
  }
  if (key == Qt::Key_Escape) {
    model_.setSpace(false);
    return true;
  }
  // The floor keys need floors to step through; false tells the caller that the key wasn't used.
  if (mode_ != Mode::layers || floors_.isEmpty()) return false;
  switch (key) {
  case Qt::Key_Home: setFloor(std::nullopt); return true;
  case Qt::Key_PageUp:
  case Qt::Key_Up: floorUp(); return true;
  case Qt::Key_End: setFloor(int(floors_.size()) - 1); return true;
  case Qt::Key_PageDown:
  case Qt::Key_Down: floorDown(); return true;
  default: return false;
  }
}

void SpaceController::goFocus(const QString& id) {
  if (focus_ == id) return;
  if (focus_) {
    history_.push_back(*focus_);
    while (history_.size() > 30) history_.removeFirst();
  }
  focus_ = id;
  emit changed();
  // setMode() starts a rebuild itself, with recentring, so a second one here would only overtake
  // it.
  if (mode_ == Mode::layers) setMode(Mode::carousel);
  else rebuildLater(false);
}

void SpaceController::back() {
  if (history_.isEmpty()) return;
  // The table being left isn't recorded, so there is no step forward again.
  focus_ = history_.takeLast();
  emit changed();
  rebuildLater(false);
}

void SpaceController::choose(const QString& text) {
  // Only the text before the first dash separator counts: "Orders — sales" looks for "orders". An
  // exact name wins over a partial match in a name or comment, so "order" finds that table even
  // when "order_items" comes earlier in the list.
  const QString key = text.section(QStringLiteral(" — "), 0, 0).trimmed().toLower();
  if (key.isEmpty()) return;
  const Space::Table* found = nullptr;
  for (const Space::Table& t : tables_)
    if (t.name.toLower() == key) {
      found = &t;
      break;
    }
  if (!found)
    for (const Space::Table& t : tables_)
      if (t.name.toLower().contains(key) || t.comment.toLower().contains(key)) {
        found = &t;
        break;
      }
  if (!found) return;
  const QString id = found->id;
  goFocus(id);
  setQuery(QString());
}

void SpaceController::setLit(const std::optional<QString>& id) {
  assign(lit_, id);
  // The lit table reaches the engine only through showLayers(), so a rebuild is needed.
  rebuildLater(false);
}

void SpaceController::setFloor(std::optional<int> index) {
  SpaceEngine* e = engine();
  if (!e || mode_ != Mode::layers || e->floors().empty()) return;
  // An index past the end becomes the last floor: with three floors, 7 becomes 2. No index means
  // all floors.
  if (index) index = std::min(*index, int(e->floors().size()) - 1);
  assign(floor_, index);
  e->applyFloor(index);
  e->glideTo(index ? e->floorView(*index, kFloorDirection) : e->overview(kOverviewDirection), clock());
  emit sceneApplied();
}

void SpaceController::floorUp() {
  // All floors together come before index 0, so stepping up goes 2, 1, 0, all; floorDown() runs
  // the other way and stops at the last floor.
  if (!floor_ || *floor_ == 0) setFloor(std::nullopt);
  else setFloor(*floor_ - 1);
}

void SpaceController::floorDown() {
  if (!floor_) setFloor(0);
  else setFloor(std::min(*floor_ + 1, int(floors_.size()) - 1));
}

void SpaceController::recentre() {
  SpaceEngine* e = engine();
  if (!e) return;
  // Keeps the side the user looks from; only the distance and the target are fitted anew.
  const QVector3D direction = e->viewDirection();
  if (mode_ == Mode::layers) {
    // floorView() reads an entry of the floor list, so there must be at least one.
    if (e->floors().empty()) return;
    e->glideTo(floor_ ? e->floorView(*floor_, direction) : e->overview(direction), clock());
  } else {
    if (e->cards().empty()) return;
    e->glideTo(e->carouselView(direction), clock());
  }
  emit sceneApplied();
}

// The table is taken by value because the caller's string is gone by the time the answer arrives.
QCoro::Task<void> SpaceController::showIn2D(QString table) {
  QPointer<SpaceController> self(this);
  const std::shared_ptr<CoreEngine> core = model_.engine();
  if (!core) co_return;
  std::optional<QByteArray> answer;
  try {
    auto asking = core->group(kSpace, QStringLiteral("shapeOf"), {diagramId_, table});
    answer = co_await asking;
  } catch (const CoreEngine::Failure&) {
    co_return;
  }
  if (!self) co_return;
  const auto ref = Space::decodeAnswer<Space::ShapeRef>(answer);
  if (!ref) co_return;
  AppModel& m = model_;
  m.reveal(ref->diagram, ref->shape);
  m.setSelectedShape(ref->shape);
  m.setInspectedNode(std::nullopt);
}

void SpaceController::themeChanged() {
  // Pictures are drawn for a dark or light look, so cached ones must go before the rebuild asks
  // for new ones.
  if (auto* e = engine()) e->textures().clear();
  rebuildLater(false);
}

void SpaceController::commentsChanged() { themeChanged(); }
