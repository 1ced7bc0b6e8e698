#pragma once

#include "core/export/desktop_list_export.h"
#include "core/files/desktop_file_savers.h"

#include <QtCore/QPointer>

class DesktopListExportRun;

enum class DesktopListExportOutcome
{
    // The workbook was written: the page shows the list name and "已导出".
    saved,
    // The save dialog was closed without a place.
    dismissed,
    // Cancelled, page gone, export right lost or an export already running: nothing to show.
    stopped,
};

// Readies one export when the user asks for it (a dictionary the cells need may load first): the
// list's export definition over the applied query, or none when `stopped` says yes meanwhile.
using DesktopListExportPreparation = std::function<QCoro::Task<std::optional<DesktopListExportDefinition>>(
    DesktopListExport::CancelQuery stopped)>;

// A page's export: progress and cancel through the run, the whole list read by the shared export,
// then the save dialog named after the list. A failure (shown by the page as an error toast) is thrown
// only while the run exists and no cancel was asked for; the run is finished in every case.
QCoro::Task<DesktopListExportOutcome> runDesktopListExport(QPointer<DesktopListExportRun> run,
                                                           std::function<bool()> mayExport,
                                                           DesktopListExportPreparation prepare,
                                                           DesktopSaveLocationChooser chooser);

// The same for a list whose definition needs nothing loaded first.
QCoro::Task<DesktopListExportOutcome> runDesktopListExport(QPointer<DesktopListExportRun> run,
                                                           std::function<bool()> mayExport,
                                                           DesktopListExportDefinition definition,
                                                           DesktopSaveLocationChooser chooser);
