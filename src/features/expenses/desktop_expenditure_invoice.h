#pragma once

#include "features/expenses/desktop_expenditure_models.h"
#include "features/finance_actions/desktop_payable_invoice.h"

#include <functional>
#include <memory>

// Whether an open history dialog may read the invoice records at this moment; the page renews it when
// its rights or the policy change.
struct DesktopExpenditureInvoiceAccess
{
    bool readable = false;

    friend bool operator==(const DesktopExpenditureInvoiceAccess &,
                           const DesktopExpenditureInvoiceAccess &) = default;
};

// One history dialog or one save of one board row's invoice status, through the payable invoice
// repository: the read check asked before and after the records load ("当前不可读取发票记录"), the read
// and edit checks and the row's own editability before a save ("当前不可修改发票状态"). A controller
// saves at most once, and the status the row already has is never sent.
class DesktopExpenditureInvoiceController final : public DesktopInvoiceStatusController
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopExpenditureInvoiceController)

public:
    using Check = std::function<bool()>;

    DesktopExpenditureInvoiceController(Check mayEdit, Check mayRead,
                                        std::shared_ptr<const DesktopPayableInvoiceRepository> repository,
                                        DesktopExpenditureRow row, QObject *parent = nullptr);
    ~DesktopExpenditureInvoiceController() override;

    const DesktopExpenditureRow &row() const { return m_row; }

private:
    DesktopExpenditureRow m_row;
};
