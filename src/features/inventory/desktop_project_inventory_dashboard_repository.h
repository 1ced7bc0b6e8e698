#pragma once

#include "core/json.h"
#include "core/net/http_types.h"

#include <QCoro/QCoroTask>

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>

#include <memory>

class AvProjectManagementRepositories;

// One record of the dashboard as the screen reads it: every value its text, null the empty text.
using DesktopProjectInventoryDashboardRow = QMap<QString, QString>;

// One page of the in/out dashboard: a row per project in the service's order, the number of projects
// over all pages, and the totals over every project.
struct DesktopProjectInventoryDashboardResult
{
    QList<DesktopProjectInventoryDashboardRow> rows;
    qint64 total = 0;
    DesktopProjectInventoryDashboardRow summary;
};

// The av in/out dashboard's reads, through the project-management area's av adapter (which checks
// before and after each request that the session is unchanged). Every failure is thrown.
class DesktopProjectInventoryDashboardRepository final
{
public:
    static inline const QString listPath = QStringLiteral("/av/purchase/inventory/project-dashboard/list");
    static inline const QString summaryPath =
        QStringLiteral("/av/purchase/inventory/project-dashboard/summary");

    explicit DesktopProjectInventoryDashboardRepository(
        std::shared_ptr<AvProjectManagementRepositories> adapter);

    // The project list and the totals under the query, read at the same time. A code that is not the
    // integer 0 or 200 fails with ApiException of the body's "msg" (blank or absent:
    // "加载出入库看板失败"); rows that are no list or a total below their number with FormatError
    // "出入库看板列表格式异常", a row that is no object "出入库看板响应格式异常", one without "projectId"
    // "出入库看板缺少记录身份", a project twice "出入库看板项目身份重复".
    QCoro::Task<DesktopProjectInventoryDashboardResult> load(QueryParameters query) const;
    // The project's ledger rows under the query as it was sent. An id that is not decimal digits is
    // refused unsent (ArgumentError "项目身份无效"); a "data" that is no list fails with FormatError
    // "出入库明细格式异常", a row without "ledgerId" "出入库看板缺少记录身份".
    QCoro::Task<QList<DesktopProjectInventoryDashboardRow>> ledgers(QString projectId,
                                                                    QueryParameters query) const;

    // A JSON object as the screen reads it; FormatError "出入库看板响应格式异常" for anything else, and
    // "出入库看板缺少记录身份" when the key's text is empty.
    static DesktopProjectInventoryDashboardRow rowOf(const Json &value, const QString &identityKey = {});
    // The code is the JSON integer 0 or 200; else the ApiException above.
    static void ensureSuccess(const Json &body);

private:
    std::shared_ptr<AvProjectManagementRepositories> m_adapter;
};
