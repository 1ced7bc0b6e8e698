#pragma once

#include "core/files/upload_result.h"
#include "core/json.h"
#include "core/net/http_types.h"
#include "core/session/management_domain_scope.h"
#include "features/payments/av_payment_list_routes.h"

#include <QCoro/QCoroTask>

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <memory>
#include <optional>

class ApiClient;
class SessionRegistry;

// The av payment list's query, every filter of the av route.
struct AvProjectPaymentQuery : AvPaymentQuery
{
    QString projectNameSnapshot;
    QString paymentStage;
    QString centralSupplierFlag;
    QString invoiceType;
    QString taxRate;
    QString projectId;
    QString projectNo;

    // The paging, then the trimmed non-blank texts; ArgumentError "AV 项目付款分页或时间范围无效" for
    // a page or size below 1, or a range with one end only.
    QueryParameters toQueryParameters() const;
};

// One av project payment as read; absent values stay absent.
struct AvProjectPaymentRecord : AvPaymentRecord
{
    // Trimmed ids.
    std::optional<QString> projectId;
    std::optional<QString> projectManagerId;
    // Text forms, untrimmed.
    std::optional<QString> projectNo;
    std::optional<QString> projectNameSnapshot;
    std::optional<QString> clientNameSnapshot;
    std::optional<QString> clientPrincipalSnapshot;
    std::optional<QString> projectManagerNameSnapshot;
    std::optional<QString> submitDate;
    std::optional<QString> deptName;
    std::optional<QString> centralSupplierFlag;
    std::optional<QString> paymentStage;

    // FormatError "AV 项目付款缺少 paymentId", or "AV 项目付款 <key> 格式异常" for an id that is
    // neither text nor an integer and for a text that is neither text nor a number.
    static AvProjectPaymentRecord fromJson(const Json &map);

    // The detail map the list and the dialog read, absent fields left out.
    Json toDetailJson() const;

    friend bool operator==(const AvProjectPaymentRecord &, const AvProjectPaymentRecord &) = default;
};

struct AvProjectPaymentResult
{
    QList<AvProjectPaymentRecord> records;
    qint64 total = 0;
};

extern template class AvPaymentListApi<AvProjectPaymentQuery, AvProjectPaymentRecord, AvProjectPaymentResult>;

// The av project payment routes, bound to one av management session: the scope and the read right
// are checked before and after every request, replies are read strictly. Useless once the scope
// changes; never rebound.
class AvProjectPaymentApi final
    : public AvPaymentListApi<AvProjectPaymentQuery, AvProjectPaymentRecord, AvProjectPaymentResult>
{
public:
    // Throws ArgumentError "AV 项目付款读取需要 AV 管理会话" unless the scope is of the av domain
    // and the client (the management realm's by default) serves the management realm, and the scope
    // error when the scope is no longer the current one. Without a delete check nothing is deleted.
    AvProjectPaymentApi(Check canRead, ManagementDomainScope scope, SessionRegistry &registry,
                        Check canDelete = {}, ApiClient *client = nullptr);
};
