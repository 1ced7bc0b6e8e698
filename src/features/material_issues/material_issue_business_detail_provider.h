#pragma once

#include "core/dict/dict_item.h"
#include "features/approvals/todo/apis/todo_api.h"
#include "features/approvals/todo/business_details/business_detail_rules.h"
#include "features/material_issues/material_issue_detail_vo.h"

#include <QtCore/QList>

// What a warehouse-out or warehouse-in application's detail is presented from.
struct MaterialIssueBusinessDetailData
{
    MaterialIssueDetailVo application;
    QList<DictItem> billStatusItems;
    QList<DictItem> approveStatusItems;
    QList<DictItem> operationTypeItems;
};

// The application, then its three dictionaries together; it has no attachments.
struct MaterialIssueBusinessDetail
{
    using Data = MaterialIssueBusinessDetailData;
    static QCoro::Task<Data> fetch(TodoApi api, BusinessDetailDictionaryReader readDictionary,
                                   QString businessId);
    // Carries the operation type, by which a returned application reopens the warehouse-in or the
    // warehouse-out form.
    static BusinessDetailPresentation present(const Data &data);
};
