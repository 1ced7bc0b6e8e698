/*
 * Supplies what the shared record controller needs to know about issuers: where the id is, what a
 * new form starts with and which entries are refused.
 */
#include "features/invoices/base/desktop_invoice_issuer_controller.h"

#include "core/errors.h"

using namespace invoicebase;

DesktopInvoiceIssuerController::DesktopInvoiceIssuerController(DesktopInvoiceIssuerRepository repository,
                                                               QObject *parent)
    : DesktopInvoiceIssuerControllerBase(
          std::move(repository),
          DesktopBaseDataTexts::ofRecords({}, QStringLiteral("开票主体详情与当前记录不一致")), parent)
{}

DesktopInvoiceIssuerController::~DesktopInvoiceIssuerController() = default;

QString DesktopInvoiceIssuerController::idOf(const DesktopInvoiceIssuer &issuer) const
{
    return issuer.issuerId;
}

DesktopInvoiceIssuer DesktopInvoiceIssuerController::blankForm() const
{
    DesktopInvoiceIssuer issuer;
    issuer.status = QStringLiteral("enabled");
    return issuer;
}

void DesktopInvoiceIssuerController::checkForm(const DesktopInvoiceIssuer &issuer) const
{
    // Length is counted in UTF-16 units on the untrimmed text: 199 letters and two trailing spaces
    // make 201 and are refused.
    if (issuer.issuerName.trimmed().isEmpty() || issuer.issuerName.size() > 200) {
        throw ArgumentError(QStringLiteral("issuer"), QStringLiteral("主体名称不能为空且不能超过200字"));
    }
    // Order 0 and a remark of exactly 500 pass; order -1 or 501 units do not.
    if (issuer.orderNum < 0 || issuer.remark.size() > 500) {
        throw ArgumentError(QStringLiteral("issuer"),
                            QStringLiteral("排序必须为非负整数，备注不能超过500字"));
    }
}
