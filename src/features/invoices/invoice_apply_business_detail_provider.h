#pragma once

#include "core/dict/dict_item.h"
#include "features/approvals/business/business_detail_provider.h"
#include "features/approvals/todo/apis/todo_api.h"
#include "features/approvals/todo/business_details/business_detail_rules.h"
#include "features/invoices/invoice_apply_detail_vo.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <memory>

// What an invoice application's detail is presented from.
struct InvoiceApplyBusinessDetailData
{
    InvoiceApplyDetailVo application;
    QList<DictItem> applyTypeItems;
    QList<DictItem> approveStatusItems;
};

// The application, then its two dictionaries together; it has no attachments.
class InvoiceApplyBusinessDetailDataSource final
    : public BusinessDetailDataSource<InvoiceApplyBusinessDetailData>
{
public:
    InvoiceApplyBusinessDetailDataSource(TodoApi api, BusinessDetailDictionaryReader readDictionary);

    QCoro::Task<InvoiceApplyBusinessDetailData> fetch(QString businessId) const override;

private:
    static QCoro::Task<InvoiceApplyBusinessDetailData>
    run(TodoApi api, BusinessDetailDictionaryReader readDictionary, QString businessId);

    TodoApi m_api;
    BusinessDetailDictionaryReader m_readDictionary;
};

class InvoiceApplyBusinessDetailPresenter final
    : public BusinessDetailPresenter<InvoiceApplyBusinessDetailData>
{
public:
    // The one instance every provider shares.
    static std::shared_ptr<const InvoiceApplyBusinessDetailPresenter> shared();

    BusinessDetailPresentation present(const InvoiceApplyBusinessDetailData &data) const override;
};

class InvoiceApplyBusinessDetailProvider final : public BusinessDetailProvider
{
public:
    explicit InvoiceApplyBusinessDetailProvider(TodoApi api, BusinessDetailDictionaryReader readDictionary =
                                                                 BusinessDetailRules::cachedDictionaries());

    QCoro::Task<BusinessDetailPresentation> load(QString businessId) const override;

private:
    TypedBusinessDetailProvider<InvoiceApplyBusinessDetailData> m_provider;
};
