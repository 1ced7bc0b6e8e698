#pragma once

#include "core/dict/dict_item.h"
#include "features/approvals/business/business_detail_provider.h"
#include "features/approvals/todo/apis/todo_api.h"
#include "features/approvals/todo/business_details/business_detail_rules.h"
#include "features/payables_receivables/receivable_receipt_mark_vo.h"

#include <QtCore/QList>

#include <memory>

// What a receipt mark's detail is presented from.
struct ReceivableReceiptMarkBusinessDetailData
{
    ReceivableReceiptMarkVo detail;
    QList<DictItem> billStatusItems;
    QList<DictItem> approveStatusItems;
    QList<DictItem> receiptStatusItems;
};

// The mark and its three dictionaries, read together; the av domain has no such record.
class ReceivableReceiptMarkBusinessDetailDataSource final
    : public BusinessDetailDataSource<ReceivableReceiptMarkBusinessDetailData>
{
public:
    ReceivableReceiptMarkBusinessDetailDataSource(TodoApi api, BusinessDetailDictionaryReader readDictionary);

    QCoro::Task<ReceivableReceiptMarkBusinessDetailData> fetch(QString businessId) const override;

private:
    static QCoro::Task<ReceivableReceiptMarkBusinessDetailData>
    run(TodoApi api, BusinessDetailDictionaryReader readDictionary, QString businessId);

    TodoApi m_api;
    BusinessDetailDictionaryReader m_readDictionary;
};

class ReceivableReceiptMarkBusinessDetailPresenter final
    : public BusinessDetailPresenter<ReceivableReceiptMarkBusinessDetailData>
{
public:
    // The one instance every provider shares.
    static std::shared_ptr<const ReceivableReceiptMarkBusinessDetailPresenter> shared();

    BusinessDetailPresentation present(const ReceivableReceiptMarkBusinessDetailData &data) const override;
};

class ReceivableReceiptMarkBusinessDetailProvider final : public BusinessDetailProvider
{
public:
    explicit ReceivableReceiptMarkBusinessDetailProvider(
        TodoApi api,
        BusinessDetailDictionaryReader readDictionary = BusinessDetailRules::cachedDictionaries());

    QCoro::Task<BusinessDetailPresentation> load(QString businessId) const override;

private:
    TypedBusinessDetailProvider<ReceivableReceiptMarkBusinessDetailData> m_provider;
};
