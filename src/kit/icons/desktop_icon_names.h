#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

// Material icon names of the kit and the pages, mapped to their code points in the icon font.
// The font ships no code point list, so only the names in use are kept here.
std::optional<char32_t> desktopIconCodepoint(const QString &name);
QList<QString> desktopIconNames();
