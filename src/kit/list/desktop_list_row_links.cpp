#include "kit/list/desktop_list_row_links.h"

#include "kit/style/desktop_palette.h"
#include "kit/style/desktop_theme_fonts.h"

#include <QtCore/QStringList>
#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>

#include <utility>

namespace {

constexpr int linkFontSize = 14;
constexpr int linkPadding = 4;
constexpr int linkGap = 8;
constexpr int linkHeight = 24;

QFont linkFont()
{
    return DesktopThemeFonts::font(linkFontSize);
}

} // namespace

QList<QRect> DesktopListRowLinks::rects(const QRect &content, const Links &links)
{
    const QFontMetrics metrics(linkFont());
    QList<int> widths;
    int total = 0;
    for (const DesktopListRowLink &link : links) {
        widths.append(metrics.horizontalAdvance(link.label) + 2 * linkPadding);
        total += widths.last();
    }
    total += int(qMax<qsizetype>(0, links.size() - 1)) * linkGap;
    int x = content.left() + qMax(0, (content.width() - total) / 2);
    const int y = content.top() + (content.height() - linkHeight) / 2;
    QList<QRect> placed;
    for (const int width : std::as_const(widths)) {
        placed.append(QRect(x, y, width, linkHeight));
        x += width + linkGap;
    }
    return placed;
}

QRect DesktopListRowLinks::rectOf(const QRect &content, const Links &links, const QString &key)
{
    const QList<QRect> placed = rects(content, links);
    for (qsizetype i = 0; i < links.size(); ++i) {
        if (links.at(i).key == key) {
            return placed.at(i);
        }
    }
    return {};
}

DesktopTableCell DesktopListRowLinks::cell(Links links, std::function<void(const QString &key)> run)
{
    DesktopTableCell::Painter paint = [links](QPainter &painter, const QRect &content) {
        const QList<QRect> placed = rects(content, links);
        painter.setFont(linkFont());
        for (qsizetype i = 0; i < links.size(); ++i) {
            const DesktopListRowLink &link = links.at(i);
            painter.setPen(link.enabled ? link.color : DesktopPalette::disabledText);
            painter.drawText(placed.at(i), Qt::AlignCenter, link.label);
        }
    };
    DesktopTableCell::ClickHandler click = [links, run = std::move(run)](const QPoint &point,
                                                                         const QSize &size) {
        const QList<QRect> placed = rects(QRect(QPoint(0, 0), size), links);
        for (qsizetype i = 0; i < links.size(); ++i) {
            if (placed.at(i).contains(point)) {
                if (links.at(i).enabled && run) {
                    run(links.at(i).key);
                }
                return true;
            }
        }
        return false;
    };
    return DesktopTableCell::custom(std::move(paint), std::move(click));
}

QString DesktopListRowLinks::signature(const Links &links)
{
    QStringList parts;
    for (const DesktopListRowLink &link : links) {
        parts.append(link.key + (link.enabled ? QStringLiteral(":1") : QStringLiteral(":0")));
    }
    return parts.join(QLatin1Char(' '));
}
