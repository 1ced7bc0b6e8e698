#pragma once

#include <QtCore/QString>

#include <optional>

// How a payment method shapes the payment forms.
enum class PaymentMethodKind
{
    unset,
    bankTransfer,
    cash,
    reserve,
    supplierCredit,
    other
};

// The payment method rules of both payment forms; one shared instance per kind.
class PaymentMethodFormPolicy final
{
public:
    static const PaymentMethodFormPolicy &of(PaymentMethodKind kind);
    // A label naming the reserve fund ("备用金") wins over every code, even an absent one; else the
    // code trimmed and lower-cased: "" unset, "bank_transfer", "cash", "reserve", "reserve_fund",
    // "reserve_cash" or "petty_cash" reserve, "credit" supplier credit, anything else other. An
    // absent code is unset.
    static const PaymentMethodFormPolicy &fromValue(const std::optional<QString> &value,
                                                    const std::optional<QString> &label = std::nullopt);

    PaymentMethodKind kind() const { return m_kind; }
    // Supplier credit: the supplier is chosen and is the payee, with its bank details.
    bool requiresSupplier() const { return m_kind == PaymentMethodKind::supplierCredit; }
    // Cash and reserve fund payments ask for no stage: they pay the whole amount at once.
    bool showsDerivedFullPayment() const;

    PaymentMethodFormPolicy(const PaymentMethodFormPolicy &) = delete;
    PaymentMethodFormPolicy &operator=(const PaymentMethodFormPolicy &) = delete;

private:
    explicit constexpr PaymentMethodFormPolicy(PaymentMethodKind kind)
        : m_kind(kind)
    {}

    PaymentMethodKind m_kind;
};
