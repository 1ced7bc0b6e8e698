#pragma once

#include "core/dict/desktop_dictionary_labels.h"

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>

// Status code to label, in the dictionary's order; a later entry of the same code replaces the
// label in place.
using DesktopStatusLabels = QList<QPair<QString, QString>>;

void putStatusLabel(DesktopStatusLabels &labels, const QString &code, const QString &label);
DesktopLabelMap desktopLabelMapOf(const DesktopStatusLabels &labels);
