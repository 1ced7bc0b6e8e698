#include "core/files/path_segments.h"

#include "core/errors.h"

#include <QtCore/QStringList>
#include <QtCore/QUrl>

QString encodePathSegment(const QString &text, PathSegmentEncoding encoding)
{
    // Dots are unreserved and URLs decode "%2E" back to ".", so "." or ".." would still read as
    // "here" or "up" and reach another route.
    if (text == QLatin1String(".") || text == QLatin1String("..")) {
        throw ArgumentError(QStringLiteral("segment"),
                            QStringLiteral("A path segment must not be a dot segment."), text);
    }
    static const QByteArray componentMarks = QByteArrayLiteral("!~*'()");
    return QString::fromLatin1(QUrl::toPercentEncoding(
        text, encoding == PathSegmentEncoding::uriComponent ? componentMarks : QByteArray()));
}

QString encodePathSegmentList(const QString &ids)
{
    QStringList segments;
    for (const QString &id : ids.split(QLatin1Char(','))) {
        const QString trimmed = id.trimmed();
        if (!trimmed.isEmpty()) {
            segments.append(encodePathSegment(trimmed));
        }
    }
    return segments.join(QLatin1Char(','));
}
