#pragma once

#include "core/json.h"

#include <QtCore/QList>
#include <QtCore/QString>

// One labour report as the labour accounting list and its export show it, in both business domains.
// Every field is the value's text form as sent (a number's too), empty when absent or null.
struct DesktopLaborAccountingListRow
{
    // Trimmed, never empty: the identity of selection, detail, edit and delete.
    QString reportId;
    QString projectNameSnapshot;
    QString clientNameSnapshot;
    QString clientPrincipalSnapshot;
    QString projectManagerNameSnapshot;
    // As sent; the list shows its day only.
    QString reportDate;
    // Code of "erp_report_scene_type".
    QString sceneType;
    // A decimal text, shown and exported as sent.
    QString totalSalaryAmount;
    QString approveStatus;

    // Throws FormatError "用工核算列表行缺少 reportId" when the trimmed id is empty.
    static DesktopLaborAccountingListRow fromJson(const Json &map);

    friend bool operator==(const DesktopLaborAccountingListRow &,
                           const DesktopLaborAccountingListRow &) = default;
};

// One page of the labour accounting list.
struct DesktopLaborAccountingListResult
{
    // In the service's order.
    QList<DesktopLaborAccountingListRow> rows;
    // Matching reports over all pages, never negative.
    qint64 total = 0;
};
