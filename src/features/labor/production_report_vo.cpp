/*
 * Reads a labour report and its lines from JSON into plain value structs. The report takes its own
 * fields first, then has each usable element of the list read as an item. Figures, dates and codes
 * stay texts here; labels and number formats are applied when the detail is presented.
 */
#include "features/labor/production_report_vo.h"

#include "core/api_response.h"
#include "core/errors.h"
#include "core/json_fields.h"

// Expects an object: ProductionReportVo::fromJson filters out other elements before calling this.
ProductionReportItem ProductionReportItem::fromJson(const Json &map)
{
    const JsonFields fields(map);
    ProductionReportItem item;
    item.userName = fields.text("userName");
    item.workType = fields.text("workType");
    item.employmentType = fields.text("employmentType");
    item.skillLevel = fields.text("skillLevel");
    item.normalShiftCount = fields.text("normalShiftCount");
    item.normalUnitPrice = fields.text("normalUnitPrice");
    item.overtimeShiftCount = fields.text("overtimeShiftCount");
    item.overtimeHours = fields.text("overtimeHours");
    item.overtimeUnitPrice = fields.text("overtimeUnitPrice");
    item.workHours = fields.text("workHours");
    item.salaryAmount = fields.text("salaryAmount");
    item.remark = fields.text("remark");
    return item;
}

ProductionReportVo ProductionReportVo::fromJson(const Json &map)
{
    const JsonFields fields(map);
    ProductionReportVo report;
    report.reportId = readStringId(fields.value("reportId"));
    report.createByName = fields.text("createByName");
    report.projectId = readStringId(fields.value("projectId"));
    report.projectNameSnapshot = fields.text("projectNameSnapshot");
    report.clientNameSnapshot = fields.text("clientNameSnapshot");
    report.clientPrincipalSnapshot = fields.text("clientPrincipalSnapshot");
    report.projectManagerNameSnapshot = fields.text("projectManagerNameSnapshot");
    report.reportDate = fields.text("reportDate");
    report.sceneType = fields.text("sceneType");
    report.totalSalaryAmount = fields.text("totalSalaryAmount");
    report.status = fields.text("status");
    report.approveStatus = fields.text("approveStatus");
    report.remark = fields.text("remark");
    // Null and an empty list both leave the items empty. Any other value that is not a list fails
    // the whole report, because the half-filled object is lost with the exception.
    const Json &items = fields.value("items");
    if (!items.is_null()) {
        if (!items.is_array()) {
            throw FormatError(QStringLiteral("报工详情 items 不是列表"));
        }
        for (const Json &item : items) {
            // Other elements are skipped and the rest keep their order, so an object, a number and
            // an object give two items.
            if (item.is_object()) {
                report.items.append(ProductionReportItem::fromJson(item));
            }
        }
    }
    return report;
}
