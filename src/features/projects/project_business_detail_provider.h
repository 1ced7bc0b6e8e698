#pragma once

#include "core/dict/dict_item.h"
#include "features/approvals/todo/apis/todo_api.h"
#include "features/approvals/todo/business_details/business_detail_rules.h"
#include "features/approvals/todo/models/oss_file_vo.h"
#include "features/projects/project_detail_vo.h"

#include <QtCore/QList>

// What a project's detail is presented from.
struct ProjectBusinessDetailData
{
    ProjectDetailVo project;
    QList<OssFileVo> attachments;
    QList<DictItem> projectStatusItems;
    QList<DictItem> approveStatusItems;
    QList<DictItem> invoiceStatusItems;
    QList<DictItem> receiptStatusItems;
};

// The project record, then its attachment files and its four dictionaries together.
struct ProjectBusinessDetail
{
    using Data = ProjectBusinessDetailData;
    static QCoro::Task<Data> fetch(TodoApi api, BusinessDetailDictionaryReader readDictionary,
                                   QString businessId);
    static BusinessDetailPresentation present(const Data &data);
};
