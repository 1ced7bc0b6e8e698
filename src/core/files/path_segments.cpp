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

void refuseDotSegments(const QString &path)
{
    qsizetype end = path.size();
    for (const QChar mark : {QLatin1Char('?'), QLatin1Char('#')}) {
        const qsizetype at = path.indexOf(mark);
        if (at >= 0 && at < end) {
            end = at;
        }
    }
    // Nearly every path has no dot or percent sign at all and is not looked at further.
    const QStringView pathPart = QStringView(path).first(end);
    if (!pathPart.contains(QLatin1Char('.')) && !pathPart.contains(QLatin1Char('%'))) {
        return;
    }
    for (const QStringView segment : pathPart.split(QLatin1Char('/'))) {
        const QByteArray decoded = QByteArray::fromPercentEncoding(segment.toUtf8());
        if (decoded == "." || decoded == "..") {
            throw ArgumentError(QStringLiteral("path"), QStringLiteral("请求路径不能含有 \".\" 或 \"..\" 段"),
                                path);
        }
    }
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
