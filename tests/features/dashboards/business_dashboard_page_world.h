/*
 * Sets a real dashboard page on top of a local service so that a test can drive it and read back
 * what it shows. The constructor picks the av or the factory reader by domain, and open() then
 * puts a page over that reader and waits for the first load. The readers ask for the capabilities
 * through callbacks into this object, so a test that changes codes affects the next time they are
 * asked for. sections() and metricValue() read the sections the page currently shows. Page,
 * reader, caches and service refer to each other by raw pointer, which makes the order of teardown
 * matter.
 */
#pragma once

#include "core/async/ignoring_failure.h"
#include "core/dict/dict_cache.h"
#include "features/dashboards/av_business_dashboard_controller.h"
#include "features/dashboards/desktop_business_dashboard_controller.h"
#include "features/dashboards/pages/desktop_business_dashboard_page.h"
#include "features/dashboards/pages/desktop_dashboard_metric_section.h"
#include "kit/layout/desktop_metric_card.h"

#include "dashboard_test_world.h"
#include "support/test_support.h"

#include <QtWidgets/QLabel>

#include <memory>

// The business dashboard page over a reader of one domain that reads the local dashboard routes, with
// the tenant's capabilities in the test's hands.
struct BusinessDashboardPageWorld
{
    BusinessDashboardPageWorld(ManagementBusinessDomain domain, DashboardSeed seed,
                               QStringList capabilityCodes)
        : codes(std::move(capabilityCodes))
    {
        world = std::make_unique<DashboardTestWorld>(std::move(seed), domain);
        ApiClient *client = world->fixture.client.get();
        dictionaries =
            std::make_unique<DictCache>([client](QString path) { return client->get(std::move(path)); });
        // One fixed moment, copied into the clock callback of either reader, keeps results that
        // depend on the date the same on any day the test runs.
        const QDateTime now(QDate(2026, 6, 15), QTime(10, 0));
        if (domain == ManagementBusinessDomain::av) {
            // The callback builds the set from codes on each call. It captures this, which holds
            // because the unique_ptr members rule out copying and the declared destructor rules
            // out an implicit move.
            reader = std::make_unique<AvBusinessDashboardController>(
                &navigation, [this] { return QSet<QString>(codes.begin(), codes.end()); },
                world->avSummaries(), [now] { return now; });
        } else {
            reader = std::make_unique<DesktopBusinessDashboardController>(
                world->factorySummaries(dictionaries.get()), [this](bool) { return capabilitiesOf(codes); },
                [now] { return now; });
        }
    }

    ~BusinessDashboardPageWorld()
    {
        // The page goes first because it was given a raw pointer to the reader, which is disposed
        // of next while the world and the dictionaries still exist.
        page.reset();
        reader->dispose();
    }

    // Takes the list by value so that the coroutine frame owns it and a suspended task does not
    // depend on the world's codes.
    static QCoro::Task<ErpCapabilitySet> capabilitiesOf(QStringList codes)
    {
        co_return ErpCapabilitySet(codes);
    }

    // Builds and shows the page and waits until its first load ended (when it may load).
    bool open(int width = 1440, bool canAccess = true)
    {
        page = std::make_unique<DesktopBusinessDashboardPage>(reader.get(), canAccess);
        page->resize(width, 1100);
        page->show();
        if (!canAccess) {
            // Without access there is no load to wait for; the pause runs the event loop so that a
            // request sent by mistake would have time to show in the counts.
            QTest::qWait(50);
            return true;
        }
        // Both conditions are needed: before the load starts the reader is idle already, and once
        // the request is counted its reply may still be on the way.
        return waitUntil([this] { return world->count(summaryPath()) > 0 && idleNow(); });
    }

    // Not loading, the fee types of the factory included.
    bool idleNow() const
    {
        // The cast gives null for the av reader, and then the reader's own flag decides alone.
        auto *factory = dynamic_cast<DesktopBusinessDashboardController *>(reader.get());
        return !reader->isLoading() &&
               (!factory || factory->controller()->adminFeeTypeState().status != AppLoadStatus::loading);
    }

    bool idle()
    {
        return waitUntil([this] { return idleNow(); });
    }

    std::string summaryPath() const
    {
        return reader->isAv() ? DashboardTestWorld::avSummary : DashboardTestWorld::erpSummary;
    }

    template <typename T>
    T *find(const QString &name) const
    {
        return page->findChild<T *>(name);
    }

    // The section titles shown, in order, each with its card labels: "项目状态[项目总数,…]".
    QStringList sections() const
    {
        // Sections added to the shown page are shown once the event loop runs.
        QTest::qWait(1);
        QStringList shown;
        for (auto *section : page->findChildren<DesktopDashboardMetricSection *>()) {
            // Visibility is asked relative to the page, so a section hidden inside it is left out
            // whether or not the page's own window is visible.
            if (!section->isVisibleTo(page.get())) {
                continue;
            }
            QStringList labels;
            for (const DesktopDashboardMetric &metric : section->section().metrics) {
                labels.append(metric.label);
            }
            shown.append(section->section().title + QLatin1Char('[') + labels.join(QLatin1Char(',')) +
                         QLatin1Char(']'));
        }
        return shown;
    }

    QString metricValue(const QString &label) const
    {
        QTest::qWait(1);
        for (auto *section : page->findChildren<DesktopDashboardMetricSection *>()) {
            for (const DesktopDashboardMetric &metric : section->section().metrics) {
                if (metric.label == label && section->isVisibleTo(page.get())) {
                    return metric.value;
                }
            }
        }
        // A marker rather than an empty string, so a missing or hidden metric differs from one
        // whose value is empty.
        return QStringLiteral("<none>");
    }

    // Members are destroyed from the last to the first, so the world outlives the cache and the
    // reader that use its client and repositories.
    std::unique_ptr<DashboardTestWorld> world;
    std::unique_ptr<DictCache> dictionaries;
    OwnedNotifier navigation;
    QStringList codes;
    std::unique_ptr<DesktopBusinessDashboardReader> reader;
    std::unique_ptr<DesktopBusinessDashboardPage> page;
};
