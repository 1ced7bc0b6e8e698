#pragma once

#include "core/dict/dict_item.h"
#include "features/approvals/business/business_detail_provider.h"
#include "features/approvals/todo/apis/todo_api.h"
#include "features/approvals/todo/business_details/business_detail_rules.h"
#include "features/approvals/todo/models/oss_file_vo.h"
#include "features/cost_entries/project_cost_entry_business_detail_vo.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <memory>

// What a cost entry's detail is presented from.
struct ProjectCostEntryBusinessDetailData
{
    ProjectCostEntryBusinessDetailVo entry;
    QList<DictItem> billStatusItems;
    QList<DictItem> approveStatusItems;
    QList<OssFileVo> attachments;
};

// The cost entry, then its two dictionaries and its attachment files together.
class ProjectCostEntryBusinessDetailDataSource final
    : public BusinessDetailDataSource<ProjectCostEntryBusinessDetailData>
{
public:
    ProjectCostEntryBusinessDetailDataSource(TodoApi api, BusinessDetailDictionaryReader readDictionary);

    QCoro::Task<ProjectCostEntryBusinessDetailData> fetch(QString businessId) const override;

private:
    static QCoro::Task<ProjectCostEntryBusinessDetailData>
    run(TodoApi api, BusinessDetailDictionaryReader readDictionary, QString businessId);

    TodoApi m_api;
    BusinessDetailDictionaryReader m_readDictionary;
};

class ProjectCostEntryBusinessDetailPresenter final
    : public BusinessDetailPresenter<ProjectCostEntryBusinessDetailData>
{
public:
    // The one instance every provider shares.
    static std::shared_ptr<const ProjectCostEntryBusinessDetailPresenter> shared();

    BusinessDetailPresentation present(const ProjectCostEntryBusinessDetailData &data) const override;
};

class ProjectCostEntryBusinessDetailProvider final : public BusinessDetailProvider
{
public:
    explicit ProjectCostEntryBusinessDetailProvider(
        TodoApi api,
        BusinessDetailDictionaryReader readDictionary = BusinessDetailRules::cachedDictionaries());

    QCoro::Task<BusinessDetailPresentation> load(QString businessId) const override;

private:
    TypedBusinessDetailProvider<ProjectCostEntryBusinessDetailData> m_provider;
};
