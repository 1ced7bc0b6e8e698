/*
 * Describes at compile time how a cost entry's detail is loaded and shown. The data struct pairs
 * the fetched values with pointers that tell the generic fetch which api method to call and which
 * members to fill; the second struct couples that fetch with present(), which takes the filled
 * data.
 */
#pragma once

#include "core/dict/dict_item.h"
#include "features/approvals/todo/apis/todo_api.h"
#include "features/approvals/todo/business_details/business_detail_rules.h"
#include "features/approvals/todo/models/oss_file_vo.h"
#include "features/cost_entries/project_cost_entry_business_detail_vo.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <array>
#include <utility>

// What a cost entry's detail is presented from.
struct ProjectCostEntryBusinessDetailData
{
    ProjectCostEntryBusinessDetailVo entry;
    QList<DictItem> billStatusItems;
    QList<DictItem> approveStatusItems;
    QList<OssFileVo> attachments;

    static constexpr auto read = &TodoApi::getProjectCostEntryDetail;
    static constexpr auto record = &ProjectCostEntryBusinessDetailData::entry;
    // Pairs a dictionary's type with the list that receives its items. A further dictionary needs
    // a list member, an entry here and a larger array size.
    static constexpr std::array<
        std::pair<const char *, QList<DictItem> ProjectCostEntryBusinessDetailData::*>, 2>
        dictionaries{{{"erp_bill_status", &ProjectCostEntryBusinessDetailData::billStatusItems},
                      {"erp_approve_status", &ProjectCostEntryBusinessDetailData::approveStatusItems}}};
};

// The cost entry, then its two dictionaries and its attachment files together.
struct ProjectCostEntryBusinessDetail
{
    using Data = ProjectCostEntryBusinessDetailData;
    static constexpr auto fetch = &BusinessDetailRules::fetchRecordDetail<Data>;
    static BusinessDetailPresentation present(const Data &data);
};
