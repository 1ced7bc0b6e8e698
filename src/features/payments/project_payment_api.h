#pragma once

#include "core/json.h"
#include "core/net/api_operations.h"
#include "features/payments/dict_option_vo.h"
#include "features/payments/erp_project_payment_bo.h"
#include "features/payments/project_vo.h"
#include "features/payments/supplier_vo.h"

#include <QCoro/QCoroTask>
#include <QtCore/QList>
#include <QtCore/QString>

// The factory-domain routes of the project payment form. A failed envelope throws ApiException with
// the server's message, or the operation's own text when that is blank, and the body code. The
// selector and dictionary lists take their rows from data that is a list, or from its "rows" (else
// "data") when it is an object; rows that are no objects are skipped, any other data is no rows.
class ProjectPaymentApi final
{
public:
    // Over the management realm's client, read at each call.
    ProjectPaymentApi();
    // Uses the get, post and put.
    explicit ProjectPaymentApi(ApiOperations operations);

    // The first 50 selectable projects; a non-blank keyword is sent trimmed as "projectName".
    QCoro::Task<QList<ProjectVo>> listProjects(QString keyword = {}) const;
    // The first 50 enabled suppliers.
    QCoro::Task<QList<SupplierVo>> listSuppliers() const;
    QCoro::Task<QList<DictOptionVo>> listDict(QString dictType) const;
    QCoro::Task<QList<DictOptionVo>> listDepartments() const;
    QCoro::Task<void> submit(Json body) const;
    QCoro::Task<void> update(Json body) const;
    // Data that is no object counts as a failed envelope; a record of another payment throws
    // "项目付款详情与当前业务单据不一致".
    QCoro::Task<ErpProjectPaymentBo> getDetail(QString paymentId) const;

    // The rows of a selector or dictionary reply's data.
    static QList<Json> extractList(const Json &data);

private:
    ApiOperations m_operations;
};
