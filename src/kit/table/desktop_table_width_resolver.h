#pragma once

#include "kit/table/desktop_table_column.h"

#include <QtCore/QList>
#include <QtCore/QMap>

#include <optional>

// What the width resolution depends on besides the columns and the width offered.
struct DesktopTableWidthOptions
{
    bool checkboxColumn = false;
    // Set when the row number column is shown.
    std::optional<qreal> rowNumberWidth = std::nullopt;
    bool fixedTrailingColumn = false;
    // The table's minimum width of its scrolling part.
    std::optional<qreal> minWidth = std::nullopt;
    QMap<QString, qreal> columnWidths = {};
};

struct DesktopTableWidthResolution
{
    // The checkbox and number slots, in that order, as shown.
    QList<qreal> leading;
    // One width per scrolling column (every column, or all but the last when it is pinned).
    QList<qreal> columns;
    // The pinned trailing column's width, when there is one.
    std::optional<qreal> pinned;
    // Leading slots plus the stored, fixed or minimum widths of the scrolling columns.
    qreal contentWidth = 0;
    // Below this the scrolling part scrolls horizontally.
    qreal minimumWidth = 0;
    // The width the scrolling part is laid out at.
    qreal usableWidth = 0;
};

class DesktopTableWidthResolver final
{
public:
    DesktopTableWidthResolver() = delete;

    static constexpr qreal checkboxWidth = 55;

    // The user's width of a keyed column when it is finite and positive, raised to the column floor.
    static std::optional<qreal> storedWidth(const DesktopTableColumn &column,
                                            const QMap<QString, qreal> &widths);
    // The stored width, else the fixed width; none for a flexible column.
    static std::optional<qreal> storedOrFixedWidth(const DesktopTableColumn &column,
                                                   const QMap<QString, qreal> &widths);
    // Resolves every width for the width offered to the scrolling part; linear in the columns.
    static DesktopTableWidthResolution resolve(const QList<DesktopTableColumn> &columns,
                                               const DesktopTableWidthOptions &options, qreal available);
    // Whole-pixel widths whose running sums round the real ones, so the total never drifts.
    static QList<int> pixelWidths(const QList<qreal> &widths);
};
