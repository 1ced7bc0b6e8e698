#pragma once

#include "core/dict/dict_item.h"
#include "features/approvals/todo/apis/todo_api.h"
#include "features/approvals/todo/business_details/business_detail_rules.h"
#include "features/payables_receivables/batch_payment_detail_vo.h"

#include <QtCore/QList>

// What a batch payment's detail is presented from.
struct BatchPaymentBusinessDetailData
{
    BatchPaymentDetailVo detail;
    QList<DictItem> billStatusItems;
    QList<DictItem> approveStatusItems;
};

// The batch record and its two dictionaries, read together.
struct BatchPaymentBusinessDetail
{
    using Data = BatchPaymentBusinessDetailData;
    static QCoro::Task<Data> fetch(TodoApi api, BusinessDetailDictionaryReader readDictionary,
                                   QString businessId);
    // Shows what the record's own kind says: wages, performance pay, reimbursements or payables.
    static BusinessDetailPresentation present(const Data &data);
};
