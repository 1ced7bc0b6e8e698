#pragma once

#include "core/dict/dict_item.h"
#include "features/approvals/todo/apis/todo_api.h"
#include "features/approvals/todo/business_details/business_detail_rules.h"
#include "features/approvals/todo/models/oss_file_vo.h"
#include "features/settlements/project_settlement_business_detail_vo.h"

#include <QtCore/QList>

// What a settlement's detail is presented from.
struct ProjectSettlementBusinessDetailData
{
    ProjectSettlementBusinessDetailVo settlement;
    QList<DictItem> billStatusItems;
    QList<DictItem> approveStatusItems;
    QList<OssFileVo> laborAttachments;
    QList<OssFileVo> materialAttachments;
    QList<OssFileVo> otherAttachments;
};

// The settlement, then its two dictionaries and its three kinds of evidence files together.
struct ProjectSettlementBusinessDetail
{
    using Data = ProjectSettlementBusinessDetailData;
    static QCoro::Task<Data> fetch(TodoApi api, BusinessDetailDictionaryReader readDictionary,
                                   QString businessId);
    static BusinessDetailPresentation present(const Data &data);
};
