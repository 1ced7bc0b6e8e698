#pragma once

#include "core/dict/dict_item.h"
#include "features/approvals/business/business_detail_provider.h"
#include "features/approvals/todo/apis/todo_api.h"
#include "features/approvals/todo/business_details/business_detail_rules.h"
#include "features/approvals/todo/models/oss_file_vo.h"
#include "features/settlements/project_settlement_business_detail_vo.h"

#include <QtCore/QList>

#include <memory>

// What a settlement's detail is presented from.
struct ProjectSettlementBusinessDetailData
{
    ProjectSettlementBusinessDetailVo settlement;
    QList<DictItem> billStatusItems;
    QList<DictItem> approveStatusItems;
    QList<OssFileVo> laborAttachments;
    QList<OssFileVo> materialAttachments;
    QList<OssFileVo> otherAttachments;
};

// The settlement, then its two dictionaries and its three kinds of evidence files together.
class ProjectSettlementBusinessDetailDataSource final
    : public BusinessDetailDataSource<ProjectSettlementBusinessDetailData>
{
public:
    ProjectSettlementBusinessDetailDataSource(TodoApi api, BusinessDetailDictionaryReader readDictionary);

    QCoro::Task<ProjectSettlementBusinessDetailData> fetch(QString businessId) const override;

private:
    static QCoro::Task<ProjectSettlementBusinessDetailData>
    run(TodoApi api, BusinessDetailDictionaryReader readDictionary, QString businessId);

    TodoApi m_api;
    BusinessDetailDictionaryReader m_readDictionary;
};

class ProjectSettlementBusinessDetailPresenter final
    : public BusinessDetailPresenter<ProjectSettlementBusinessDetailData>
{
public:
    // The one instance every provider shares.
    static std::shared_ptr<const ProjectSettlementBusinessDetailPresenter> shared();

    BusinessDetailPresentation present(const ProjectSettlementBusinessDetailData &data) const override;
};

class ProjectSettlementBusinessDetailProvider final : public BusinessDetailProvider
{
public:
    explicit ProjectSettlementBusinessDetailProvider(
        TodoApi api,
        BusinessDetailDictionaryReader readDictionary = BusinessDetailRules::cachedDictionaries());

    QCoro::Task<BusinessDetailPresentation> load(QString businessId) const override;

private:
    TypedBusinessDetailProvider<ProjectSettlementBusinessDetailData> m_provider;
};
