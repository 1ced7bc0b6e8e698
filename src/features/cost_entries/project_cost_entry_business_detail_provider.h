#pragma once

#include "core/dict/dict_item.h"
#include "features/approvals/todo/apis/todo_api.h"
#include "features/approvals/todo/business_details/business_detail_rules.h"
#include "features/approvals/todo/models/oss_file_vo.h"
#include "features/cost_entries/project_cost_entry_business_detail_vo.h"

#include <QtCore/QList>
#include <QtCore/QString>

// What a cost entry's detail is presented from.
struct ProjectCostEntryBusinessDetailData
{
    ProjectCostEntryBusinessDetailVo entry;
    QList<DictItem> billStatusItems;
    QList<DictItem> approveStatusItems;
    QList<OssFileVo> attachments;
};

// The cost entry, then its two dictionaries and its attachment files together.
struct ProjectCostEntryBusinessDetail
{
    using Data = ProjectCostEntryBusinessDetailData;
    static QCoro::Task<Data> fetch(TodoApi api, BusinessDetailDictionaryReader readDictionary,
                                   QString businessId);
    static BusinessDetailPresentation present(const Data &data);
};
