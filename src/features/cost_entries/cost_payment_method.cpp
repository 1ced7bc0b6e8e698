/*
 * Lists the payment methods and converts them to and from their service codes, with bank transfer
 * as the fallback.
 */
#include "features/cost_entries/cost_payment_method.h"

const QList<CostPaymentMethod> &costPaymentMethods()
{
    // Besides giving the order, this list is what costPaymentMethodFromCode() searches: a method
    // left out here would be read back from its own code as bankTransfer.
    static const QList<CostPaymentMethod> methods = {CostPaymentMethod::bankTransfer, CostPaymentMethod::cash,
                                                     CostPaymentMethod::credit,
                                                     CostPaymentMethod::peerCompany};
    return methods;
}

QString costPaymentMethodCode(CostPaymentMethod method)
{
    switch (method) {
    case CostPaymentMethod::bankTransfer:
        return QStringLiteral("bank_transfer");
    case CostPaymentMethod::cash:
        return QStringLiteral("cash");
    case CostPaymentMethod::credit:
        return QStringLiteral("credit");
    case CostPaymentMethod::peerCompany:
        return QStringLiteral("peer_company");
    }
    // Reached only by a value outside the enum, since every enumerator returns above.
    return QStringLiteral("bank_transfer");
}

CostPaymentMethod costPaymentMethodFromCode(const QString &code)
{
    // Comparing against costPaymentMethodCode() keeps both directions on one set of codes. The
    // match is exact, so "Cash" falls through to bankTransfer.
    for (const CostPaymentMethod method : costPaymentMethods()) {
        if (costPaymentMethodCode(method) == code) {
            return method;
        }
    }
    return CostPaymentMethod::bankTransfer;
}

CostPaymentMethod costPaymentMethodFromJson(const Json &value)
{
    return value.is_null() ? CostPaymentMethod::bankTransfer
                           : costPaymentMethodFromCode(JsonText::textOf(value));
}
