/*
 * Carries a ratio between the service's JSON and an exact Decimal, and holds the text rules around
 * its value. Reading is strict on the id, name and value, where a bad one throws, and lenient on
 * code, status and remark. Writing trims the texts and leaves out an empty id, so one body format
 * serves both a new and an existing ratio. The query part turns filters and sort into request
 * parameters through one shared field table.
 */
#include "features/settlements/ratios/desktop_ratio.h"

#include "core/api_response.h"
#include "core/base_data/desktop_base_data_api.h"
#include "core/errors.h"
#include "core/json_fields.h"
#include "core/list/desktop_list_query_fields.h"

#include <QtCore/QRegularExpression>

namespace {

// A number as sent, or a text of one; none for anything else or a negative value.
std::optional<Decimal> ratioValueOf(const Json &value)
{
    std::optional<Decimal> read;
    if (value.is_number()) {
        read = Decimal::fromJson(value);
    } else if (value.is_string()) {
        read = Decimal::parse(JsonText::textOrEmpty(value).trimmed());
    }
    // A value of another JSON type, an unreadable text and a negative number all end as none,
    // which fromJson turns into its FormatError. The text " 0.05 " is trimmed and read as 0.05,
    // while -0.05 is refused here.
    if (!read || read->isNegative()) {
        return std::nullopt;
    }
    return read;
}

} // namespace

DesktopRatio DesktopRatio::fromJson(const Json &json)
{
    DesktopRatio ratio;
    ratio.ratioId = DesktopBaseDataApi::requiredText(json, "ratioId", QStringLiteral("比例参数缺少 ratioId"));
    ratio.ratioName = DesktopBaseDataApi::requiredText(json, "ratioName", QStringLiteral("比例参数缺少名称"));
    ratio.ratioCode = JsonText::textOrEmpty(Envelope::member(json, "ratioCode"));
    const std::optional<Decimal> value = ratioValueOf(Envelope::member(json, "ratioValue"));
    if (!value) {
        throw FormatError(QStringLiteral("比例值格式异常"));
    }
    ratio.ratioValue = *value;
    ratio.status = JsonText::textOrEmpty(Envelope::member(json, "status"));
    ratio.remark = JsonText::textOrEmpty(Envelope::member(json, "remark"));
    return ratio;
}

Json DesktopRatio::toJson() const
{
    Json json = Json::object();
    if (!ratioId.isEmpty()) {
        json["ratioId"] = JsonText::toStd(ratioId);
    }
    json["ratioName"] = JsonText::toStd(ratioName.trimmed());
    json["ratioCode"] = JsonText::toStd(ratioCode.trimmed());
    json["ratioValue"] = decimalJsonNumber(ratioValue);
    json["status"] = JsonText::toStd(DesktopBaseDataApi::writtenStatus(status));
    json["remark"] = JsonText::toStd(remark.trimmed());
    return json;
}

QString desktopRatioValueText(const Decimal &value)
{
    return value.toFixed(4);
}

bool isValidRatioValue(const QString &text)
{
    // Compiled once and anchored at both ends, so the whole text must match: "0", "12.5" and
    // "0.0500" pass, while "", ".5", "5.", "-1", "1e-2" and "0.12345" do not. The number of digits
    // before the point is not limited here.
    static const QRegularExpression pattern(QStringLiteral("^[0-9]+(\\.[0-9]{1,4})?$"));
    return pattern.match(text.trimmed()).hasMatch();
}

const DesktopListFilterFields<DesktopRatioQuery> &DesktopRatioQuery::filterFields()
{
    using Query = DesktopRatioQuery;
    // The table holds member pointers rather than values, so one static copy serves every query;
    // toQueryParameters passes in the object to read.
    static const DesktopListFilterFields<Query> fields =
        DesktopListFilterFields<Query>({{QStringLiteral("ratioCode"), &Query::ratioCode},
                                        {QStringLiteral("ratioName"), &Query::ratioName},
                                        {QStringLiteral("status"), &Query::status}})
            .sortedBy(DesktopBaseDataApi::sortIn(DesktopBaseDataApi::SortWords::shortened));
    return fields;
}

QueryParameters DesktopRatioQuery::toQueryParameters() const
{
    return filterFields().parameters(*this);
}
