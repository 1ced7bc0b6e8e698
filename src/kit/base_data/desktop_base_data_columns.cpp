/*
 * Turns a page definition into table columns whose clicks lead back to the page. `of` maps the
 * specs one by one and marks the sorted column, then appends the operations column, whose cell
 * builder depends on the layout. The flags for readiness and rights are copied into that builder,
 * so a change of them takes effect once the columns are built again. The callbacks share one
 * `Calls` object and look at its `page` before calling through it, which lets them outlive the
 * page without harm.
 */
#include "kit/base_data/desktop_base_data_columns.h"

#include "kit/style/desktop_palette.h"
#include "kit/table/desktop_table_text_actions.h"
#include "kit/table/desktop_tag_cell.h"

namespace DesktopBaseDataColumns {

namespace {

const QString operationsKey = QStringLiteral("operations");
// The operations column's key in the list tool bar layout, also its stored width's.
const QString actionsKey = QStringLiteral("actions");

// The two branches differ in what they read from the definition: the list tool bar layout takes
// the width, the edit label and the text or icon style from it, while the header layout uses fixed
// ones. Both leave out an action whose right is missing, so a user with neither right and no
// detail action gets an empty list of actions.
DesktopTableColumn operationsColumn(const DesktopBaseDataPageDefinition &definition, bool idle, bool edits,
                                    bool deletes, const std::shared_ptr<const Calls> &calls)
{
    if (definition.layout == DesktopBaseDataLayout::listToolbar) {
        DesktopTableColumn actions;
        actions.key = actionsKey;
        actions.title = QStringLiteral("操作");
        if (definition.actionsWidth) {
            actions.width = *definition.actionsWidth;
        } else {
            actions.flex = 3;
            actions.minWidth = 120;
        }
        actions.textAlign = Qt::AlignCenter;
        // In this layout a running read holds back edit alone; view and delete keep their
        // callbacks.
        const bool reading = !idle;
        const bool asText = definition.rowActions == DesktopBaseDataRowActions::textEditDelete;
        const QString editLabel = definition.texts.editAction;
        const bool views = definition.rowDetailAction;
        actions.cellBuilder = [calls, reading, edits, deletes, asText, editLabel, views](
                                  const DesktopTableRowData &row, int) -> std::optional<DesktopTableCell> {
            // The row comes by reference for the building of the cell, but the actions run on a
            // later click, so they keep a copy of its id.
            const QString id = row.id;
            const std::function<void()> edit = [calls, id] {
                if (calls->page) {
                    calls->edit(id);
                }
            };
            const std::function<void()> remove = [calls, id] {
                if (calls->page) {
                    calls->remove(id);
                }
            };
            // The text style returns before `views` is looked at, so `rowDetailAction` adds
            // nothing to it.
            if (asText) {
                QList<DesktopTableTextAction> links;
                if (edits) {
                    // An empty function takes the place of the callback while a record is read, so
                    // the link keeps its position and merely has nothing to run.
                    links.append(
                        {editLabel, DesktopPalette::accent, reading ? std::function<void()>() : edit});
                }
                if (deletes) {
                    links.append({QStringLiteral("删除"), DesktopPalette::error, remove});
                }
                return desktopTableTextActionCell(links);
            }
            QList<DesktopTableCellAction> icons;
            if (views) {
                icons.append({QStringLiteral("visibility"), QStringLiteral("查看"), [calls, id] {
                                  if (calls->page) {
                                      calls->open(id);
                                  }
                              }});
            }
            if (edits) {
                icons.append({QStringLiteral("edit"), editLabel, reading ? std::function<void()>() : edit});
            }
            if (deletes) {
                icons.append({QStringLiteral("delete_outline"), QStringLiteral("删除"), remove});
            }
            return DesktopTableCell::actionList(icons);
        };
        return actions;
    }
    DesktopTableColumn operations;
    operations.key = operationsKey;
    operations.title = QStringLiteral("操作");
    operations.flex = 3;
    operations.minWidth = 120;
    operations.textAlign = Qt::AlignCenter;
    const bool ready = idle;
    const bool views = definition.rowDetailAction;
    operations.cellBuilder = [calls, ready, edits, deletes, views](const DesktopTableRowData &row,
                                                                   int) -> std::optional<DesktopTableCell> {
        const QString id = row.id;
        // Swaps an action for an empty function while the list is not ready. Passing view, edit
        // and delete all through it keeps the icons in place, so the cell does not change its
        // shape between loading and ready.
        const auto when = [ready](std::function<void()> action) {
            return ready ? std::move(action) : std::function<void()>();
        };
        QList<DesktopTableCellAction> actions;
        if (views) {
            actions.append({QStringLiteral("visibility"), QStringLiteral("查看"), when([calls, id] {
                                if (calls->page) {
                                    calls->open(id);
                                }
                            })});
        }
        if (edits) {
            actions.append({QStringLiteral("edit"), QStringLiteral("修改"), when([calls, id] {
                                if (calls->page) {
                                    calls->edit(id);
                                }
                            })});
        }
        if (deletes) {
            actions.append({QStringLiteral("delete_outline"), QStringLiteral("删除"), when([calls, id] {
                                if (calls->page) {
                                    calls->remove(id);
                                }
                            })});
        }
        return DesktopTableCell::actionList(actions);
    };
    return operations;
}

} // namespace

QList<DesktopTableColumn> of(const DesktopBaseDataPageDefinition &definition, const QString &sortColumn,
                             const QString &sortDirection, bool idle, bool edits, bool deletes,
                             const std::shared_ptr<const Calls> &calls)
{
    // Parsed once for the whole table, since a single sort applies at a time; columns that do not
    // match `sortColumn` are left without a direction.
    const std::optional<DesktopTableSortDirection> direction =
        desktopTableSortDirectionFromText(sortDirection);
    QList<DesktopTableColumn> columns;
    for (const DesktopBaseDataColumnSpec &spec : std::as_const(definition.columns)) {
        DesktopTableColumn column;
        column.key = spec.key;
        column.title = spec.title;
        column.flex = spec.flex;
        // A spec without a positive minimum falls back to 48: 0 gives 48, while 80 stays 80.
        column.minWidth = spec.minWidth > 0 ? spec.minWidth : 48;
        if (spec.width) {
            column.width = *spec.width;
        }
        if (spec.tagTone) {
            column.cellBuilder = desktopTagCell(spec.tagTone);
        }
        column.emphasized = spec.emphasized;
        column.textAlign = Qt::AlignCenter;
        if (!spec.sortColumn.isEmpty()) {
            // Compared by the sort column's name, not by the column's key, because the two may
            // differ; `sortBy` is given the same name, so what a click asks for can be matched
            // here when the columns are next built.
            if (spec.sortColumn == sortColumn) {
                column.sortDirection = direction;
            }
            const QString key = spec.sortColumn;
            column.onSort = [calls, key] {
                if (calls->page) {
                    calls->sortBy(key);
                }
            };
        }
        columns.append(column);
    }
    // Has to stay last: `rowsOf` of the column table appends one empty text after the data cells,
    // and that text belongs to this column.
    columns.append(operationsColumn(definition, idle, edits, deletes, calls));
    return columns;
}

} // namespace DesktopBaseDataColumns
