#pragma once

#include "core/list/desktop_repository_list_controller.h"
#include "features/material_issues/desktop_material_issue_list_repository.h"

#include <QCoro/QCoroTask>

#include <QtCore/QDateTime>
#include <QtCore/QStringList>

#include <functional>
#include <memory>

using DesktopMaterialIssueListControllerBase =
    DesktopRepositoryListController<DesktopMaterialIssueListRepository, DesktopMaterialIssueListRow,
                                    DesktopMaterialIssueListQuery, MaterialIssueDetailVo>;

// The state behind the material issue list page for the life of the signed-in workspace: the shared
// list state over the material issue routes of the domain, whether the approval status may be
// filtered and sorted on, and deletes of drafts only (a draft never submitted or returned).
class DesktopMaterialIssueListController final : public DesktopMaterialIssueListControllerBase
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopMaterialIssueListController)

public:
    using Clock = std::function<QDateTime()>;

    // Without a repository, the factory routes on the management client. The first query is the
    // current year of `now` at construction, unsorted; nothing loads until asked.
    explicit DesktopMaterialIssueListController(
        std::shared_ptr<DesktopMaterialIssueListRepository> repository = nullptr,
        Clock now = &QDateTime::currentDateTime, QObject *parent = nullptr);
    ~DesktopMaterialIssueListController() override;

    // "projectNameSnapshot", "operationType", "totalAmount", "createTime", "approveStatus".
    static const QStringList &sortableColumns();

    bool approvalVisible() const { return m_approvalVisible; }
    bool isRemoving() const { return isDeleting(); }

    // The row of the current page with the id; none when the page holds no such row.
    std::optional<DesktopMaterialIssueListRow> rowWithId(const QString &issueId) const;

    // Whether the approval status may be filtered and sorted on. True when hiding it dropped an
    // approval filter or sort from the query: the page read in flight no longer counts, nothing is
    // announced, and the caller reloads.
    bool setApprovalVisibility(bool visible);

    // Ascending, descending, then unsorted on one column, from page 1; the loaded detail is dropped.
    // Nothing happens for "approveStatus" while approvals are hidden. ArgumentError
    // "不支持的出入库申请排序字段" (naming "column") for a column outside sortableColumns().
    QCoro::Task<void> toggleSort(QString column);
    QCoro::Task<void> setOrderBy(QString column) override;

protected:
    QString idOf(const DesktopMaterialIssueListRow &row) const override;
    QString detailIdOf(const MaterialIssueDetailVo &detail) const override;
    DesktopMaterialIssueListQuery initialQuery() const override;
    DesktopMaterialIssueListQuery admitQuery(DesktopMaterialIssueListQuery query) override;
    bool isRemovable(const DesktopMaterialIssueListRow &row) const override { return row.canMutate(); }

private:
    Clock m_now;
    bool m_approvalVisible = true;
};
