#pragma once
// Which languages have a word table to show their texts in, for the settings that offer them.
#include <QString>

namespace Words {

// Whether texts can show in lang: Korean always, another language when its word table is found
// and holds a table.
bool hasTable(const QString& lang);

} // namespace Words
