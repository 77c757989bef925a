// The descriptions of the open project's diagrams: which diagrams have one, the pane beside the
// diagram and the separate description window. Reading, parsing, comparing and storing the texts
// is the docs subsystem's work (Docs/AppModelDocTexts.cpp).
#include "Window/AppModel.h"


#include "KestrovaServer/Words.h"

#include <QScreen>

// Tracks which diagrams have a description and switches between the pane and the description
// window. refreshDocs runs after each applied change, called from changed(). openDocWindow keeps
// at most one window, hides the pane when it makes one, and relies on the widget's destruction to
// reach docWindowClosed, which resets the window's state. toggleDoc looks at the window first,
// then the pane, and openDiagramNamed turns a name into a diagram switch.
QCoro::Task<void> AppModel::refreshDocs() {
  QPointer<AppModel> self(this);
  QSet<QString> ids;
  if (opened_ && engine_) {
    const auto engine = engine_;
    try {
      auto listing = engine->group(QStringLiteral("docs"), QStringLiteral("list"));
      const auto text = co_await listing;
      // Parsing without exceptions turns malformed text into a discarded value, which fails the
      // array test below.
      const auto parsed = text ? nlohmann::json::parse(text->toStdString(), nullptr, false) : nlohmann::json();
      // All or nothing: ["d1", 7] yields no ids at all, not just d1.
      if (parsed.is_array() && std::all_of(parsed.begin(), parsed.end(), [](const auto& v) { return v.is_string(); }))
        for (const auto& v : parsed) ids.insert(QString::fromStdString(v.template get<std::string>()));
    } catch (...) {
    }
    if (!self) co_return;
  }
  if (ids != docIds_) {
    docIds_ = std::move(ids);
    emit docIdsChanged();
  }
  // Raised even when the ids are unchanged, since a description's text can change while the set
  // stays the same.
  ++docTick_;
  emit docTickChanged();
}

void AppModel::setDocShown(bool value) {
  if (docShown_ == value) return;
  docShown_ = value;
  emit docShownChanged();
}

void AppModel::setDocWindowPin(std::optional<QString> value) {
  if (docWindowPin_ == value) return;
  docWindowPin_ = std::move(value);
  emit docWindowPinChanged();
}

void AppModel::setDocWindowShown(bool value) {
  if (docWindowShown_ == value) return;
  docWindowShown_ = value;
  emit docWindowShownChanged();
}

// With the pane open on A, asking for B moves to B and keeps the pane; asking for A, or giving no
// id, closes it. With the window open, the pane is left alone.
void AppModel::toggleDoc(std::optional<QString> id) {
  const std::optional<QString> target = id ? id : diagramId_;
  const bool moves = target && target != diagramId_;
  if (docWindowShown_) {
    if (moves) setDiagramId(target);
    setDocWindowPin(std::nullopt);
    return;
  }
  if (docShown_) {
    if (moves) setDiagramId(target);
    else setDocShown(false);
    return;
  }
  if (moves) setDiagramId(target);
  setDocShown(true);
}

void AppModel::openDocWindow() {
  if (docWindow_) {
    docWindow_->show();
    docWindow_->raise();
    docWindow_->activateWindow();
    return;
  }
  if (!docWindowMaker) return;
  QWidget* w = docWindowMaker(*this);
  if (!w) return;
  // Closing must destroy the widget: a merely hidden one would never emit destroyed, and
  // docWindowShown_ would stay true.
  w->setAttribute(Qt::WA_DeleteOnClose);
  w->setWindowTitle(L(QStringLiteral("설명서")));
  w->resize(560, 820);
  // Beside the project window, sharing its top edge and pulled back inside the screen. A Wayland
  // compositor places top-level windows itself and ignores this.
  if (window && window->screen()) {
    const QRect frame = window->frameGeometry();
    const QRect screen = window->screen()->availableGeometry();
    // QRect::right() is one less than the true edge, hence the + 1. A frame ending at x 1100 asks
    // for 1112; on a screen 1440 wide starting at 0 the limit is 880, so the window overlaps the
    // project window instead.
    w->move(std::min(frame.right() + 1 + 12, screen.right() + 1 - 560), frame.top());
  }
  QPointer<AppModel> self(this);
  connect(w, &QObject::destroyed, this, [self] {
    if (self) self->docWindowClosed();
  });
  docWindow_ = w;
  setDocWindowShown(true);
  setDocShown(false);
  w->show();
  w->raise();
  w->activateWindow();
}

// The pane hidden by openDocWindow does not come back here.
void AppModel::docWindowClosed() {
  docWindow_.clear();
  setDocWindowShown(false);
  setDocWindowPin(std::nullopt);
}

bool AppModel::openDiagramNamed(const QString& name) {
  // White space other than line breaks is trimmed from both ends.
  qsizetype from = 0, to = name.size();
  const auto blank = [&](QChar c) { return c.isSpace() && c != QLatin1Char('\n') && c != QLatin1Char('\r'); };
  while (from < to && blank(name[from])) ++from;
  while (to > from && blank(name[to - 1])) --to;
  const QString wanted = name.mid(from, to - from);
  const QList<CoreEngine::DiagramInfo> none;
  const auto& diagrams = opened_ ? opened_->diagrams : none;
  // Exact matches go first, so "order" finds its own diagram even when "Order" is listed earlier.
  // The looser pass below takes the first match in list order.
  for (const auto& d : diagrams)
    if (d.name == wanted) {
      setDiagramId(d.id);
      return true;
    }
  for (const auto& d : diagrams)
    if (d.name.compare(wanted, Qt::CaseInsensitive) == 0 || QString::localeAwareCompare(d.name.toLower(), wanted.toLower()) == 0) {
      setDiagramId(d.id);
      return true;
    }
  setError(L(QStringLiteral("이 프로젝트에 「{0}」 다이어그램이 없습니다"), wanted));
  return false;
}
