#include "features/material_issues/desktop_material_issue_list_export.h"

#include "core/dict/desktop_dictionary_labels.h"
#include "core/export/desktop_list_export_run.h"

namespace {

QCoro::Task<DesktopListExportPage>
loadMaterialIssueExportPage(std::shared_ptr<DesktopMaterialIssueListRepository> repository,
                            DesktopMaterialIssueListQuery query, int pageNum, bool includeApproval)
{
    QCoro::Task<DesktopMaterialIssueListResult> load = repository->loadPage(query.withPage(pageNum));
    DesktopMaterialIssueListResult result = co_await std::move(load);
    QCoro::Task<DesktopListExportPage> page =
        desktopListExportPage(std::move(result), &DesktopMaterialIssueListRow::issueId,
                              [includeApproval](const DesktopMaterialIssueListRow &row) {
                                  return DesktopMaterialIssueListExport::cellsOf(row, includeApproval);
                              });
    co_return co_await std::move(page);
}

} // namespace

DesktopMaterialIssueListExport::DesktopMaterialIssueListExport(
    std::shared_ptr<DesktopMaterialIssueListRepository> repository)
    : m_repository(repository ? std::move(repository)
                              : std::make_shared<DesktopMaterialIssueListRepository>())
{}

QString DesktopMaterialIssueListExport::listName()
{
    return QStringLiteral("出入库申请");
}

QStringList DesktopMaterialIssueListExport::headers(bool includeApproval)
{
    QStringList headers{QStringLiteral("项目名称"), QStringLiteral("申请人"), QStringLiteral("操作类型"),
                        QStringLiteral("总金额"), QStringLiteral("申请时间")};
    if (includeApproval) {
        headers.append(QStringLiteral("审批状态"));
    }
    return headers;
}

QStringList DesktopMaterialIssueListExport::cellsOf(const DesktopMaterialIssueListRow &row,
                                                    bool includeApproval)
{
    QStringList cells{row.projectNameSnapshot, row.createByName,
                      desktopMaterialOperationTypeLabel(row.operationType), row.totalAmount, row.createTime};
    if (includeApproval) {
        cells.append(desktopApproveStatusLabel(row.approveStatus));
    }
    return cells;
}

DesktopListExportDefinition DesktopMaterialIssueListExport::definition(DesktopMaterialIssueListQuery query,
                                                                       bool includeApproval) const
{
    if (!includeApproval) {
        query = query.withoutApproval();
    }
    DesktopListExportDefinition definition;
    definition.listName = listName();
    definition.headers = headers(includeApproval);
    definition.loadPage = [repository = m_repository, query = std::move(query),
                           includeApproval](int pageNum) {
        return loadMaterialIssueExportPage(repository, query, pageNum, includeApproval);
    };
    // One page after the other, each asked for only once the previous one passed the checks, so a
    // right withdrawn between two pages stops the export before the next request.
    definition.pagesInFlight = 1;
    return definition;
}

QCoro::Task<std::optional<QByteArray>>
DesktopMaterialIssueListExport::build(DesktopMaterialIssueListQuery query,
                                      DesktopListExport::CancelQuery isCancelled,
                                      DesktopListExport::Progress onProgress, bool includeApproval) const
{
    return DesktopListExport::build(definition(std::move(query), includeApproval), std::move(isCancelled),
                                    std::move(onProgress));
}

QCoro::Task<DesktopListExportOutcome> runDesktopMaterialIssueListExport(
    DesktopMaterialIssueListExport exporter, DesktopMaterialIssueListQuery query, bool includeApproval,
    QPointer<DesktopListExportRun> run, std::function<bool()> mayExport, DesktopSaveLocationChooser chooser)
{
    // A cancel only stops the export; no cancelling text is shown.
    if (run) {
        run->setKeepsTextOnCancel(true);
    }
    return runDesktopListExport(std::move(run), std::move(mayExport),
                                exporter.definition(std::move(query), includeApproval), std::move(chooser));
}
