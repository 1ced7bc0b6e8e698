#pragma once

#include "core/dict/dict_item.h"
#include "features/approvals/todo/apis/todo_api.h"
#include "features/approvals/todo/business_details/business_detail_rules.h"
#include "features/invoices/invoice_apply_detail_vo.h"

#include <QtCore/QList>
#include <QtCore/QString>

// What an invoice application's detail is presented from.
struct InvoiceApplyBusinessDetailData
{
    InvoiceApplyDetailVo application;
    QList<DictItem> applyTypeItems;
    QList<DictItem> approveStatusItems;
};

// The application, then its two dictionaries together; it has no attachments.
struct InvoiceApplyBusinessDetail
{
    using Data = InvoiceApplyBusinessDetailData;
    static QCoro::Task<Data> fetch(TodoApi api, BusinessDetailDictionaryReader readDictionary,
                                   QString businessId);
    static BusinessDetailPresentation present(const Data &data);
};
