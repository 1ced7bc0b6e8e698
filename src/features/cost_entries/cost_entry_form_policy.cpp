/*
 * Derives the labels, visibility and edit rules of the payment fields from the domain flag, the
 * cost type and the payment method. The private constructor leaves from() to settle the method in
 * force, and the questions below read only the stored values. A changed choice therefore needs a
 * new policy.
 */
#include "features/cost_entries/cost_entry_form_policy.h"

CostEntryFormPolicy::CostEntryFormPolicy(bool reserveLoan, bool av,
                                         std::optional<CostPaymentMethod> paymentMethod)
    : m_reserveLoan(reserveLoan)
    , m_av(av)
    , m_paymentMethod(paymentMethod)
{}

CostEntryFormPolicy CostEntryFormPolicy::from(bool av, const std::optional<CostEntryTypeOption> &costType,
                                              std::optional<CostPaymentMethod> paymentMethod)
{
    const bool reserveLoan = costType && costType->isReserveLoan();
    // The forced cash is stored in place of the chosen method: a loan type with bankTransfer
    // chosen yields the label "报销人", and bankFieldsEditable() answers false.
    return CostEntryFormPolicy(reserveLoan, av,
                               reserveLoan ? std::optional(CostPaymentMethod::cash) : paymentMethod);
}

QString CostEntryFormPolicy::payeeLabel() const
{
    return isCash() ? QStringLiteral("报销人") : QStringLiteral("收款人");
}

QString CostEntryFormPolicy::payeeHint() const
{
    return isCash() ? QStringLiteral("请输入报销人") : QStringLiteral("请输入收款人");
}

QString CostEntryFormPolicy::missingPayeeMessage() const
{
    return isCash() ? QStringLiteral("请填写报销人") : QStringLiteral("请填写收款人");
}

bool CostEntryFormPolicy::payeeEditable() const
{
    return m_paymentMethod != CostPaymentMethod::credit;
}

bool CostEntryFormPolicy::bankFieldsVisible() const
{
    // With no method chosen both comparisons are false, so only av shows the fields.
    return m_av || m_paymentMethod == CostPaymentMethod::bankTransfer ||
           m_paymentMethod == CostPaymentMethod::credit;
}

bool CostEntryFormPolicy::bankFieldsEditable() const
{
    if (m_paymentMethod == CostPaymentMethod::bankTransfer) {
        return true;
    }
    // Av with cash is editable unless the type is a loan; credit shows the fields locked in either
    // domain.
    return m_av && m_paymentMethod != CostPaymentMethod::credit && !m_reserveLoan;
}

bool CostEntryFormPolicy::allowsPaymentMethod(CostPaymentMethod method) const
{
    if (!m_av && method == CostPaymentMethod::peerCompany) {
        return false;
    }
    return !m_reserveLoan || method == CostPaymentMethod::cash;
}
