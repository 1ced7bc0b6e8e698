#pragma once

#include "core/json.h"

#include <QtCore/QList>
#include <QtCore/QString>

// One worker's line of a labour report; every value is its text form, empty when missing or null.
struct ProductionReportItem
{
    QString userName;
    // Code of "erp_price_work_type".
    QString workType;
    // Code of "erp_employment_type".
    QString employmentType;
    // Code of "erp_skill_level".
    QString skillLevel;
    QString normalShiftCount;
    QString normalUnitPrice;
    QString overtimeShiftCount;
    QString overtimeHours;
    QString overtimeUnitPrice;
    QString workHours;
    QString salaryAmount;
    QString remark;

    static ProductionReportItem fromJson(const Json &map);

    friend bool operator==(const ProductionReportItem &, const ProductionReportItem &) = default;
};

// A labour report: who worked on one project on one day. Values are their text forms, empty when
// missing or null; ids are texts.
struct ProductionReportVo
{
    QString reportId;
    QString createByName;
    QString projectId;
    QString projectNameSnapshot;
    QString clientNameSnapshot;
    QString clientPrincipalSnapshot;
    QString projectManagerNameSnapshot;
    QString reportDate;
    // Code of "erp_report_scene_type".
    QString sceneType;
    QString totalSalaryAmount;
    // Code of "erp_bill_status".
    QString status;
    // Code of "erp_approve_status".
    QString approveStatus;
    QString remark;
    // The object elements of "items".
    QList<ProductionReportItem> items;

    // Throws FormatError when "items" is present but not a list.
    static ProductionReportVo fromJson(const Json &map);

    friend bool operator==(const ProductionReportVo &, const ProductionReportVo &) = default;
};
