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

    // "AV 项目付款" on "/av/project/payment/".
    static const AvPaymentListKind listKind;
};

extern template class AvPaymentListApi<AvProjectPaymentQuery>;

// The av project payment routes, bound to one av management session: the scope and the read right
// are checked before and after every request, replies are read strictly (a field of the wrong type
// fails as "AV 项目付款 <key> 格式异常"); a record's detail map leaves absent fields out. Useless once
// the scope changes; never rebound. Its session needs the av domain ("AV 项目付款读取需要 AV 管理会话").
using AvProjectPaymentApi = AvPaymentListApi<AvProjectPaymentQuery>;
