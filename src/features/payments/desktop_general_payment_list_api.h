#pragma once

#include "core/decimal.h"
#include "core/json.h"
#include "core/list/paged_list_routes.h"
#include "core/net/api_operations.h"
#include "features/payments/desktop_general_payment_list_query.h"
#include "features/payments/desktop_general_payment_list_record.h"

#include <QCoro/QCoroTask>

#include <QtCore/QStringList>

// The general payment list's reads and deletes over "/erp/admin/payment". Every failure is thrown.
class DesktopGeneralPaymentListApi final
{
public:
    // Uses the raw get and the delete; by default the management realm's client, read at each call.
    explicit DesktopGeneralPaymentListApi(ApiOperations operations = ApiOperations::management());

    QCoro::Task<DesktopGeneralPaymentListResult> list(DesktopGeneralPaymentListQuery query) const;
    // The amount total of the query's filters (no paging or sort is sent).
    QCoro::Task<Decimal> summary(DesktopGeneralPaymentListQuery query) const;
    // The "data" object; ArgumentError on a blank id before anything is sent; "综合付款详情与当前记录
    // 不一致" for another payment's.
    QCoro::Task<Json> detail(QString paymentId) const;
    // ArgumentError on a blank id or one holding ",", and nothing is sent.
    QCoro::Task<void> remove(QString paymentId) const;
    // One request for the distinct trimmed ids; ArgumentError when there is none, or one is blank or
    // holds ",", and nothing is sent.
    QCoro::Task<void> removeMany(QStringList paymentIds) const;

private:
    PagedListRoutes m_routes;
};
