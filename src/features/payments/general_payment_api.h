#pragma once

#include "core/json.h"
#include "core/net/api_operations.h"
#include "features/payments/dict_option_vo.h"
#include "features/payments/erp_general_payment_bo.h"
#include "features/payments/supplier_vo.h"

#include <QCoro/QCoroTask>
#include <QtCore/QList>
#include <QtCore/QString>

// The factory-domain routes of the general payment form. A failed envelope throws ApiException with
// the server's message, or the operation's own text when that is blank, and the body code. The
// selector and dictionary lists read their rows as the project payment form's do.
class GeneralPaymentApi final
{
public:
    // Over the management realm's client, read at each call.
    GeneralPaymentApi();
    // Uses the get, post and put.
    explicit GeneralPaymentApi(ApiOperations operations);

    QCoro::Task<QList<DictOptionVo>> listDict(QString dictType) const;
    // The first 50 enabled suppliers.
    QCoro::Task<QList<SupplierVo>> listSupplierOptions() const;
    QCoro::Task<void> submit(Json body) const;
    QCoro::Task<void> update(Json body) const;
    // Data that is no object counts as a failed envelope; a record of another payment throws
    // "综合付款详情与当前业务单据不一致".
    QCoro::Task<ErpGeneralPaymentBo> getDetail(QString paymentId) const;

private:
    ApiOperations m_operations;
};
