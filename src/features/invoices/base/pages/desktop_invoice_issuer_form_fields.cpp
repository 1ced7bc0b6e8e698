/*
 * Describes the invoice issuer dialog and converts between an issuer and the dialog's text values.
 * The layout names the fields, invoiceIssuerValues fills them from the opened issuer, and
 * invoiceIssuerOf reads them back and may refuse the order. newInvoiceIssuerForm joins these three
 * with the check that a name is given. The keys are what ties them together, so a key changed in
 * one place must change in the others.
 */
#include "features/invoices/base/pages/desktop_invoice_issuer_form_fields.h"

#include "core/errors.h"
#include "core/text_values.h"
#include "features/invoices/base/desktop_invoice_base_labels.h"
#include "features/invoices/base/desktop_invoice_issuer_controller.h"
#include "kit/base_data/desktop_base_data_specs.h"

namespace invoicebase {

namespace {

using Field = DesktopBaseDataFieldSpec;

// No field of the layout has this key: the id only travels with the values, so that an edited
// issuer comes back with the id it was opened with.
const QString issuerIdKey = QStringLiteral("issuerId");

} // namespace

const DesktopBaseDataFieldLayout &invoiceIssuerFieldLayout()
{
    // Built on the first call and kept for the program's life, so the returned reference stays
    // valid for every form.
    static const DesktopBaseDataFieldLayout layout = [] {
        Field name = Field::of(Field::Kind::text, QStringLiteral("name"), QStringLiteral("主体名称"));
        name.required = true;
        name.name = QStringLiteral("invoice-issuer-name-box");
        name.hint = QStringLiteral("请输入我方开票公司名称");
        name.maxLength = 200;
        Field status = Field::of(Field::Kind::radios, QStringLiteral("status"), QStringLiteral("状态"));
        status.options = desktopCodeOptions(statusLabels());
        Field flag = Field::of(Field::Kind::toggle, QStringLiteral("default"), QStringLiteral("默认主体"));
        flag.switchText = QStringLiteral("默认主体");
        Field order = Field::of(Field::Kind::number, QStringLiteral("order"), QStringLiteral("排序"));
        order.name = QStringLiteral("invoice-issuer-order-stepper");
        order.decimals = 0;
        order.width = 150;
        // The dialog guards its own changes; the workspace tab stays unmarked.
        order.marksChanged = false;
        Field remark = Field::of(Field::Kind::text, QStringLiteral("remark"), QStringLiteral("备注"));
        remark.name = QStringLiteral("invoice-issuer-remark-box");
        remark.lines = 2;
        remark.hint = QStringLiteral("请输入备注");
        remark.maxLength = 500;
        DesktopBaseDataFieldLayout fields;
        fields.stem = QStringLiteral("invoice-issuer");
        fields.formName = QStringLiteral("desktop-invoice-issuer-form-fields");
        fields.arrangement = DesktopBaseDataArrangement::column;
        fields.rowSpacing = 4;
        fields.sections = {{QString(), {name, status, flag, order, remark}}};
        return fields;
    }();
    return layout;
}

DesktopBaseDataValues invoiceIssuerValues(const DesktopInvoiceIssuer &issuer)
{
    // A new issuer opens with order "0" and the status "enabled".
    const bool isNew = issuer.issuerId.isEmpty();
    return {{issuerIdKey, issuer.issuerId},
            {QStringLiteral("name"), issuer.issuerName},
            {QStringLiteral("status"), isNew ? QStringLiteral("enabled") : issuer.status},
            {QStringLiteral("default"), desktopBaseDataFlag(issuer.defaultFlag)},
            {QStringLiteral("order"), QString::number(issuer.orderNum)},
            {QStringLiteral("remark"), issuer.remark}};
}

DesktopInvoiceIssuer invoiceIssuerOf(const DesktopBaseDataValues &values)
{
    const QString order = values.value(QStringLiteral("order")).trimmed();
    // Digits alone are accepted, so "-1" and "1.5" fail on their sign and point, while " 12 " has
    // been trimmed and gives 12.
    bool whole = isAsciiDigits(order);
    // Beyond 64 bits the box fails as any other broken order, never wrapping.
    const qint64 orderNum = whole ? order.toLongLong(&whole) : 0;
    if (!whole) {
        // A plain core error: the dialog shows the rule's text as it is.
        throw CoreError(issuerOrderRule);
    }
    DesktopInvoiceIssuer issuer;
    issuer.issuerId = values.value(issuerIdKey);
    // Not trimmed here: " A " passes the form's name check and keeps its blanks in the issuer.
    issuer.issuerName = values.value(QStringLiteral("name"));
    issuer.remark = values.value(QStringLiteral("remark"));
    issuer.status = values.value(QStringLiteral("status"));
    issuer.defaultFlag = values.value(QStringLiteral("default")) == desktopBaseDataFlag(true);
    issuer.orderNum = orderNum;
    return issuer;
}

DesktopBaseDataFieldForm *newInvoiceIssuerForm(QPointer<DesktopInvoiceIssuerController> controller)
{
    return desktopBaseDataFieldFormOver(invoiceIssuerFieldLayout(), controller, &invoiceIssuerValues,
                                        &invoiceIssuerOf, [](const DesktopBaseDataValues &values) {
                                            // Only the name is tested here; a broken order shows
                                            // up later, when invoiceIssuerOf throws.
                                            return !values.value(QStringLiteral("name")).trimmed().isEmpty();
                                        });
}

} // namespace invoicebase
