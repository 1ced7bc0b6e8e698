/*
 * Turns the filtered general payment list into a workbook. The run function hands the shared
 * export runner a preparation step, which loads the fee type labels, checks that the controller is
 * still there, and builds the export definition from a labelled copy of the exporter and the
 * controller's query. Headers and cells come from the same column table function, so they line up.
 */
#include "features/payments/desktop_general_payment_export.h"

#include "core/errors.h"
#include "core/list/paged_list_bodies.h"
#include "features/payments/desktop_general_payment_list_controller.h"
#include "features/payments/desktop_payment_list_columns.h"

template class PagedListExport<DesktopGeneralPaymentExport, DesktopGeneralPaymentListRepository>;

QString DesktopGeneralPaymentExport::listName()
{
    return QStringLiteral("综合付款");
}

QStringList DesktopGeneralPaymentExport::headers()
{
    // Taken once from the table without labels and then shared, since labels given to an export
    // replace only that export's own columns.
    static const QStringList headers = defaultColumns().exportHeaders();
    return headers;
}

DesktopListColumns<DesktopGeneralPaymentListRow> DesktopGeneralPaymentExport::defaultColumns()
{
    return DesktopPaymentListColumns::generalColumnTable({}).columns();
}

QStringList DesktopGeneralPaymentExport::cellsOf(const DesktopGeneralPaymentListRow &row) const
{
    return m_columns.exportCellsOf(row);
}

DesktopGeneralPaymentExport
DesktopGeneralPaymentExport::labelledBy(const DesktopGeneralPaymentFeeTypeLabels &feeTypeLabels) const
{
    DesktopGeneralPaymentExport labelled = *this;
    // The lambda owns its copy of the label map, so a later reload in the controller cannot change
    // the labels halfway through a sheet.
    labelled.m_columns = DesktopPaymentListColumns::generalColumnTable([labels = feeTypeLabels.labelMap()] {
                             return labels;
                         }).columns();
    return labelled;
}

namespace {

// The fee type labels come first: the sheet shows them, and no page is read without them.
QCoro::Task<std::optional<DesktopListExportDefinition>>
prepareGeneralPaymentExport(QPointer<DesktopGeneralPaymentListController> controller,
                            DesktopGeneralPaymentExport exporter, DesktopListExport::CancelQuery stopped)
{
    if (!controller) {
        co_return std::nullopt;
    }
    QCoro::Task<void> labels = controller->loadFeeTypeLabels();
    co_await std::move(labels);
    // Checked again because the user may cancel, or the controller be destroyed, while the labels
    // load.
    if (stopped() || !controller) {
        co_return std::nullopt;
    }
    // The load reports its failure through this field instead of throwing, so it becomes an
    // exception here.
    if (controller->feeTypeLabelsError()) {
        throw StateError(QStringLiteral("费用类型加载失败，请重试后导出"));
    }
    co_return exporter.labelledBy(controller->feeTypeLabels()).definition(controller->query());
}

} // namespace

QCoro::Task<DesktopListExportOutcome>
runDesktopGeneralPaymentExport(QPointer<DesktopGeneralPaymentListController> controller,
                               DesktopGeneralPaymentExport exporter, QPointer<DesktopListExportRun> run,
                               std::function<bool()> mayExport, DesktopSaveLocationChooser chooser)
{
    DesktopListExportPreparation prepare =
        [controller, exporter = std::move(exporter)](DesktopListExport::CancelQuery stopped) {
            // The coroutine takes its arguments by value and keeps them in its own frame, so it
            // does not rely on this lambda after suspending.
            return prepareGeneralPaymentExport(controller, exporter, std::move(stopped));
        };
    return runDesktopListExport(std::move(run), std::move(mayExport), std::move(prepare), std::move(chooser));
}
