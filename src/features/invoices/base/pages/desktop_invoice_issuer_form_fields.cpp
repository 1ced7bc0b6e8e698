#include "features/invoices/base/pages/desktop_invoice_issuer_form_fields.h"

#include "core/errors.h"
#include "features/invoices/base/desktop_invoice_issuer_controller.h"
#include "features/invoices/base/pages/desktop_invoice_base_page_parts.h"
#include "kit/forms/desktop_form_field.h"
#include "kit/forms/desktop_number_stepper.h"
#include "kit/forms/desktop_option_radios.h"
#include "kit/forms/desktop_switch.h"
#include "kit/forms/desktop_text_input.h"

#include <QtWidgets/QVBoxLayout>

namespace {

bool wholeDigits(const QString &text)
{
    if (text.isEmpty()) {
        return false;
    }
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return false;
        }
    }
    return true;
}

} // namespace

DesktopInvoiceIssuerFormFields::DesktopInvoiceIssuerFormFields(DesktopInvoiceIssuerController *controller,
                                                               QWidget *parent)
    : DesktopBaseDataFormEditor(parent)
    , m_controller(controller)
{
    setObjectName(QStringLiteral("desktop-invoice-issuer-form-fields"));
    m_name = new DesktopTextInput(1);
    m_name->setObjectName(QStringLiteral("invoice-issuer-name-box"));
    m_name->setFieldKey(QStringLiteral("invoice-issuer-name"));
    m_name->setHint(QStringLiteral("请输入我方开票公司名称"));
    m_name->setMaxLength(200);
    connect(m_name, &DesktopTextInput::textEdited, this, [this] { emit edited(); });

    m_status = new DesktopOptionRadios(desktopCodeOptions(invoicebase::statusLabels()), m_statusCode);
    m_status->setObjectName(QStringLiteral("invoice-issuer-status"));

    m_default = new DesktopSwitch(QStringLiteral("默认主体"), false);
    m_default->setObjectName(QStringLiteral("invoice-issuer-default"));

    DesktopNumberStepper::Options order;
    order.subject = QStringLiteral("排序");
    order.decimals = 0;
    order.step = QStringLiteral("1");
    order.width = 150;
    m_order = new DesktopNumberStepper(order);
    m_order->setObjectName(QStringLiteral("invoice-issuer-order-stepper"));
    m_order->setInputKey(QStringLiteral("invoice-issuer-order"));
    // The dialog guards its own changes; the workspace tab stays unmarked.
    m_order->input()->setMarksChanged(false);
    m_order->setText(QStringLiteral("0"));
    connect(m_order, &DesktopNumberStepper::changed, this, [this] { emit edited(); });

    m_remark = new DesktopTextInput(2);
    m_remark->setObjectName(QStringLiteral("invoice-issuer-remark-box"));
    m_remark->setFieldKey(QStringLiteral("invoice-issuer-remark"));
    m_remark->setHint(QStringLiteral("请输入备注"));
    m_remark->setMaxLength(500);
    connect(m_remark, &DesktopTextInput::textEdited, this, [this] { emit edited(); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(invoicebase::sideField(QStringLiteral("主体名称"), m_name, {true, false, false}));
    layout->addWidget(invoicebase::sideField(QStringLiteral("状态"), m_status));
    layout->addWidget(invoicebase::sideField(QStringLiteral("默认主体"), m_default));
    layout->addWidget(invoicebase::sideField(QStringLiteral("排序"), m_order));
    layout->addWidget(invoicebase::sideField(QStringLiteral("备注"), m_remark, {false, false, true}));
    setEditable(true);
}

DesktopInvoiceIssuerFormFields::~DesktopInvoiceIssuerFormFields() = default;

bool DesktopInvoiceIssuerFormFields::fill()
{
    if (m_baseline) {
        return true;
    }
    if (!m_controller || !m_controller->form()) {
        return false;
    }
    const invoicebase::DesktopInvoiceIssuer &issuer = *m_controller->form();
    // A new issuer opens with order "0" and the status "enabled".
    const bool isNew = issuer.issuerId.isEmpty();
    Baseline baseline;
    baseline.issuer = issuer;
    if (isNew) {
        baseline.issuer.status = QStringLiteral("enabled");
    }
    baseline.order = QString::number(issuer.orderNum);
    m_baseline = baseline;
    m_name->setText(baseline.issuer.issuerName);
    m_remark->setText(baseline.issuer.remark);
    m_order->setText(baseline.order);
    m_statusCode = baseline.issuer.status;
    m_status->setValue(m_statusCode);
    m_defaultFlag = baseline.issuer.defaultFlag;
    m_default->setValue(m_defaultFlag);
    return true;
}

void DesktopInvoiceIssuerFormFields::setStatus(const QString &status)
{
    m_statusCode = status;
    m_status->setValue(status);
    emit edited();
}

void DesktopInvoiceIssuerFormFields::setDefault(bool value)
{
    m_defaultFlag = value;
    m_default->setValue(value);
    emit edited();
}

bool DesktopInvoiceIssuerFormFields::isDirty() const
{
    if (!m_baseline) {
        return false;
    }
    const invoicebase::DesktopInvoiceIssuer &initial = m_baseline->issuer;
    return m_name->text() != initial.issuerName || m_remark->text() != initial.remark ||
           m_order->text() != m_baseline->order || m_statusCode != initial.status ||
           m_defaultFlag != initial.defaultFlag;
}

void DesktopInvoiceIssuerFormFields::setEditable(bool editable)
{
    m_name->setEnabled(editable);
    m_remark->setEnabled(editable);
    m_order->setStepperEnabled(editable);
    // Without an action the radios and the switch are greyed and take no clicks.
    if (editable) {
        m_status->setOnChanged([this](const QString &value) { setStatus(value); });
        m_default->setOnChanged([this](bool value) { setDefault(value); });
    } else {
        m_status->setOnChanged({});
        m_default->setOnChanged({});
    }
}

bool DesktopInvoiceIssuerFormFields::canConfirm() const
{
    return !m_name->text().trimmed().isEmpty();
}

invoicebase::DesktopInvoiceIssuer DesktopInvoiceIssuerFormFields::draft() const
{
    const QString order = m_order->text().trimmed();
    bool whole = wholeDigits(order);
    // Beyond 64 bits the box fails as any other broken order, never wrapping.
    const qint64 orderNum = whole ? order.toLongLong(&whole) : 0;
    if (!whole) {
        // A plain core error: the dialog shows the rule's text as it is.
        throw CoreError(orderRule);
    }
    invoicebase::DesktopInvoiceIssuer issuer;
    issuer.issuerId = m_baseline ? m_baseline->issuer.issuerId : QString();
    issuer.issuerName = m_name->text();
    issuer.remark = m_remark->text();
    issuer.status = m_statusCode;
    issuer.defaultFlag = m_defaultFlag;
    issuer.orderNum = orderNum;
    return issuer;
}

QCoro::Task<void> DesktopInvoiceIssuerFormFields::save()
{
    if (!m_controller) {
        throw StateError(QStringLiteral("当前无法保存"));
    }
    return m_controller->save(draft());
}
