/*
 * Builds the strip's items from the Dialects table, so their order and labels follow it, and
 * passes the picked item's value on as an id string.
 */
#include "Views/DialectStrip.h"

#include "Views/Dialects.h"

namespace {
QList<SegStrip::Item> dialectItems() {
  QList<SegStrip::Item> items;
  for (const Dialects::Dialect& d : Dialects::all()) items.append({d.id, d.label, d.id});
  return items;
}
} // namespace

DialectStrip::DialectStrip(const QString& selection, std::function<void(const QString&)> pick, QWidget* parent,
                           const QString& prefix)
    : SegStrip(
          dialectItems(), selection, prefix,
          [pick = std::move(pick)](const QVariant& id) {
            // Calling an empty std::function would throw, and pick is empty by default.
            if (pick) pick(id.toString());
          },
          parent) {}
