#pragma once

#include "core/dict/dict_item.h"
#include "features/approvals/todo/apis/todo_api.h"
#include "features/approvals/todo/business_details/business_detail_rules.h"
#include "features/payables_receivables/receivable_receipt_mark_vo.h"

#include <QtCore/QList>

// What a receipt mark's detail is presented from.
struct ReceivableReceiptMarkBusinessDetailData
{
    ReceivableReceiptMarkVo detail;
    QList<DictItem> billStatusItems;
    QList<DictItem> approveStatusItems;
    QList<DictItem> receiptStatusItems;
};

// The mark and its three dictionaries, read together; the av domain has no such record.
struct ReceivableReceiptMarkBusinessDetail
{
    using Data = ReceivableReceiptMarkBusinessDetailData;
    static QCoro::Task<Data> fetch(TodoApi api, BusinessDetailDictionaryReader readDictionary,
                                   QString businessId);
    static BusinessDetailPresentation present(const Data &data);
};
