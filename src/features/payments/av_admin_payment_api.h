#pragma once

#include "core/files/upload_result.h"
#include "core/json.h"
#include "core/net/http_types.h"
#include "core/session/management_domain_scope.h"
#include "features/payments/av_payment_list_routes.h"
#include "features/payments/desktop_general_payment_list_record.h"

#include <QCoro/QCoroTask>

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

class ApiClient;
class SessionRegistry;

// The av general payment list's query, every filter of the av route.
struct AvAdminPaymentQuery : AvPaymentQuery
{
    QString feeType;

    // The paging, then the trimmed non-blank texts; no sort is sent when none is chosen.
    // ArgumentError "AV 综合付款分页或时间范围无效" for a page or size below 1, or a range with one
    // end only.
    QueryParameters toQueryParameters() const;

    // "AV 综合付款" on "/av/admin/payment/".
    static const AvPaymentListKind listKind;
};

extern template class AvPaymentListApi<AvAdminPaymentQuery>;

// The av general payment routes, bound to one av management session: the scope and the read right
// are checked before and after every request, replies are read strictly (a field of the wrong type
// fails as "AV 综合付款 <key> 格式异常"). A record's detail map holds its nineteen fields in the
// record's order, absent ones as null: the detail map of the factory list has the same keys. Useless
// once the scope changes; never rebound.
class AvAdminPaymentApi final : public AvPaymentListApi<AvAdminPaymentQuery>
{
public:
    // Its session needs the av domain ("AV 综合付款读取需要 AV 管理会话").
    using AvPaymentListApi::AvPaymentListApi;

    // The "erp_admin_fee_type" dictionary; "费用类型响应格式异常" unless its options are maps.
    QCoro::Task<DesktopGeneralPaymentFeeTypeLabels> feeTypeLabels() const;
};
