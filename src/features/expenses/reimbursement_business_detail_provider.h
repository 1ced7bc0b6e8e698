#pragma once

#include "core/dict/dict_item.h"
#include "features/approvals/todo/apis/todo_api.h"
#include "features/approvals/todo/business_details/business_detail_rules.h"
#include "features/approvals/todo/models/oss_file_vo.h"
#include "features/expenses/reimbursement_detail_vo.h"

#include <QtCore/QList>

// What a reimbursement's detail is presented from.
struct ReimbursementBusinessDetailData
{
    ReimbursementDetailVo reimbursement;
    QList<DictItem> billStatusItems;
    QList<DictItem> approveStatusItems;
    QList<OssFileVo> attachments;
};

// The reimbursement, then its two dictionaries and its attachment files together.
struct ReimbursementBusinessDetail
{
    using Data = ReimbursementBusinessDetailData;
    static QCoro::Task<Data> fetch(TodoApi api, BusinessDetailDictionaryReader readDictionary,
                                   QString businessId);
    static BusinessDetailPresentation present(const Data &data);
};
