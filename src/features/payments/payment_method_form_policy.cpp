/*
 * Maps a payment method's code and label to one of six shared policy objects. fromValue decides
 * the kind and leaves the lookup to of, so both return references to the same instances. The kind
 * is the only state, and the form rules are answered from it.
 */
#include "features/payments/payment_method_form_policy.h"

const PaymentMethodFormPolicy &PaymentMethodFormPolicy::of(PaymentMethodKind kind)
{
    // Function-local statics live until the program ends, so the references stay valid; the class
    // cannot be copied.
    static const PaymentMethodFormPolicy unset(PaymentMethodKind::unset);
    static const PaymentMethodFormPolicy bankTransfer(PaymentMethodKind::bankTransfer);
    static const PaymentMethodFormPolicy cash(PaymentMethodKind::cash);
    static const PaymentMethodFormPolicy reserve(PaymentMethodKind::reserve);
    static const PaymentMethodFormPolicy supplierCredit(PaymentMethodKind::supplierCredit);
    static const PaymentMethodFormPolicy other(PaymentMethodKind::other);
    switch (kind) {
    case PaymentMethodKind::unset:
        return unset;
    case PaymentMethodKind::bankTransfer:
        return bankTransfer;
    case PaymentMethodKind::cash:
        return cash;
    case PaymentMethodKind::reserve:
        return reserve;
    case PaymentMethodKind::supplierCredit:
        return supplierCredit;
    case PaymentMethodKind::other:
        return other;
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return other;
}

const PaymentMethodFormPolicy &PaymentMethodFormPolicy::fromValue(const std::optional<QString> &value,
                                                                  const std::optional<QString> &label)
{
    // Tested before the code: "cash" with the label "备用金支付" gives reserve.
    if (label && label->trimmed().contains(QStringLiteral("备用金"))) {
        return of(PaymentMethodKind::reserve);
    }
    if (!value) {
        return of(PaymentMethodKind::unset);
    }
    // " Cash " becomes "cash"; a code of blanks becomes empty and so counts as unset.
    const QString code = value->trimmed().toLower();
    if (code.isEmpty()) {
        return of(PaymentMethodKind::unset);
    }
    if (code == QLatin1String("bank_transfer")) {
        return of(PaymentMethodKind::bankTransfer);
    }
    if (code == QLatin1String("cash")) {
        return of(PaymentMethodKind::cash);
    }
    if (code == QLatin1String("reserve") || code == QLatin1String("reserve_fund") ||
        code == QLatin1String("reserve_cash") || code == QLatin1String("petty_cash")) {
        return of(PaymentMethodKind::reserve);
    }
    if (code == QLatin1String("credit")) {
        return of(PaymentMethodKind::supplierCredit);
    }
    return of(PaymentMethodKind::other);
}

bool PaymentMethodFormPolicy::showsDerivedFullPayment() const
{
    return m_kind == PaymentMethodKind::cash || m_kind == PaymentMethodKind::reserve;
}
