#pragma once

#include "core/base_data/desktop_base_data_query.h"
#include "core/decimal.h"
#include "core/json.h"
#include "core/list/desktop_list_paging.h"
#include "core/net/http_types.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

// A ratio parameter of the base data ("比例参数"): a named rate the settlement form offers (the project
// bonus ratios by name, the allocated-expense rate by its code).
struct DesktopRatio
{
    // As sent.
    QString ratioCode;
    // Not negative, at most four places once read; exact.
    Decimal ratioValue;
    // Trimmed, never empty once read; empty for a ratio not yet created.
    QString ratioId;
    // Trimmed, never empty once read.
    QString ratioName;
    // "enabled" or "disabled"; any other code is kept as sent.
    QString status;
    QString remark;

    // Throws FormatError "比例参数缺少 ratioId", "比例参数缺少名称" or "比例值格式异常" (a value that is no
    // decimal, a negative one, or none).
    static DesktopRatio fromJson(const Json &json);
    // "ratioId" (only when not empty), then the trimmed name and code, "ratioValue" as a JSON number of
    // the decimal, the trimmed status ("enabled" when blank) and the trimmed remark.
    Json toJson() const;

    friend bool operator==(const DesktopRatio &, const DesktopRatio &) = default;
};

// A ratio value as the list, detail and export show it: four places ("0.0500").
QString desktopRatioValueText(const Decimal &value);
// The trimmed text as ASCII digits, optionally a point and one to four digits; nothing else.
bool isValidRatioValue(const QString &text);

// The ratio list's paging, filters and sort; directions go out as "asc" and "desc".
struct DesktopRatioQuery : DesktopBaseDataQuery<DesktopRatioQuery>
{
    QString ratioName;
    QString ratioCode;
    // Empty (all), "enabled" or "disabled".
    QString status;

    // "ratioCode", "ratioName", "status".
    static const DesktopListFilterFields<DesktopRatioQuery> &filterFields();
    // "pageNum", "pageSize", the trimmed "ratioCode", "ratioName" and "status" unless blank, then
    // "orderByColumn" and "isAsc" ("asc"/"desc") only with a column and a direction.
    QueryParameters toQueryParameters() const;
};

using DesktopRatioListResult = DesktopListPaging::Page<DesktopRatio>;
