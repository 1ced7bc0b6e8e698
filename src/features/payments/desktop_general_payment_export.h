#pragma once

#include "core/list/paged_list_export.h"
#include "features/payments/desktop_general_payment_list_repository.h"

class DesktopGeneralPaymentListController;

// The general payment list's workbook: every page of the filtered list read through the repository
// it was given (so an av workspace reads the av routes, under its export right), one page after the
// other with the query's own page size. The fee types are written with the labels given.
class DesktopGeneralPaymentExport final
    : public PagedListExport<DesktopGeneralPaymentExport, DesktopGeneralPaymentListRepository>
{
public:
    using PagedListExport::PagedListExport;

    // The worksheet's and the save dialog's name.
    static QString listName();
    static QStringList headers();
    // The approval status is written also where the list hides it.
    static QStringList cellsOf(const DesktopGeneralPaymentListRow &row, const DesktopLabelMap &feeTypeLabels);
    // With the labels the export was given.
    QStringList cellsOf(const DesktopGeneralPaymentListRow &row) const
    {
        return cellsOf(row, m_feeTypeLabels);
    }

    // Every page of the query from page 1 (its page number is not used).
    DesktopListExportDefinition definition(DesktopGeneralPaymentListQuery query,
                                           const DesktopGeneralPaymentFeeTypeLabels &feeTypeLabels) const;
    QCoro::Task<std::optional<QByteArray>> build(DesktopGeneralPaymentListQuery query,
                                                 const DesktopGeneralPaymentFeeTypeLabels &feeTypeLabels,
                                                 DesktopListExport::CancelQuery isCancelled,
                                                 DesktopListExport::Progress onProgress) const;

private:
    DesktopLabelMap m_feeTypeLabels;
};

extern template class PagedListExport<DesktopGeneralPaymentExport, DesktopGeneralPaymentListRepository>;

// The page's export: the controller's fee type labels first (a running load joined, labels that never
// loaded loaded now; without them "费用类型加载失败，请重试后导出" before any page is read), then the
// controller's applied query through the export, progress and cancel through the run, and the save
// dialog "保存综合付款". Thrown failures are for the page's error toast.
QCoro::Task<DesktopListExportOutcome>
runDesktopGeneralPaymentExport(QPointer<DesktopGeneralPaymentListController> controller,
                               DesktopGeneralPaymentExport exporter, QPointer<DesktopListExportRun> run,
                               std::function<bool()> mayExport,
                               DesktopSaveLocationChooser chooser = systemSaveLocationChooser());
