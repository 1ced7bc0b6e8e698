#pragma once

#include "features/material_issues/material_issue_api.h"

#include <QCoro/QCoroTask>
#include <QtCore/QList>
#include <QtCore/QString>

// What the material issue forms read and save, over the factory routes; the av form replaces every
// operation.
class MaterialIssueRepository
{
public:
    // Over the management realm's client.
    MaterialIssueRepository();
    explicit MaterialIssueRepository(MaterialIssueApi api);
    virtual ~MaterialIssueRepository();
    MaterialIssueRepository(const MaterialIssueRepository &) = delete;
    MaterialIssueRepository &operator=(const MaterialIssueRepository &) = delete;

    virtual QCoro::Task<MaterialIssueBo> loadForEdit(QString issueId);
    virtual QCoro::Task<QList<MaterialOptionVo>> listMaterialOptions();
    virtual QCoro::Task<QList<MaterialReturnableItemVo>> listReturnableItems(QString projectId);
    virtual QCoro::Task<StockPreviewResult> previewStock(MaterialIssueBo bo);
    virtual QCoro::Task<void> submit(MaterialIssueBo bo);
    virtual QCoro::Task<void> update(MaterialIssueBo bo);

private:
    MaterialIssueApi m_api;
};
