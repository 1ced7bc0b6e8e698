#pragma once

#include "core/export/desktop_list_export.h"
#include "core/export/desktop_list_export_runner.h"
#include "core/files/desktop_file_savers.h"
#include "features/projects/desktop_project_list_repository.h"

#include <QtCore/QPointer>

#include <memory>

class DesktopListExportRun;
class DesktopProjectListController;

// The project list's column definition for the list export, read through the list's repository
// (so an av workspace reads the av routes).
class DesktopProjectListExport final
{
public:
    explicit DesktopProjectListExport(std::shared_ptr<DesktopProjectListRepository> repository);

    // The worksheet's and the save dialog's name.
    static QString listName();
    static QStringList headers();
    // Amounts and dates as the service sent them; the four status codes as labels.
    static QStringList cellsOf(const DesktopProjectListRow &row, const DesktopLabelMap &invoiceStatusLabels);

    // The export definition of the query: every page of it (its page number is not used) with its page
    // size.
    DesktopListExportDefinition definition(DesktopProjectListQuery query,
                                           DesktopStatusLabels invoiceStatusLabels) const;
    // Reads every page of the query (its page number is not used) with its page size.
    QCoro::Task<std::optional<QByteArray>> build(DesktopProjectListQuery query,
                                                 DesktopStatusLabels invoiceStatusLabels,
                                                 DesktopListExport::CancelQuery isCancelled,
                                                 DesktopListExport::Progress onProgress) const;

private:
    std::shared_ptr<DesktopProjectListRepository> m_repository;
};

using DesktopProjectListExportOutcome = DesktopListExportOutcome;

// The page's export: the applied query of the controller read through the controller's own
// repository (after the invoice status labels it shows), progress and cancel through the run, and the
// save dialog "保存项目立项".
QCoro::Task<DesktopProjectListExportOutcome>
runDesktopProjectListExport(QPointer<DesktopProjectListController> controller,
                            QPointer<DesktopListExportRun> run, std::function<bool()> mayExport,
                            DesktopSaveLocationChooser chooser = systemSaveLocationChooser());
