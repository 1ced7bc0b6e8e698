#include "features/invoices/base/pages/desktop_invoice_profile_page.h"

#include "features/invoices/base/desktop_invoice_base_labels.h"
#include "features/invoices/base/desktop_invoice_profile_controller.h"
#include "features/invoices/base/pages/desktop_invoice_profile_form_fields.h"
#include "kit/base_data/desktop_base_data_specs.h"

using namespace invoicebase;

namespace {

DesktopBaseDataFilterSpec textFilter(const QString &label, const QString &queryKey, const QString &draftKey,
                                     const QString &focusKey)
{
    DesktopBaseDataFilterSpec filter;
    filter.kind = DesktopBaseDataFilterSpec::Kind::text;
    filter.label = label;
    filter.queryKey = queryKey;
    filter.draftKey = draftKey;
    filter.appliedKey = queryKey;
    filter.focusKey = focusKey;
    filter.placeholder = QStringLiteral("请输入") + label;
    filter.elementKey = QStringLiteral("invoice-profile-filter-") + focusKey;
    return filter;
}

QList<DesktopBaseDataFilterSpec> filters()
{
    DesktopBaseDataFilterSpec companyType;
    companyType.label = QStringLiteral("公司类型");
    companyType.queryKey = QStringLiteral("companyType");
    companyType.draftKey = QStringLiteral("draftCompanyType");
    companyType.appliedKey = QStringLiteral("companyType");
    companyType.focusKey = QStringLiteral("companyType");
    companyType.options = desktopCodeOptions(invoicebase::companyTypeLabels());
    companyType.placeholder = QStringLiteral("请选择公司类型");
    companyType.inputWidth = 140;
    DesktopBaseDataFilterSpec status = desktopBaseDataStatusFilter();
    return {companyType,
            textFilter(QStringLiteral("客户简称"), QStringLiteral("customerShortName"),
                       QStringLiteral("draftPrincipal"), QStringLiteral("principal")),
            textFilter(QStringLiteral("开票抬头"), QStringLiteral("invoiceTitle"),
                       QStringLiteral("draftName"), QStringLiteral("name")),
            textFilter(QStringLiteral("税号"), QStringLiteral("taxNo"), QStringLiteral("draftTaxNo"),
                       QStringLiteral("taxNo")),
            textFilter(QStringLiteral("联系电话"), QStringLiteral("phone"), QStringLiteral("draftPhone"),
                       QStringLiteral("phone")),
            status};
}

enum class Width
{
    // Kept unless the user resizes the column.
    fixed,
    // At least the width, sharing the spare width.
    stretch,
};

// A sortable column under its key.
DesktopBaseDataColumnSpec column(const QString &key, const QString &title, int width, Width kind)
{
    DesktopBaseDataColumnSpec spec;
    spec.key = key;
    spec.title = title;
    spec.sortColumn = key;
    if (kind == Width::fixed) {
        spec.width = width;
    } else {
        spec.minWidth = width;
    }
    return spec;
}

QList<DesktopBaseDataColumnSpec> columns()
{
    DesktopBaseDataColumnSpec companyType =
        column(QStringLiteral("companyType"), QStringLiteral("公司类型"), 110, Width::stretch);
    companyType.tagTone = [](const QString &label) {
        return label == invoicebase::companyTypeLabel(QStringLiteral("peer")) ? DesktopTagTone::Warning
                                                                              : DesktopTagTone::Primary;
    };
    DesktopBaseDataColumnSpec shortName =
        column(QStringLiteral("customerShortName"), QStringLiteral("客户简称"), 160, Width::fixed);
    shortName.emphasized = true;
    DesktopBaseDataColumnSpec status =
        column(QStringLiteral("status"), QStringLiteral("状态"), 90, Width::stretch);
    status.tagTone = &desktopBaseDataStatusTone;
    return {companyType,
            shortName,
            column(QStringLiteral("invoiceTitle"), QStringLiteral("开票抬头"), 180, Width::fixed),
            column(QStringLiteral("taxNo"), QStringLiteral("税号"), 180, Width::fixed),
            column(QStringLiteral("bankName"), QStringLiteral("开户行"), 160, Width::fixed),
            column(QStringLiteral("bankAccount"), QStringLiteral("银行账号"), 180, Width::fixed),
            column(QStringLiteral("phone"), QStringLiteral("联系电话"), 140, Width::stretch),
            status,
            column(QStringLiteral("remark"), QStringLiteral("备注"), 160, Width::fixed)};
}

DesktopTableRowData rowOf(const DesktopInvoiceProfile &profile)
{
    DesktopTableRowData row;
    row.id = profile.profileId;
    row.cells = {invoicebase::companyTypeLabel(profile.companyType),
                 profile.customerShortName,
                 profile.invoiceTitle,
                 profile.taxNo,
                 profile.bankName,
                 profile.bankAccount,
                 profile.phone,
                 invoicebase::statusLabel(profile.status),
                 profile.remark,
                 QString()};
    row.semanticLabel = profile.invoiceTitle;
    return row;
}

} // namespace

DesktopBaseDataPageDefinition
DesktopInvoiceProfilePage::definitionOf(const DesktopInvoiceProfilePageInputs &inputs)
{
    QPointer<DesktopInvoiceProfileController> controller = inputs.controller;
    DesktopBaseDataPageDefinition definition;
    definition.name = objectStem;
    definition.texts = DesktopBaseDataPageTexts::ofList(QStringLiteral("客户开票信息"));
    definition.layout = DesktopBaseDataLayout::listToolbar;
    definition.selection = DesktopBaseDataSelection::pageMulti;
    definition.filters = filters();
    definition.columns = columns();
    definition.actionsWidth = 160;
    definition.rows = [controller] {
        QList<DesktopTableRowData> rows;
        if (controller) {
            for (const DesktopInvoiceProfile &profile : controller->rows()) {
                rows.append(rowOf(profile));
            }
        }
        return rows;
    };
    definition.nameOf = [controller](const QString &id) {
        if (controller) {
            for (const DesktopInvoiceProfile &profile : controller->rows()) {
                if (profile.profileId == id) {
                    return profile.invoiceTitle;
                }
            }
            if (controller->selected() && controller->selected()->profileId == id) {
                return controller->selected()->invoiceTitle;
            }
        }
        return QString();
    };
    definition.detailContent = [controller]() -> QWidget * {
        if (!controller || !controller->selected()) {
            return nullptr;
        }
        return createDesktopBaseDataFieldDetail(invoicebase::invoiceProfileFieldLayout(),
                                                invoicebase::invoiceProfileValues(*controller->selected()));
    };
    definition.detailWidth = 760;
    definition.formEditor = [controller]() -> DesktopBaseDataFormEditor * {
        return invoicebase::newInvoiceProfileForm(controller);
    };
    definition.formWidth = 760;
    const std::function<DesktopInvoiceProfileExport()> newExport =
        inputs.newExport ? inputs.newExport : [] { return DesktopInvoiceProfileExport(); };
    definition.exportBuild = [controller, newExport](DesktopListExport::CancelQuery isCancelled,
                                                     DesktopListExport::Progress onProgress) {
        const DesktopInvoiceProfileQuery query =
            controller ? controller->query() : DesktopInvoiceProfileQuery();
        return newExport().build(query, std::move(isCancelled), std::move(onProgress));
    };
    return definition;
}

DesktopInvoiceProfilePage::DesktopInvoiceProfilePage(DesktopInvoiceProfilePageInputs inputs, QWidget *parent)
    : DesktopBaseDataPage(definitionOf(inputs), inputs.controller, inputs.context, inputs.access, {}, parent)
{}

DesktopInvoiceProfilePage::~DesktopInvoiceProfilePage() = default;
