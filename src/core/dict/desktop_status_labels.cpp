/*
 * Keeps status labels in a list with a fixed order and converts that list into a hash for lookups
 * by code.
 */
#include "core/dict/desktop_status_labels.h"

void putStatusLabel(DesktopStatusLabels &labels, const QString &code, const QString &label)
{
    // Overwriting in place keeps the code's first position.
    for (auto &entry : labels) {
        if (entry.first == code) {
            entry.second = label;
            return;
        }
    }
    labels.append({code, label});
}

DesktopLabelMap desktopLabelMapOf(const DesktopStatusLabels &labels)
{
    DesktopLabelMap map;
    for (const auto &[code, label] : labels) {
        map.insert(code, label);
    }
    return map;
}
