#pragma once

#include "core/list/paged_list_controller.h"
#include "features/material_issues/desktop_material_issue_list_repository.h"

#include <functional>
#include <memory>

// The state behind the material issue list page for the life of the signed-in workspace: the shared
// list state over the material issue routes of the domain, whether the approval status may be
// filtered and sorted on, and deletes of drafts only (a draft never submitted or returned).
class DesktopMaterialIssueListController final
    : public PagedListController<DesktopMaterialIssueListRepository>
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

    bool approvalVisible() const { return m_approvalVisible; }
    bool isRemoving() const { return isDeleting(); }

    // Whether the approval status may be filtered and sorted on. True when hiding it dropped an
    // approval filter or sort from the query: the page read in flight no longer counts, nothing is
    // announced, and the caller reloads.
    bool setApprovalVisibility(bool visible);

    // Nothing happens for "approveStatus" while approvals are hidden; an empty column is refused as
    // by toggleSort.
    QCoro::Task<void> setOrderBy(QString column) override;

protected:
    DesktopMaterialIssueListQuery admitQuery(DesktopMaterialIssueListQuery query) override;
    bool isRemovable(const DesktopMaterialIssueListRow &row) const override { return row.canMutate(); }

private:
    bool m_approvalVisible = true;
};
