#pragma once

#include "core/json.h"
#include "features/labor/labor_calculation_rule.h"
#include "features/labor/labor_report_item_bo.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

// A labour report (the service's production report) as it is sent and read back for editing: one
// project, one work day, its scene and lines, the project's snapshots, and the calculation rule it
// was worked out with where it has one.
struct LaborReportSubmitBo
{
    // Empty for a new report.
    QString reportId;
    std::optional<LaborCalculationRule> calculationRule;
    std::optional<QString> billNo;
    QString projectId;
    // "yyyy-MM-dd 00:00:00".
    QString reportDate;
    // Code of "erp_report_scene_type".
    QString sceneType;
    QString remark;
    QList<LaborReportItemBo> items;
    QString projectNo;
    QString projectNameSnapshot;
    QString clientNameSnapshot;
    QString clientPrincipalSnapshot;
    QString projectManagerId;
    QString projectManagerNameSnapshot;
    // The stored report's, kept when it is edited.
    std::optional<QString> status;
    std::optional<QString> approveStatus;

    // Lenient: texts are the values' text forms (empty, or none for the optional ones, when missing or
    // null), "items" other than a list are no lines and its elements that are no objects are skipped.
    // The rule snapshot is read from the report's own keys only with `includeCalculationRule`, and then
    // a missing or invalid one fails the read with the rule's StateError.
    static LaborReportSubmitBo fromJson(const Json &map, bool includeCalculationRule = false);
    // "reportId", the rule's keys when there is a rule, "billNo" when not empty, the report's fields,
    // "items", the six project snapshots, and "status" and "approveStatus" when not empty.
    Json toJson() const;

    friend bool operator==(const LaborReportSubmitBo &, const LaborReportSubmitBo &) = default;
};
