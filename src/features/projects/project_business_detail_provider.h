#pragma once

#include "core/dict/dict_item.h"
#include "features/approvals/business/business_detail_provider.h"
#include "features/approvals/todo/apis/todo_api.h"
#include "features/approvals/todo/business_details/business_detail_rules.h"
#include "features/approvals/todo/models/oss_file_vo.h"
#include "features/projects/project_detail_vo.h"

#include <QtCore/QList>

#include <memory>

// What a project's detail is presented from.
struct ProjectBusinessDetailData
{
    ProjectDetailVo project;
    QList<OssFileVo> attachments;
    QList<DictItem> projectStatusItems;
    QList<DictItem> approveStatusItems;
    QList<DictItem> invoiceStatusItems;
    QList<DictItem> receiptStatusItems;
};

// The project record, then its attachment files and its four dictionaries together.
class ProjectBusinessDetailDataSource final : public BusinessDetailDataSource<ProjectBusinessDetailData>
{
public:
    ProjectBusinessDetailDataSource(TodoApi api, BusinessDetailDictionaryReader readDictionary);

    QCoro::Task<ProjectBusinessDetailData> fetch(QString businessId) const override;

private:
    static QCoro::Task<ProjectBusinessDetailData>
    run(TodoApi api, BusinessDetailDictionaryReader readDictionary, QString businessId);

    TodoApi m_api;
    BusinessDetailDictionaryReader m_readDictionary;
};

class ProjectBusinessDetailPresenter final : public BusinessDetailPresenter<ProjectBusinessDetailData>
{
public:
    // The one instance every provider shares.
    static std::shared_ptr<const ProjectBusinessDetailPresenter> shared();

    BusinessDetailPresentation present(const ProjectBusinessDetailData &data) const override;
};

class ProjectBusinessDetailProvider final : public BusinessDetailProvider
{
public:
    explicit ProjectBusinessDetailProvider(TodoApi api, BusinessDetailDictionaryReader readDictionary =
                                                            BusinessDetailRules::cachedDictionaries());

    QCoro::Task<BusinessDetailPresentation> load(QString businessId) const override;

private:
    TypedBusinessDetailProvider<ProjectBusinessDetailData> m_provider;
};
