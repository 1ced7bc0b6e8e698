/*
 * Turns the project list into worksheet text and starts its export. A run first loads the invoice
 * status labels through the controller, then builds the exporter from the controller's repository
 * and those labels, and the shared runPrepared() takes over from there. Headers and cells both
 * come from the column table without party kinds, so they line up and the workbook has no
 * "partyType" column.
 */
#include "features/projects/desktop_project_list_export.h"

#include "core/errors.h"
#include "core/list/paged_list_bodies.h"
#include "features/projects/desktop_project_list_columns.h"
#include "features/projects/desktop_project_list_controller.h"

// The header declares this instantiation extern, so it has to be emitted here once for the other
// users to link against.
template class PagedListExport<DesktopProjectListExport, DesktopProjectListRepository>;

// The column table is built from m_invoiceStatusLabels, so that member must stay declared before
// m_columns: members are initialised in the order of their declaration. Building it once here
// spares cellsOf(row) a new table for each row.
DesktopProjectListExport::DesktopProjectListExport(std::shared_ptr<DesktopProjectListRepository> repository,
                                                   DesktopStatusLabels invoiceStatusLabels)
    : PagedListExport(std::move(repository))
    , m_invoiceStatusLabels(desktopLabelMapOf(invoiceStatusLabels))
    , m_columns(DesktopProjectListColumns::columnTable(false, m_invoiceStatusLabels).columns())
{}

QString DesktopProjectListExport::listName()
{
    return QStringLiteral("项目立项");
}

QStringList DesktopProjectListExport::headers()
{
    return DesktopProjectListColumns::columnTable(false).columns().exportHeaders();
}

QStringList DesktopProjectListExport::cellsOf(const DesktopProjectListRow &row,
                                              const DesktopLabelMap &invoiceStatusLabels)
{
    return DesktopProjectListColumns::columnTable(false, invoiceStatusLabels).columns().exportCellsOf(row);
}

QStringList DesktopProjectListExport::cellsOf(const DesktopProjectListRow &row) const
{
    return m_columns.exportCellsOf(row);
}

namespace {

// The invoice status labels come first: the export shows them, and refuses to run without them.
QCoro::Task<std::optional<DesktopProjectListExport>>
prepareProjectExport(QPointer<DesktopProjectListController> controller,
                     DesktopListExport::CancelQuery stopped)
{
    QCoro::Task<void> labels = controller->loadInvoiceStatusLabels();
    co_await std::move(labels);
    // The controller may have been destroyed during the await, which empties the QPointer, so it
    // is checked again before the next use.
    if (stopped() || !controller) {
        co_return std::nullopt;
    }
    // A failed load is recognised by the error the controller keeps; going on would export the
    // invoice statuses without the dictionary's labels.
    if (controller->invoiceStatusError()) {
        throw StateError(QStringLiteral("发票状态加载失败，请重试后导出"));
    }
    co_return DesktopProjectListExport(controller->repository(), controller->invoiceStatusLabels());
}

} // namespace

QCoro::Task<DesktopProjectListExportOutcome>
runDesktopProjectListExport(QPointer<DesktopProjectListController> controller,
                            QPointer<DesktopListExportRun> run, std::function<bool()> mayExport,
                            DesktopSaveLocationChooser chooser)
{
    if (!controller) {
        // This function is no coroutine, so the early result needs a small one of its own. The
        // lambda captures nothing, so its task does not depend on the temporary lambda.
        return []() -> QCoro::Task<DesktopProjectListExportOutcome> {
            co_return DesktopProjectListExportOutcome::stopped;
        }();
    }
    DesktopProjectListExport::Preparation prepare = [controller](DesktopListExport::CancelQuery stopped) {
        return prepareProjectExport(controller, std::move(stopped));
    };
    return DesktopProjectListExport::runPrepared(controller->query(), std::move(prepare), std::move(run),
                                                 std::move(mayExport), std::move(chooser));
}
