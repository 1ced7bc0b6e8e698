#pragma once

#include "core/dict/dict_item.h"
#include "features/approvals/business/business_detail_provider.h"
#include "features/approvals/todo/apis/todo_api.h"
#include "features/approvals/todo/business_details/business_detail_rules.h"
#include "features/material_issues/material_issue_detail_vo.h"

#include <QtCore/QList>

#include <memory>

// What a warehouse-out or warehouse-in application's detail is presented from.
struct MaterialIssueBusinessDetailData
{
    MaterialIssueDetailVo application;
    QList<DictItem> billStatusItems;
    QList<DictItem> approveStatusItems;
    QList<DictItem> operationTypeItems;
};

// The application, then its three dictionaries together; it has no attachments.
class MaterialIssueBusinessDetailDataSource final
    : public BusinessDetailDataSource<MaterialIssueBusinessDetailData>
{
public:
    MaterialIssueBusinessDetailDataSource(TodoApi api, BusinessDetailDictionaryReader readDictionary);

    QCoro::Task<MaterialIssueBusinessDetailData> fetch(QString businessId) const override;

private:
    static QCoro::Task<MaterialIssueBusinessDetailData>
    run(TodoApi api, BusinessDetailDictionaryReader readDictionary, QString businessId);

    TodoApi m_api;
    BusinessDetailDictionaryReader m_readDictionary;
};

// Carries the operation type, by which a returned application reopens the warehouse-in or the
// warehouse-out form.
class MaterialIssueBusinessDetailPresenter final
    : public BusinessDetailPresenter<MaterialIssueBusinessDetailData>
{
public:
    // The one instance every provider shares.
    static std::shared_ptr<const MaterialIssueBusinessDetailPresenter> shared();

    BusinessDetailPresentation present(const MaterialIssueBusinessDetailData &data) const override;
};

class MaterialIssueBusinessDetailProvider final : public BusinessDetailProvider
{
public:
    explicit MaterialIssueBusinessDetailProvider(TodoApi api, BusinessDetailDictionaryReader readDictionary =
                                                                  BusinessDetailRules::cachedDictionaries());

    QCoro::Task<BusinessDetailPresentation> load(QString businessId) const override;

private:
    TypedBusinessDetailProvider<MaterialIssueBusinessDetailData> m_provider;
};
