#pragma once

#include "core/base_data/desktop_base_data_labels.h"
#include "core/base_data/desktop_base_data_query.h"
#include "core/decimal.h"
#include "core/json.h"
#include "core/list/desktop_list_paging.h"
#include "core/net/http_types.h"

#include <QtCore/QString>

#include <optional>

// The decimal of a material amount's text: an optional sign, digits with an optional point and
// fraction, an optional exponent; no blanks, no grouping ("5.", ".5" and "1e3" read; "", "-", "1,000"
// and " 1" do not). Length and exponent are bounded, so hostile text is refused at once.
std::optional<Decimal> readMaterialDecimal(const QString &text);
// The canonical text of a decimal: no exponent, no trailing fraction zeros, never "-0".
QString canonicalMaterialDecimal(const Decimal &value);
// The price and safe stock rule: the trimmed text read as a decimal (else FormatError "请输入有效数值"),
// rounded to two places halves away from zero when it has more, in its canonical text (12.345 gives
// 12.35, 12.50 gives 12.5).
QString normalizeMaterialAmount(const QString &text);
// An amount with exactly two decimals, halves away from zero (12.5 gives 12.50); a text that is no
// decimal as it is.
QString materialAmountText(const QString &amount);

// "consumable" 消耗品 and "reusable" 复用品, in the order the forms offer them.
const QList<DesktopCodeLabel> &materialTypeLabels();

// One material standard ("物料标准") of the factory domain's base data: every field a text, never
// absent.
struct DesktopMaterialStandard
{
    // Trimmed when read; a number from the service as its digits; empty for a material not yet created.
    QString materialId;
    // Trimmed when read.
    QString materialName;
    QString unitName;
    // "consumable" or "reusable"; empty when not set; another code is kept as it came.
    QString materialType;
    // Canonical decimal texts, as read (not rounded).
    QString standardPrice;
    QString safeStock;
    // "enabled" or "disabled"; empty when not set; another code is kept as it came.
    QString status;
    QString remark;

    // Throws FormatError "物料标准缺少 materialId", "物料标准缺少名称", "物料标准 standardPrice 格式异常" or
    // "物料标准 safeStock 格式异常", in that order.
    static DesktopMaterialStandard fromJson(const Json &json);
    // "materialId" (only when not empty, as it is), the trimmed name and unit, the type, the two
    // amounts through normalizeMaterialAmount (FormatError "请输入有效数值"), the status and the trimmed
    // remark: all strings.
    Json toJson() const;
};

// The material standard list's paging, filters and sort.
struct DesktopMaterialStandardQuery : DesktopBaseDataQuery<DesktopMaterialStandardQuery>
{
    QString materialName;
    QString unitName;
    // Empty (all), "consumable" or "reusable".
    QString materialType;
    // Empty (all), "enabled" or "disabled".
    QString status;

    // "materialName", "unitName", "materialType", "status".
    static const DesktopListFilterFields<DesktopMaterialStandardQuery> &filterFields();
    // "pageNum", "pageSize", the four filters trimmed unless blank, then "orderByColumn" and "isAsc"
    // ("ascending"/"descending" as they are) only with a column and a direction.
    QueryParameters toQueryParameters() const;
};

using DesktopMaterialStandardListResult = DesktopListPaging::Page<DesktopMaterialStandard>;
