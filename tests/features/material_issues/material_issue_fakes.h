#pragma once

#include "features/material_issues/material_issue_repository.h"
#include "features/material_issues/warehouse_profile_loader.h"
#include "features/projects/project_selector.h"

#include "support/held_replies.h"

#include <QtCore/QStringList>

// Test doubles of the material issue form's back ends, header-only because every test file builds into
// its own executable.

// A repository whose replies the test sets or holds, recording what it was asked.
class FakeMaterialIssueRepository final : public MaterialIssueRepository
{
public:
    HeldReplies<MaterialIssueBo> edit;
    HeldReplies<QList<MaterialOptionVo>> materials;
    HeldReplies<QList<MaterialReturnableItemVo>> returnable;
    HeldReplies<StockPreviewResult> preview;
    bool holdWrites = false;
    std::exception_ptr writeFailure;
    QList<SharedResult<void>> heldWrites;
    // "edit 5", "materials", "returnable 12", "preview", "submit", "update" in the order asked.
    QStringList asked;
    QList<MaterialIssueBo> written;

    FakeMaterialIssueRepository()
        : MaterialIssueRepository(MaterialIssueApi(ApiOperations{}))
    {}

    QCoro::Task<MaterialIssueBo> loadForEdit(QString issueId) override
    {
        asked.append(QStringLiteral("edit ") + issueId);
        return awaitHeldReply(edit.next());
    }
    QCoro::Task<QList<MaterialOptionVo>> listMaterialOptions() override
    {
        asked.append(QStringLiteral("materials"));
        return awaitHeldReply(materials.next());
    }
    QCoro::Task<QList<MaterialReturnableItemVo>> listReturnableItems(QString projectId) override
    {
        asked.append(QStringLiteral("returnable ") + projectId);
        return awaitHeldReply(returnable.next());
    }
    QCoro::Task<StockPreviewResult> previewStock(MaterialIssueBo) override
    {
        asked.append(QStringLiteral("preview"));
        return awaitHeldReply(preview.next());
    }
    QCoro::Task<void> submit(MaterialIssueBo bo) override
    {
        asked.append(QStringLiteral("submit"));
        written.append(bo);
        return awaitHeldWrite(nextHeldWrite(holdWrites, heldWrites, writeFailure));
    }
    QCoro::Task<void> update(MaterialIssueBo bo) override
    {
        asked.append(QStringLiteral("update"));
        written.append(bo);
        return awaitHeldWrite(nextHeldWrite(holdWrites, heldWrites, writeFailure));
    }
};

// A project source answering what the test sets, recording the keywords asked.
class FakeProjectOptions final : public ProjectOptionSource
{
public:
    mutable HeldReplies<QList<ProjectVo>> projects;
    mutable QStringList keywords;

    FakeProjectOptions()
        : ProjectOptionSource(ApiOperations{})
    {}

    QCoro::Task<QList<ProjectVo>> listProjectOptions(QString keyword = {}) const override
    {
        keywords.append(keyword);
        return awaitHeldReply(projects.next());
    }
};

// An applicant the test names; counts its loads.
class FakeWarehouseProfileLoader final : public WarehouseProfileLoader
{
public:
    QString name;
    QString department;
    int loads = 0;

    QCoro::Task<void> loadUserProfile() override
    {
        ++loads;
        notifyListeners();
        return awaitHeldWrite(nextHeldWrite(false, m_unused, nullptr));
    }
    QString applicantName() const override { return name; }
    QString departmentName() const override { return department; }

private:
    QList<SharedResult<void>> m_unused;
};
