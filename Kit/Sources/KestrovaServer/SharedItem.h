#pragma once
// A project another member shares with the member: as a whole (project) or diagram by diagram.
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

struct SharedItem {
  // The rights of a share; an absent right counts as not granted.
  struct Permissions {
    std::optional<bool> view;
    std::optional<bool> edit;
    std::optional<bool> saveOwner;
    std::optional<bool> saveOwn;
    std::optional<bool> print;

    // The granted rights as translated words in fixed order, joined by " · ".
    QString words() const;

    static Permissions fromJson(const nlohmann::json& value);
    nlohmann::json toJson() const;
    bool operator==(const Permissions&) const = default;
  };

  // The rights on one shared diagram.
  struct Diagram {
    QString diagramId;
    std::optional<bool> view;
    std::optional<bool> edit;
    std::optional<bool> saveOwner;
    std::optional<bool> saveOwn;
    std::optional<bool> print;

    QString words() const;

    static Diagram fromJson(const nlohmann::json& value);
    nlohmann::json toJson() const;
    bool operator==(const Diagram&) const = default;
  };

  QString projectId;
  QString name;
  QString ownerEmail;
  std::optional<QString> ownerName;
  std::optional<Permissions> project;
  std::vector<Diagram> diagrams;
  std::optional<QString> sharedOn;
  std::optional<QString> registeredOn;
  std::optional<QString> modifiedOn;
  std::optional<QStringList> tags;

  const QString& id() const { return projectId; }
  // The one-line summary of the share's rights.
  QString words() const;

  static SharedItem fromJson(const nlohmann::json& value);
  nlohmann::json toJson() const;
  bool operator==(const SharedItem&) const = default;
};

// The word a person reads for one right, by its key ("view", "edit", "saveOwner", "saveOwn",
// "print") or by the code a notice carries ("VIEW", "EDIT", "SAVE_OWNER", "SAVE_OWN", "PRINT");
// none for anything else.
std::optional<QString> rightWord(const QString& key);

// The rights words of five rights (view, edit, saveOwner, saveOwn, print), for tests and both
// record kinds.
QString rightsWords(const std::optional<bool>& view, const std::optional<bool>& edit,
                    const std::optional<bool>& saveOwner, const std::optional<bool>& saveOwn,
                    const std::optional<bool>& print);
