/*
 * Converts one labour report line between JSON and LaborReportItemBo. Reading goes through
 * JsonFields and forgives missing values, while the two overtime numbers pass through
 * lineNumberOf, so toJson can write numbers back even when they arrived as text.
 */
#include "features/labor/labor_report_item_bo.h"

#include "core/decimal.h"
#include "core/json_fields.h"

namespace {

// A JSON number as it is; a text read as one (a whole number as an integer), 0 otherwise.
Json lineNumberOf(const Json &value)
{
    if (value.is_number()) {
        return value;
    }
    if (!value.is_string()) {
        return 0;
    }
    const std::optional<Decimal> parsed = Decimal::parse(JsonText::textOf(value).trimmed());
    if (!parsed) {
        return 0;
    }
    // A scale of 0 means no decimal places, so "3" becomes the integer 3 while "1.5" goes on to
    // the double 1.5. When toQint64 yields nothing, the whole number also falls through to the
    // double.
    if (parsed->scale() == 0) {
        if (const std::optional<qint64> whole = parsed->toQint64()) {
            return *whole;
        }
    }
    return parsed->toDouble();
}

} // namespace

LaborReportItemBo LaborReportItemBo::fromJson(const Json &map)
{
    const JsonFields fields(map);
    LaborReportItemBo item;
    item.itemId = fields.optionalText("itemId");
    item.userId = fields.text("userId");
    item.userName = fields.text("userName");
    item.workType = fields.text("workType");
    item.employmentType = fields.text("employmentType");
    item.skillLevel = fields.text("skillLevel");
    item.normalShiftCount = fields.text("normalShiftCount");
    item.normalUnitPrice = fields.text("normalUnitPrice");
    item.overtimeHours = fields.text("overtimeHours");
    item.overtimeShiftCount = lineNumberOf(fields.value("overtimeShiftCount"));
    item.overtimeUnitPrice = lineNumberOf(fields.value("overtimeUnitPrice"));
    item.remark = fields.text("remark");
    return item;
}

Json LaborReportItemBo::toJson() const
{
    Json json = Json::object();
    // None and an empty id both leave the key out, so they look the same once sent, though
    // operator== still tells them apart.
    if (itemId && !itemId->isEmpty()) {
        json["itemId"] = JsonText::toStd(*itemId);
    }
    json["userId"] = JsonText::toStd(userId);
    json["userName"] = JsonText::toStd(userName);
    json["workType"] = JsonText::toStd(workType);
    json["employmentType"] = JsonText::toStd(employmentType);
    json["skillLevel"] = JsonText::toStd(skillLevel);
    json["normalShiftCount"] = JsonText::toStd(normalShiftCount);
    json["normalUnitPrice"] = JsonText::toStd(normalUnitPrice);
    json["overtimeHours"] = JsonText::toStd(overtimeHours);
    // Written without conversion because the member already is a Json value, and fromJson puts
    // nothing but numbers in it.
    json["overtimeShiftCount"] = overtimeShiftCount;
    json["overtimeUnitPrice"] = overtimeUnitPrice;
    json["remark"] = JsonText::toStd(remark);
    return json;
}
