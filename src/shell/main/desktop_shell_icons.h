#pragma once

#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QColor>

class QPainter;

// The Material icon names of the sidebar's sections and features, and their painting.
namespace DesktopShellIcons {
QString sectionIcon(const QString &sectionTitle);
QString featureIcon(const QString &featureCode);
QString homeIcon();
QString messagesIcon();
// The chevron beside a section's title.
QString groupChevronIcon();
// Every name above can return, fallbacks included, sorted and once each.
QStringList allIconNames();
// Paints the named glyph; names outside the kit's table are drawn through the icon font's
// ligatures. A name the bundled font has no ligature for paints nothing, so every name above must
// be one it knows.
void paint(QPainter *painter, const QRectF &rect, const QString &name, const QColor &color);
} // namespace DesktopShellIcons
