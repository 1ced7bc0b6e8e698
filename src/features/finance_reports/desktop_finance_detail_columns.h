#pragma once

#include "features/finance_reports/desktop_financial_performance_models.h"
#include "features/finance_reports/desktop_financial_wage_models.h"
#include "kit/list/desktop_list_column_table.h"

#include <functional>
#include <optional>

// What the wage and performance details show of a row: their columns with widths, sorts, cells and
// tag tones, apart from any widget. The screen shows "-" for a blank text and amounts with two places;
// the workbook writes the texts as held and the amounts as received.
namespace DesktopFinanceDetailColumns {

template <typename Row>
using RowWithId = std::function<std::optional<Row>(const QString &id)>;
// A wage dictionary's options by its key, for the labels and the tones of its column.
using WageOptions = std::function<QList<DesktopWageDictionaryOption>(const QString &dictionary)>;

// The fourteen wage columns in table order; the report date and the wage sort.
DesktopListColumnTable<DesktopFinancialWageRow>
wageTable(const WageOptions &options = {}, const RowWithId<DesktopFinancialWageRow> &rowWithId = {});
// The nine performance columns in table order, the remark on screen only; the bonus sorts.
DesktopListColumnTable<DesktopFinancialPerformanceRow>
performanceTable(const RowWithId<DesktopFinancialPerformanceRow> &rowWithId = {});

} // namespace DesktopFinanceDetailColumns
