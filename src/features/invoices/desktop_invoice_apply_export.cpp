/*
 * Turns the rows of the invoice application list into a text workbook. A definition bundles the
 * headers with a page loader; the loader asks the repository for one page and turns its rows into
 * cells. The choice to include the approval column is made once and then travels through headers,
 * query and cells, so the three agree for the whole export. The run variant also takes a check
 * that compares the current approval visibility with that first answer.
 */
#include "features/invoices/desktop_invoice_apply_export.h"

#include "core/dict/desktop_dictionary_labels.h"
#include "core/export/desktop_list_export_run.h"

namespace {

const QString lineSeparator = QStringLiteral(" / ");

// The parameters are taken by value because the coroutine suspends on the network: its frame then
// owns the query and a share of the repository until the page is done.
QCoro::Task<DesktopListExportPage>
loadExportPage(std::shared_ptr<DesktopInvoiceApplyListRepository> repository,
               DesktopInvoiceApplyListQuery query, bool withApproval, int pageNum)
{
    // Whatever page number the query carried is replaced here, so the caller's current page has no
    // influence on the export.
    QCoro::Task<DesktopInvoiceApplyListResult> load = repository->api().list(query.withPage(pageNum));
    DesktopInvoiceApplyListResult result = co_await std::move(load);
    QCoro::Task<DesktopListExportPage> page =
        desktopListExportPage(std::move(result), &DesktopInvoiceApplyListRow::invoiceApplyId,
                              [withApproval](const DesktopInvoiceApplyListRow &row) {
                                  return DesktopInvoiceApplyExport::cellsOf(row, withApproval);
                              });
    co_return co_await std::move(page);
}

// Keeps one text per summary line, in order, even when a label is empty, so the n-th part of each
// joined column belongs to the same line. A row without lines gives an empty text.
template <typename Label>
QString joinedLines(const QList<DesktopInvoiceApplySummaryItem> &lines, Label label)
{
    QStringList texts;
    texts.reserve(lines.size());
    for (const DesktopInvoiceApplySummaryItem &line : lines) {
        texts.append(label(line));
    }
    return texts.join(lineSeparator);
}

} // namespace

// A null repository is replaced by a default one, so the methods use the member without checking
// it.
DesktopInvoiceApplyExport::DesktopInvoiceApplyExport(
    std::shared_ptr<DesktopInvoiceApplyListRepository> repository)
    : m_repository(repository ? std::move(repository) : std::make_shared<DesktopInvoiceApplyListRepository>())
{}

QString DesktopInvoiceApplyExport::listName()
{
    return QStringLiteral("发票申请");
}

// The order here is the order of the cells in cellsOf; a column added, moved or removed in one
// must be changed in the other too.
QStringList DesktopInvoiceApplyExport::headers(bool withApproval)
{
    QStringList headers{
        QStringLiteral("类型"),         QStringLiteral("申请人"),       QStringLiteral("提交时间"),
        QStringLiteral("开票抬头"),     QStringLiteral("开票项目汇总"), QStringLiteral("开票类型汇总"),
        QStringLiteral("开票阶段汇总"), QStringLiteral("税点汇总"),     QStringLiteral("开票金额汇总"),
        QStringLiteral("项目名称"),     QStringLiteral("开票金额")};
    if (withApproval) {
        headers.append(QStringLiteral("审批状态"));
    }
    return headers;
}

// Type, stage, tax rate and amount are joined from the summary lines, while the remaining cells
// come straight from the row. Two lines with the amounts "100" and "50" give the cell "100 / 50".
QStringList DesktopInvoiceApplyExport::cellsOf(const DesktopInvoiceApplyListRow &row, bool withApproval)
{
    const QList<DesktopInvoiceApplySummaryItem> lines = row.summaryItems();
    QStringList cells{
        desktopInvoiceApplyTypeLabel(row.applyType),
        row.createByName,
        row.createTime,
        row.invoiceTitle,
        row.invoiceItemSummary,
        joinedLines(lines,
                    [](const DesktopInvoiceApplySummaryItem &line) {
                        return desktopInvoiceTypeLabel(line.invoiceType);
                    }),
        joinedLines(lines,
                    [](const DesktopInvoiceApplySummaryItem &line) {
                        return desktopPaymentStageLabel(line.invoiceStage);
                    }),
        joinedLines(
            lines,
            [](const DesktopInvoiceApplySummaryItem &line) { return desktopTaxRateLabel(line.taxRate); }),
        joinedLines(lines,
                    [](const DesktopInvoiceApplySummaryItem &line) {
                        // The dash holds the place of a missing amount: "100", empty and "50"
                        // become "100 / - / 50", still in step with the other joined columns.
                        return line.invoiceAmount.isEmpty() ? QStringLiteral("-") : line.invoiceAmount;
                    }),
        row.projectNames,
        row.invoiceAmount,
    };
    // Appended last, as in headers, so the eleven columns before it keep their places either way.
    if (withApproval) {
        cells.append(desktopApproveStatusLabel(row.approveStatus));
    }
    return cells;
}

DesktopListExportDefinition DesktopInvoiceApplyExport::definition(DesktopInvoiceApplyListQuery query,
                                                                  bool withApproval) const
{
    // Must happen before the query is captured below, or the pages would still be filtered or
    // sorted by a status the user does not see.
    if (!withApproval) {
        query = query.withoutApproval();
    }
    DesktopListExportDefinition definition;
    definition.listName = listName();
    definition.headers = headers(withApproval);
    // Captures a share of the repository instead of this object, so the definition stays usable
    // after the exporter is gone. The query is copied for each page, which leaves the captured one
    // intact for the next.
    definition.loadPage = [repository = m_repository, query = std::move(query), withApproval](int pageNum) {
        return loadExportPage(repository, query, withApproval, pageNum);
    };
    // One page after the other: the next is asked for only once the previous one passed the checks.
    definition.pagesInFlight = 1;
    return definition;
}

QCoro::Task<std::optional<QByteArray>>
DesktopInvoiceApplyExport::build(DesktopInvoiceApplyListQuery query,
                                 DesktopListExport::CancelQuery isCancelled,
                                 DesktopListExport::Progress onProgress, bool withApproval) const
{
    return DesktopListExport::build(definition(std::move(query), withApproval), std::move(isCancelled),
                                    std::move(onProgress));
}

// An ordinary function, not a coroutine: the approval visibility is read during the call itself,
// before any page is requested.
QCoro::Task<DesktopListExportOutcome>
runDesktopInvoiceApplyExport(DesktopInvoiceApplyExport exporter, DesktopInvoiceApplyListQuery query,
                             std::function<bool()> approvalsVisible, QPointer<DesktopListExportRun> run,
                             std::function<bool()> mayExport, DesktopSaveLocationChooser chooser)
{
    // An empty function counts as approvals not visible.
    const bool withApproval = approvalsVisible && approvalsVisible();
    if (run) {
        // This list's cancel shows no state of its own: the progress stays until the export ends.
        run->setKeepsTextOnCancel(true);
    }
    // Compares against the answer taken at the start: if it was true and approvals are hidden
    // later, false == true fails and the check turns false. An empty mayExport also gives false.
    std::function<bool()> mayGoOn = [mayExport = std::move(mayExport),
                                     approvalsVisible = std::move(approvalsVisible), withApproval] {
        const bool visible = approvalsVisible && approvalsVisible();
        return mayExport && mayExport() && visible == withApproval;
    };
    return runDesktopListExport(std::move(run), std::move(mayGoOn),
                                exporter.definition(std::move(query), withApproval), std::move(chooser));
}
