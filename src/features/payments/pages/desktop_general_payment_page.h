#pragma once

#include "features/payments/desktop_general_payment_controller.h"
#include "features/payments/pages/desktop_payment_page_of.h"

struct DesktopGeneralPaymentPageOptions final : DesktopFormPageOptions<DesktopGeneralPaymentController>
{
};

using DesktopGeneralPaymentPageBase =
    DesktopPaymentPageOf<DesktopGeneralPaymentController, DesktopGeneralPaymentPageOptions>;

extern template class DesktopPaymentPageOf<DesktopGeneralPaymentController, DesktopGeneralPaymentPageOptions>;

// The general payment form on the shared payment page: the fee type besides what both kinds show,
// at most five files. The form waits for the option lists, offering a retry when they fail.
class DesktopGeneralPaymentPage final : public DesktopGeneralPaymentPageBase
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopGeneralPaymentPage)

public:
    static constexpr int attachmentLimit = 5;

    explicit DesktopGeneralPaymentPage(DesktopGeneralPaymentPageOptions options, QWidget *parent = nullptr);
    ~DesktopGeneralPaymentPage() override;

    // Entry points of the controls (tests drive them as a user would).
    void chooseFeeType(const DesktopPaymentOption &option) { choose(&Values::feeType, option); }
    void retryOptions();

private:
    QWidget *buildForm() override;
    void bind() override;
    QCoro::Task<void> open() override { return openWith(false); }
    // Reads the option lists (again on a retry) and, the first time, the stored payment.
    QCoro::Task<void> openWith(bool retry);

    OptionSelect m_feeType;
};
