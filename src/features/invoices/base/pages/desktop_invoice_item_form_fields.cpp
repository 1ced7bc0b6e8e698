/*
 * Describes the fields of an invoice item and converts items to dialog values and back. The same
 * layout and values serve the form and the detail, but the form goes through an extra step that
 * fills in a missing status. On the way back invoiceItemOf copies the texts unchanged, and the
 * form's own check looks for blanks.
 */
#include "features/invoices/base/pages/desktop_invoice_item_form_fields.h"

#include "features/invoices/base/desktop_invoice_base_labels.h"
#include "features/invoices/base/desktop_invoice_item_controller.h"
#include "kit/base_data/desktop_base_data_specs.h"

namespace invoicebase {

namespace {

using Field = DesktopBaseDataFieldSpec;

// The id has no field in the layout; it is carried among the values so that the edited item keeps
// it.
const QString itemIdKey = QStringLiteral("itemId");
// Layout, conversions and check share these constants, so a field cannot be written under one key
// and read under another.
const QString itemNameKey = QStringLiteral("itemName");
const QString itemStatusKey = QStringLiteral("status");
const QString itemRemarkKey = QStringLiteral("remark");

} // namespace

const DesktopBaseDataFieldLayout &invoiceItemFieldLayout()
{
    static const DesktopBaseDataFieldLayout layout = [] {
        // Name and remark leave the kind at the field's default; only the status sets one.
        Field name;
        name.key = itemNameKey;
        name.label = QStringLiteral("开票项目");
        name.required = true;
        name.fullWidth = true;
        name.name = QStringLiteral("invoice-item-itemName-box");
        name.hint = QStringLiteral("请输入开票项目名称");
        Field status;
        status.kind = Field::Kind::radios;
        status.key = itemStatusKey;
        status.label = QStringLiteral("状态");
        status.required = true;
        status.fullWidth = true;
        status.options = desktopCodeOptions(statusLabels());
        Field remark;
        remark.key = itemRemarkKey;
        remark.label = QStringLiteral("备注");
        remark.fullWidth = true;
        remark.lines = 2;
        remark.name = QStringLiteral("invoice-item-remark-box");
        remark.hint = QStringLiteral("请输入备注");
        DesktopBaseDataFieldLayout fields;
        fields.stem = QStringLiteral("invoice-item");
        fields.formName = QStringLiteral("desktop-invoice-item-form-fields");
        fields.arrangement = DesktopBaseDataArrangement::grid;
        fields.gridName = QStringLiteral("invoice-item-fields");
        fields.columnSpacing = 24;
        fields.rowSpacing = 12;
        // The detail shows the boxes of the form, locked.
        fields.detailInBoxes = true;
        fields.sections = {{QString(), {name, status, remark}}};
        return fields;
    }();
    return layout;
}

// The status is passed on as stored, even when empty, because the detail uses these values
// directly and should not show a status the item does not have.
DesktopBaseDataValues invoiceItemValues(const DesktopInvoiceItem &item)
{
    return {{itemIdKey, item.itemId},
            {itemNameKey, item.itemName},
            {itemStatusKey, item.status},
            {itemRemarkKey, item.remark}};
}

DesktopInvoiceItem invoiceItemOf(const DesktopBaseDataValues &values)
{
    // Nothing is trimmed or checked here, so a name typed as " A " keeps its blanks.
    DesktopInvoiceItem item;
    item.itemId = values.value(itemIdKey);
    item.itemName = values.value(itemNameKey);
    item.status = values.value(itemStatusKey);
    item.remark = values.value(itemRemarkKey);
    return item;
}

DesktopBaseDataFieldForm *newInvoiceItemForm(QPointer<DesktopInvoiceItemController> controller)
{
    // Wraps invoiceItemValues for the form only. An item with the status "" gives "" to the detail
    // but "enabled" to the form; any other text, an unknown code included, is left alone.
    const auto opened = [](const DesktopInvoiceItem &item) {
        DesktopBaseDataValues values = invoiceItemValues(item);
        // An item without a stored status opens as enabled.
        if (values.value(itemStatusKey).isEmpty()) {
            values.insert(itemStatusKey, QStringLiteral("enabled"));
        }
        return values;
    };
    return desktopBaseDataFieldFormOver(invoiceItemFieldLayout(), controller, opened, &invoiceItemOf,
                                        [](const DesktopBaseDataValues &values) {
                                            // Both texts are trimmed for the test only. A status
                                            // of blanks is not empty, so the step above does not
                                            // replace it, and it fails here until a choice is
                                            // made.
                                            return !values.value(itemNameKey).trimmed().isEmpty() &&
                                                   !values.value(itemStatusKey).trimmed().isEmpty();
                                        });
}

} // namespace invoicebase
