#pragma once

#include "core/base_data/desktop_base_data_record_controller.h"
#include "features/invoices/base/desktop_invoice_profile_repository.h"

using DesktopInvoiceProfileControllerBase =
    DesktopBaseDataRecordController<invoicebase::DesktopInvoiceProfile,
                                    invoicebase::DesktopInvoiceProfileQuery, DesktopInvoiceProfileRepository>;

// The state behind the customer invoice profile page and its export for the life of the signed-in
// workspace: the applied query and its page of profiles, the selected profile, and one save or delete
// at a time. Sorts by nine columns; "address" is not among them.
class DesktopInvoiceProfileController final : public DesktopInvoiceProfileControllerBase
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopInvoiceProfileController)

public:
    // Without a repository, the default operations of the management realm's client.
    explicit DesktopInvoiceProfileController(
        DesktopInvoiceProfileRepository repository = DesktopInvoiceProfileRepository(),
        QObject *parent = nullptr);
    ~DesktopInvoiceProfileController() override;

    // The sorted columns of its table (`invoiceProfileColumns()`): "companyType", "customerShortName",
    // "invoiceTitle", "taxNo", "bankName", "bankAccount", "phone", "status", "remark".
    static QStringList sortColumns();

protected:
    QString idOf(const invoicebase::DesktopInvoiceProfile &profile) const override;
    // Company type "customer", status "enabled".
    invoicebase::DesktopInvoiceProfile blankForm() const override;
    // "公司类型、客户简称、开票抬头和状态不能为空" for a blank company type, invoice title, status or
    // customer short name.
    void checkForm(const invoicebase::DesktopInvoiceProfile &profile) const override;
};
