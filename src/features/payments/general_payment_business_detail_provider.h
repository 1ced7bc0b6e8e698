#pragma once

#include "core/dict/dict_item.h"
#include "features/approvals/business/business_detail_provider.h"
#include "features/approvals/todo/apis/todo_api.h"
#include "features/approvals/todo/business_details/business_detail_rules.h"
#include "features/approvals/todo/models/oss_file_vo.h"
#include "features/payments/general_payment_detail_vo.h"

#include <QtCore/QList>

#include <memory>

// What a general payment's detail is presented from.
struct GeneralPaymentBusinessDetailData
{
    GeneralPaymentDetailVo payment;
    QList<DictItem> feeTypeItems;
    QList<DictItem> paymentMethodItems;
    QList<DictItem> billStatusItems;
    QList<DictItem> approveStatusItems;
    QList<OssFileVo> attachments;
};

// The general payment, then its four dictionaries and its attachment files together.
class GeneralPaymentBusinessDetailDataSource final
    : public BusinessDetailDataSource<GeneralPaymentBusinessDetailData>
{
public:
    GeneralPaymentBusinessDetailDataSource(TodoApi api, BusinessDetailDictionaryReader readDictionary);

    QCoro::Task<GeneralPaymentBusinessDetailData> fetch(QString businessId) const override;

private:
    static QCoro::Task<GeneralPaymentBusinessDetailData>
    run(TodoApi api, BusinessDetailDictionaryReader readDictionary, QString businessId);

    TodoApi m_api;
    BusinessDetailDictionaryReader m_readDictionary;
};

class GeneralPaymentBusinessDetailPresenter final
    : public BusinessDetailPresenter<GeneralPaymentBusinessDetailData>
{
public:
    // The one instance every provider shares.
    static std::shared_ptr<const GeneralPaymentBusinessDetailPresenter> shared();

    BusinessDetailPresentation present(const GeneralPaymentBusinessDetailData &data) const override;
};

class GeneralPaymentBusinessDetailProvider final : public BusinessDetailProvider
{
public:
    explicit GeneralPaymentBusinessDetailProvider(TodoApi api, BusinessDetailDictionaryReader readDictionary =
                                                                   BusinessDetailRules::cachedDictionaries());

    QCoro::Task<BusinessDetailPresentation> load(QString businessId) const override;

private:
    TypedBusinessDetailProvider<GeneralPaymentBusinessDetailData> m_provider;
};
