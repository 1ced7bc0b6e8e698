#pragma once

#include "features/cost_entries/cost_entry_type_option.h"
#include "features/cost_entries/cost_payment_method.h"

#include <QtCore/QString>

#include <optional>

// How the payment part of the cost entry form behaves for a domain, a cost type and a payment
// method: a value made afresh whenever a choice changes; it never fails.
class CostEntryFormPolicy final
{
public:
    // A reserve-fund loan type forces cash, whatever method was chosen.
    static CostEntryFormPolicy from(bool av, const std::optional<CostEntryTypeOption> &costType,
                                    std::optional<CostPaymentMethod> paymentMethod);

    bool isReserveLoan() const { return m_reserveLoan; }
    bool isAv() const { return m_av; }
    // The method in force; none while nothing is chosen.
    std::optional<CostPaymentMethod> paymentMethod() const { return m_paymentMethod; }

    // "报销人" for cash, else "收款人".
    QString payeeLabel() const;
    QString payeeHint() const;
    // The message of the form's last validation step.
    QString missingPayeeMessage() const;
    // A supplier-credit payee is the chosen supplier's name.
    bool payeeEditable() const;
    // Also whether the form sends the bank fields.
    bool bankFieldsVisible() const;
    bool bankFieldsEditable() const;
    bool allowsPaymentMethod(CostPaymentMethod method) const;

    friend bool operator==(const CostEntryFormPolicy &, const CostEntryFormPolicy &) = default;

private:
    CostEntryFormPolicy(bool reserveLoan, bool av, std::optional<CostPaymentMethod> paymentMethod);

    bool isCash() const { return m_paymentMethod == CostPaymentMethod::cash; }

    bool m_reserveLoan;
    bool m_av;
    std::optional<CostPaymentMethod> m_paymentMethod;
};
