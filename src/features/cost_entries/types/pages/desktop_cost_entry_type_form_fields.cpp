#include "features/cost_entries/types/pages/desktop_cost_entry_type_form_fields.h"

#include "core/errors.h"
#include "features/cost_entries/types/desktop_cost_entry_type_controller.h"
#include "kit/forms/desktop_form_field.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/select/desktop_option_select.h"
#include "kit/select/desktop_segment_select.h"

#include <QtWidgets/QVBoxLayout>

namespace {

const QString projectPayment = QStringLiteral("project_payment");
const QString adminPayment = QStringLiteral("admin_payment");
const QString enabledStatus = QStringLiteral("enabled");
const QString disabledStatus = QStringLiteral("disabled");

DesktopFormField *field(const QString &label, QWidget *control, bool required)
{
    DesktopFormField::Options options;
    options.required = required;
    options.labelWidth = 88;
    // Every label stands beside its control, the remark's at the top of its box.
    options.labelPosition = DesktopFormLabelPosition::Side;
    options.alignLabelTop = true;
    return new DesktopFormField(label, control, options);
}

} // namespace

DesktopCostEntryTypeFormFields::DesktopCostEntryTypeFormFields(DesktopCostEntryTypeController *controller,
                                                               QWidget *parent)
    : DesktopBaseDataFormEditor(parent)
    , m_controller(controller)
{
    setObjectName(QStringLiteral("desktop-cost-entry-type-form-fields"));
    m_entryType = new DesktopOptionSelect<QString>(&costEntryTypeLabel);
    m_entryType->setObjectName(QStringLiteral("desktop-cost-entry-type-form-entry-type"));
    m_entryType->setOnChanged([this](const QString &code) {
        m_entryTypeCode = code;
        showEntryType();
    });
    m_name = new DesktopTextInput(1);
    m_name->setFieldKey(QStringLiteral("desktop-cost-entry-type-form-name"));
    m_name->setHint(QStringLiteral("请输入类型名称"));
    m_sortOrder = new DesktopTextInput(1);
    m_sortOrder->setFieldKey(QStringLiteral("desktop-cost-entry-type-form-sort-order"));
    m_sortOrder->setHint(QStringLiteral("请输入排序"));
    m_status = new DesktopSegmentSelect({{enabledStatus, costEntryTypeStatusLabel(enabledStatus)},
                                         {disabledStatus, costEntryTypeStatusLabel(disabledStatus)}});
    m_status->setObjectName(QStringLiteral("desktop-cost-entry-type-form-status"));
    m_status->setOnChanged([this](const QString &code) {
        m_statusCode = code;
        showStatus();
    });
    m_remark = new DesktopTextInput(3);
    m_remark->setFieldKey(QStringLiteral("desktop-cost-entry-type-form-remark"));
    m_remark->setHint(QStringLiteral("请输入备注"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(field(QStringLiteral("录入类型"), m_entryType, true));
    layout->addWidget(field(QStringLiteral("类型名称"), m_name, true));
    layout->addWidget(field(QStringLiteral("排序"), m_sortOrder, false));
    m_statusField = field(QStringLiteral("状态"), m_status, true);
    layout->addWidget(m_statusField);
    layout->addWidget(field(QStringLiteral("备注"), m_remark, false));
    showEntryType();
    showStatus();
}

DesktopCostEntryTypeFormFields::~DesktopCostEntryTypeFormFields() = default;

bool DesktopCostEntryTypeFormFields::fill()
{
    if (m_baseline) {
        return true;
    }
    if (!m_controller || !m_controller->form()) {
        return false;
    }
    m_baseline = *m_controller->form();
    m_name->setText(m_baseline->typeName);
    m_sortOrder->setText(costEntryTypeSortOrderText(m_baseline->sortOrder));
    m_entryTypeCode = m_baseline->entryType;
    m_remark->setText(m_baseline->remark);
    m_statusCode = m_baseline->status;
    showEntryType();
    showStatus();
    return true;
}

void DesktopCostEntryTypeFormFields::showEntryType()
{
    QList<QString> options{projectPayment, adminPayment};
    // A stored code outside the two stays chosen, shown first under its label.
    if (!options.contains(m_entryTypeCode)) {
        options.prepend(m_entryTypeCode);
    }
    m_entryType->setOptions(options);
    m_entryType->setValue(m_entryTypeCode);
}

void DesktopCostEntryTypeFormFields::showStatus()
{
    m_status->setValue(m_statusCode);
    const bool known = m_statusCode == enabledStatus || m_statusCode == disabledStatus;
    m_statusField->setTip(known ? QString() : QStringLiteral("请选择启用或停用状态"));
}

bool DesktopCostEntryTypeFormFields::isDirty() const
{
    if (!m_baseline) {
        return false;
    }
    return m_name->text() != m_baseline->typeName || m_entryTypeCode != m_baseline->entryType ||
           m_sortOrder->text() != costEntryTypeSortOrderText(m_baseline->sortOrder) ||
           m_statusCode != m_baseline->status || m_remark->text() != m_baseline->remark;
}

void DesktopCostEntryTypeFormFields::setEditable(bool editable)
{
    m_entryType->setSelectEnabled(editable);
    m_name->setEnabled(editable);
    m_sortOrder->setEnabled(editable);
    m_status->setSelectEnabled(editable);
    m_remark->setEnabled(editable);
}

DesktopCostEntryTypeForm DesktopCostEntryTypeFormFields::draft() const
{
    DesktopCostEntryTypeForm form;
    form.typeId = m_baseline ? m_baseline->typeId : QString();
    form.typeName = m_name->text();
    form.entryType = m_entryTypeCode;
    form.status = m_statusCode;
    form.remark = m_remark->text();
    const QString order = m_sortOrder->text().trimmed();
    if (!order.isEmpty()) {
        form.sortOrder = Decimal::parse(order);
        if (!form.sortOrder) {
            throw ArgumentError(QStringLiteral("sortOrder"), QStringLiteral("请输入有效排序值"), order);
        }
    }
    return form;
}

QCoro::Task<void> DesktopCostEntryTypeFormFields::save()
{
    if (!m_controller) {
        throw StateError(QStringLiteral("当前无法保存，请重新加载表单"));
    }
    return m_controller->save(draft());
}
