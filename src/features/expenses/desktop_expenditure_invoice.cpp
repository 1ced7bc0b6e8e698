/*
 * Sets the rules under which one row's invoice status may be read and saved, for the shared status
 * controller to apply. The two checks run each time a rule is asked, so a right lost meanwhile
 * counts, while the record key, editability and current status are those of the row at
 * construction.
 */
#include "features/expenses/desktop_expenditure_invoice.h"

namespace {

DesktopInvoiceStatusRules expenditureInvoiceRules(DesktopExpenditureInvoiceController::Check mayEdit,
                                                  DesktopExpenditureInvoiceController::Check mayRead,
                                                  const DesktopExpenditureRow &row)
{
    DesktopInvoiceStatusRules rules;
    // `mayRead` is copied here since the save rule below moves it away.
    rules.mayRead = [mayRead, key = row.recordKey] { return mayRead() && !key.isEmpty(); };
    rules.unreadable = QStringLiteral("当前不可读取发票记录");
    rules.maySave = [mayEdit = std::move(mayEdit), mayRead = std::move(mayRead),
                     editable = row.canEditInvoice()](const QString &status) {
        return mayRead() && mayEdit() && editable && payableInvoiceCodes().contains(status);
    };
    rules.unsaveable = QStringLiteral("当前不可修改发票状态");
    rules.unchanged = [current = row.invoiceStatus](const QString &status) { return status == current; };
    return rules;
}

} // namespace

// The base is initialised before `m_row`, so the row is read for the rules and the key before it
// is moved.
DesktopExpenditureInvoiceController::DesktopExpenditureInvoiceController(
    Check mayEdit, Check mayRead, std::shared_ptr<const DesktopPayableInvoiceRepository> repository,
    DesktopExpenditureRow row, QObject *parent)
    : DesktopInvoiceStatusController(expenditureInvoiceRules(std::move(mayEdit), std::move(mayRead), row),
                                     row.recordKey, std::move(repository), parent)
    , m_row(std::move(row))
{}

DesktopExpenditureInvoiceController::~DesktopExpenditureInvoiceController() = default;
