#pragma once

#include "core/export/desktop_list_export.h"
#include "core/export/desktop_list_export_runner.h"
#include "core/files/desktop_file_savers.h"

#include <QCoro/QCoroTask>

#include <QtCore/QByteArray>
#include <QtCore/QPointer>

#include <functional>
#include <memory>
#include <optional>

class DesktopListExportRun;

// The workbook of a paged list: every page of the applied query read one after the other through the
// repository it was given (so an av workspace reads under its export right), each page checked before
// the next is asked for. `Export` derives from it and gives only what is its own: the sheet's
// `listName()`, its `headers()` and the `cellsOf(row)` (both may read the export's own state, which is
// copied to the pool with it), and, where it reads a query of its own, `exportedQuery(query)`.
// Where it differs, it says so: `static constexpr bool readsOnePageAtATime` (true unless given: each
// page is asked for once the one before passed the checks; false reads as many at once as the shared
// export does) and `static constexpr bool keepsTextOnCancel` (true unless given). Paging, progress, cancel
// and the checks are the shared export's.
template <typename Export, typename Repository>
class PagedListExport
{
public:
    using Traits = typename Repository::Traits;
    using Row = typename Traits::Row;
    using Query = typename Traits::Query;

    // Without a repository, the factory routes on the management client.
    explicit PagedListExport(std::shared_ptr<Repository> repository = nullptr);

    const std::shared_ptr<Repository> &repository() const { return m_repository; }

    // Every page of the query from page 1 (its page number is not used) with its page size.
    DesktopListExportDefinition definition(Query query) const;
    QCoro::Task<std::optional<QByteArray>> build(Query query, DesktopListExport::CancelQuery isCancelled,
                                                 DesktopListExport::Progress onProgress) const;
    // The page's export of its applied query: the shared export with the run's cancel (which keeps
    // the progress text), then the save dialog named after the list.
    QCoro::Task<DesktopListExportOutcome>
    run(Query query, QPointer<DesktopListExportRun> run, std::function<bool()> mayExport,
        DesktopSaveLocationChooser chooser = systemSaveLocationChooser()) const;

    // Makes the export once what its cells show has loaded, or none when stopped meanwhile.
    using Preparation =
        std::function<QCoro::Task<std::optional<Export>>(DesktopListExport::CancelQuery stopped)>;
    // The same for an export that `prepare` makes when the user asks for it.
    static QCoro::Task<DesktopListExportOutcome>
    runPrepared(Query query, Preparation prepare, QPointer<DesktopListExportRun> run,
                std::function<bool()> mayExport,
                DesktopSaveLocationChooser chooser = systemSaveLocationChooser());

private:
    std::shared_ptr<Repository> m_repository;
};
