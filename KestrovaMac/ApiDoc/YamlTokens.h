#pragma once
// The colour runs of a YAML text as the core answers them: a JSON array of flat (start, length,
// kind) triples in UTF-16 units. All or nothing: one entry that is not a whole number in the
// 32-bit range colours nothing, rather than colouring the wrong characters.
#include <QByteArray>
#include <QList>

#include <optional>

namespace YamlTokens {

QList<qint32> decode(const std::optional<QByteArray>& answer);

} // namespace YamlTokens
