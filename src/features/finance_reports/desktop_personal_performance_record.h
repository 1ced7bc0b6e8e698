#pragma once

#include "core/json.h"
#include "core/list/desktop_list_paging.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

// One bonus item of a project settlement paid to the signed-in user. Every field is the service's
// text (a number as its decimal text); the amount is checked to be a number and kept as sent, trimmed.
struct DesktopPersonalPerformanceRow
{
    // The identity: "bonusItemId", else "id", trimmed and never empty.
    QString bonusItemId;
    QString settlementDate;
    QString projectName;
    QString clientName;
    QString clientPrincipal;
    QString projectManagerName;
    QString bonusAmount;
    QString remark;
    // A code such as "paid" or "unpaid".
    QString paymentStatus;
    // Empty while no payment application paid the bonus.
    QString paymentApplyId;

    // Throws FormatError "个人绩效列表行缺少 bonusItemId", or "个人绩效字段 bonusAmount 格式异常" for an
    // amount that is no number.
    static DesktopPersonalPerformanceRow fromJson(const Json &json);

    friend bool operator==(const DesktopPersonalPerformanceRow &,
                           const DesktopPersonalPerformanceRow &) = default;
};

// The total bonus amount of the current filter.
struct DesktopPersonalPerformanceSummary
{
    QString totalAmount = QStringLiteral("0");

    // Throws FormatError "个人绩效字段 totalAmount 格式异常" for a total that is no number.
    static DesktopPersonalPerformanceSummary fromJson(const Json &json);
};

// One project the filter offers.
struct DesktopPersonalPerformanceProject
{
    QString projectId;
    // May be empty.
    QString projectName;

    // "projectId", else "id" (FormatError "个人绩效项目选项缺少 projectId" when empty); "projectName",
    // else "label", else "name".
    static DesktopPersonalPerformanceProject fromJson(const Json &json);

    friend bool operator==(const DesktopPersonalPerformanceProject &,
                           const DesktopPersonalPerformanceProject &) = default;
};

// One page of bonuses and the number of bonuses of the whole filter.
using DesktopPersonalPerformanceListResult = DesktopListPaging::Page<DesktopPersonalPerformanceRow>;

// The calendar day ("yyyy-MM-dd") of an ISO 8601 date, optionally followed by a time after "T" or a
// blank; none when the trimmed text is no such date.
std::optional<QString> desktopPersonalPerformanceDay(const QString &text);
