#pragma once

#include "core/dict/dict_item.h"
#include "features/approvals/todo/apis/todo_api.h"
#include "features/approvals/todo/business_details/business_detail_rules.h"
#include "features/labor/production_report_vo.h"

#include <QtCore/QList>
#include <QtCore/QString>

// The dates and manager of a report's project; empty dates and the report's own manager snapshot
// when the project cannot be read.
struct ProductionReportProjectDates
{
    QString establishDate;
    QString entryDate;
    QString exitDate;
    QString projectManagerName;

    friend bool operator==(const ProductionReportProjectDates &,
                           const ProductionReportProjectDates &) = default;
};

// What a labour report's detail is presented from.
struct ProductionReportBusinessDetailData
{
    ProductionReportVo detail;
    ProductionReportProjectDates projectDates;
    QList<DictItem> sceneTypeItems;
    QList<DictItem> employmentTypeItems;
    QList<DictItem> skillLevelItems;
    QList<DictItem> workTypeItems;
    QList<DictItem> billStatusItems;
    QList<DictItem> approveStatusItems;
};

// The report first, then its project's dates and six dictionaries together.
struct ProductionReportBusinessDetail
{
    using Data = ProductionReportBusinessDetailData;
    static QCoro::Task<Data> fetch(TodoApi api, BusinessDetailDictionaryReader readDictionary,
                                   QString businessId);
    static BusinessDetailPresentation present(const Data &data);
};
