#pragma once

#include "core/change_notifier.h"
#include "core/dict/desktop_dictionary_labels.h"
#include "features/dashboards/dashboard_summary_view.h"

#include <QCoro/QCoroTask>

#include <QtCore/QDateTime>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <memory>
#include <optional>

// What the business dashboard page reads, whichever domain the shell serves. The shell makes one per
// workspace and keeps it for the workspace's life; the page never disposes it. The selected period
// starts as the current calendar year and always spans whole days (00:00:00 of the first day to
// 23:59:59 of the last).
class DesktopBusinessDashboardReader : public ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopBusinessDashboardReader)

public:
    using ChangeNotifier::ChangeNotifier;

    virtual bool isAv() const = 0;
    virtual bool isLoading() const = 0;
    // The figures shown; none while there are none to show.
    virtual std::shared_ptr<const DashboardSummaryView> summary() const = 0;
    // The text of the last failure, as the reader words it.
    virtual std::optional<QString> error() const = 0;
    virtual QSet<QString> capabilities() const = 0;
    // Fee type code to label from the service's dictionary (factory only).
    virtual DesktopLabelMap adminFeeTypeLabels() const = 0;

    virtual QDateTime selectedBeginDate() const = 0;
    virtual QDateTime selectedEndDate() const = 0;
    virtual QDateTime defaultBeginDate() const = 0;
    virtual QDateTime defaultEndDate() const = 0;
    // The selection is the default period (the current year, not the whole period).
    virtual bool isDefaultPeriod() const = 0;
    // The whole period is selected (av only).
    virtual bool allTime() const { return false; }

    // Never throws.
    virtual QCoro::Task<void> load() = 0;
    // Throws ArgumentError at once for an end before the beginning and changes nothing; otherwise
    // stores the whole days and loads. Never throws from the load.
    virtual QCoro::Task<void> applyDateRange(QDateTime begin, QDateTime end) = 0;
    // Selects the whole period and loads it (av); does nothing where the domain has none.
    virtual QCoro::Task<void> selectAllTime();
    // Back to the current year, and load.
    virtual QCoro::Task<void> resetDateRange() = 0;
    // The retry of the page's error views.
    virtual QCoro::Task<void> retry() = 0;
    // Access was lost: drop the figures and any running load (av); nothing where the domain keeps them.
    virtual void suspend() {}

    // 00:00:00 of the first day's date and 23:59:59 of the last's, local time.
    static QDateTime dayStart(const QDateTime &date);
    static QDateTime dayEnd(const QDateTime &date);
    // 1 January 00:00:00 and 31 December 23:59:59 of the year of the moment.
    static QDateTime yearStart(const QDateTime &moment);
    static QDateTime yearEnd(const QDateTime &moment);
};
