#include "features/invoices/base/pages/desktop_invoice_profile_form_fields.h"

#include "core/errors.h"
#include "features/invoices/base/desktop_invoice_base_labels.h"
#include "features/invoices/base/desktop_invoice_profile_controller.h"
#include "features/invoices/base/pages/desktop_invoice_base_page_parts.h"
#include "kit/forms/desktop_form_field.h"
#include "kit/forms/desktop_form_presentation.h"
#include "kit/forms/desktop_option_radios.h"
#include "kit/forms/desktop_readonly_input.h"
#include "kit/forms/desktop_text_input.h"

#include <QtWidgets/QVBoxLayout>

#include <functional>

using invoicebase::DesktopInvoiceProfile;

namespace {

const QString companyTypeKey = QStringLiteral("companyType");
const QString statusKey = QStringLiteral("status");
const QString remarkKey = QStringLiteral("remark");

struct Slot
{
    QString key;
    QString label;
    bool required = false;
    bool fullWidth = false;
};

struct Section
{
    QString title;
    QList<Slot> fields;
};

const QList<Section> &sections()
{
    static const QList<Section> layout{
        {QStringLiteral("客户与开票信息"),
         {{companyTypeKey, QStringLiteral("公司类型"), true},
          {QStringLiteral("customerShortName"), QStringLiteral("客户简称"), true},
          {QStringLiteral("invoiceTitle"), QStringLiteral("开票抬头"), true},
          {QStringLiteral("taxNo"), QStringLiteral("税号")}}},
        {QStringLiteral("收款与联系"),
         {{QStringLiteral("bankName"), QStringLiteral("开户行")},
          {QStringLiteral("bankAccount"), QStringLiteral("银行账号")},
          {QStringLiteral("address"), QStringLiteral("地址")},
          {QStringLiteral("phone"), QStringLiteral("联系电话")}}},
        {QStringLiteral("状态与备注"),
         {{statusKey, QStringLiteral("状态"), true}, {remarkKey, QStringLiteral("备注"), false, true}}},
    };
    return layout;
}

// The three titled two-column sections, each slot holding the control made for it.
void layOut(QWidget *owner, const std::function<QWidget *(const Slot &slot)> &controlOf)
{
    auto *layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    const DesktopFormSectionOptions options = desktopPresentedSectionOptions(true);
    for (const Section &section : sections()) {
        QList<QWidget *> fields;
        for (const Slot &slot : section.fields) {
            fields.append(
                desktopPresentedFormField(true, slot.label, controlOf(slot), slot.required, slot.fullWidth));
        }
        layout->addWidget(desktopFormSectionOf(section.title, options, fields));
    }
}

// The profile's text under a field key; none for another key.
QString DesktopInvoiceProfile::*memberOf(const QString &key)
{
    static const QMap<QString, QString DesktopInvoiceProfile::*> members{
        {QStringLiteral("customerShortName"), &DesktopInvoiceProfile::customerShortName},
        {QStringLiteral("invoiceTitle"), &DesktopInvoiceProfile::invoiceTitle},
        {QStringLiteral("taxNo"), &DesktopInvoiceProfile::taxNo},
        {QStringLiteral("bankName"), &DesktopInvoiceProfile::bankName},
        {QStringLiteral("bankAccount"), &DesktopInvoiceProfile::bankAccount},
        {QStringLiteral("address"), &DesktopInvoiceProfile::address},
        {QStringLiteral("phone"), &DesktopInvoiceProfile::phone},
        {remarkKey, &DesktopInvoiceProfile::remark},
        {companyTypeKey, &DesktopInvoiceProfile::companyType},
        {statusKey, &DesktopInvoiceProfile::status},
    };
    return members.value(key, nullptr);
}

QString fieldOf(const DesktopInvoiceProfile &profile, const QString &key)
{
    QString DesktopInvoiceProfile::*member = memberOf(key);
    return member ? profile.*member : QString();
}

QList<QPair<QString, QString>> optionsFor(const QString &key)
{
    return desktopCodeOptions(key == companyTypeKey ? invoicebase::companyTypeLabels()
                                                    : invoicebase::statusLabels());
}

DesktopOptionRadios *radiosFor(const QString &key, const QString &value)
{
    auto *radios = new DesktopOptionRadios(optionsFor(key), value);
    radios->setObjectName(DesktopInvoiceProfileFormFields::objectStem + QLatin1Char('-') + key);
    return radios;
}

} // namespace

const QStringList &DesktopInvoiceProfileFormFields::textKeys()
{
    static const QStringList keys{QStringLiteral("customerShortName"),
                                  QStringLiteral("invoiceTitle"),
                                  QStringLiteral("taxNo"),
                                  QStringLiteral("bankName"),
                                  QStringLiteral("bankAccount"),
                                  QStringLiteral("address"),
                                  QStringLiteral("phone"),
                                  remarkKey};
    return keys;
}

DesktopInvoiceProfileFormFields::DesktopInvoiceProfileFormFields(DesktopInvoiceProfileController *controller,
                                                                 QWidget *parent)
    : DesktopBaseDataFormEditor(parent)
    , m_controller(controller)
{
    setObjectName(objectStem + QStringLiteral("-form-fields"));
    m_companyType = radiosFor(companyTypeKey, m_companyTypeCode);
    m_companyType->setOnChanged(
        [this](const QString &value) { choose(m_companyType, &m_companyTypeCode, value); });
    m_status = radiosFor(statusKey, m_statusCode);
    m_status->setOnChanged([this](const QString &value) { choose(m_status, &m_statusCode, value); });
    layOut(this, [this](const Slot &slot) -> QWidget * {
        if (slot.key == companyTypeKey) {
            return m_companyType;
        }
        if (slot.key == statusKey) {
            return m_status;
        }
        auto *input = new DesktopTextInput(slot.key == remarkKey ? 2 : 1);
        input->setFieldKey(objectStem + QLatin1Char('-') + slot.key);
        input->setHint(QStringLiteral("请输入") + slot.label);
        connect(input, &DesktopTextInput::textEdited, this, &DesktopBaseDataFormEditor::edited);
        m_inputs.insert(slot.key, input);
        return input;
    });
}

DesktopInvoiceProfileFormFields::~DesktopInvoiceProfileFormFields() = default;

void DesktopInvoiceProfileFormFields::choose(DesktopOptionRadios *radios, QString *value,
                                             const QString &chosen)
{
    if (chosen.isEmpty() || chosen == *value) {
        return;
    }
    *value = chosen;
    radios->setValue(chosen);
    emit edited();
}

bool DesktopInvoiceProfileFormFields::fill()
{
    if (m_baseline) {
        return true;
    }
    if (!m_controller || !m_controller->form()) {
        return false;
    }
    m_baseline = *m_controller->form();
    for (const QString &key : textKeys()) {
        m_inputs.value(key)->setText(fieldOf(*m_baseline, key));
    }
    m_companyTypeCode = m_baseline->companyType;
    m_statusCode = m_baseline->status;
    m_companyType->setValue(m_companyTypeCode);
    m_status->setValue(m_statusCode);
    return true;
}

bool DesktopInvoiceProfileFormFields::isDirty() const
{
    if (!m_baseline) {
        return false;
    }
    for (const QString &key : textKeys()) {
        if (m_inputs.value(key)->text() != fieldOf(*m_baseline, key)) {
            return true;
        }
    }
    return m_companyTypeCode != m_baseline->companyType || m_statusCode != m_baseline->status;
}

void DesktopInvoiceProfileFormFields::setEditable(bool editable)
{
    for (DesktopTextInput *input : std::as_const(m_inputs)) {
        input->setEnabled(editable);
    }
    m_companyType->setEnabled(editable);
    m_status->setEnabled(editable);
}

bool DesktopInvoiceProfileFormFields::canConfirm() const
{
    const auto filled = [](const QString &text) { return !text.trimmed().isEmpty(); };
    return filled(m_companyTypeCode) && filled(m_statusCode) &&
           filled(m_inputs.value(QStringLiteral("customerShortName"))->text()) &&
           filled(m_inputs.value(QStringLiteral("invoiceTitle"))->text());
}

DesktopInvoiceProfile DesktopInvoiceProfileFormFields::draft() const
{
    DesktopInvoiceProfile profile;
    profile.profileId = m_baseline ? m_baseline->profileId : QString();
    for (const QString &key : textKeys()) {
        profile.*memberOf(key) = m_inputs.value(key)->text();
    }
    profile.companyType = m_companyTypeCode;
    profile.status = m_statusCode;
    return profile;
}

QCoro::Task<void> DesktopInvoiceProfileFormFields::save()
{
    if (!m_controller) {
        throw StateError(QStringLiteral("当前无法保存"));
    }
    return m_controller->save(draft());
}

QWidget *createDesktopInvoiceProfileDetail(const DesktopInvoiceProfile &profile, QWidget *parent)
{
    auto *detail = new QWidget(parent);
    detail->setObjectName(DesktopInvoiceProfileFormFields::objectStem + QStringLiteral("-detail"));
    layOut(detail, [&profile](const Slot &slot) -> QWidget * {
        if (slot.key == companyTypeKey || slot.key == statusKey) {
            // No change action: the radios stand greyed.
            return radiosFor(slot.key, fieldOf(profile, slot.key));
        }
        DesktopReadonlyInput::Style style;
        if (slot.key == remarkKey) {
            style.maxLines = 4;
        }
        auto *value = new DesktopReadonlyInput(fieldOf(profile, slot.key), QStringLiteral("-"), style);
        value->setObjectName(DesktopInvoiceProfileFormFields::objectStem + QStringLiteral("-detail-") +
                             slot.key);
        return value;
    });
    return detail;
}
