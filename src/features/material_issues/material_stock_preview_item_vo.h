#pragma once

#include "core/decimal.h"
#include "core/json.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

// The service's verdict on one outbound line.
struct MaterialStockPreviewItemVo
{
    std::optional<qint64> rowIndex;
    QString materialId;
    QString materialName;
    QString unitName;
    Decimal quantity;
    // The stock now, and after this issue (which may be negative).
    Decimal currentStock;
    Decimal afterStock;
    Decimal safeStock;
    // The stock covers the quantity.
    bool stockEnough = false;
    // The issue leaves the stock below the safety level.
    bool belowSafeStock = false;
    // The service's explanation.
    QString message;

    // "rowIndex" must be a number, null or missing, the two flags booleans, null (false) or missing
    // (false), else TypeError; numbers through the lenient reader.
    static MaterialStockPreviewItemVo fromJson(const Json &map);

    friend bool operator==(const MaterialStockPreviewItemVo &, const MaterialStockPreviewItemVo &) = default;
};

// The outcome of a stock preview: the rows that failed, in reply order.
struct StockPreviewResult
{
    QList<MaterialStockPreviewItemVo> failures;

    static StockPreviewResult allOk() { return {}; }

    bool isAllOk() const { return failures.isEmpty(); }
    std::optional<QString> firstFailureMaterialName() const;
    std::optional<QString> firstFailureMessage() const;
};
