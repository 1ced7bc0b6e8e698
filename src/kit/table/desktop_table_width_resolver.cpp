/*
 * Turns column settings, widths set by the user and the space offered into final table widths. A
 * column takes its stored width first, then its fixed width, and otherwise flexes from its
 * minimum. resolve() first sums what the scrolling part needs and then shares out the space left
 * over, keeping a pinned last column out of both steps. pixelWidths() converts a list of real
 * widths to whole pixels separately.
 */
#include "kit/table/desktop_table_width_resolver.h"

#include <algorithm>
#include <cmath>

std::optional<qreal> DesktopTableWidthResolver::storedWidth(const DesktopTableColumn &column,
                                                            const QMap<QString, qreal> &widths)
{
    if (column.key.isEmpty()) {
        return std::nullopt;
    }
    const auto found = widths.constFind(column.key);
    // The finite test also rejects NaN, which the comparison with zero would let through.
    if (found == widths.constEnd() || !std::isfinite(found.value()) || found.value() <= 0) {
        return std::nullopt;
    }
    return std::max(found.value(), desktopTableColumnFloor(column));
}

std::optional<qreal> DesktopTableWidthResolver::storedOrFixedWidth(const DesktopTableColumn &column,
                                                                   const QMap<QString, qreal> &widths)
{
    if (const std::optional<qreal> stored = storedWidth(column, widths)) {
        return stored;
    }
    return column.width;
}

DesktopTableWidthResolution DesktopTableWidthResolver::resolve(const QList<DesktopTableColumn> &columns,
                                                               const DesktopTableWidthOptions &options,
                                                               qreal available)
{
    DesktopTableWidthResolution result;
    const bool pinned = options.fixedTrailingColumn && !columns.isEmpty();
    // The pinned column is left out here, so it adds nothing to the content width and takes no
    // spare space.
    const qsizetype scrolling = pinned ? columns.size() - 1 : columns.size();
    if (options.checkboxColumn) {
        result.leading.append(checkboxWidth);
    }
    if (options.rowNumberWidth) {
        result.leading.append(*options.rowNumberWidth);
    }
    qreal content = 0;
    for (qreal width : std::as_const(result.leading)) {
        content += width;
    }
    // Keeps the first pass's decision for each column, with nullopt marking a flexible one, so the
    // second pass can't decide differently.
    QList<std::optional<qreal>> fixed;
    fixed.reserve(scrolling);
    qreal flexTotal = 0;
    for (qsizetype i = 0; i < scrolling; ++i) {
        const DesktopTableColumn &column = columns.at(i);
        const std::optional<qreal> width = storedOrFixedWidth(column, options.columnWidths);
        fixed.append(width);
        if (width) {
            content += *width;
        } else {
            content += column.minWidth;
            flexTotal += column.flex;
        }
    }
    result.contentWidth = content;
    result.minimumWidth = std::max(options.minWidth.value_or(0), content);
    result.usableWidth = std::max(available, result.minimumWidth);
    // Zero when the content fills the usable width; flexible columns then stay at their minimum.
    const qreal spare = std::max<qreal>(0, result.usableWidth - content);
    result.columns.reserve(scrolling);
    for (qsizetype i = 0; i < scrolling; ++i) {
        const DesktopTableColumn &column = columns.at(i);
        if (fixed.at(i)) {
            result.columns.append(*fixed.at(i));
        } else if (flexTotal > 0) {
            // With a fixed column of 100, flexible ones of minimum 80 and flex 1, and minimum 120
            // and flex 3, the content is 300. In 500 the spare 200 splits into 50 and 150, giving
            // 130 and 270.
            result.columns.append(column.minWidth + spare * column.flex / flexTotal);
        } else {
            result.columns.append(column.minWidth);
        }
    }
    if (pinned) {
        const DesktopTableColumn &last = columns.last();
        result.pinned = storedOrFixedWidth(last, options.columnWidths).value_or(last.minWidth);
    }
    return result;
}

QList<int> DesktopTableWidthResolver::pixelWidths(const QList<qreal> &widths)
{
    QList<int> result;
    result.reserve(widths.size());
    qreal running = 0;
    int placed = 0;
    for (qreal width : widths) {
        running += std::max<qreal>(0, width);
        // Rounds the running edge, not each width: three columns of 33.4 have edges at 33, 67 and
        // 100, giving 33, 34 and 33. Rounded one by one they would add up to only 99.
        const int edge = int(std::lround(running));
        result.append(std::max(0, edge - placed));
        placed = std::max(placed, edge);
    }
    return result;
}
