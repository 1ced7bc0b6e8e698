#pragma once

#include "core/export/desktop_list_export.h"
#include "core/export/desktop_list_export_runner.h"
#include "core/files/desktop_file_savers.h"
#include "features/invoices/desktop_invoice_apply_list_repository.h"

#include <QtCore/QPointer>

#include <memory>

class DesktopListExportRun;

// The invoice application list's workbook: every page of the filtered list read through the
// repository it was given (so an av workspace reads the av routes), one page after the other with the
// query's own page size. Every cell is text; the approval status is written only where the user sees
// approvals.
class DesktopInvoiceApplyExport final
{
public:
    // Without a repository, the factory routes on the management client.
    explicit DesktopInvoiceApplyExport(
        std::shared_ptr<DesktopInvoiceApplyListRepository> repository = nullptr);

    // The worksheet's and the save dialog's name.
    static QString listName();
    // 11 columns, 12 with the approval status.
    static QStringList headers(bool withApproval);
    static QStringList cellsOf(const DesktopInvoiceApplyListRow &row, bool withApproval);

    const std::shared_ptr<DesktopInvoiceApplyListRepository> &repository() const { return m_repository; }

    // Every page of the query from page 1 (its page number is not used); without approvals the
    // query loses its approval filter and sort first.
    DesktopListExportDefinition definition(DesktopInvoiceApplyListQuery query, bool withApproval) const;
    // The workbook, or none when cancelled.
    QCoro::Task<std::optional<QByteArray>> build(DesktopInvoiceApplyListQuery query,
                                                 DesktopListExport::CancelQuery isCancelled,
                                                 DesktopListExport::Progress onProgress,
                                                 bool withApproval) const;

private:
    std::shared_ptr<DesktopInvoiceApplyListRepository> m_repository;
};

// The page's export of the query it passes: "正在导出" and the progress through the run, whose cancel
// only sets the request, then the save dialog "保存发票申请". It stops silently when the page (the run)
// goes, on a cancel, when `mayExport` turns false or when `approvalsVisible` no longer answers what it
// answered at the start (the sheet's columns would no longer match what the user sees). Thrown
// failures are for the page's error toast.
QCoro::Task<DesktopListExportOutcome>
runDesktopInvoiceApplyExport(DesktopInvoiceApplyExport exporter, DesktopInvoiceApplyListQuery query,
                             std::function<bool()> approvalsVisible, QPointer<DesktopListExportRun> run,
                             std::function<bool()> mayExport,
                             DesktopSaveLocationChooser chooser = systemSaveLocationChooser());
