#pragma once

#include "core/list/desktop_list_columns.h"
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
    // The fee types with the labels the export was given; the approval status is written also where
    // the list hides it.
    QStringList cellsOf(const DesktopGeneralPaymentListRow &row) const;
    // The same export writing the fee types with these labels.
    DesktopGeneralPaymentExport labelledBy(const DesktopGeneralPaymentFeeTypeLabels &feeTypeLabels) const;

private:
    DesktopListColumns<DesktopGeneralPaymentListRow> m_columns = defaultColumns();

    static DesktopListColumns<DesktopGeneralPaymentListRow> defaultColumns();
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
