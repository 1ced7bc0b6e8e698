#pragma once

#include "kit/base_data/desktop_base_data_page_definition.h"
#include "kit/table/desktop_table_column.h"

#include <QtCore/QPointer>

#include <functional>
#include <memory>

// The table columns of a base-data page from its definition: the data columns by their width, sort
// state and tag tone, then the operations column — in the list tool bar layout "查看", edit and
// "删除" as icons or the text actions (edit disabled while a record is read), in the header layout the
// icons, all disabled while the list is not ready.
namespace DesktopBaseDataColumns {

// What the cells ask of their page; none of them runs once the page is gone.
struct Calls
{
    QPointer<QWidget> page;
    std::function<void(const QString &column)> sortBy;
    std::function<void(const QString &id)> open;
    std::function<void(const QString &id)> edit;
    std::function<void(const QString &id)> remove;
};

// `idle`: in the list tool bar layout no record is read, else the list is ready; `edits` and
// `deletes` the rights the page was built with.
QList<DesktopTableColumn> of(const DesktopBaseDataPageDefinition &definition, const QString &sortColumn,
                             const QString &sortDirection, bool idle, bool edits, bool deletes,
                             const std::shared_ptr<const Calls> &calls);

} // namespace DesktopBaseDataColumns
