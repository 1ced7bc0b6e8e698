#pragma once

#include "core/api_response.h"
#include "core/json.h"
#include "core/net/http_types.h"
#include "core/session/management_domain_scope.h"

#include <QCoro/QCoroTask>

#include <QtCore/QString>

#include <functional>
#include <memory>

class ApiClient;
class DesktopPayableInvoiceRepository;
class DesktopReceivableRepository;
class SessionRegistry;

// The live rights the finance boards' av adapters ask around every request, by
// name (the shell and the feature list them in different orders).
struct AvFinanceDashboardChecks
{
    using Check = std::function<bool()>;
    Check expenditureEdit;
    Check expenditureExport;
    Check receivableExport;
    Check expenditureView;
    Check receivableView;
    Check receivableDetail;
};

// The receivable and expenditure boards of an av management session. The reads
// go through the area's route maps, each entry naming its right ("未适配的 AV
// 应收操作", "未适配的 AV 支出操作" for a path they do not map); the receipt
// and invoice writes through the scoped guard ("未适配的 AV 回款操作",
// "未适配的 AV 来源发票操作"). Before every request and when its reply comes
// the registry's scope must still be the bound one
// ("登录状态已变化，请重新进入财务看板") and the board's view right and the
// operation's right must hold ("当前无此操作权限"). The members are made on
// first use and kept; the expenditure board's own repositories are made by its
// feature over `expenditureRead`.
class AvFinanceDashboardRepositories final
{
public:
    // ArgumentError "财务 AV 适配需要 AV 管理会话" unless the scope is of the av
    // domain and the client (the management realm's by default) serves that
    // realm.
    AvFinanceDashboardRepositories(AvFinanceDashboardChecks checks, ManagementDomainScope scope,
                                   SessionRegistry &registry, ApiClient *client = nullptr);
    ~AvFinanceDashboardRepositories();
    AvFinanceDashboardRepositories(const AvFinanceDashboardRepositories &) = delete;
    AvFinanceDashboardRepositories &operator=(const AvFinanceDashboardRepositories &) = delete;

    const std::shared_ptr<DesktopReceivableRepository> &receivable();
    // Its list, totals and issuers read under the receivable export right; its
    // detail under the detail right.
    const std::shared_ptr<DesktopReceivableRepository> &receivableExport();
    // The invoice status records read under the expenditure view right, the save
    // under its edit right.
    const std::shared_ptr<const DesktopPayableInvoiceRepository> &expenditureInvoices();

    // The four operations the members are made of.
    QCoro::Task<Json> receivableRead(QString path, QueryParameters query = {}, bool exporting = false) const;
    QCoro::Task<ApiResponse> receiptWrite(QString path, Json body) const;
    QCoro::Task<Json> expenditureRead(QString path, QueryParameters query = {}, bool exporting = false) const;
    QCoro::Task<ApiResponse> invoiceWrite(QString path, Json body) const;

    struct Session;

private:
    std::shared_ptr<const Session> m_session;
    std::shared_ptr<DesktopReceivableRepository> m_receivable;
    std::shared_ptr<DesktopReceivableRepository> m_receivableExport;
    std::shared_ptr<const DesktopPayableInvoiceRepository> m_expenditureInvoices;
};
