#include "features/invoices/base/desktop_invoice_profile_export.h"

#include "core/base_data/desktop_base_data_export_definition.h"
#include "features/invoices/base/desktop_invoice_base_labels.h"

using invoicebase::DesktopInvoiceProfile;
using invoicebase::DesktopInvoiceProfileQuery;

DesktopInvoiceProfileExport::DesktopInvoiceProfileExport(DesktopInvoiceProfileRepository repository)
    : m_repository(std::move(repository))
{}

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

QCoro::Task<std::optional<QByteArray>>
DesktopInvoiceProfileExport::build(DesktopInvoiceProfileQuery query,
                                   DesktopListExport::CancelQuery isCancelled,
                                   DesktopListExport::Progress onProgress) const
{
    DesktopListExportDefinition definition = desktopBaseDataExportDefinition(
        listName, headers(), m_repository, std::move(query), &DesktopInvoiceProfile::profileId,
        &DesktopInvoiceProfileExport::cellsOf);
    return DesktopListExport::build(std::move(definition), std::move(isCancelled), std::move(onProgress));
}
