#pragma once

#include "features/settlements/desktop_project_settlement_column_policy.h"
#include "features/settlements/desktop_project_settlement_list_record.h"
#include "kit/list/desktop_list_column_table.h"

#include <QtCore/QStringList>

// What the settlement list page shows of a settlement, apart from any widget: its nine columns with
// their least widths (the table widens a column to its widest figure and its title) and sort keys,
// which of them a column policy offers, and the date cell.
namespace DesktopProjectSettlementListColumns {

inline const QString emptyText = QStringLiteral("暂无项目结算");
inline const QString loadingText = QStringLiteral("正在加载项目结算列表");
inline constexpr qreal minimumTableWidth = 1250;

// The nine data columns in table order, each sorted by its wire name and sharing the spare width by
// its share; "actions" is not one of them.
DesktopListColumnTable<DesktopProjectSettlementListRow> catalogue();
// The catalogue without the columns the policy does not offer.
DesktopListColumnTable<DesktopProjectSettlementListRow>
columnTable(const DesktopProjectSettlementColumnPolicy &policy);
// The keys of the columns the policy does not offer.
QStringList unavailableKeys(const DesktopProjectSettlementColumnPolicy &policy);
// The day of a date sent with its time ("2026-12-05 08:00:00" shows 2026-12-05); any other text trimmed.
QString settlementDay(const QString &settlementDate);

} // namespace DesktopProjectSettlementListColumns
