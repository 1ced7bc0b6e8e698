/*
 * Builds the customer invoice profile page by filling one definition that the shared base-data
 * page class runs on. The constructor passes that definition to the base together with the
 * controller, the context and the access rights. Rows, names, the detail and the export query are
 * not copied into the definition: its callbacks ask the controller each time they run. They hold
 * the controller through a QPointer and answer with an empty value once it is gone. The detail and
 * the form read the controller's selected profile, so a record has to be selected there before
 * either shows it.
 */
#include "features/invoices/base/pages/desktop_invoice_profile_page.h"

#include "features/invoices/base/desktop_invoice_base_labels.h"
#include "features/invoices/base/desktop_invoice_profile_columns.h"
#include "features/invoices/base/desktop_invoice_profile_controller.h"
#include "features/invoices/base/pages/desktop_invoice_profile_form_fields.h"
#include "kit/base_data/desktop_base_data_specs.h"

using namespace invoicebase;

namespace {

// Builds one text filter from its label and keys. The query key doubles as the applied key, while
// the draft key is separate, so text being typed and the value in force are kept under different
// names. For the label "税号" the placeholder becomes "请输入税号", and the focus key "taxNo" gives the
// element key "invoice-profile-filter-taxNo".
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

// The list order is the order given to the page. Draft and focus keys need not resemble the query
// key: the short name is queried as "customerShortName" but drafted as "draftPrincipal" and
// focused as "principal", so renaming one key must not be carried over to the others.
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

} // namespace

DesktopBaseDataPageDefinition
DesktopInvoiceProfilePage::definitionOf(const DesktopInvoiceProfilePageInputs &inputs)
{
    // The callbacks below are stored in the definition and run after this function has returned.
    // They copy this QPointer instead of capturing `inputs`, which is only a reference for the
    // length of the call.
    QPointer<DesktopInvoiceProfileController> controller = inputs.controller;
    DesktopBaseDataPageDefinition definition;
    definition.name = objectStem;
    definition.texts = DesktopBaseDataPageTexts::ofList(QStringLiteral("客户开票信息"));
    definition.layout = DesktopBaseDataLayout::listToolbar;
    definition.selection = DesktopBaseDataSelection::pageMulti;
    definition.filters = filters();
    definition.actionsWidth = 160;
    invoiceProfileColumns().define(
        definition, [controller] { return controller ? controller->rows() : QList<DesktopInvoiceProfile>(); },
        &DesktopInvoiceProfile::profileId, &DesktopInvoiceProfile::invoiceTitle);
    // A record read for its detail is named even once it is no longer on the page.
    definition.nameOf = [controller](const QString &id) {
        // Assigned after define(), so this lookup is the one that stands. Rows of the current page
        // are tried first, then the selected record; an id found in neither gives an empty name.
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
        // Without a selected profile there is nothing to lay out, and a null widget is returned
        // instead of an empty detail.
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
    // The factory is settled once, here, and copied into the export callback; an empty
    // std::function would throw when called, hence the default.
    const std::function<DesktopInvoiceProfileExport()> newExport =
        inputs.newExport ? inputs.newExport : [] { return DesktopInvoiceProfileExport(); };
    definition.exportBuild = [controller, newExport](DesktopListExport::CancelQuery isCancelled,
                                                     DesktopListExport::Progress onProgress) {
        // The query is read when an export starts, not when the page is built, so the export
        // follows the filters the controller holds at that moment. Without a controller a default
        // query is used.
        const DesktopInvoiceProfileQuery query =
            controller ? controller->query() : DesktopInvoiceProfileQuery();
        return newExport().build(query, std::move(isCancelled), std::move(onProgress));
    };
    return definition;
}

// definitionOf() is static because it runs before the base class exists. `inputs` is read by
// several arguments whose evaluation order is not fixed, so none of them may move from it.
DesktopInvoiceProfilePage::DesktopInvoiceProfilePage(DesktopInvoiceProfilePageInputs inputs, QWidget *parent)
    : DesktopBaseDataPage(definitionOf(inputs), inputs.controller, inputs.context, inputs.access, {}, parent)
{}

DesktopInvoiceProfilePage::~DesktopInvoiceProfilePage() = default;
