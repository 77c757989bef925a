// The canvas's context menus: the shape menu (partly from the core's answer), the canvas menu and
// the line menu, each built anew for every request from values of that moment.
#include "Canvas/ActionItem.h"
#include "Canvas/DiagramCanvas.h"

#include "KestrovaRender/PreparedScene.h"
#include "KestrovaServer/Words.h"

#include <QContextMenuEvent>
#include <QMenu>

namespace {

// The diagram types that offer the layouts around a central table, both in the canvas menu and in
// the shape menu.
const QStringList tableDiagrams = {QStringLiteral("ERDiagram"), QStringLiteral("ClassDiagram")};
// Serves both as the titles of the operator submenu, shown untranslated, and as the "op" value
// sent, so a changed spelling changes what is sent.
const QStringList fragmentOperators = {"alt", "assert", "break", "consider", "critical", "ignore",
                                       "loop", "neg", "opt", "par", "seq", "strict"};

// The kinds that can be the centre of an arrangement.
const QSet<QString>& arranged() {
  static const QSet<QString> set = {"DBTable", "DBView", "Class", "NOTE", "DBSequence", "DBStoredProcedureContainer",
                                    "DBTriggerContainer", "DBStoredProcedureResultSet", "Interface", "RestResource"};
  return set;
}

// One stacking command: title is the Korean text handed to tr8, how is the word passed to
// DiagramCanvas::order, and key is the shortcut shown beside it.
struct Order {
  const char* title;
  const char* how;
  QKeySequence key;
};

const std::vector<Order>& orders() {
  static const std::vector<Order> list = {
      {"맨 앞으로 가져오기", "front", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_BracketRight)},
      {"앞으로 가져오기", "forward", QKeySequence(Qt::CTRL | Qt::Key_BracketRight)},
      {"뒤로 보내기", "backward", QKeySequence(Qt::CTRL | Qt::Key_BracketLeft)},
      {"맨 뒤로 보내기", "back", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_BracketLeft)}};
  return list;
}

QString tr8(const char* korean) { return L(QString::fromUtf8(korean)); }

JSONValue text(const QString& s) { return JSONValue(s); }

// Shape actions take their arguments as JSONValue and commits take nlohmann::json, hence this
// function and idJson for the same list; both keep the order of the ids.
JSONValue idArray(const QStringList& ids) {
  JSONValue::Array out;
  for (const QString& id : ids) out.emplace_back(id);
  return JSONValue(std::move(out));
}

nlohmann::json idJson(const QStringList& ids) {
  nlohmann::json out = nlohmann::json::array();
  for (const QString& id : ids) out.push_back(id.toStdString());
  return out;
}

// Adds items whose closures reach the canvas weakly: once it is gone they do nothing.
class Items {
public:
  explicit Items(DiagramCanvas* canvas) : canvas_(canvas) {}

  // Every other item-making method here ends in this one. The closure is given the canvas as a
  // parameter, so run should use that reference and not capture the canvas itself, which would
  // bypass the weak pointer.
  ActionItem* add(QMenu* menu, const QString& title, std::function<void(DiagramCanvas&)> run, QKeySequence key = {}) {
    auto* item = new ActionItem(
        title,
        [weak = canvas_, run = std::move(run)] {
          if (DiagramCanvas* c = weak.data()) run(*c);
        },
        menu);
    if (!key.isEmpty()) {
      item->setShortcut(key);
      // Some platforms leave shortcuts out of context menus unless an action asks for them.
      item->setShortcutVisibleInContextMenu(true);
    }
    menu->addAction(item);
    return item;
  }

  // A disabled action serves as a heading: it shows text but cannot be triggered.
  QAction* label(QMenu* menu, const QString& title) {
    QAction* a = menu->addAction(title);
    a->setEnabled(false);
    return a;
  }

  // An item that sends a named action of a shape.
  ActionItem* act(QMenu* menu, const QString& title, const QString& id, const QString& action,
                  JSONValue::Object args = {}, QKeySequence key = {}) {
    // The id, action and arguments are copied into the closure, so the item sends what held when
    // the menu was built, while the callback is looked up when the item is triggered.
    return add(
        menu, title,
        [id, action, args](DiagramCanvas& c) {
          if (c.callbacks.onShapeAction) c.callbacks.onShapeAction(id, action, args);
        },
        key);
  }

  // The position at is passed for the paste verbs, which need a place to put things; the other
  // verbs leave it empty and work on ids alone.
  ActionItem* clip(QMenu* menu, const QString& title, const QString& verb, const QStringList& ids,
                   std::optional<QPointF> at = std::nullopt, QKeySequence key = {}) {
    return add(
        menu, title,
        [verb, ids, at](DiagramCanvas& c) {
          if (c.callbacks.onClipboard) c.callbacks.onClipboard(verb, ids, at);
        },
        key);
  }

  ActionItem* commit(QMenu* menu, const QString& title, const QString& op, nlohmann::json args) {
    return add(menu, title, [op, args](DiagramCanvas& c) {
      if (c.callbacks.onCommit) c.callbacks.onCommit(op, args);
    });
  }

private:
  QPointer<DiagramCanvas> canvas_;
};

// Qt::ALT is the Option key on macOS.
const QKeySequence optionShift(Qt::Key k) { return QKeySequence(Qt::ALT | Qt::SHIFT | k); }

} // namespace

// popup returns at once, so the menu has to outlive this call; the delete-on-close attribute is
// what frees it afterwards.
void DiagramCanvas::contextMenuEvent(QContextMenuEvent* e) {
  QMenu* menu = menuFor(e->pos());
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(e->globalPos());
}

// Builds the menu for the view point p and hands it over unshown. A shape outside the selection is
// chosen first, then the press decides the branch: a connector goes to lineMenuFor, empty canvas
// gets the paste, insert, arrange and view items, and another shape gets the shape menu. Calling
// it can therefore change the selection and run the selection callbacks.
QMenu* DiagramCanvas::menuFor(QPointF p) {
  auto* menu = new QMenu(this);
  menu->setObjectName(QStringLiteral("diagram.menu"));
  Items items(this);
  const SceneShape* hit = shapeAt(p);
  // Must come before sel and chosen are read, so that they include the pressed shape. A press on a
  // shape that is already chosen keeps the whole group, which lets the menu act on several shapes.
  if (hit && !chosen_.contains(hit->id)) choose(hit->id, false);
  if (hit && hit->isConnector) {
    // lineMenuFor makes a menu of its own; this empty one would otherwise stay a child of the
    // canvas.
    delete menu;
    return lineMenuFor(*hit, p);
  }
  const QStringList sel = selection();
  const QString kind = scene_->diagramType;

  // A press on empty canvas leaves the selection as it was, and the layouts around a chosen shape
  // below depend on that.
  if (!hit) {
    if (editable) {
      // Held in scene units, so a pan or zoom while the menu is open does not shift where the
      // paste or insert lands.
      const QPointF at = toScene(p);
      const bool c4 = kind.startsWith(u"C4model");
      const std::array<std::pair<QString, const char*>, 3> pastes = {
          {{tr8("붙여넣기"), "paste"},
           {tr8(c4 ? "뷰로 붙여넣기 (같은 요소)" : "뷰로 붙여넣기 (같은 테이블)"), "pasteView"},
           {tr8(c4 ? "복사본으로 붙여넣기 (새 요소)" : "새 테이블로 붙여넣기 (복사본)"), "pasteCopy"}}};
      for (const auto& [title, verb] : pastes) {
        // The plain paste alone carries the standard key; the same key on several actions would be
        // ambiguous to Qt.
        const bool first = QLatin1String(verb) == QLatin1String("paste");
        items.clip(menu, title, QString::fromLatin1(verb), {}, at, first ? QKeySequence(QKeySequence::Paste) : QKeySequence())
            ->setEnabled(canPaste);
      }
      menu->addSeparator();
      const auto insert = [&](const char* title, const char* what) {
        items.add(menu, tr8(title), [what = QString::fromLatin1(what), at](DiagramCanvas& c) {
          if (c.callbacks.onInsert) c.callbacks.onInsert(what, at);
        });
      };
      if (kind == u"ERDiagram") {
        insert("여기에 테이블 넣기", "table");
        insert("여기에 뷰 넣기", "view");
      }
      insert("여기에 메모 넣기", "note");
      menu->addSeparator();
      if (kind != u"InteractionDiagram") {
        QMenu* arrange = menu->addMenu(tr8("자동 정리"));
        // All of these send the action "arrange"; the arguments tell them apart. Mode "lines"
        // comes without a layout, while mode "tables" may add a layout and a center. An empty id
        // means that no single shape is the subject.
        const auto arrangeItem = [&](const QString& title, const QString& id, JSONValue::Object args) {
          return items.act(arrange, title, id, QStringLiteral("arrange"), std::move(args));
        };
        arrangeItem(tr8("관계선 정리"), {}, {{"mode", text("lines")}});
        if (c4) {
          for (const auto& [title, layout] : std::vector<std::pair<const char*, const char*>>{
                   {"요소까지 정리 — 위에서 아래로", "down"},
                   {"요소까지 정리 — 왼쪽에서 오른쪽으로", "right"},
                   {"요소까지 정리 — 격자", "grid"}})
            arrangeItem(tr8(title), {}, {{"mode", text("tables")}, {"layout", text(QString::fromLatin1(layout))}});
          // A hub exists when exactly one shape is selected and it is not a relationship. With it
          // the radial item names the shape as id and center; without it the item is still
          // offered, but sends no center.
          const SceneShape* hub = nullptr;
          if (sel.size() == 1)
            for (const SceneShape& s : scene_->shapes)
              if (s.id == sel.first() && s.type != u"C4modelRelationship") {
                hub = &s;
                break;
              }
          if (hub)
            arrangeItem(tr8("요소까지 정리 — 고른 요소 중심 방사형"), hub->id,
                        {{"mode", text("tables")}, {"layout", text("radial")}, {"center", text(hub->id)}});
          else
            arrangeItem(tr8("요소까지 정리 — 방사형"), {}, {{"mode", text("tables")}, {"layout", text("radial")}});
        }
        if (tableDiagrams.contains(kind)) {
          arrangeItem(tr8("테이블 배치까지 정리"), {}, {{"mode", text("tables")}});
          arrange->addSeparator();
          // Stricter than the hub above: the one selected shape must also be of an arranged()
          // type. Without a centre the two items below stay visible but disabled, and the label
          // asks for a table to be picked.
          const SceneShape* centre = nullptr;
          if (sel.size() == 1)
            for (const SceneShape& s : scene_->shapes)
              if (s.id == sel.first() && arranged().contains(s.type)) {
                centre = &s;
                break;
              }
          items.label(arrange, tr8(centre ? "고른 테이블 중심" : "중심 테이블 — 테이블 하나를 고르세요"));
          const QString id = centre ? centre->id : QString();
          for (const auto& [title, layout] : std::vector<std::pair<const char*, const char*>>{
                   {"중심 기준 계층", "layered"}, {"중심 기준 방사형", "radial"}})
            arrangeItem(tr8(title), id,
                        {{"mode", text("tables")}, {"center", text(id)}, {"layout", text(QString::fromLatin1(layout))}})
                ->setEnabled(centre != nullptr);
        }
        menu->addSeparator();
      }
    }
    // Placed outside the editable test, so a read-only canvas still offers the two view commands.
    items.add(menu, tr8("화면에 맞춤"), [](DiagramCanvas& c) { c.fit(); });
    items.add(menu, tr8("실제 크기"), [](DiagramCanvas& c) { c.actualSize(); });
    return menu;
  }

  // The shape menu.
  const QString id = hit->id;
  const QString type = hit->type;
  const QStringList chosen = chosen_;
  if (editable) {
    if (chosen.size() >= 2) {
      QMenu* align = menu->addMenu(tr8("정렬"));
      // The ids keep the order in which choose appended them, which matters for the size items,
      // whose heading names the first picked shape as the reference. Each commit sends a JSON
      // array such as [["a","b"],"left"].
      const nlohmann::json ids = idJson(chosen);
      for (const auto& [title, key] : std::vector<std::pair<const char*, const char*>>{
               {"왼쪽 맞춤", "left"}, {"가로 가운데 맞춤", "center"}, {"오른쪽 맞춤", "right"},
               {"위쪽 맞춤", "top"}, {"세로 가운데 맞춤", "middle"}, {"아래쪽 맞춤", "bottom"}})
        items.commit(align, tr8(title), QStringLiteral("align"), {ids, key});
      align->addSeparator();
      items.label(align, tr8("크기 — 처음 고른 도형 기준"));
      for (const auto& [title, key] : std::vector<std::pair<const char*, const char*>>{
               {"가로 크기 같게", "width"}, {"세로 크기 같게", "height"}, {"가로 · 세로 크기 같게", "both"}})
        items.commit(align, tr8(title), QStringLiteral("sameSize"), {ids, key});
      menu->addSeparator();
    }
    // Stays empty when there is no callback or it gives nothing; the lookups below then find no
    // entry and the menu falls back on the scene's own type.
    JSONValue::Object answer;
    if (callbacks.shapeMenu)
      if (auto got = callbacks.shapeMenu(id)) answer = std::move(*got);
    const auto fragment = answer.find(QStringLiteral("fragment"));
    // A "fragment" object in the answer makes this a fragment menu. It returns early, so rename,
    // inspect, format, copy and the general delete items do not appear for it.
    if (fragment != answer.end() && fragment->second.object()) {
      const JSONValue::Object& f = *fragment->second.object();
      // Gives null for a missing key; the type of a value that is present still has to be tested
      // by the user of the pointer.
      const auto field = [&](const char* key) -> const JSONValue* {
        const auto it = f.find(QString::fromLatin1(key));
        return it == f.end() ? nullptr : &it->second;
      };
      items.label(menu, tr8("결합 조각"));
      QMenu* ops = menu->addMenu(tr8("연산자"));
      const JSONValue* current = field("operator");
      for (const QString& op : fragmentOperators) {
        ActionItem* item = items.act(ops, op, id, QStringLiteral("operator"), {{"op", text(op)}});
        // The operator in force is shown ticked and disabled, so choosing it again cannot send a
        // change that changes nothing.
        if (current && current->string() && *current->string() == op) {
          item->setCheckable(true);
          item->setChecked(true);
          item->setEnabled(false);
        }
      }
      items.act(menu, tr8("조건 입력…"), id, QStringLiteral("guard"));
      items.act(menu, tr8("피연산자 추가"), id, QStringLiteral("addOperand"));
      const JSONValue* operand = field("operand");
      const JSONValue* count = field("count");
      // Needs a named operand and a whole count of at least 2, so that one operand is left: a
      // count of 3 enables the item, while 1, 2.5 or a missing count disables it.
      items.act(menu, tr8("이 피연산자 삭제"), id, QStringLiteral("removeOperand"))
          ->setEnabled(operand && operand->string() && count && count->number() && *count->number() >= 2 &&
                       *count->number() == std::floor(*count->number()));
      menu->addSeparator();
      const JSONValue* shape = field("shape");
      items.act(menu, tr8("결합 조각 삭제"), id, QStringLiteral("deleteFragment"))->setEnabled(shape && shape->string());
      return menu;
    }
    items.add(menu, tr8("이름 바꾸기"), [id](DiagramCanvas& c) {
      if (c.callbacks.onRename) c.callbacks.onRename(id);
    });
    // The answer's type, when it is a string, takes precedence over the scene's, but just for the
    // member items that follow. The later tests for tables, C4 elements and arrangement use the
    // scene's type.
    QString menuType = type;
    if (const auto t = answer.find(QStringLiteral("type")); t != answer.end() && t->second.string())
      menuType = *t->second.string();
    // Shared by result sets and tables. Like the first "new" item of the other types, it takes
    // Option-Shift-C, so one key adds the main kind of member whatever the shape is; the branches
    // exclude each other, so the key occurs once per menu.
    const auto newColumn = [&] {
      items.add(
          menu, tr8("새 컬럼"),
          [id](DiagramCanvas& c) {
            if (c.callbacks.onNewColumn) c.callbacks.onNewColumn(id);
          },
          optionShift(Qt::Key_C));
    };
    if (menuType == u"Class" || menuType == u"Interface") {
      items.act(menu, tr8("새 속성"), id, QStringLiteral("newAttribute"), {}, optionShift(Qt::Key_C));
      items.act(menu, tr8("새 오퍼레이션"), id, QStringLiteral("newOperation"), {}, optionShift(Qt::Key_O));
      items.act(menu, tr8("속성 · 오퍼레이션 편집…"), id, QStringLiteral("edit"));
    } else if (menuType == u"ProcedureContainer") {
      items.act(menu, tr8("새 프로시저"), id, QStringLiteral("newProcedure"), {}, optionShift(Qt::Key_C));
      items.act(menu, tr8("프로시저 편집…"), id, QStringLiteral("edit"));
    } else if (menuType == u"DBTriggerContainer") {
      items.act(menu, tr8("새 트리거"), id, QStringLiteral("newTrigger"), {}, optionShift(Qt::Key_C));
      items.act(menu, tr8("트리거 편집…"), id, QStringLiteral("edit"));
    } else if (menuType == u"ProcedureResultSet") {
      newColumn();
      items.act(menu, tr8("컬럼 편집…"), id, QStringLiteral("edit"));
    } else if (menuType == u"DBTable") {
      newColumn();
    }
  }
  items.add(menu, tr8("검사 패널에서 보기"), [id](DiagramCanvas& c) {
    if (c.callbacks.onInspect) c.callbacks.onInspect(id);
  });
  // Everything below changes or exports shapes, so a read-only menu ends with the inspect item.
  if (!editable) return menu;

  // Formatting covers the whole selection when the pressed shape belongs to it, and otherwise that
  // shape alone.
  const QStringList targets = sel.contains(id) ? sel : QStringList{id};
  items.act(menu, tr8("형식…"), id, QStringLiteral("format"), {{"shapes", idArray(targets)}});
  // The canvas menu's centred layouts, offered on the shape itself. With two or more shapes chosen
  // the centre would be unclear, so the submenu is left out.
  if (chosen.size() < 2 && arranged().contains(type) && tableDiagrams.contains(kind)) {
    QMenu* centre = menu->addMenu(tr8("이 테이블 중심으로 정리"));
    items.act(centre, tr8("중심 기준 계층"), id, QStringLiteral("arrange"),
              {{"mode", text("tables")}, {"center", text(id)}, {"layout", text("layered")}});
    items.act(centre, tr8("중심 기준 방사형"), id, QStringLiteral("arrange"),
              {{"mode", text("tables")}, {"center", text(id)}, {"layout", text("radial")}});
  }
  const bool table = type == u"DBTable" || type == u"DBView";
  const bool c4 = c4Elements().contains(type);
  // Reads sel by reference but copies it into every item. The DDL entry is requested for tables
  // and views and not for C4 elements.
  const auto copyMenu = [&](bool ddl) {
    QMenu* copy = menu->addMenu(tr8("복사"));
    items.clip(copy, tr8("Kestrova 안에 복사"), QStringLiteral("copy"), sel, std::nullopt, QKeySequence(QKeySequence::Copy));
    items.clip(copy, tr8("그림으로 복사 (PNG)"), QStringLiteral("png"), sel);
    items.clip(copy, tr8("SVG 로 복사"), QStringLiteral("svg"), sel);
    if (ddl) items.clip(copy, tr8("DDL 로 복사"), QStringLiteral("ddl"), sel);
  };
  // Three cases: tables and views get the specification, cut and the full copy menu; C4 elements
  // get cut and copy without DDL; other types get just the separator before the delete submenu.
  if (table) {
    items.add(
        menu, tr8("명세 열기…"),
        [id](DiagramCanvas& c) {
          if (c.callbacks.onSpec) c.callbacks.onSpec(id);
        },
        QKeySequence(Qt::Key_Return));
    menu->addSeparator();
    items.label(menu, tr8("편집"));
    items.clip(menu, tr8("잘라내기"), QStringLiteral("cut"), sel, std::nullopt, QKeySequence(QKeySequence::Cut));
    copyMenu(true);
  } else {
    menu->addSeparator();
    if (c4) {
      items.label(menu, tr8("편집"));
      items.clip(menu, tr8("잘라내기"), QStringLiteral("cut"), sel, std::nullopt, QKeySequence(QKeySequence::Cut));
      copyMenu(false);
    }
  }
  QMenu* remove = menu->addMenu(tr8("삭제"));
  // onDelete is called without ids, whereas the item below carries sel as it stood when the menu
  // was built.
  items.add(
      remove, tr8("프로젝트에서 삭제"),
      [](DiagramCanvas& c) {
        if (c.callbacks.onDelete) c.callbacks.onDelete();
      },
      QKeySequence(Qt::Key_Backspace));
  items.clip(remove, tr8("이 다이어그램에서만 지우기"), QStringLiteral("removeViews"), sel);
  if (c4 || table)
    items.clip(menu, tr8("복제"), QStringLiteral("duplicate"), sel, std::nullopt, QKeySequence(Qt::CTRL | Qt::Key_D));
  if (table) {
    menu->addSeparator();
    items.act(menu, tr8("SQL 생성…"), id, QStringLiteral("generateSql"), {{"shapes", idArray(sel)}});
  }
  if (kind != u"InteractionDiagram") {
    menu->addSeparator();
    QMenu* stack = menu->addMenu(tr8("순서"));
    // Reordering goes through the canvas's own order method instead of a callback called here; the
    // selection is copied so that the item keeps the shapes it was opened for.
    for (const Order& o : orders())
      items.add(stack, tr8(o.title), [how = QString::fromLatin1(o.how), sel](DiagramCanvas& c) { c.order(how, sel); },
                o.key);
  }
  return menu;
}

// Builds the menu of a connector from what the callbacks answer for it: the return message item
// for messages, the specification for foreign keys, then the line's reshaping proposals. p is in
// view coordinates and decides whether a particular bend is meant. The caller gets the menu
// unshown, as from menuFor.
QMenu* DiagramCanvas::lineMenuFor(const SceneShape& line, QPointF p) {
  auto* menu = new QMenu(this);
  menu->setObjectName(QStringLiteral("diagram.lineMenu"));
  // QMenu does not show the tooltips of its actions by default, and the return message item below
  // explains itself with one.
  menu->setToolTipsVisible(true);
  Items items(this);
  const QString id = line.id;
  if (editable && line.type == u"Message" && callbacks.shapeMenu) {
    if (const auto answer = callbacks.shapeMenu(id)) {
      const auto m = answer->find(QStringLiteral("message"));
      if (m != answer->end() && m->second.object()) {
        const JSONValue::Object& message = *m->second.object();
        // A key that is missing or not a boolean counts as false.
        const auto isTrue = [&](const char* key) {
          const auto it = message.find(QString::fromLatin1(key));
          return it != message.end() && it->second.boolean() && *it->second.boolean();
        };
        items.label(menu, tr8("메시지"));
        const bool has = isTrue("has");
        ActionItem* item = items.act(menu, tr8(has ? "반환 메시지 있음" : "반환 메시지 만들기"), id,
                                     QStringLiteral("returnMessage"));
        // Disabled when a return message exists already, when the message goes to its own sender,
        // or when it is itself a reply.
        item->setEnabled(!has && !isTrue("self") && !isTrue("reply"));
        item->setToolTip(tr8("받은 쪽 활성 막대 끝에서 부른 쪽으로 돌아가는 점선 메시지"));
      }
    }
  }
  // Copied at opening time: the copy serves to find the pressed bend and later to tell whether the
  // line has changed. An unknown id gives an empty list and thus no bend.
  const QList<QPointF> points = lines.value(id).points;
  std::optional<qint64> bend;
  // The two end points are not bends: of four points, indices 1 and 2 are tried, and of two points
  // none. The distance is taken in view points, so the target stays equally large at every zoom;
  // the first bend within 6 wins.
  for (int k = 1; k + 1 < points.size(); ++k) {
    const QPointF d = toView(points[k]) - p;
    if (std::hypot(d.x(), d.y()) <= 6) {
      bend = k;
      break;
    }
  }
  if (line.type == u"DBForeignKey")
    items.add(
        menu, tr8("관계 명세…"),
        [id](DiagramCanvas& c) {
          if (c.callbacks.onSpec) c.callbacks.onSpec(id);
        },
        QKeySequence(Qt::Key_Return));
  items.add(menu, tr8("검사 패널에서 보기"), [id](DiagramCanvas& c) {
    if (c.callbacks.onInspect) c.callbacks.onInspect(id);
  });
  // The format and delete items at the end also lie behind this test and the one for proposals, so
  // without an answer from lineMenu the menu stops at the inspect item.
  if (!editable || !callbacks.lineMenu) return menu;
  const auto proposals = callbacks.lineMenu(id, bend);
  if (!proposals) return menu;
  menu->addSeparator();
  items.label(menu, tr8("선"));
  // A proposal is committed only while the line still has the points it was made from, so a
  // proposal shown before another member's bend never undoes that bend.
  const auto item = [&](const char* title, const std::optional<CoreScene::PointList>& list, const char* op,
                        const char* mode) {
    nlohmann::json pts = nlohmann::json::array();
    // A missing proposal leaves pts empty. The present flag keeps that empty list from being
    // committed, and the item is shown disabled.
    if (list)
      for (const auto& pt : *list) pts.push_back(pt);
    ActionItem* a = items.add(menu, tr8(title),
                              [id, points, pts, op = QString::fromLatin1(op), mode = std::string(mode),
                               present = list.has_value()](DiagramCanvas& c) {
                                if (!present || !c.callbacks.onCommit) return;
                                if (c.lines.value(id).points != points) return;
                                c.callbacks.onCommit(op, {id.toStdString(), pts, mode});
                              });
    a->setEnabled(list.has_value());
  };
  if (bend) item("이 꺾임점 직각으로", proposals->squareOne, "connector", "squareOne");
  // The bend count selects the whole-line items: 0 offers the elbow, 1 or more offers squaring and
  // straightening. The items for a single bend depend instead on the press having hit one.
  if (proposals->bends <= 0) item("직각으로 (ㄱ자)", proposals->elbow, "bends", "elbow");
  if (proposals->bends >= 1) {
    item("선 전체 직각으로", proposals->squareAll, "connector", "squareAll");
    item("선 펴기", proposals->straighten, "bends", "straighten");
  }
  if (bend) item("꺾임점 삭제", proposals->deleteBend, "bends", "delete");
  menu->addSeparator();
  const QStringList sel = selection();
  // A line that is part of a larger selection is formatted together with it.
  items.act(menu, tr8("형식…"), id, QStringLiteral("format"), {{"shapes", idArray(sel.contains(id) ? sel : QStringList{id})}});
  items.add(
      menu, tr8("삭제"),
      [](DiagramCanvas& c) {
        if (c.callbacks.onDelete) c.callbacks.onDelete();
      },
      QKeySequence(Qt::Key_Backspace));
  return menu;
}
