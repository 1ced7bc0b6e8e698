#pragma once

#include "core/export/desktop_list_export.h"
#include "core/export/desktop_list_export_runner.h"
#include "core/files/desktop_file_savers.h"
#include "features/cost_entries/desktop_project_cost_entry_list_repository.h"

#include <QtCore/QPointer>

#include <memory>

class DesktopListExportRun;

// The cost entry list's column definition for the list export, read through the repository it was
// given (so an av workspace reads the av routes), one page after the other with the query's own page
// size. Codes are written as stored, not as the table's labels.
class DesktopProjectCostEntryListExport final
{
public:
    // Without a repository, the factory routes on the management client.
    explicit DesktopProjectCostEntryListExport(
        std::shared_ptr<DesktopProjectCostEntryListRepository> repository = nullptr);

    // The worksheet's and the save dialog's name.
    static QString listName();
    static QStringList headers();
    static QStringList cellsOf(const DesktopProjectCostEntryListRow &row);

    const std::shared_ptr<DesktopProjectCostEntryListRepository> &repository() const { return m_repository; }

    // Every page of the query from page 1 (its page number is not used) with its page size.
    DesktopListExportDefinition definition(DesktopProjectCostEntryListQuery query) const;
    QCoro::Task<std::optional<QByteArray>> build(DesktopProjectCostEntryListQuery query,
                                                 DesktopListExport::CancelQuery isCancelled,
                                                 DesktopListExport::Progress onProgress) const;

private:
    std::shared_ptr<DesktopProjectCostEntryListRepository> m_repository;
};

// The page's export of the query it passes (the filters in its fields): the shared export with the
// run's cancel, then the save dialog "保存成本录入".
QCoro::Task<DesktopListExportOutcome>
runDesktopProjectCostEntryListExport(DesktopProjectCostEntryListExport exporter,
                                     DesktopProjectCostEntryListQuery query,
                                     QPointer<DesktopListExportRun> run, std::function<bool()> mayExport,
                                     DesktopSaveLocationChooser chooser = systemSaveLocationChooser());
