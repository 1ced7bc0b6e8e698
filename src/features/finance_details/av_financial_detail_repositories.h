#pragma once

#include "features/av/av_route_adapter.h"

#include <QtCore/QByteArray>

#include <functional>

// The feature codes of the finance details in an av session.
namespace AvFinancialDetailCodes {
inline const QString wage = QStringLiteral("av_wage_details");
inline const QString performance = QStringLiteral("av_performance_details");
inline const QString reimbursement = QStringLiteral("av_reimbursement_details");
} // namespace AvFinancialDetailCodes

// The live checks of the finance details, each asked with a feature code at every request.
struct AvFinancialDetailChecks
{
    using Check = std::function<bool(const QString &featureCode)>;
    Check deleteAllowed;
    Check exportAllowed;
    Check payAllowed;
    Check enterAllowed;
};

// The av adapter of the finance details (wages, performance bonuses, the reimbursement review) and
// their batch payments. The list APIs keep building their factory paths; the reads are sent to their
// av twins by the area's table, each under the feature code (and, for an export, the export right) of
// the repository it serves, and the payment, its preview export and the detail deletion each under
// the right of its own. Before and after every request the registry's scope must still be the bound
// one ("登录状态已变化，请重新进入财务明细") and the rights must hold ("当前无此操作权限"); a check
// that fails after a request discards its answer, though the service may have acted. Each feature
// builds its own repositories over the functions handed out here.
class AvFinancialDetailRepositories final : public AvRouteAdapter
{
public:
    using Download = std::function<QCoro::Task<QByteArray>(QString path, Json form)>;

    // ArgumentError "财务明细需要 AV 管理会话" unless the scope is of the av domain and the client
    // (the management realm's by default) serves that realm.
    AvFinancialDetailRepositories(AvFinancialDetailChecks checks, ManagementDomainScope scope,
                                  SessionRegistry &registry, ApiClient *client = nullptr);
    ~AvFinancialDetailRepositories() override;

    // The mapped GET of one repository: ArgumentError "未适配的 AV 财务明细操作" before any check or
    // request for a path the area does not map; then the scope, the feature's enter right and, when
    // exporting, its export right, before and after the request. The body is returned unchecked.
    QCoro::Task<Json> read(QString featureCode, bool exporting, QString path,
                           QueryParameters query = {}) const;
    ApiOperations::RawGet readFunction(QString featureCode, bool exporting = false) const;
    // The operations a list API of the feature is given: the mapped reads (raw and unwrapped), the
    // detail deletion; writes are refused.
    ApiOperations operationsFor(QString featureCode, bool exporting = false) const;

    // POST of a batch payment's preview or submit, under the enter and pay rights of the feature its
    // body's "businessType" names: ArgumentError "未适配的 AV 明细付款操作" for another path, "AV
    // 付款来源类型无效" for a body without a known type. The reply is given unchecked.
    QCoro::Task<ApiResponse> paymentPost(QString path, Json body) const;
    ApiOperations::Write paymentPostFunction() const;
    // The batch payment preview export, form-encoded: ArgumentError "未适配的 AV 付款预览导出" for
    // another path; the type's enter and pay rights before the scope, and both with the scope after.
    QCoro::Task<QByteArray> paymentDownload(QString path, Json form) const;
    Download paymentDownloadFunction() const;
    // DELETE of one reimbursement detail ("/erp/reimbursement/detail/<digits>"), under the review's
    // enter and delete rights: ArgumentError "未适配的 AV 报销明细删除" for any other path.
    QCoro::Task<ApiResponse> deleteDetail(QString path) const;
    ApiOperations::Delete deleteDetailFunction() const;
};
