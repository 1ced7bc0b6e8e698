/*
 * Describes the customer invoice profile's dialog fields and converts between a profile and its
 * text values. One table of keys and members drives both conversions, while the layout decides
 * sections, order and labels. The two meet only through the key texts. newInvoiceProfileForm hands
 * the layout and both conversions to the shared form and adds the check for the four texts that
 * must be filled.
 */
#include "features/invoices/base/pages/desktop_invoice_profile_form_fields.h"

#include "features/invoices/base/desktop_invoice_base_labels.h"
#include "features/invoices/base/desktop_invoice_profile_controller.h"
#include "kit/base_data/desktop_base_data_specs.h"

namespace invoicebase {

namespace {

using Field = DesktopBaseDataFieldSpec;

const QString profileStem = QStringLiteral("invoice-profile");
const QString profileIdKey = QStringLiteral("profileId");
const QString profileCompanyTypeKey = QStringLiteral("companyType");
const QString profileStatusKey = QStringLiteral("status");

// The profile's text under a field key.
const QList<QPair<QString, QString DesktopInvoiceProfile::*>> &profileMembers()
{
    static const QList<QPair<QString, QString DesktopInvoiceProfile::*>> members{
        {QStringLiteral("customerShortName"), &DesktopInvoiceProfile::customerShortName},
        {QStringLiteral("invoiceTitle"), &DesktopInvoiceProfile::invoiceTitle},
        {QStringLiteral("taxNo"), &DesktopInvoiceProfile::taxNo},
        {QStringLiteral("bankName"), &DesktopInvoiceProfile::bankName},
        {QStringLiteral("bankAccount"), &DesktopInvoiceProfile::bankAccount},
        {QStringLiteral("address"), &DesktopInvoiceProfile::address},
        {QStringLiteral("phone"), &DesktopInvoiceProfile::phone},
        {QStringLiteral("remark"), &DesktopInvoiceProfile::remark},
        {profileCompanyTypeKey, &DesktopInvoiceProfile::companyType},
        {profileStatusKey, &DesktopInvoiceProfile::status},
    };
    return members;
}

// Makes the two radio groups, company type and status, which differ only in key, label and
// choices. Both are required, in line with the form's check.
Field profileRadios(const QString &key, const QString &label, const QList<CodeLabel> &codes)
{
    Field spec;
    spec.kind = Field::Kind::radios;
    spec.key = key;
    spec.label = label;
    spec.required = true;
    spec.options = desktopCodeOptions(codes);
    // The detail's radios carry the form's names.
    spec.detailName = profileStem + QLatin1Char('-') + key;
    return spec;
}

} // namespace

const DesktopBaseDataFieldLayout &invoiceProfileFieldLayout()
{
    static const DesktopBaseDataFieldLayout layout = [] {
        // Built ahead of the sections because it needs more than key and label: two lines and the
        // full width.
        Field remark = Field::typed(QStringLiteral("remark"), QStringLiteral("备注"));
        remark.lines = 2;
        remark.fullWidth = true;
        DesktopBaseDataFieldLayout fields;
        fields.stem = profileStem;
        // The dialog's presented sections: labels of at least 84, two columns from 600.
        fields.labelWidth = 84;
        fields.breakpoint = 600;
        fields.columnSpacing = 24;
        fields.rowSpacing = 14;
        // The detail's remark label stands centred beside its value.
        fields.detailLabelsAtTop = false;
        // The two radio groups and the two fields typed with true are the same four that
        // newInvoiceProfileForm tests; keep the two places in step.
        fields.sections = {
            {QStringLiteral("客户与开票信息"),
             {profileRadios(profileCompanyTypeKey, QStringLiteral("公司类型"), companyTypeLabels()),
              Field::typed(QStringLiteral("customerShortName"), QStringLiteral("客户简称"), true),
              Field::typed(QStringLiteral("invoiceTitle"), QStringLiteral("开票抬头"), true),
              Field::typed(QStringLiteral("taxNo"), QStringLiteral("税号"))}},
            {QStringLiteral("收款与联系"),
             {Field::typed(QStringLiteral("bankName"), QStringLiteral("开户行")),
              Field::typed(QStringLiteral("bankAccount"), QStringLiteral("银行账号")),
              Field::typed(QStringLiteral("address"), QStringLiteral("地址")),
              Field::typed(QStringLiteral("phone"), QStringLiteral("联系电话"))}},
            {QStringLiteral("状态与备注"),
             {profileRadios(profileStatusKey, QStringLiteral("状态"), statusLabels()), remark}},
        };
        return fields;
    }();
    return layout;
}

// Gives eleven values: the id and the ten of the table. Texts go in as stored, so a profile with a
// blank status or company type reaches the form without a choice.
DesktopBaseDataValues invoiceProfileValues(const DesktopInvoiceProfile &profile)
{
    DesktopBaseDataValues values{{profileIdKey, profile.profileId}};
    for (const auto &[key, member] : profileMembers()) {
        // The table holds pointers to members, so this reads the member from the profile at hand:
        // under "taxNo" it inserts profile.taxNo.
        values.insert(key, profile.*member);
    }
    return values;
}

// The reverse of invoiceProfileValues, through the same table. Texts stay as typed; trimming is
// left to the profile's toJson.
DesktopInvoiceProfile invoiceProfileOf(const DesktopBaseDataValues &values)
{
    DesktopInvoiceProfile profile;
    profile.profileId = values.value(profileIdKey);
    for (const auto &[key, member] : profileMembers()) {
        profile.*member = values.value(key);
    }
    return profile;
}

DesktopBaseDataFieldForm *newInvoiceProfileForm(QPointer<DesktopInvoiceProfileController> controller)
{
    return desktopBaseDataFieldFormOver(
        invoiceProfileFieldLayout(), controller, &invoiceProfileValues, &invoiceProfileOf,
        [](const DesktopBaseDataValues &values) {
            // Stops at the first of the four that is blank: an invoice title of "  " trims to an
            // empty text and gives false. Tax number, bank, address, phone and remark are not
            // tested and may stay empty. The status is asked for here although toJson would send a
            // blank one as "enabled".
            for (const QString &key : {profileCompanyTypeKey, profileStatusKey,
                                       QStringLiteral("customerShortName"), QStringLiteral("invoiceTitle")}) {
                if (values.value(key).trimmed().isEmpty()) {
                    return false;
                }
            }
            return true;
        });
}

} // namespace invoicebase
