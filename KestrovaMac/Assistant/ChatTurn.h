#pragma once
// One turn of an assistant conversation: the member's question or the assistant's answer, with
// what the panel shows of it (rendered blocks, the proposal and its card, the applied result) and
// the server's number for it once the chat is saved.
#include "Assistant/ChatFile.h"
#include "Views/MdBlock.h"

#include <nlohmann/json.hpp>

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <optional>

struct ChatTurn {
  QUuid id = QUuid::createUuid();
  QString role; // "user" or "assistant"
  QString content;
  QDateTime at = QDateTime::currentDateTime();
  QList<MdBlock> blocks;
  std::optional<nlohmann::json> proposal;
  std::optional<nlohmann::json> card;
  std::optional<QString> applied;
  // The undo entry of the application, while the window holds it; a result hidden while that
  // entry stands undone (the card offers to apply again), shown again after a redo.
  const void* undoEntry = nullptr;
  std::optional<QString> undone;
  std::optional<QString> model;
  std::optional<std::int64_t> n;
  QList<ChatFile> files; // a question's attachments

  bool user() const { return role == QStringLiteral("user"); }
};
