#pragma once

#include "core/list/desktop_list_columns.h"
#include "core/list/paged_list_export.h"
#include "features/settlements/desktop_project_settlement_column_policy.h"
#include "features/settlements/desktop_project_settlement_list_repository.h"

#include <memory>

// The settlement list's workbook: one sheet "项目结算" of text cells with the list's columns of the
// policy it was made with (kept for the whole run, whatever the table shows), the settlement date as
// sent; the save dialog "保存项目结算".
class DesktopProjectSettlementListExport final
    : public PagedListExport<DesktopProjectSettlementListExport, DesktopProjectSettlementListRepository>
{
public:
    // Without a repository, the factory routes on the management client.
    explicit DesktopProjectSettlementListExport(
        DesktopProjectSettlementColumnPolicy policy = {},
        std::shared_ptr<DesktopProjectSettlementListRepository> repository = nullptr);

    const DesktopProjectSettlementColumnPolicy &policy() const { return m_policy; }
    // The same export under another policy.
    DesktopProjectSettlementListExport withPolicy(DesktopProjectSettlementColumnPolicy policy) const;

    static QString listName();
    QStringList headers() const;
    QStringList cellsOf(const DesktopProjectSettlementListRow &row) const;

private:
    DesktopProjectSettlementColumnPolicy m_policy;
    DesktopListColumns<DesktopProjectSettlementListRow> m_columns;
};

extern template class PagedListExport<DesktopProjectSettlementListExport,
                                      DesktopProjectSettlementListRepository>;
