/*
 * Passes the forms' reads and saves on to the api it owns; being virtual, the operations can be
 * replaced one by one in a subclass.
 */
#include "features/material_issues/material_issue_repository.h"

MaterialIssueRepository::MaterialIssueRepository()
    : m_api()
{}

MaterialIssueRepository::MaterialIssueRepository(MaterialIssueApi api)
    : m_api(std::move(api))
{}

MaterialIssueRepository::~MaterialIssueRepository() = default;

QCoro::Task<MaterialIssueBo> MaterialIssueRepository::loadForEdit(QString issueId)
{
    // Here and below the api's task is returned as it is, with no coroutine in between, so its
    // result or failure reaches the awaiting form unchanged.
    return m_api.getForEdit(std::move(issueId));
}

QCoro::Task<QList<MaterialOptionVo>> MaterialIssueRepository::listMaterialOptions()
{
    return m_api.listMaterialOptions();
}

QCoro::Task<QList<MaterialReturnableItemVo>> MaterialIssueRepository::listReturnableItems(QString projectId)
{
    return m_api.listReturnableItems(std::move(projectId));
}

QCoro::Task<StockPreviewResult> MaterialIssueRepository::previewStock(MaterialIssueBo bo)
{
    return m_api.previewStock(std::move(bo));
}

QCoro::Task<void> MaterialIssueRepository::submit(MaterialIssueBo bo)
{
    return m_api.submit(std::move(bo));
}

QCoro::Task<void> MaterialIssueRepository::update(MaterialIssueBo bo)
{
    return m_api.update(std::move(bo));
}
