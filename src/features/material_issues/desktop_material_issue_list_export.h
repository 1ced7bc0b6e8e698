#pragma once

#include "core/list/desktop_list_columns.h"
#include "core/list/paged_list_export.h"
#include "features/material_issues/desktop_material_issue_list_repository.h"

#include <memory>

// The material issue list's workbook: one sheet "出入库申请" of the list's columns as text cells, the
// amount as sent; the save dialog "保存出入库申请".
class DesktopMaterialIssueListExport final
    : public PagedListExport<DesktopMaterialIssueListExport, DesktopMaterialIssueListRepository>
{
public:
    // Without a repository, the factory routes on the management client.
    explicit DesktopMaterialIssueListExport(
        std::shared_ptr<DesktopMaterialIssueListRepository> repository = nullptr);

    // The worksheet's and the save dialog's name.
    static QString listName();
    // Five text columns, and the approval status as a sixth with the approval column.
    QStringList headers() const;
    QStringList cellsOf(const DesktopMaterialIssueListRow &row) const;

    // The same export with or without the approval column; without it the query loses its approval
    // filter and an approval sort, as the list does while approvals are hidden.
    DesktopMaterialIssueListExport withApproval(bool includeApproval) const;
    DesktopMaterialIssueListQuery exportedQuery(DesktopMaterialIssueListQuery query) const;

private:
    bool m_includeApproval = true;
    DesktopListColumns<DesktopMaterialIssueListRow> m_columns;
};

extern template class PagedListExport<DesktopMaterialIssueListExport, DesktopMaterialIssueListRepository>;
