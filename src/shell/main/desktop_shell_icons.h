#pragma once

#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtGui/QColor>

class QPainter;

// The Material icon names of the sidebar's sections and features, and their painting.
namespace DesktopShellIcons {
QString sectionIcon(const QString &sectionTitle);
QString featureIcon(const QString &featureCode);
QString homeIcon();
QString messagesIcon();
// Paints the named glyph; names outside the kit's table are drawn through the icon font's
// ligatures, which know every name of the set.
void paint(QPainter *painter, const QRectF &rect, const QString &name, const QColor &color);
} // namespace DesktopShellIcons
