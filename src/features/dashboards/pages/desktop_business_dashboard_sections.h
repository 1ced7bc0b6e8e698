#pragma once

#include "core/dict/desktop_dictionary_labels.h"
#include "features/dashboards/dashboard_summary_view.h"

#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtGui/QColor>

// One card of the business dashboard: label, figure and the tone of its two gradient colours.
struct DesktopDashboardMetric
{
    QString label;
    QString value;
    QString tone;
};

// A titled group of cards; the compact one is narrower and spaces its cards wider.
struct DesktopDashboardSection
{
    QString title;
    QList<DesktopDashboardMetric> metrics;
    bool compact = false;
};

// Which card groups a tenant's capabilities show.
struct DesktopDashboardSwitches
{
    bool showEnterprise = false;
    bool showProjectPayable = false;
    bool showPurchasePayable = false;

    // The factory rules (enterprise figures for any of five capabilities) or the av ones (never).
    static DesktopDashboardSwitches of(const QSet<QString> &capabilities, bool isAv);
};

// The sections of one summary, in page order: project states, enterprise figures, invoicing and
// receipts, payables when either payable card shows, and the fee totals for "admin_payment" tenants
// whose summary has any. Fee labels come from the dictionary, then the built-in ones, then the code.
QList<DesktopDashboardSection> desktopBusinessDashboardSections(const DashboardSummaryView &summary,
                                                                const DesktopDashboardSwitches &switches,
                                                                const QSet<QString> &capabilities,
                                                                const DesktopLabelMap &feeLabels);

// The two gradient colours of a tone ("slate", "blue", …); slate for an unknown one.
QList<QColor> desktopDashboardToneColors(const QString &tone);
