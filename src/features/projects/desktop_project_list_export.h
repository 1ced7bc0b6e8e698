#pragma once

#include "core/list/desktop_list_columns.h"
#include "core/list/paged_list_export.h"
#include "features/projects/desktop_project_list_repository.h"

#include <QtCore/QPointer>

#include <memory>

class DesktopListExportRun;
class DesktopProjectListController;

// The project list's workbook "项目立项", read through the list's repository (so an av workspace reads
// the av routes) with many pages in flight; the four status codes as labels, the invoice status by the
// labels the export was given.
class DesktopProjectListExport final
    : public PagedListExport<DesktopProjectListExport, DesktopProjectListRepository>
{
public:
    // Pages are read as many at once as the shared export reads: the project list is the long one.
    static constexpr bool readsOnePageAtATime = false;
    // A cancel shows its cancelling text.
    static constexpr bool keepsTextOnCancel = false;

    explicit DesktopProjectListExport(std::shared_ptr<DesktopProjectListRepository> repository,
                                      DesktopStatusLabels invoiceStatusLabels = {});

    // The worksheet's and the save dialog's name.
    static QString listName();
    static QStringList headers();
    // Amounts and dates as the service sent them; the four status codes as labels.
    static QStringList cellsOf(const DesktopProjectListRow &row, const DesktopLabelMap &invoiceStatusLabels);
    QStringList cellsOf(const DesktopProjectListRow &row) const;

private:
    DesktopLabelMap m_invoiceStatusLabels;
    DesktopListColumns<DesktopProjectListRow> m_columns;
};

extern template class PagedListExport<DesktopProjectListExport, DesktopProjectListRepository>;

using DesktopProjectListExportOutcome = DesktopListExportOutcome;

// The page's export: the applied query of the controller read through the controller's own
// repository (after the invoice status labels it shows), progress and cancel through the run, and the
// save dialog "保存项目立项".
QCoro::Task<DesktopProjectListExportOutcome>
runDesktopProjectListExport(QPointer<DesktopProjectListController> controller,
                            QPointer<DesktopListExportRun> run, std::function<bool()> mayExport,
                            DesktopSaveLocationChooser chooser = systemSaveLocationChooser());
