/*
 * Names the diagram types, gives them icons and sorts a project's diagrams into labelled groups.
 * The table in types() serves twice: its rows give typeName() the labels, and their positions give
 * rank() the order of the type groups, so moving a row also moves its group. groups() partitions
 * the input by one text, type or path, sorts only the keys, then looks up each key's diagrams to
 * build the result.
 */
#include "Window/DiagramKinds.h"

#include "KestrovaServer/Words.h"

#include <algorithm>
#include <QHash>

namespace DiagramKinds {

const QList<Kind>& types() {
  // A function-local static: built once, safely from any thread.
  static const QList<Kind> table = [] {
    const std::pair<const char*, const char*> rows[] = {
        {"ERDiagram", nullptr}, // "ERD" in every language
        {"ClassDiagram", "클래스"},
        {"InteractionDiagram", "시퀀스"},
        {"C4modelSystemLandscapeDiagram", "C4 시스템 전체"},
        {"C4modelSystemContextDiagram", "C4 시스템 컨텍스트"},
        {"C4modelContainerDiagram", "C4 컨테이너"},
        {"C4modelComponentDiagram", "C4 컴포넌트"},
        {"C4modelDynamicDiagram", "C4 다이나믹"},
        {"C4modelDeploymentDiagram", "C4 배치"},
        {"StateDiagram", "상태 머신"},
        {"BusinessProcessDiagram", "BPMN 업무 흐름"},
        {"UseCaseDiagram", "유스케이스"},
        {"ActivityDiagram", "활동"},
        {"EAProcessStepDiagram", "프로세스 단계"},
        {"EAFormDiagram", "양식"},
        {"DocumentationCabinet", "문서함"},
    };
    QList<Kind> out;
    // A null name skips the translation and takes the fixed label instead.
    for (const auto& [type, name] : rows)
      out.append({QString::fromLatin1(type), name ? L(QString::fromUtf8(name)) : QStringLiteral("ERD")});
    return out;
  }();
  return table;
}

QString typeName(const QString& type) {
  for (const Kind& k : types())
    if (k.type == type) return k.name;
  return type;
}

QString icon(const QString& type) {
  static const QHash<QString, QString> symbols = [] {
    // Not each type of the table above has a row here: EAFormDiagram, for one, gets the default
    // symbol.
    const std::pair<const char*, const char*> rows[] = {
        {"ERDiagram", "tablecells"},
        {"ClassDiagram", "rectangle.3.group"},
        {"InteractionDiagram", "arrow.left.arrow.right"},
        {"C4modelSystemLandscapeDiagram", "square.grid.2x2"},
        {"C4modelSystemContextDiagram", "person.crop.square"},
        {"C4modelContainerDiagram", "square.on.square.dashed"},
        {"C4modelComponentDiagram", "square.stack.3d.up"},
        {"C4modelDynamicDiagram", "point.3.connected.trianglepath.dotted"},
        {"C4modelDeploymentDiagram", "server.rack"},
        {"StateDiagram", "circle.circle"},
        {"UseCaseDiagram", "person.2"},
        {"ActivityDiagram", "flowchart"},
        {"BusinessProcessDiagram", "flowchart"},
    };
    QHash<QString, QString> out;
    for (const auto& [type, symbol] : rows) out.insert(QString::fromLatin1(type), QString::fromLatin1(symbol));
    return out;
  }();
  return symbols.value(type, QStringLiteral("doc.richtext"));
}

namespace {
// The sort position of a type: ERDiagram is 0, ClassDiagram 1. An unknown type gets the table's
// size, 16, one past the last row, and so sorts after the known ones.
int rank(const QString& type) {
  const auto& table = types();
  for (qsizetype i = 0; i < table.size(); ++i)
    if (table[i].type == type) return int(i);
  return int(table.size());
}
} // namespace

QList<Group> groups(const QList<CoreEngine::DiagramInfo>& diagrams, bool byModel) {
  // Partition by the grouping text, keeping first-seen order inside each partition.
  QList<QString> keys;
  QHash<QString, QList<CoreEngine::DiagramInfo>> parts;
  for (const auto& d : diagrams) {
    const QString& by = byModel ? d.path : d.type;
    auto it = parts.find(by);
    // A key is listed only when first seen, so the keys are unique and the sorts below never meet
    // two equal ones.
    if (it == parts.end()) {
      keys.append(by);
      it = parts.insert(by, {});
    }
    it->append(d);
  }
  // QString's operator< compares UTF-16 code units, which orders like code points except across
  // surrogates; compare UCS-4 to stay exact.
  const auto codePoints = [](const QString& a, const QString& b) { return a.toUcs4() < b.toUcs4(); };
  if (byModel) {
    std::sort(keys.begin(), keys.end(), [&](const QString& a, const QString& b) {
      if (a.isEmpty() != b.isEmpty()) return a.isEmpty();
      return codePoints(a, b);
    });
  } else {
    std::sort(keys.begin(), keys.end(), [&](const QString& a, const QString& b) {
      const int ra = rank(a), rb = rank(b);
      // Unknown types share one rank, so the text has to decide between them; without that their
      // order would be left open.
      return ra != rb ? ra < rb : codePoints(a, b);
    });
  }
  QList<Group> out;
  // The prefix keeps the two groupings apart: a model path "ERDiagram" gives "model:ERDiagram",
  // not the key of the type's group.
  for (const QString& k : keys) {
    if (byModel)
      out.append({QStringLiteral("model:") + k, k.isEmpty() ? L(QStringLiteral("최상위")) : k, parts.value(k)});
    else
      out.append({QStringLiteral("type:") + k, typeName(k), parts.value(k)});
  }
  return out;
}

} // namespace DiagramKinds
