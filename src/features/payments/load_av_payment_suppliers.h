#pragma once

#include "features/payments/supplier_vo.h"

#include <QCoro/QCoroTask>
#include <QtCore/QList>

#include <memory>

class AvProjectFormTransport;

// Every enabled supplier of the av domain, read 200 a page in the selector's order while a page
// comes back full. StateError "供应商选项不完整，请重新加载" when a row's id is not digits or repeats
// an earlier one: a partial list would let the form offer the wrong supplier.
QCoro::Task<QList<SupplierVo>> loadAvPaymentSuppliers(std::shared_ptr<AvProjectFormTransport> transport);
