#include "features/invoices/base/pages/desktop_invoice_item_form_fields.h"

#include "core/errors.h"
#include "features/invoices/base/desktop_invoice_item_controller.h"
#include "features/invoices/base/pages/desktop_invoice_base_page_parts.h"
#include "kit/forms/desktop_form_field.h"
#include "kit/forms/desktop_form_grid.h"
#include "kit/forms/desktop_option_radios.h"
#include "kit/forms/desktop_text_input.h"

#include <QtWidgets/QVBoxLayout>

DesktopFormGrid *invoiceItemFieldGrid(QWidget *name, QWidget *status, QWidget *remark)
{
    DesktopFormGrid::Options options;
    options.breakpoint = 520;
    options.columns = 2;
    options.rowSpacing = 12;
    auto *grid = new DesktopFormGrid(options);
    grid->setObjectName(QStringLiteral("invoice-item-fields"));
    grid->setChildren({invoicebase::sideField(QStringLiteral("开票项目"), name, {true, true, false}),
                       invoicebase::sideField(QStringLiteral("状态"), status, {true, true, false}),
                       invoicebase::sideField(QStringLiteral("备注"), remark, {false, true, true})});
    return grid;
}

DesktopInvoiceItemFormFields::DesktopInvoiceItemFormFields(DesktopInvoiceItemController *controller,
                                                           QWidget *parent)
    : DesktopBaseDataFormEditor(parent)
    , m_controller(controller)
{
    setObjectName(QStringLiteral("desktop-invoice-item-form-fields"));
    m_name = new DesktopTextInput(1);
    m_name->setObjectName(QStringLiteral("invoice-item-itemName-box"));
    m_name->setFieldKey(QStringLiteral("invoice-item-itemName"));
    m_name->setHint(QStringLiteral("请输入开票项目名称"));
    m_name->setMinimumBoxHeight(32);
    connect(m_name, &DesktopTextInput::textEdited, this, [this] { emit edited(); });

    m_status = new DesktopOptionRadios(desktopCodeOptions(invoicebase::statusLabels()), m_statusCode);
    m_status->setObjectName(QStringLiteral("invoice-item-status"));

    m_remark = new DesktopTextInput(2);
    m_remark->setObjectName(QStringLiteral("invoice-item-remark-box"));
    m_remark->setFieldKey(QStringLiteral("invoice-item-remark"));
    m_remark->setHint(QStringLiteral("请输入备注"));
    m_remark->setMinimumBoxHeight(52);
    connect(m_remark, &DesktopTextInput::textEdited, this, [this] { emit edited(); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(invoiceItemFieldGrid(m_name, m_status, m_remark));
    setEditable(true);
}

DesktopInvoiceItemFormFields::~DesktopInvoiceItemFormFields() = default;

bool DesktopInvoiceItemFormFields::fill()
{
    if (m_baseline) {
        return true;
    }
    if (!m_controller || !m_controller->form()) {
        return false;
    }
    invoicebase::DesktopInvoiceItem item = *m_controller->form();
    // An item without a stored status opens as enabled.
    if (item.status.isEmpty()) {
        item.status = QStringLiteral("enabled");
    }
    m_baseline = item;
    m_name->setText(item.itemName);
    m_remark->setText(item.remark);
    m_statusCode = item.status;
    m_status->setValue(m_statusCode);
    return true;
}

void DesktopInvoiceItemFormFields::setStatus(const QString &status)
{
    m_statusCode = status;
    m_status->setValue(status);
    emit edited();
}

bool DesktopInvoiceItemFormFields::isDirty() const
{
    if (!m_baseline) {
        return false;
    }
    return m_name->text() != m_baseline->itemName || m_remark->text() != m_baseline->remark ||
           m_statusCode != m_baseline->status;
}

void DesktopInvoiceItemFormFields::setEditable(bool editable)
{
    m_name->setEnabled(editable);
    m_remark->setEnabled(editable);
    // Without an action the radios are greyed and take no clicks.
    if (editable) {
        m_status->setOnChanged([this](const QString &value) { setStatus(value); });
    } else {
        m_status->setOnChanged({});
    }
}

bool DesktopInvoiceItemFormFields::canConfirm() const
{
    return !m_name->text().trimmed().isEmpty() && !m_statusCode.trimmed().isEmpty();
}

invoicebase::DesktopInvoiceItem DesktopInvoiceItemFormFields::draft() const
{
    invoicebase::DesktopInvoiceItem item;
    item.itemId = m_baseline ? m_baseline->itemId : QString();
    item.itemName = m_name->text();
    item.status = m_statusCode;
    item.remark = m_remark->text();
    return item;
}

QCoro::Task<void> DesktopInvoiceItemFormFields::save()
{
    if (!m_controller) {
        throw StateError(QStringLiteral("当前无法保存"));
    }
    return m_controller->save(draft());
}
