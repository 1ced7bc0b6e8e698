#pragma once

#include "core/api_response.h"
#include "core/net/api_operations.h"
#include "features/workers/desktop_worker_clock_site.h"
#include "features/workers/desktop_worker_factory_config.h"

#include <QCoro/QCoroTask>

// The clock-in site and worker-app settings calls over three operations (the raw get, post and put),
// so that the av adapters can map and re-check each of them. Every failure is thrown as ApiException
// with the call's texts.
class DesktopWorkerClockSiteApi final
{
public:
    // The management realm's client by default.
    explicit DesktopWorkerClockSiteApi(ApiOperations operations = ApiOperations::management());

    QCoro::Task<DesktopWorkerClockSiteResult> list(DesktopWorkerClockSiteQuery query) const;
    QCoro::Task<void> create(DesktopWorkerClockSite site) const;
    QCoro::Task<void> update(DesktopWorkerClockSite site) const;
    QCoro::Task<DesktopWorkerFactoryConfig> config() const;
    QCoro::Task<void> saveConfig(DesktopWorkerFactoryConfig config) const;

    // Returns when the text of the body's "code" is the integer 0 or 200; otherwise throws
    // ApiException with "msg" when it is a text that is not blank, else the fallback, and the parsed
    // code (none when it does not parse).
    static void check(const Json &body, const QString &fallback);
    // Returns on a successful envelope; otherwise throws ApiException with its message, "保存失败"
    // when that is empty, and its code.
    static void write(const ApiResponse &response);

private:
    ApiOperations m_operations;
};
