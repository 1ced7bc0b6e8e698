#pragma once

#include "core/dict/dict_item.h"
#include "features/approvals/business/business_detail_provider.h"
#include "features/approvals/todo/apis/todo_api.h"
#include "features/approvals/todo/business_details/business_detail_rules.h"
#include "features/payables_receivables/batch_payment_detail_vo.h"

#include <QtCore/QList>

#include <memory>

// What a batch payment's detail is presented from.
struct BatchPaymentBusinessDetailData
{
    BatchPaymentDetailVo detail;
    QList<DictItem> billStatusItems;
    QList<DictItem> approveStatusItems;
};

// The batch record and its two dictionaries, read together.
class BatchPaymentBusinessDetailDataSource final
    : public BusinessDetailDataSource<BatchPaymentBusinessDetailData>
{
public:
    BatchPaymentBusinessDetailDataSource(TodoApi api, BusinessDetailDictionaryReader readDictionary);

    QCoro::Task<BatchPaymentBusinessDetailData> fetch(QString businessId) const override;

private:
    static QCoro::Task<BatchPaymentBusinessDetailData>
    run(TodoApi api, BusinessDetailDictionaryReader readDictionary, QString businessId);

    TodoApi m_api;
    BusinessDetailDictionaryReader m_readDictionary;
};

// Shows what the record's own kind says: wages, performance pay, reimbursements or payables.
class BatchPaymentBusinessDetailPresenter final
    : public BusinessDetailPresenter<BatchPaymentBusinessDetailData>
{
public:
    // The one instance every provider shares.
    static std::shared_ptr<const BatchPaymentBusinessDetailPresenter> shared();

    BusinessDetailPresentation present(const BatchPaymentBusinessDetailData &data) const override;
};

// One instance serves all five batch payment business types.
class BatchPaymentBusinessDetailProvider final : public BusinessDetailProvider
{
public:
    explicit BatchPaymentBusinessDetailProvider(TodoApi api, BusinessDetailDictionaryReader readDictionary =
                                                                 BusinessDetailRules::cachedDictionaries());

    QCoro::Task<BusinessDetailPresentation> load(QString businessId) const override;

private:
    TypedBusinessDetailProvider<BatchPaymentBusinessDetailData> m_provider;
};
