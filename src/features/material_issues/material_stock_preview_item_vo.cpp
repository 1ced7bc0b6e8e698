/*
 * Reads the service's verdict on a line and answers which failure comes first. The row index and
 * the two flags are checked by the helpers here, which reject a wrong JSON type, while the figures
 * are read leniently.
 */
#include "features/material_issues/material_stock_preview_item_vo.h"

#include "core/api_response.h"
#include "core/errors.h"
#include "core/json_fields.h"

#include <cmath>

namespace {

const QString previewFieldMessage = QStringLiteral("库存预检字段 %1 格式异常");

bool previewFlag(const JsonFields &fields, const char *key)
{
    const Json &value = fields.value(key);
    if (value.is_null()) {
        return false;
    }
    // No conversion is tried: 1 or "true" is an error, not a set flag.
    if (!value.is_boolean()) {
        fields.fail(key);
    }
    return value.get<bool>();
}

std::optional<qint64> previewRowIndex(const JsonFields &fields)
{
    const Json &value = fields.value("rowIndex");
    if (value.is_null()) {
        return std::nullopt;
    }
    if (value.is_number_integer()) {
        return value.get<qint64>();
    }
    // A fraction is cut towards zero, so 2.0 and 2.9 both give 2. The bound lies just below the
    // largest qint64, about 9.22e18, since casting a double outside that range is undefined; NaN
    // and infinity are turned away for the same reason.
    if (value.is_number_float() && std::isfinite(value.get<double>()) &&
        std::fabs(value.get<double>()) < 9.0e18) {
        return qint64(value.get<double>());
    }
    // Nothing is returned after this call, so the function relies on `fail` throwing.
    fields.fail("rowIndex");
}

} // namespace

MaterialStockPreviewItemVo MaterialStockPreviewItemVo::fromJson(const Json &map)
{
    const JsonFields fields(map, previewFieldMessage, JsonFields::Failure::type);
    MaterialStockPreviewItemVo row;
    row.rowIndex = previewRowIndex(fields);
    row.materialId = readStringId(fields.value("materialId"));
    row.materialName = fields.text("materialName");
    row.unitName = fields.text("unitName");
    row.quantity = fields.number("quantity");
    row.currentStock = fields.number("currentStock");
    row.afterStock = fields.number("afterStock");
    row.safeStock = fields.number("safeStock");
    row.stockEnough = previewFlag(fields, "stockEnough");
    row.belowSafeStock = previewFlag(fields, "belowSafeStock");
    row.message = fields.text("message");
    return row;
}

std::optional<QString> StockPreviewResult::firstFailureMaterialName() const
{
    // The type is spelled out because `nullopt` and a bare QString have no common type for the
    // conditional.
    return failures.isEmpty() ? std::nullopt : std::optional<QString>(failures.first().materialName);
}

std::optional<QString> StockPreviewResult::firstFailureMessage() const
{
    return failures.isEmpty() ? std::nullopt : std::optional<QString>(failures.first().message);
}
