#include "features/material_issues/desktop_material_issue_list_controller.h"

#include "core/errors.h"

namespace {

const QString materialIssueApproveStatusColumn = QStringLiteral("approveStatus");

DesktopListSortRule materialIssueListSortRule()
{
    DesktopListSortRule rule;
    rule.columns = DesktopMaterialIssueListController::sortableColumns();
    // Unsorted is the service's latest application first ("createTime" "descending" on the wire).
    rule.defaultColumn = QString();
    rule.defaultDirection = QString();
    rule.unknownColumnText = QStringLiteral("不支持的出入库申请排序字段");
    rule.cyclesThroughUnsorted = true;
    rule.clearsDetail = true;
    return rule;
}

} // namespace

DesktopMaterialIssueListController::DesktopMaterialIssueListController(
    std::shared_ptr<DesktopMaterialIssueListRepository> repository, Clock now, QObject *parent)
    : DesktopMaterialIssueListControllerBase(std::move(repository),
                                             DesktopMaterialIssueListQuery::currentYear(now()),
                                             materialIssueListSortRule(), parent)
    , m_now(std::move(now))
{}

DesktopMaterialIssueListController::~DesktopMaterialIssueListController() = default;

const QStringList &DesktopMaterialIssueListController::sortableColumns()
{
    static const QStringList columns{
        QStringLiteral("projectNameSnapshot"), QStringLiteral("operationType"),
        QStringLiteral("totalAmount"),         QStringLiteral("createTime"),
        materialIssueApproveStatusColumn,
    };
    return columns;
}

std::optional<DesktopMaterialIssueListRow>
DesktopMaterialIssueListController::rowWithId(const QString &issueId) const
{
    for (const DesktopMaterialIssueListRow &row : rows()) {
        if (row.issueId == issueId) {
            return row;
        }
    }
    return std::nullopt;
}

bool DesktopMaterialIssueListController::setApprovalVisibility(bool visible)
{
    m_approvalVisible = visible;
    if (visible) {
        return false;
    }
    const DesktopMaterialIssueListQuery &applied = query();
    if (applied.approveStatus.isEmpty() && applied.orderByColumn != materialIssueApproveStatusColumn) {
        return false;
    }
    replaceQuery(applied.withoutApproval());
    dropListLoad();
    return true;
}

QCoro::Task<void> DesktopMaterialIssueListController::toggleSort(QString column)
{
    return setOrderBy(std::move(column));
}

QCoro::Task<void> DesktopMaterialIssueListController::setOrderBy(QString column)
{
    if (isDisposed() || isDeleting() || (column == materialIssueApproveStatusColumn && !m_approvalVisible)) {
        co_return;
    }
    // An empty column is no column of the list either (the shared sort would take the default).
    if (!sortableColumns().contains(column)) {
        throw ArgumentError(QStringLiteral("column"), sortRule().unknownColumnText, column);
    }
    QCoro::Task<void> sorted = DesktopMaterialIssueListControllerBase::setOrderBy(std::move(column));
    co_await std::move(sorted);
}

QString DesktopMaterialIssueListController::idOf(const DesktopMaterialIssueListRow &row) const
{
    return row.issueId;
}

QString DesktopMaterialIssueListController::detailIdOf(const MaterialIssueDetailVo &detail) const
{
    return detail.issueId.value_or(QString()).trimmed();
}

DesktopMaterialIssueListQuery DesktopMaterialIssueListController::initialQuery() const
{
    return DesktopMaterialIssueListQuery::currentYear(m_now());
}

DesktopMaterialIssueListQuery
DesktopMaterialIssueListController::admitQuery(DesktopMaterialIssueListQuery query)
{
    return m_approvalVisible ? query : query.withoutApproval();
}
