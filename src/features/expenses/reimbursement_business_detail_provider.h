#pragma once

#include "core/dict/dict_item.h"
#include "features/approvals/business/business_detail_provider.h"
#include "features/approvals/todo/apis/todo_api.h"
#include "features/approvals/todo/business_details/business_detail_rules.h"
#include "features/approvals/todo/models/oss_file_vo.h"
#include "features/expenses/reimbursement_detail_vo.h"

#include <QtCore/QList>

#include <memory>

// What a reimbursement's detail is presented from.
struct ReimbursementBusinessDetailData
{
    ReimbursementDetailVo reimbursement;
    QList<DictItem> billStatusItems;
    QList<DictItem> approveStatusItems;
    QList<OssFileVo> attachments;
};

// The reimbursement, then its two dictionaries and its attachment files together.
class ReimbursementBusinessDetailDataSource final
    : public BusinessDetailDataSource<ReimbursementBusinessDetailData>
{
public:
    ReimbursementBusinessDetailDataSource(TodoApi api, BusinessDetailDictionaryReader readDictionary);

    QCoro::Task<ReimbursementBusinessDetailData> fetch(QString businessId) const override;

private:
    static QCoro::Task<ReimbursementBusinessDetailData>
    run(TodoApi api, BusinessDetailDictionaryReader readDictionary, QString businessId);

    TodoApi m_api;
    BusinessDetailDictionaryReader m_readDictionary;
};

class ReimbursementBusinessDetailPresenter final
    : public BusinessDetailPresenter<ReimbursementBusinessDetailData>
{
public:
    // The one instance every provider shares.
    static std::shared_ptr<const ReimbursementBusinessDetailPresenter> shared();

    BusinessDetailPresentation present(const ReimbursementBusinessDetailData &data) const override;
};

class ReimbursementBusinessDetailProvider final : public BusinessDetailProvider
{
public:
    explicit ReimbursementBusinessDetailProvider(TodoApi api, BusinessDetailDictionaryReader readDictionary =
                                                                  BusinessDetailRules::cachedDictionaries());

    QCoro::Task<BusinessDetailPresentation> load(QString businessId) const override;

private:
    TypedBusinessDetailProvider<ReimbursementBusinessDetailData> m_provider;
};
