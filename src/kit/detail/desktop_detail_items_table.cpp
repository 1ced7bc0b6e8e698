/*
 * Turns lists of strings into a read-only table of selectable labels. The constructor settles the
 * columns first, either from the widths in the options or by measuring the header and cell texts,
 * and records one alignment per column. It then builds a label for each cell with that alignment
 * and hands the rows to the editable table it wraps. The free function at the end stacks such a
 * table over a bold total line and returns the pieces, so the caller can go on filling the same
 * layout.
 */
#include "kit/detail/desktop_detail_items_table.h"

#include "kit/style/desktop_palette.h"
#include "kit/style/desktop_theme_fonts.h"
#include "kit/table/desktop_editable_table.h"

#include <QtGui/QFontMetrics>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace {

// Room beside the text of a content-sized column, as the standard data table leaves it.
constexpr int contentSpacing = 48;

// Only the horizontal part of the alignment is taken; the vertical part is replaced, so
// Qt::AlignLeft ends as left and vertically centred.
QLabel *cellLabel(const QString &text, Qt::Alignment alignment)
{
    auto *label = new QLabel(text);
    label->setObjectName(QStringLiteral("desktop-detail-item-cell"));
    // Without this QLabel guesses the format, and a text that looks like markup would be rendered
    // instead of shown as it is.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment((alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    label->setFont(DesktopThemeFonts::font(14));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, DesktopPalette::regularText);
    label->setPalette(palette);
    return label;
}

} // namespace

DesktopDetailItemsTable::DesktopDetailItemsTable(const QStringList &columns, const QList<QStringList> &rows,
                                                 const Options &options, QWidget *parent)
    : QWidget(parent)
    , m_table(new DesktopEditableTable(this))
{
    setObjectName(QStringLiteral("desktop-detail-items-table"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_table);

    // The presence of the list picks the mode, not its content: an empty list still means fixed
    // widths, with every column at the default of 100.
    const bool fixed = options.columnWidths.has_value();
    QList<DesktopEditableColumn> editable;
    QList<Qt::Alignment> alignments;
    if (fixed) {
        for (qsizetype i = 0; i < columns.size(); ++i) {
            // Both lists may be shorter than the columns: with widths {80} and two columns, the
            // second column is 100 wide, and a column without an alignment is centred.
            const Qt::Alignment alignment =
                options.alignments ? options.alignments->value(i, Qt::AlignHCenter) : Qt::AlignHCenter;
            editable.append(
                DesktopEditableColumn{columns.at(i), options.columnWidths->value(i, 100), alignment});
            alignments.append(alignment);
        }
        m_table->setVerticalDividers(options.columnDividers);
    } else {
        const QFontMetrics header(DesktopThemeFonts::font(13, QFont::DemiBold));
        const QFontMetrics body(DesktopThemeFonts::font(14));
        for (qsizetype i = 0; i < columns.size(); ++i) {
            // Header and cells are measured in their own fonts and the widest wins: a header of 40
            // over cells of 55 and 70 gives 70 + 48 = 118.
            int width = header.horizontalAdvance(columns.at(i));
            for (const QStringList &row : rows) {
                // A row shorter than the columns yields an empty text here, which measures 0 and
                // leaves the width alone.
                width = std::max(width, body.horizontalAdvance(row.value(i)));
            }
            editable.append(
                DesktopEditableColumn{columns.at(i), qreal(width + contentSpacing), Qt::AlignLeft});
            alignments.append(Qt::AlignLeft);
        }
        m_table->setHeaderStyle(DesktopPalette::secondaryText, DesktopThemeFonts::font(13, QFont::DemiBold));
        m_table->setVerticalDividers(false);
    }
    m_table->setBordered(options.bordered);
    m_table->setStriped(false);
    m_table->setColumns(editable);
    QList<DesktopEditableRow> tableRows;
    for (qsizetype r = 0; r < rows.size(); ++r) {
        // The row's index as text ("0", "1") stays distinct even when two rows hold the same
        // texts.
        DesktopEditableRow row{QString::number(r), {}};
        for (qsizetype c = 0; c < columns.size(); ++c) {
            // The loop runs over the columns, so a short row is filled up with empty labels and
            // cells beyond the last column are dropped.
            row.cells.append(cellLabel(rows.at(r).value(c), alignments.at(c)));
        }
        tableRows.append(row);
    }
    m_table->setRows(tableRows);
}

// The container has no parent, so the caller must place it in one or delete it. The table and the
// total become its children through the layout and go with it.
DesktopDetailItemsWithTotal desktopDetailItemsWithTotal(const QString &stem, const QStringList &columns,
                                                        const QList<QStringList> &rows,
                                                        const DesktopDetailItemsTableOptions &options,
                                                        const QString &totalText)
{
    DesktopDetailItemsWithTotal items;
    items.widget = new QWidget;
    items.layout = new QVBoxLayout(items.widget);
    items.layout->setContentsMargins(0, 0, 0, 0);
    items.layout->setSpacing(12);
    items.table = new DesktopDetailItemsTable(columns, rows, options);
    items.table->setObjectName(stem + QStringLiteral("-items"));
    items.layout->addWidget(items.table);
    items.total = new QLabel(totalText);
    items.total->setObjectName(stem + QStringLiteral("-total"));
    items.total->setTextFormat(Qt::PlainText);
    items.total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont font = items.total->font();
    font.setBold(true);
    items.total->setFont(font);
    items.layout->addWidget(items.total);
    return items;
}
