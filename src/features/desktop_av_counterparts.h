#pragma once

#include <QtCore/QStringList>

// The av feature groups whose pages a factory shell cannot show: entering any one of a group in a
// factory shell puts every factory page of that group in the other domain.
namespace DesktopAvCounterparts {

inline QStringList projectManagement()
{
    return {QStringLiteral("av_project_establish"),
            QStringLiteral("av_project_settlement"),
            QStringLiteral("av_invoice_apply"),
            QStringLiteral("av_expense_apply"),
            QStringLiteral("av_project_inventory_dashboard"),
            QStringLiteral("av_project_cost_entry"),
            QStringLiteral("av_personal_performance")};
}

inline QStringList workers()
{
    return {QStringLiteral("av_worker_member_audit"), QStringLiteral("av_worker_profiles"),
            QStringLiteral("av_worker_attendance"), QStringLiteral("av_worker_clock_sites")};
}

} // namespace DesktopAvCounterparts
