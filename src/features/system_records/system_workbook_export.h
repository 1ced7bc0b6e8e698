#pragma once

#include "core/export/desktop_list_export_runner.h"
#include "core/files/desktop_file_savers.h"

#include <QCoro/QCoroTask>
#include <QtCore/QByteArray>
#include <QtCore/QPointer>

#include <functional>
#include <utility>

class DesktopListExportRun;

// The export of an administration list as its page's export runs it: the service's workbook of the
// applied query (`fetch`), then the save dialog named after the list. While it runs the run says so;
// once `current` no longer holds (the page gone, the controller suspended, the right lost) it ends
// without a word and saves nothing more (`fetch` is not called when it does not hold at the start). A failure
// is thrown only while it still holds.
QCoro::Task<DesktopListExportOutcome> runSystemWorkbookExport(QPointer<DesktopListExportRun> run,
                                                              std::function<bool()> current,
                                                              std::function<QCoro::Task<QByteArray>()> fetch,
                                                              QString name,
                                                              DesktopSaveLocationChooser chooser);

// The export runner of a list page over an administration controller: `fetch(controller)` reads the
// workbook of its applied query, saved as `name` where `chooser()` says; a suspension of the controller
// (its generation moved on) or a lost right stops it without a word.
template <typename Controller, typename Fetch>
auto systemWorkbookRunner(QPointer<Controller> controller, Fetch fetch, QString name,
                          std::function<DesktopSaveLocationChooser()> chooser)
{
    return [controller, fetch = std::move(fetch), name = std::move(name),
            chooser = std::move(chooser)](QPointer<DesktopListExportRun> run, std::function<bool()> mayExport,
                                          DesktopSaveLocationChooser) {
        const int generation = controller ? controller->generation() : 0;
        return runSystemWorkbookExport(
            std::move(run),
            [controller, generation, mayExport] {
                return controller && controller->generation() == generation && mayExport();
            },
            [controller, fetch] { return fetch(*controller); }, name, chooser());
    };
}
