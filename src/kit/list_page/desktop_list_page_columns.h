#pragma once

#include "kit/list/desktop_list_row_links.h"
#include "kit/list_page/desktop_list_page_definition.h"
#include "kit/table/desktop_table_column.h"

#include <QtCore/QPointer>

#include <functional>
#include <memory>

// The table columns of a list page from its definition: each data column by its width share, sort
// state and cell (a detail link opens the row), then the pinned actions column — the view, edit and
// delete icons of a list whose rows change in place, the detail link or eye, and the definition's own
// row actions, as icons or as a strip of text links.
namespace DesktopListPageColumns {

// What the cells ask of their page; none of them runs once the page is gone.
struct Calls
{
    QPointer<QWidget> page;
    std::function<bool()> busy;
    std::function<bool()> edits;
    std::function<void(const QString &id)> edit;
    std::function<bool()> deletes;
    std::function<void(const QString &id, const QString &name)> remove;
    std::function<void(const QString &id)> open;
    std::function<void(const QString &key)> sortBy;
    // `actions` followed by the definition's row actions the row shows.
    std::function<QList<DesktopTableCellAction>(const QString &id, QList<DesktopTableCellAction> actions)>
        withRowActions;
    std::function<QList<DesktopListRowLink>(const QString &id)> links;
    std::function<void(const QString &id, const QString &key)> runLink;
};

QList<DesktopTableColumn> of(const DesktopListPageDefinition &definition, const QString &sortColumn,
                             const QString &sortDirection, const std::shared_ptr<const Calls> &calls);

} // namespace DesktopListPageColumns
