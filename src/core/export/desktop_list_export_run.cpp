/*
 * Moves one export through idle, running and cancel requested, and tells the listeners after each
 * change. begin() has to come first: the other calls do nothing while idle, so a late progress
 * report or a second finish() changes nothing.
 */
#include "core/export/desktop_list_export_run.h"

#include "core/export/desktop_list_export.h"

bool DesktopListExportRun::begin()
{
    if (m_running) {
        return false;
    }
    m_running = true;
    m_cancelRequested = false;
    m_progressText = DesktopListExport::exporting;
    notifyListeners();
    return true;
}

void DesktopListExportRun::reportProgress(qint64 rowsRead, qint64 total)
{
    // After a cancel the text stays as it is until the export stops.
    if (!m_running || m_cancelRequested) {
        return;
    }
    m_progressText = DesktopListExport::progressText(rowsRead, total);
    notifyListeners();
}

void DesktopListExportRun::requestCancel()
{
    if (!m_running || m_cancelRequested) {
        return;
    }
    // Only a request: the run stays running until finish(), so begin() still refuses a new export.
    m_cancelRequested = true;
    if (!m_keepsTextOnCancel) {
        m_progressText = DesktopListExport::cancelling;
    }
    notifyListeners();
}

void DesktopListExportRun::finish()
{
    if (!m_running) {
        return;
    }
    m_running = false;
    m_cancelRequested = false;
    m_progressText.clear();
    notifyListeners();
}
