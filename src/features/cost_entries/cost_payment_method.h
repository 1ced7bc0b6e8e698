#pragma once

#include "core/json.h"

#include <QtCore/QList>
#include <QtCore/QString>

// How a cost was paid. Peer-company settlement exists only in the av domain.
enum class CostPaymentMethod
{
    bankTransfer,
    cash,
    // Owed to a central-purchasing supplier.
    credit,
    peerCompany
};

// Every method in the order the form offers them.
const QList<CostPaymentMethod> &costPaymentMethods();
// "bank_transfer", "cash", "credit" or "peer_company".
QString costPaymentMethodCode(CostPaymentMethod method);
// The method whose code equals the text; bankTransfer for any other text.
CostPaymentMethod costPaymentMethodFromCode(const QString &code);
// The value's text read as a code; an absent value gives bankTransfer.
CostPaymentMethod costPaymentMethodFromJson(const Json &value);
