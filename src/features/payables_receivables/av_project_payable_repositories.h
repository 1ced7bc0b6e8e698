#pragma once

#include "core/api_response.h"
#include "core/json.h"
#include "core/net/http_types.h"
#include "core/session/management_domain_scope.h"
#include "features/payables_receivables/desktop_project_payable_models.h"

#include <QCoro/QCoroTask>

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <functional>
#include <memory>

class ApiClient;
class AvRouteAdapter;
class AvScopedReader;
class DesktopPayableInvoiceRepository;
class DesktopPayablePaymentRepository;
class DesktopProjectPayableExport;
class DesktopProjectPayableRepository;
class SessionRegistry;

// The live rights the ledger's av adapters ask around every request, by name (the shell and the
// feature list them in different orders).
struct AvProjectPayableChecks
{
    using Check = std::function<bool()>;
    // Entering the ledger: every operation needs it.
    Check view;
    // Changing an invoice status, and reading its records.
    Check edit;
    // Pricing and paying payables, and the preview workbook.
    Check pay;
    // The ledger's export reads.
    Check exportList;
};

// The payable ledger of an av management session: the ledger's reads through the area's route map
// (each read's right named by its entry; the export's under the export right besides), the payment
// posts, the invoice status write and the preview workbook through the scoped guard under the pay or
// edit right. Before every request and when its reply comes the registry's scope must still be the
// bound one ("登录状态已变化，请重新进入挂账明细") and the rights must hold ("当前无此操作权限"); a path the
// area does not map is refused before anything is sent. Every reply is checked more strictly than on
// the factory routes. The members are made on first use and kept.
class AvProjectPayableRepositories final
{
public:
    // ArgumentError "挂账 AV 适配需要 AV 管理会话" unless the scope is of the av domain and the client (the
    // management realm's by default) serves that realm.
    AvProjectPayableRepositories(AvProjectPayableChecks checks, ManagementDomainScope scope,
                                 SessionRegistry &registry, ApiClient *client = nullptr);
    ~AvProjectPayableRepositories();
    AvProjectPayableRepositories(const AvProjectPayableRepositories &) = delete;
    AvProjectPayableRepositories &operator=(const AvProjectPayableRepositories &) = delete;

    const std::shared_ptr<DesktopProjectPayableRepository> &repository();
    const std::shared_ptr<const DesktopPayableInvoiceRepository> &invoices();
    const std::shared_ptr<const DesktopPayablePaymentRepository> &payments();
    const std::shared_ptr<DesktopProjectPayableExport> &exporter();

    // The four operations the members' APIs are made of. A path the area does not map fails before
    // anything is sent: ArgumentError "未适配的 AV 挂账读取", "未适配的 AV 挂账付款操作",
    // "未适配的 AV 发票状态操作" or "未适配的 AV 付款导出".
    // The read of a ledger path, its reply checked (AvProjectPayableReadChecks); `exporting` asks the
    // export right besides.
    QCoro::Task<Json> read(QString path, QueryParameters query = {}, bool exporting = false) const;
    // The preview and the payment ("/erp/finance/batch-payment" goes to "/av/finance/batch-payment/save")
    // under the pay right.
    QCoro::Task<ApiResponse> post(QString path, Json data) const;
    // The invoice status under the edit right.
    QCoro::Task<ApiResponse> write(QString path, Json data) const;
    // The preview workbook under the pay right.
    QCoro::Task<QByteArray> download(QString path, Json body) const;

    // A settled av payable cannot be paid: yes unless its "paymentStatus" is "settled".
    static bool paymentEligible(const DesktopProjectPayableRow &row);

    struct Session;

private:
    std::shared_ptr<const Session> m_session;
    std::shared_ptr<DesktopProjectPayableRepository> m_repository;
    std::shared_ptr<const DesktopPayableInvoiceRepository> m_invoices;
    std::shared_ptr<const DesktopPayablePaymentRepository> m_payments;
    std::shared_ptr<DesktopProjectPayableExport> m_exporter;
};

// What the adapters check of a ledger read's body before the records read it.
namespace AvProjectPayableReadChecks {

// The body of the read of `path` (a factory path): its code as text "0" or "200" (else StateError with
// "msg", or "挂账读取失败"); the list's and payment records' rows a list of objects ("挂账列表格式异常",
// "挂账行格式异常") with finite amounts ("挂账金额 <key> 格式异常": "paymentAmount", and for the list
// "paidAmount" and "unpaidAmount"); the summary's data an object ("挂账汇总格式异常") with its three
// amounts. The body is returned unchanged.
Json checked(const QString &path, Json body);

} // namespace AvProjectPayableReadChecks
