#pragma once

#include "core/export/desktop_list_export_runner.h"
#include "core/files/desktop_file_savers.h"

#include <QCoro/QCoroTask>
#include <QtCore/QByteArray>
#include <QtCore/QPointer>

#include <functional>

class DesktopListExportRun;

// The export of an administration list as its page's export runs it: the service's workbook of the
// applied query (`fetch`), then the save dialog named after the list. While it runs the run says so;
// once `current` no longer holds (the page gone, the controller suspended, the right lost) it ends
// without a word and saves nothing more. A failure is thrown only while it still holds.
QCoro::Task<DesktopListExportOutcome> runSystemWorkbookExport(QPointer<DesktopListExportRun> run,
                                                              std::function<bool()> current,
                                                              std::function<QCoro::Task<QByteArray>()> fetch,
                                                              QString name,
                                                              DesktopSaveLocationChooser chooser);
