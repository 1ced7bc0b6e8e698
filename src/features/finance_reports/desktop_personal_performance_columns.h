#pragma once

#include "features/finance_reports/desktop_personal_performance_record.h"
#include "kit/list/desktop_list_column_table.h"

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>

// The personal performance table and the texts its cells and the detail show.
namespace DesktopPersonalPerformanceColumns {

// The six columns in their fixed order, all centred; only the amount sorts.
DesktopListColumnTable<DesktopPersonalPerformanceRow> columnTable();

// The trimmed text, "未设置" when blank.
QString displayText(const QString &text);
// The day of a date, else the display text.
QString dateText(const QString &text);
// A number with exactly two places, halves away from zero, else the display text.
QString amountText(const QString &text);
// The same behind "¥".
QString moneyText(const QString &text);
// The row's label: its project, then " 个人绩效".
QString rowLabel(const DesktopPersonalPerformanceRow &row);
// The detail's eight lines, label and shown value.
QList<QPair<QString, QString>> detailFields(const DesktopPersonalPerformanceRow &row);

} // namespace DesktopPersonalPerformanceColumns
