#pragma once

#include "core/json.h"
#include "core/net/http_types.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

// A place of one project where its workers may clock in with the worker app: a point, the radius
// around it in metres, a name, an address, a status and a remark. Coordinates are degrees, not money
// or quantities, so they stay doubles.
struct DesktopWorkerClockSite
{
    // Empty for a site not yet created.
    QString siteId;
    QString projectId;
    QString siteName;
    QString address;
    std::optional<double> latitude;
    std::optional<double> longitude;
    std::optional<qint64> radiusMeter;
    // "0" normal, "1" disabled.
    QString status;
    QString remark;

    // Ids as texts (both required: FormatError "打卡点缺少记录或项目身份"); a coordinate that is
    // absent, null or an empty text is none, one whose text is no finite number fails with
    // "打卡点坐标格式异常"; a radius must be a decimal integer.
    static DesktopWorkerClockSite fromJson(const Json &map);
    // "siteId" only when present, then every other field; a missing coordinate or radius as null.
    Json toJson() const;
    // The first failed rule's message: project, name, latitude and longitude within their inclusive
    // bounds, a radius of at least 1, the status, a remark of at most 300 UTF-16 units.
    std::optional<QString> validate() const;

    friend bool operator==(const DesktopWorkerClockSite &, const DesktopWorkerClockSite &) = default;
};

// The site list query: pages counted from 1, empty filters for all.
struct DesktopWorkerClockSiteQuery
{
    int pageNum = 1;
    int pageSize = 10;
    QString projectId;
    QString siteName;
    // Empty, "0" or "1".
    QString status;

    // The copy at another page and, when given, another page size; the filters stay.
    DesktopWorkerClockSiteQuery atPage(int page, std::optional<int> size = std::nullopt) const;
    // "pageNum", "pageSize", "projectId" only when set, "siteName" and "status" always.
    QueryParameters toQueryParameters() const;

    friend bool operator==(const DesktopWorkerClockSiteQuery &,
                           const DesktopWorkerClockSiteQuery &) = default;
};

// One page of sites in the service's order and the number of matching sites.
struct DesktopWorkerClockSiteResult
{
    QList<DesktopWorkerClockSite> rows;
    qint64 total = 0;
};
