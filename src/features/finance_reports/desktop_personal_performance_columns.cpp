/*
 * Decides how a bonus row reads in the table, in the exported workbook and in the detail. Each
 * column pairs a screen text with a workbook text: the screen goes through the formatting helpers,
 * which replace blanks and round the amount, while the workbook takes the stored field, apart from
 * the date. The date and amount helpers try to parse first and fall back to the plain display
 * text, so an unreadable value is still shown.
 */
#include "features/finance_reports/desktop_personal_performance_columns.h"

#include "core/decimal.h"
#include "core/dict/desktop_dictionary_labels.h"

namespace DesktopPersonalPerformanceColumns {

DesktopListColumnTable<DesktopPersonalPerformanceRow> columnTable()
{
    using Row = DesktopPersonalPerformanceRow;
    using Column = DesktopListColumnOf<Row>;
    // The getter outlives this call inside the returned table, so it captures the member pointer
    // by value.
    const auto shown = [](QString Row::*field) {
        return [field](const Row &row) { return displayText(row.*field); };
    };
    // The workbook writes every field as stored, the date as its day where it reads as one.
    const auto stored = [](QString Row::*field) { return [field](const Row &row) { return row.*field; }; };
    // The sort name matters beyond this table: the controller takes its permitted sort columns
    // from here and toggles "bonusAmount" by that literal name, so both must change together.
    return DesktopListColumnTable<Row>({
        Column::text(QStringLiteral("settlementDate"), QStringLiteral("结算日期"), 120,
                     [](const Row &row) { return dateText(row.settlementDate); })
            .unsorted()
            .exportedAs([](const Row &row) {
                // A settlement date that yields no day is exported untouched, without the trimming
                // or the "未设置" of the table.
                return desktopPersonalPerformanceDay(row.settlementDate).value_or(row.settlementDate);
            }),
        Column::text(QStringLiteral("projectName"), QStringLiteral("项目名称"), 220, shown(&Row::projectName))
            .unsorted()
            .exportedAs(stored(&Row::projectName)),
        Column::text(QStringLiteral("clientName"), QStringLiteral("客户名称"), 180, shown(&Row::clientName))
            .unsorted()
            .exportedAs(stored(&Row::clientName)),
        Column::text(QStringLiteral("clientPrincipal"), QStringLiteral("客户负责人"), 160,
                     shown(&Row::clientPrincipal))
            .unsorted()
            .exportedAs(stored(&Row::clientPrincipal)),
        Column::text(QStringLiteral("projectManagerName"), QStringLiteral("项目负责人"), 160,
                     shown(&Row::projectManagerName))
            .unsorted()
            .exportedAs(stored(&Row::projectManagerName)),
        Column::text(QStringLiteral("bonusAmount"), QStringLiteral("绩效奖金"), 120,
                     [](const Row &row) { return amountText(row.bonusAmount); })
            .sortedBy(QStringLiteral("bonusAmount"))
            .emphasized()
            .figure()
            .exportedAs(stored(&Row::bonusAmount)),
    });
}

QString displayText(const QString &text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("未设置") : trimmed;
}

QString dateText(const QString &text)
{
    const std::optional<QString> day = desktopPersonalPerformanceDay(text);
    return day ? *day : displayText(text);
}

QString amountText(const QString &text)
{
    // A stored "12.5" shows as "12.50" here but stays "12.5" in the workbook, which bypasses this
    // helper.
    const std::optional<Decimal> amount = Decimal::parse(text.trimmed());
    return amount ? amount->toFixed2() : displayText(text);
}

QString moneyText(const QString &text)
{
    // The sign goes only before a parsed number: "12.5" gives "¥12.50", while other text appears
    // without it.
    const std::optional<Decimal> amount = Decimal::parse(text.trimmed());
    return amount ? QStringLiteral("¥") + amount->toFixed2() : displayText(text);
}

QString rowLabel(const DesktopPersonalPerformanceRow &row)
{
    return displayText(row.projectName) + QStringLiteral(" 个人绩效");
}

QList<QPair<QString, QString>> detailFields(const DesktopPersonalPerformanceRow &row)
{
    // The payment status and the remark appear only here, not in the table.
    return {
        {QStringLiteral("项目名称"), displayText(row.projectName)},
        {QStringLiteral("客户名称"), displayText(row.clientName)},
        {QStringLiteral("客户负责人"), displayText(row.clientPrincipal)},
        {QStringLiteral("项目负责人"), displayText(row.projectManagerName)},
        {QStringLiteral("结算日期"), dateText(row.settlementDate)},
        {QStringLiteral("绩效奖金"), moneyText(row.bonusAmount)},
        {QStringLiteral("发放状态"), displayText(desktopPaymentStatusLabel(row.paymentStatus))},
        {QStringLiteral("备注"), displayText(row.remark)},
    };
}

} // namespace DesktopPersonalPerformanceColumns
