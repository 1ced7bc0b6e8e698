#include "features/invoices/base/desktop_invoice_profile_export.h"

#include "features/invoices/base/desktop_invoice_base_labels.h"

using namespace invoicebase;

const QStringList &DesktopInvoiceProfileExport::headers()
{
    static const QStringList titles{QStringLiteral("公司类型"), QStringLiteral("客户简称"),
                                    QStringLiteral("开票抬头"), QStringLiteral("税号"),
                                    QStringLiteral("开户行"),   QStringLiteral("银行账号"),
                                    QStringLiteral("地址"),     QStringLiteral("联系电话"),
                                    QStringLiteral("状态"),     QStringLiteral("备注")};
    return titles;
}

QStringList DesktopInvoiceProfileExport::cellsOf(const DesktopInvoiceProfile &profile)
{
    return {invoicebase::companyTypeLabel(profile.companyType),
            profile.customerShortName,
            profile.invoiceTitle,
            profile.taxNo,
            profile.bankName,
            profile.bankAccount,
            profile.address,
            profile.phone,
            invoicebase::statusLabel(profile.status),
            profile.remark};
}
