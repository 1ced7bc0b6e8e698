#pragma once

#include "core/list/desktop_list_columns.h"
#include "core/list/paged_list_export.h"
#include "features/expenses/desktop_reimbursement_repository.h"

// The reimbursement list's workbook "报销申请": every page of the filtered list read through the
// repository it was given (an av workspace reads the av routes), one page after the other with the
// query's page size. Eight columns, and "审批状态" as a ninth while approval tasks are visible to the
// user: the list's columns, the amount a number cell (empty when it reads as no number), the date the
// day alone.
class DesktopReimbursementExport final
    : public PagedListExport<DesktopReimbursementExport, DesktopReimbursementRepository>
{
public:
    explicit DesktopReimbursementExport(std::shared_ptr<DesktopReimbursementRepository> repository = nullptr,
                                        bool includesApproval = false);

    DesktopReimbursementExport withApproval(bool includesApproval) const;
    bool includesApproval() const { return m_includesApproval; }

    static QString listName();
    QStringList headers() const;
    QStringList cellsOf(const DesktopReimbursementRow &row) const;
    // The place of the amount among the cells.
    static constexpr int amountColumn = 6;

private:
    bool m_includesApproval;
    DesktopListColumns<DesktopReimbursementRow> m_columns;
};

extern template class PagedListExport<DesktopReimbursementExport, DesktopReimbursementRepository>;

// The page's export of the list controller's query: progress and cancel through the run (the progress
// text kept while cancelling), then the save dialog "保存报销申请". Thrown failures are for the page's
// error toast.
QCoro::Task<DesktopListExportOutcome>
saveDesktopReimbursementExport(DesktopReimbursementExport exporter, DesktopReimbursementQuery query,
                               QPointer<DesktopListExportRun> run, std::function<bool()> mayExport,
                               DesktopSaveLocationChooser chooser = systemSaveLocationChooser());
