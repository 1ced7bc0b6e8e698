/*
 * Turns a list definition and the current sort into table columns whose cells paint links and
 * icons and hand clicks back to the page. The specs are walked in order and the actions column
 * comes last, unless the definition has none. Cell builders run after the call has returned, so
 * they capture copies of what they need and share one Calls object. Every use of a Calls function
 * follows a check of its page pointer, so a cell that outlives its page starts no action.
 */
#include "kit/list_page/desktop_list_page_columns.h"

#include "kit/style/desktop_palette.h"
#include "kit/style/desktop_theme_fonts.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>

#include <algorithm>

namespace DesktopListPageColumns {

namespace {

// Painting and measuring both take this font; with two different fonts the clickable area would no
// longer match the text drawn.
QFont detailLinkFont()
{
    return DesktopThemeFonts::font(14);
}

// The text link of the actions column, centred in the cell.
QRect detailLinkRect(const QRect &content, const QString &text)
{
    const QFontMetrics metrics(detailLinkFont());
    // Text 56 wide and 20 high gives a 64 by 24 box; in an 80 by 48 cell at the origin, whose
    // centre QRect rounds down to (39, 23), it starts at (7, 11).
    const QSize size(metrics.horizontalAdvance(text) + 8, metrics.height() + 4);
    return QRect(QPoint(content.center().x() - size.width() / 2, content.center().y() - size.height() / 2),
                 size);
}

std::optional<DesktopTableCell> detailLinkCell(const std::shared_ptr<const Calls> &calls,
                                               const DesktopTableRowData &row, int cellIndex)
{
    const QString text = row.cells.value(cellIndex);
    const QString id = row.id;
    DesktopTableCell::Painter paint = [text](QPainter &painter, const QRect &content) {
        painter.setFont(detailLinkFont());
        painter.setPen(DesktopPalette::accent);
        // The metrics come from the painter, so the font has to be set before this line for the
        // text to be cut at the right width.
        const QString shown = painter.fontMetrics().elidedText(text, Qt::ElideRight, content.width());
        painter.drawText(content, Qt::AlignCenter | Qt::TextSingleLine, shown);
    };
    DesktopTableCell::ClickHandler click = [calls, id, text](const QPoint &point, const QSize &size) {
        const QFontMetrics metrics(detailLinkFont());
        // The link covers the text and 2 pixels on either side, over the whole cell height. Text
        // 56 wide in a 120 wide cell takes x from 30 to 89; text wider than the cell makes all of
        // it clickable.
        const int width = std::min(size.width(), metrics.horizontalAdvance(text) + 4);
        const QRect link((size.width() - width) / 2, 0, width, size.height());
        if (!calls->page || !link.contains(point)) {
            return false;
        }
        calls->open(id);
        return true;
    };
    return DesktopTableCell::custom(std::move(paint), std::move(click), text);
}

} // namespace

QList<DesktopTableColumn> of(const DesktopListPageDefinition &definition, const QString &sortColumn,
                             const QString &sortDirection, const std::shared_ptr<const Calls> &calls)
{
    const std::optional<DesktopTableSortDirection> direction =
        desktopTableSortDirectionFromText(sortDirection);
    QList<DesktopTableColumn> columns;
    const QList<DesktopListColumnSpec> specs = definition.columns();
    // A list that gives no column a share of the spare width shares it by the least widths: fixed
    // widths would leave an empty strip before the pinned actions on a wide window.
    const bool sharesByWidth = std::none_of(specs.begin(), specs.end(),
                                            [](const DesktopListColumnSpec &spec) { return spec.flex > 0; });
    for (const DesktopListColumnSpec &spec : specs) {
        DesktopTableColumn column;
        column.key = spec.key;
        column.title = spec.title;
        // Widths 80 and 160 become shares 80 and 160, so the second column gets twice the spare
        // room of the first. The lower bound of 1 keeps a width below 1 from falling into the
        // fixed branch.
        const int flex = sharesByWidth ? std::max(1, int(spec.width)) : spec.flex;
        if (flex > 0) {
            column.flex = flex;
            column.minWidth = spec.width;
        } else {
            column.width = spec.width;
            column.minWidth = 48;
        }
        column.maxLines = spec.maxLines;
        column.headerMaxLines = spec.sortable ? 3 : 1;
        column.emphasized = spec.emphasized;
        column.textAlign = spec.textAlign;
        column.content = spec.content;
        column.cellBuilder = spec.cellBuilder;
        if (spec.detailLink) {
            // Set after the spec's own builder, so a detail link replaces it.
            column.cellBuilder = [calls](const DesktopTableRowData &row,
                                         int cellIndex) -> std::optional<DesktopTableCell> {
                return detailLinkCell(calls, row, cellIndex);
            };
        }
        if (spec.sortable) {
            // The same name is compared with the current sort and sent on a click; were they to
            // differ, the sorted column would show no arrow.
            const QString key = spec.sortName.isEmpty() ? spec.key : spec.sortName;
            if (sortColumn == key) {
                column.sortDirection = direction;
            }
            column.onSort = [calls, key] {
                if (calls->page) {
                    calls->sortBy(key);
                }
            };
        }
        columns.append(column);
    }
    if (definition.actionsColumn == DesktopListPageDefinition::ActionsColumn::none) {
        return columns;
    }
    DesktopTableColumn column;
    column.key = definition.actionsKey;
    column.title = definition.actionsTitle;
    column.width = definition.actionsWidth;
    column.minWidth = 48;
    column.textAlign = Qt::AlignCenter;
    const QString tooltip = definition.actionsTooltip;
    const QString link = definition.actionsText;
    const bool changeActions =
        definition.actionsColumn == DesktopListPageDefinition::ActionsColumn::detailEditDelete;
    // Without the eye the detail opens from a row action of the list's own.
    const bool opensDetail = definition.opensDetail && definition.detailEye;
    const auto linkFor = definition.actionsTextFor;
    const bool hasRowActions = !definition.rowActions.isEmpty();
    column.cellBuilder = [calls, tooltip, baseLink = link, changeActions, opensDetail, linkFor,
                          hasRowActions](const DesktopTableRowData &row,
                                         int) -> std::optional<DesktopTableCell> {
        const QString id = row.id;
        // A per-row text wins over the fixed one, and may be empty, which leads to the eye icon
        // below.
        const QString link = linkFor ? linkFor(id) : baseLink;
        const auto open = [calls, id] {
            if (calls->page) {
                calls->open(id);
            }
        };
        // The definition's own actions of the row, after view, edit and delete.
        const auto withRowActions = [calls, id](QList<DesktopTableCellAction> actions) {
            return calls->page ? calls->withRowActions(id, std::move(actions)) : actions;
        };
        if (changeActions) {
            // The page is tested first because busy() must not be asked without it. A locked cell
            // keeps its icons but gives them empty handlers.
            const bool locked = !calls->page || calls->busy();
            QList<DesktopTableCellAction> actions{
                {QStringLiteral("visibility"), tooltip, locked ? std::function<void()>() : open}};
            if (calls->page && calls->edits()) {
                std::function<void()> edit = [calls, id] {
                    // Asked again at the click, since the right or the idle state may have gone
                    // after the cell was built.
                    if (calls->page && calls->edits() && !calls->busy()) {
                        calls->edit(id);
                    }
                };
                actions.append({QStringLiteral("edit"), QStringLiteral("编辑"), locked ? nullptr : edit});
            }
            if (calls->page && calls->deletes()) {
                const QString name = row.semanticLabel;
                std::function<void()> remove = [calls, id, name] {
                    if (calls->page) {
                        calls->remove(id, name);
                    }
                };
                actions.append(
                    {QStringLiteral("delete_outline"), QStringLiteral("删除"), locked ? nullptr : remove});
            }
            return DesktopTableCell::actionList(withRowActions(actions));
        }
        if (!opensDetail) {
            return DesktopTableCell::actionList(withRowActions({}));
        }
        if (link.isEmpty()) {
            return DesktopTableCell::actionList(
                withRowActions({{QStringLiteral("visibility"), tooltip, open}}));
        }
        // Extra row actions or a per-row text need the strip; a single fixed link is painted below
        // instead. With the page gone the code also falls through to that link, whose click then
        // opens nothing.
        if (calls->page && (hasRowActions || linkFor)) {
            // The detail link and the row's own actions as a strip of text links.
            return DesktopListRowLinks::cell(calls->links(id), [calls, id](const QString &key) {
                if (calls->page) {
                    calls->runLink(id, key);
                }
            });
        }
        DesktopTableCell::Painter paint = [link](QPainter &painter, const QRect &content) {
            painter.setFont(detailLinkFont());
            painter.setPen(DesktopPalette::accent);
            painter.drawText(detailLinkRect(content, link), Qt::AlignCenter, link);
        };
        DesktopTableCell::ClickHandler click = [open, link](const QPoint &point, const QSize &size) {
            // The handler gets a size but no position, so the box is rebuilt at the origin by the
            // function that also placed the painted text.
            if (!detailLinkRect(QRect(QPoint(0, 0), size), link).contains(point)) {
                return false;
            }
            open();
            return true;
        };
        return DesktopTableCell::custom(std::move(paint), std::move(click), tooltip);
    };
    columns.append(column);
    return columns;
}

} // namespace DesktopListPageColumns
