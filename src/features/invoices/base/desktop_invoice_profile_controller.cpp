/*
 * Fits the shared record controller to customer invoice profiles: it names the id member, prepares
 * a new form, checks the mandatory fields and takes the sort names from the column table. The base
 * calls these overrides; nothing here keeps state of its own.
 */
#include "features/invoices/base/desktop_invoice_profile_controller.h"

#include "core/errors.h"
#include "features/invoices/base/desktop_invoice_profile_columns.h"

using namespace invoicebase;

DesktopInvoiceProfileController::DesktopInvoiceProfileController(DesktopInvoiceProfileRepository repository,
                                                                 QObject *parent)
    : DesktopInvoiceProfileControllerBase(
          std::move(repository),
          DesktopBaseDataTexts::ofRecords(DesktopInvoiceProfileController::sortColumns(),
                                          QStringLiteral("客户开票信息详情与当前记录不一致")),
          parent)
{}

DesktopInvoiceProfileController::~DesktopInvoiceProfileController() = default;

// Needs no object, as the constructor uses it while the base is still being built.
QStringList DesktopInvoiceProfileController::sortColumns()
{
    return invoiceProfileColumns().columns().sortNames();
}

QString DesktopInvoiceProfileController::idOf(const DesktopInvoiceProfile &profile) const
{
    return profile.profileId;
}

DesktopInvoiceProfile DesktopInvoiceProfileController::blankForm() const
{
    DesktopInvoiceProfile profile;
    profile.companyType = QStringLiteral("customer");
    profile.status = QStringLiteral("enabled");
    return profile;
}

// Stricter than reading: fromJson() accepts a profile without a short name, company type or
// status, but such a profile fails here until they are filled in. A blank status is refused too,
// although toJson() would write "enabled" for it.
void DesktopInvoiceProfileController::checkForm(const DesktopInvoiceProfile &profile) const
{
    const bool blank = profile.companyType.trimmed().isEmpty() || profile.invoiceTitle.trimmed().isEmpty() ||
                       profile.status.trimmed().isEmpty() || profile.customerShortName.trimmed().isEmpty();
    if (blank) {
        throw ArgumentError(QStringLiteral("profile"),
                            QStringLiteral("公司类型、客户简称、开票抬头和状态不能为空"));
    }
}
