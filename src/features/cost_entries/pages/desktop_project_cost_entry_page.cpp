#include "features/cost_entries/pages/desktop_project_cost_entry_page.h"

#include "core/errors.h"
#include "core/forms/form_text_field.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/feedback/desktop_state_view.h"
#include "kit/filters/desktop_select_filter.h"
#include "kit/forms/desktop_attachment_queue.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_form_action_bar.h"
#include "kit/forms/desktop_form_field.h"
#include "kit/forms/desktop_form_grid.h"
#include "kit/forms/desktop_form_presentation.h"
#include "kit/forms/desktop_form_section.h"
#include "kit/forms/desktop_form_workspace.h"
#include "kit/forms/desktop_number_stepper.h"
#include "kit/forms/desktop_readonly_input.h"
#include "kit/forms/desktop_select_menu.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/layout/desktop_flow_layout.h"
#include "kit/layout/desktop_section_header.h"
#include "kit/time/desktop_date_input.h"
#include "kit/time/desktop_date_picker.h"
#include "kit/workspace/desktop_workspace_edit_scope.h"
#include "shell/forms/desktop_form_resubmission.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QVBoxLayout>

using cost_entry_form::DesktopCostEntryAttachment;
using cost_entry_form::DesktopCostEntryProjectOption;
using cost_entry_form::DesktopCostEntrySupplierOption;
using cost_entry_form::DesktopCostEntryTypeOption;
using cost_entry_form::DesktopCostPaymentMethod;
using EntryType = cost_entry_form::DesktopCostEntryType;

namespace {

const QString noWriteRightText = QStringLiteral("当前无成本录入写入权限");

// A row of choice chips for a fixed list of values; a tap marks the workspace changed, then reports.
class ChoiceBar final : public QWidget
{
public:
    struct Choice
    {
        int value;
        QString label;
    };

    ChoiceBar(const QString &name, std::function<void(int)> onChosen, QWidget *parent = nullptr)
        : QWidget(parent)
        , m_name(name)
        , m_onChosen(std::move(onChosen))
        , m_flow(new DesktopFlowLayout(this, 8, 8))
    {
        setObjectName(name);
        m_flow->setContentsMargins(0, 0, 0, 0);
    }

    void setChoices(const QList<Choice> &choices, std::optional<int> current, bool enabled)
    {
        QList<int> values;
        for (const Choice &choice : choices) {
            values.append(choice.value);
        }
        if (values == m_values && current == m_current && enabled == m_enabled && !m_chips.isEmpty()) {
            return;
        }
        m_values = values;
        m_current = current;
        m_enabled = enabled;
        // A chip may be the sender of the tap that led here: it goes on a later turn.
        for (DesktopButton *chip : std::as_const(m_chips)) {
            m_flow->removeWidget(chip);
            chip->hide();
            chip->deleteLater();
        }
        m_chips.clear();
        for (const Choice &choice : choices) {
            const bool selected = current == choice.value;
            auto *chip = new DesktopButton(
                choice.label, selected ? DesktopButton::Variant::Filled : DesktopButton::Variant::Outlined,
                this);
            chip->setObjectName(m_name + QStringLiteral("-") + QString::number(choice.value));
            chip->setMinimumButtonSize(QSize(88, 32));
            chip->setActive(enabled);
            const int value = choice.value;
            chip->setOnPressed([this, value] {
                if (!m_enabled) {
                    return;
                }
                DesktopWorkspaceEditScope::markChanged(this);
                m_onChosen(value);
            });
            m_flow->addWidget(chip);
            m_chips.append(chip);
        }
        updateGeometry();
    }

private:
    QString m_name;
    std::function<void(int)> m_onChosen;
    DesktopFlowLayout *m_flow;
    QList<DesktopButton *> m_chips;
    QList<int> m_values;
    std::optional<int> m_current;
    bool m_enabled = true;
};

QList<ChoiceBar::Choice> entryTypeChoices()
{
    QList<ChoiceBar::Choice> choices;
    for (const EntryType type : {EntryType::projectPayment, EntryType::adminPayment}) {
        choices.append({int(type), DesktopProjectCostEntryPage::entryTypeLabel(type)});
    }
    return choices;
}

QList<ChoiceBar::Choice> methodChoices(const QList<DesktopCostPaymentMethod> &methods)
{
    QList<ChoiceBar::Choice> choices;
    for (const DesktopCostPaymentMethod method : methods) {
        choices.append({int(method), DesktopProjectCostEntryPage::paymentMethodLabel(method)});
    }
    return choices;
}

std::optional<int> choiceOf(std::optional<DesktopCostPaymentMethod> method)
{
    return method ? std::optional<int>(int(*method)) : std::nullopt;
}

QString choiceLabel(const ChoiceBar::Choice &choice)
{
    return choice.label;
}

// What names a menu entry and marks the current one: an option's id, a choice's value.
template <typename Option>
QString menuKey(const Option &option)
{
    return option.id;
}

QString menuKey(const ChoiceBar::Choice &choice)
{
    return QString::number(choice.value);
}

template <typename Value>
std::optional<QString> menuKeyOf(const std::optional<Value> &value)
{
    return value ? std::optional<QString>(menuKey(*value)) : std::nullopt;
}

std::optional<QString> menuKeyOf(std::optional<int> choice)
{
    return choice ? std::optional<QString>(QString::number(*choice)) : std::nullopt;
}

// A menu entry per value, the current one marked, each named `name` followed by its key.
template <typename Value, typename Label, typename Chosen>
QList<QWidget *> menuItems(const QList<Value> &values, const std::optional<QString> &current,
                           const QString &name, Label labelOf, Chosen chosen, int minimumWidth = 0)
{
    QList<QWidget *> items;
    for (const Value &value : values) {
        const QString key = menuKey(value);
        auto *item = new DesktopMenuItemButton(labelOf(value), current == key);
        item->setObjectName(name + key);
        if (minimumWidth > 0) {
            item->setMinimumWidth(minimumWidth);
        }
        item->setOnPressed([chosen, value] { chosen(value); });
        items.append(item);
    }
    return items;
}

void addNotice(QVBoxLayout *layout, const QString &text, bool isError, const QString &name)
{
    auto *notice = new DesktopFormNotice(text, isError);
    notice->setObjectName(name);
    notice->setAccessibleName(text);
    layout->addWidget(notice);
}

QString joinedTrimmed(const QList<std::optional<QString>> &parts)
{
    QStringList kept;
    for (const std::optional<QString> &part : parts) {
        const QString trimmed = part.value_or(QString()).trimmed();
        if (!trimmed.isEmpty()) {
            kept.append(trimmed);
        }
    }
    return kept.join(QStringLiteral(" · "));
}

} // namespace

DesktopProjectCostEntryPage::DesktopProjectCostEntryPage(DesktopProjectCostEntryPageOptions options,
                                                         QWidget *parent)
    : QWidget(parent)
    , m_options(std::move(options))
    , m_filePicker(m_options.fileChooser ? *m_options.fileChooser : systemFileChooser())
{
    setObjectName(QStringLiteral("desktop-project-cost-entry-page"));
    m_controller = desktopFormPageController(m_options, m_ownsController);
    build();
    connect(m_controller, &ChangeNotifier::changed, this, &DesktopProjectCostEntryPage::refresh);
    bindText(m_amountInput, m_controller->amountController());
    bindText(m_payee.control, m_controller->payeeController());
    bindText(m_bankName.control, m_controller->bankNameController());
    bindText(m_bankAccount.control, m_controller->bankAccountController());
    bindText(m_remark, m_controller->remarkController());
    if (m_amountStepper) {
        FormTextField *amount = &m_controller->amountController();
        QPointer<FormTextField> guarded(amount);
        connect(m_amountStepper, &DesktopNumberStepper::changed, this, [this, guarded](const QString &text) {
            DesktopWorkspaceEditScope::markChanged(this);
            if (guarded) {
                guarded->setText(text);
            }
        });
        connect(amount, &ChangeNotifier::changed, this, [this, guarded] {
            if (guarded && m_amountStepper->text() != guarded->text()) {
                m_amountStepper->setText(guarded->text());
            }
        });
        m_amountStepper->setText(amount->text());
    }
    if (m_options.resubmit) {
        connect(m_options.resubmit.get(), &ChangeNotifier::changed, this,
                &DesktopProjectCostEntryPage::refresh);
    }
    refresh();
    QCoro::Task<void> load = m_controller->initialize(businessId());
    Q_UNUSED(load);
}

DesktopProjectCostEntryPage::~DesktopProjectCostEntryPage()
{
    if (m_controller) {
        for (FormTextField *field :
             {&m_controller->amountController(), &m_controller->payeeController(),
              &m_controller->bankNameController(), &m_controller->bankAccountController(),
              &m_controller->remarkController()}) {
            disconnect(field, nullptr, this, nullptr);
        }
    }
    releaseDesktopFormPage(this, m_controller, m_ownsController, m_options.resubmit);
}

DesktopProjectCostEntryPage::Mode DesktopProjectCostEntryPage::mode() const
{
    return desktopFormMode(m_options);
}

QString DesktopProjectCostEntryPage::businessId() const
{
    return desktopFormBusinessId(m_options);
}

bool DesktopProjectCostEntryPage::canChoose() const
{
    return m_controller && !m_controller->isSubmitting();
}

bool DesktopProjectCostEntryPage::permitted() const
{
    return !m_options.canSubmit || m_options.canSubmit();
}

bool DesktopProjectCostEntryPage::isUploading() const
{
    return m_uploading || (m_controller && m_controller->isPreparingAttachments());
}

bool DesktopProjectCostEntryPage::isBusy() const
{
    return isUploading() || (m_controller && m_controller->isSubmitting()) ||
           (m_options.resubmit && m_options.resubmit->isBusy());
}

QString DesktopProjectCostEntryPage::entryTypeLabel(EntryType type)
{
    return type == EntryType::adminPayment ? QStringLiteral("综合付款") : QStringLiteral("项目付款");
}

QString DesktopProjectCostEntryPage::paymentMethodLabel(DesktopCostPaymentMethod method)
{
    switch (method) {
    case DesktopCostPaymentMethod::bankTransfer:
        return QStringLiteral("电汇");
    case DesktopCostPaymentMethod::cash:
        return QStringLiteral("现金");
    case DesktopCostPaymentMethod::credit:
        return QStringLiteral("供应商挂账");
    case DesktopCostPaymentMethod::peerCompany:
        break;
    }
    return QStringLiteral("同行公司");
}

QString DesktopProjectCostEntryPage::formatDate(const QDate &date)
{
    return QStringLiteral("%1-%2-%3")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

QString DesktopProjectCostEntryPage::supplierMenuLabel(const DesktopCostEntrySupplierOption &supplier)
{
    const QString details = joinedTrimmed({supplier.bankName, supplier.principalName, supplier.contactPhone});
    return details.isEmpty() ? supplier.partnerName : supplier.partnerName + QStringLiteral(" · ") + details;
}

QString DesktopProjectCostEntryPage::projectMenuLabel(const DesktopCostEntryProjectOption &project)
{
    const QString client = project.clientName.trimmed();
    return client.isEmpty() ? project.projectName
                            : project.projectName + QStringLiteral(" · ") + project.clientName;
}

DesktopFormField *DesktopProjectCostEntryPage::makeField(const QString &label, QWidget *control,
                                                         bool required, bool fullWidth)
{
    return desktopPresentedFormField(m_options.asDialog, label, control, required, fullWidth);
}

DesktopProjectCostEntryPage::Select
DesktopProjectCostEntryPage::makeSelect(const QString &name, const QString &label, const QString &placeholder,
                                        bool fullWidth, std::function<void()> onOpen)
{
    Select select;
    select.placeholder = placeholder;
    select.input = new DesktopSelectInput(placeholder);
    select.input->setObjectName(name + QStringLiteral("-input"));
    select.menu = new DesktopSelectMenu;
    select.menu->setObjectName(name + QStringLiteral("-menu"));
    select.menu->setTrigger(select.input);
    QPointer<DesktopSelectMenu> menu(select.menu);
    select.input->setOnTap([menu, onOpen = std::move(onOpen)] {
        if (!menu) {
            return;
        }
        if (menu->isOpen()) {
            menu->close();
            return;
        }
        onOpen();
    });
    select.field = makeField(label, select.menu, true, fullWidth);
    select.field->setObjectName(name + QStringLiteral("-field"));
    return select;
}

DesktopTextInput *DesktopProjectCostEntryPage::makeTextInput(const QString &name, const QString &hint,
                                                             int lines)
{
    auto *input = new DesktopTextInput(lines);
    input->setObjectName(name);
    input->setHint(hint);
    input->setMarksChanged(true);
    return input;
}

DesktopProjectCostEntryPage::Field<DesktopTextInput>
DesktopProjectCostEntryPage::makeTextField(const QString &name, const QString &label, const QString &hint,
                                           bool required)
{
    Field<DesktopTextInput> made;
    made.control = makeTextInput(name, hint, 1);
    made.field = makeField(label, made.control, required);
    return made;
}

DesktopProjectCostEntryPage::Field<DesktopReadonlyInput>
DesktopProjectCostEntryPage::makeReadonlyField(const QString &name, const QString &label, bool required,
                                               bool fullWidth)
{
    DesktopReadonlyInput::Style style;
    // The dialog's side labels read the values as plain text.
    if (m_options.asDialog) {
        style.borderColor = Qt::transparent;
    }
    Field<DesktopReadonlyInput> made;
    made.control = new DesktopReadonlyInput(QString(), QString(), style);
    made.control->setObjectName(name);
    made.field = makeField(label, made.control, required, fullWidth);
    return made;
}

void DesktopProjectCostEntryPage::bindText(DesktopTextInput *input, FormTextField &bound)
{
    if (!input) {
        return;
    }
    QPointer<FormTextField> guarded(&bound);
    input->setText(bound.text());
    connect(input, &DesktopTextInput::textEdited, this, [guarded](const QString &text) {
        if (guarded) {
            guarded->setText(text);
        }
    });
    connect(&bound, &ChangeNotifier::changed, input, [input, guarded] {
        if (guarded && input->text() != guarded->text()) {
            input->setText(guarded->text());
        }
    });
}

void DesktopProjectCostEntryPage::buildControls()
{
    const bool dialog = m_options.asDialog;
    if (dialog) {
        m_entryType = makeSelect(QStringLiteral("desktop-cost-entry-type"), QStringLiteral("录入类型"),
                                 QStringLiteral("请选择"), false, [this] {
                                     rebuildEntryTypeMenu();
                                     m_entryType.menu->open();
                                 });
        m_entryTypeField = m_entryType.field;
    } else {
        auto *bar = new ChoiceBar(QStringLiteral("desktop-cost-entry-type-choice"),
                                  [this](int value) { chooseEntryType(EntryType(value)); });
        m_entryTypeBar = bar;
        m_entryTypeField = makeField(QStringLiteral("录入类型"), bar, true, true);
    }
    m_entryTypeField->setObjectName(QStringLiteral("desktop-cost-entry-type-field"));

    m_costType = makeSelect(QStringLiteral("desktop-cost-entry-cost-type"), QStringLiteral("成本类型"),
                            QStringLiteral("请选择成本类型"), false, [this] { openCostTypes(); });
    m_costType.loadingPlaceholder = QStringLiteral("正在加载成本类型");

    if (dialog) {
        DesktopNumberStepperOptions stepper;
        stepper.subject = QStringLiteral("成本金额");
        stepper.decimals = 2;
        stepper.step = QStringLiteral("1");
        m_amountStepper = new DesktopNumberStepper(stepper);
        m_amountStepper->setObjectName(QStringLiteral("desktop-cost-entry-amount"));
        m_amountStepper->setInputKey(QStringLiteral("desktop-cost-entry-amount-input"));
    } else {
        m_amountInput =
            makeTextInput(QStringLiteral("desktop-cost-entry-amount-input"), QStringLiteral("请输入金额"), 1);
    }

    m_dateInput = new DesktopDateInput(QStringLiteral("请选择日期"));
    m_dateInput->setObjectName(QStringLiteral("desktop-cost-entry-date-input"));
    m_dateInput->setOnTap([this] {
        QCoro::Task<void> pick = runDatePicker();
        Q_UNUSED(pick);
    });

    m_project = makeSelect(QStringLiteral("desktop-cost-entry-project"),
                           dialog ? QStringLiteral("关联项目") : QStringLiteral("项目名称"),
                           QStringLiteral("请选择项目"), !dialog, [this] { openProjects(); });
    m_project.loadingPlaceholder = QStringLiteral("正在加载项目详情");
    m_clientName = makeReadonlyField(QStringLiteral("desktop-cost-entry-client-name"),
                                     QStringLiteral("客户名称"), false);
    m_clientPrincipal = makeReadonlyField(QStringLiteral("desktop-cost-entry-client-principal"),
                                          QStringLiteral("客户负责人"), false);
    m_projectManager = makeReadonlyField(QStringLiteral("desktop-cost-entry-project-manager"),
                                         QStringLiteral("项目负责人"), false);

    if (dialog) {
        m_method = makeSelect(QStringLiteral("desktop-cost-entry-method"), QStringLiteral("付款方式"),
                              QStringLiteral("请选择"), false, [this] {
                                  rebuildMethodMenu();
                                  m_method.menu->open();
                              });
        m_methodField = m_method.field;
    } else {
        auto *bar = new ChoiceBar(QStringLiteral("desktop-cost-entry-method-choice"), [this](int value) {
            choosePaymentMethod(DesktopCostPaymentMethod(value));
        });
        m_methodBar = bar;
        m_methodField = makeField(QStringLiteral("付款方式"), bar, true, true);
    }
    m_methodField->setObjectName(QStringLiteral("desktop-cost-entry-method-field"));
    m_cashOnly = makeReadonlyField(QStringLiteral("desktop-cost-entry-method-cash"),
                                   QStringLiteral("付款方式"), true, !dialog);
    m_cashOnly.control->setValue(paymentMethodLabel(DesktopCostPaymentMethod::cash));
    m_cashOnly.field->setObjectName(QStringLiteral("desktop-cost-entry-method-cash-field"));
    m_cashOnly.field->setTip(QStringLiteral("备用金借款固定使用现金"));

    m_peer = makeSelect(QStringLiteral("desktop-cost-entry-peer"), QStringLiteral("同行公司"),
                        QStringLiteral("请选择同行公司"), false, [this] { openPeers(); });
    if (dialog) {
        auto *disabled = new DesktopSelectInput(QStringLiteral("付款方式为供应商挂账时可选"));
        disabled->setObjectName(QStringLiteral("desktop-cost-entry-supplier-disabled"));
        disabled->setChoiceEnabled(false);
        m_supplierDisabledField = makeField(QStringLiteral("集采供应商"), disabled, false);
        m_supplierDisabledField->setObjectName(QStringLiteral("desktop-cost-entry-supplier-disabled-field"));
    }
    m_supplier = makeSelect(QStringLiteral("desktop-cost-entry-supplier"), QStringLiteral("集采供应商"),
                            QStringLiteral("请选择供应商"), false, [this] { openSuppliers(); });
    m_supplier.loadingPlaceholder = QStringLiteral("正在加载供应商");

    m_payee = makeTextField(QStringLiteral("desktop-cost-entry-payee-input"), QStringLiteral("收款人"),
                            QStringLiteral("请输入收款人"), true);
    m_payee.field->setObjectName(QStringLiteral("desktop-cost-entry-payee-field"));
    m_bankName = makeTextField(QStringLiteral("desktop-cost-entry-bank-name-input"), QStringLiteral("开户行"),
                               QStringLiteral("请输入开户行"), false);
    m_bankAccount = makeTextField(QStringLiteral("desktop-cost-entry-bank-account-input"),
                                  QStringLiteral("银行账号"), QStringLiteral("请输入银行账号"), false);

    m_queue = new DesktopAttachmentQueue(dialog);
    m_queue->setObjectName(QStringLiteral("desktop-cost-entry-attachments"));
    m_queue->setOnPick([this] { browseAttachments(); });
    m_queue->setOnRemove([this](const DesktopAttachmentItem &item) { removeAttachment(item.id.toString()); });
    m_queue->setOnRetry([this](const DesktopAttachmentItem &) { retryAttachments(); });

    m_remark = makeTextInput(QStringLiteral("desktop-cost-entry-remark-input"),
                             QStringLiteral("请输入备注信息"), dialog ? 2 : 4);
}

QVBoxLayout *DesktopProjectCostEntryPage::buildEditorColumn(QWidget *editor, int spacing, int noticeGap)
{
    editor->setObjectName(QStringLiteral("desktop-cost-entry-editor"));
    auto *layout = new QVBoxLayout(editor);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    auto *notices = new QWidget(editor);
    notices->setObjectName(QStringLiteral("desktop-cost-entry-notices"));
    m_noticeLayout = new QVBoxLayout(notices);
    m_noticeLayout->setContentsMargins(0, 0, 0, noticeGap);
    m_noticeLayout->setSpacing(8);
    notices->hide();
    layout->addWidget(notices);
    return layout;
}

QWidget *DesktopProjectCostEntryPage::buildTabEditor(QWidget **aside)
{
    auto section = [](const QString &title, const QString &subtitle, const QList<QWidget *> &fields) {
        DesktopFormSectionOptions options = desktopPresentedSectionOptions(false);
        options.description = subtitle;
        return desktopFormSectionOf(title, options, fields);
    };
    auto *editor = new QWidget;
    QVBoxLayout *layout = buildEditorColumn(editor, 0, 16);
    layout->addWidget(section(QStringLiteral("录入类型"),
                              QStringLiteral("先确定成本归属，后续字段按现有规则联动"), {m_entryTypeField}));
    layout->addWidget(new DesktopFormSectionGap);
    layout->addWidget(section(QStringLiteral("成本信息"), QStringLiteral("成本类型、发生日期与本次录入金额"),
                              {m_costType.field, makeField(QStringLiteral("成本金额"), m_amountInput, true),
                               makeField(QStringLiteral("发生日期"), m_dateInput, true)}));
    m_projectSection = new QWidget(editor);
    m_projectSection->setObjectName(QStringLiteral("desktop-cost-entry-project-section"));
    auto *projectLayout = new QVBoxLayout(m_projectSection);
    projectLayout->setContentsMargins(0, 0, 0, 0);
    projectLayout->setSpacing(0);
    projectLayout->addWidget(new DesktopFormSectionGap);
    projectLayout->addWidget(section(QStringLiteral("项目信息"),
                                     QStringLiteral("项目付款成本需要关联项目并展示既有项目快照"),
                                     {m_project.field, m_clientName.field, m_projectManager.field}));
    layout->addWidget(m_projectSection);
    layout->addWidget(new DesktopFormSectionGap);
    layout->addWidget(section(QStringLiteral("付款信息"),
                              QStringLiteral("付款方式决定当前可编辑的收款与银行字段"),
                              {m_methodField, m_cashOnly.field, m_peer.field, m_supplier.field, m_payee.field,
                               m_bankName.field, m_bankAccount.field}));
    layout->addStretch(1);

    auto *attachmentField = makeField(QStringLiteral("附件"), m_queue, false, true);
    attachmentField->setTip(QStringLiteral("选择后自动上传；最多 5 个文件，单个文件不超过 20MB"));
    auto *side = new QWidget;
    side->setObjectName(QStringLiteral("desktop-cost-entry-aside"));
    auto *sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    sideLayout->addWidget(
        section(QStringLiteral("附件与备注"), QStringLiteral("支付凭证及补充说明，附件选择后立即上传"),
                {attachmentField, makeField(QStringLiteral("备注"), m_remark, false, true)}));
    sideLayout->addStretch(1);
    *aside = side;
    return editor;
}

QWidget *DesktopProjectCostEntryPage::buildDialogEditor()
{
    auto section = [](const QString &title, const QList<QWidget *> &fields) {
        return desktopFormSectionOf(title, desktopPresentedSectionOptions(true), fields);
    };
    auto *editor = new QWidget;
    QVBoxLayout *layout = buildEditorColumn(editor, 12, 0);
    auto *typeGrid = new DesktopFormGrid(DesktopFormGridOptions{600, 2, 24, 14});
    typeGrid->addChild(m_entryTypeField);
    layout->addWidget(typeGrid);
    m_projectSection =
        section(QStringLiteral("项目基础信息"),
                {m_project.field, m_clientName.field, m_clientPrincipal.field, m_projectManager.field});
    m_projectSection->setObjectName(QStringLiteral("desktop-cost-entry-project-section"));
    layout->addWidget(m_projectSection);
    auto *attachmentField = makeField(QStringLiteral("附件"), m_queue, false, true);
    layout->addWidget(section(QStringLiteral("成本信息"),
                              {m_costType.field, makeField(QStringLiteral("成本金额"), m_amountStepper, true),
                               makeField(QStringLiteral("发生日期"), m_dateInput, true), m_methodField,
                               m_cashOnly.field, m_peer.field, m_supplierDisabledField, m_supplier.field,
                               m_payee.field, m_bankName.field, m_bankAccount.field, attachmentField}));
    layout->addWidget(
        section(QStringLiteral("备注信息"), {makeField(QStringLiteral("备注"), m_remark, false, true)}));
    layout->addStretch(1);
    return editor;
}

void DesktopProjectCostEntryPage::build()
{
    buildControls();
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_state = new DesktopStateView;
    m_state->setObjectName(QStringLiteral("desktop-cost-entry-state"));
    m_state->setMessage(QStringLiteral("加载中"));
    m_state->setLoading(true);
    auto *stacked = new QWidget;
    m_stack = new QStackedLayout(stacked);
    m_stack->addWidget(m_state);

    if (m_options.asDialog) {
        m_editor = buildDialogEditor();
        m_content = m_editor;
        m_stack->addWidget(m_content);
        m_state->setMinimumHeight(240);
        m_dialog = new DesktopModalDialog(QStringLiteral("新增成本录入"), DesktopModalPresentation::Form);
        m_dialog->setObjectName(QStringLiteral("desktop-cost-entry-dialog"));
        m_dialog->setDialogWidth(900);
        m_dialog->setTone(DesktopModalActionTone::Primary);
        m_dialog->setConfirmLabel(QStringLiteral("确定"));
        m_dialog->setContent(stacked);
        m_dialog->setOnConfirm([this] { requestSubmit(); });
        m_dialog->setOnCancel([this] {
            if (!isBusy() && m_options.onCancel) {
                m_options.onCancel();
            }
        });
        outer->addWidget(m_dialog);
        return;
    }

    const auto cancel = [this] {
        if (m_options.onCancel) {
            m_options.onCancel();
        }
    };
    QWidget *aside = nullptr;
    m_editor = buildTabEditor(&aside);
    QString title = QStringLiteral("成本录入");
    QString subtitle = QStringLiteral("按现有管理端规则填写成本、付款和附件信息。");
    QString submitLabel = QStringLiteral("提交成本录入");
    if (mode() == Mode::edit) {
        title = QStringLiteral("修改成本录入");
        subtitle = QStringLiteral("修改成本录入信息并保存。");
        submitLabel = QStringLiteral("保存成本录入");
    } else if (mode() == Mode::resubmit) {
        title = QStringLiteral("修改成本录入");
        subtitle = QStringLiteral("修改原成本录入后重新提交审批。");
        submitLabel = QStringLiteral("重新提交成本录入");
    }
    m_refreshButton = new DesktopIconButton(QStringLiteral("refresh"), QStringLiteral("刷新基础数据"));
    m_refreshButton->setObjectName(QStringLiteral("desktop-cost-entry-refresh"));
    m_refreshButton->setOnPressed([this] { requestReload(); });
    m_closeButton = new DesktopIconButton(QStringLiteral("close"), QStringLiteral("关闭成本录入"));
    m_closeButton->setObjectName(QStringLiteral("desktop-cost-entry-close"));
    m_closeButton->setOnPressed(cancel);
    auto *header = new DesktopFormPageHeader(title, subtitle, {m_refreshButton, m_closeButton});
    header->setObjectName(QStringLiteral("desktop-cost-entry-header"));
    m_actionBar = new DesktopFormActionBar(submitLabel);
    m_actionBar->setObjectName(QStringLiteral("desktop-cost-entry-action-bar"));
    m_actionBar->setOnSubmit([this] { requestSubmit(); });
    m_actionBar->setOnCancel(cancel);
    m_content = new DesktopFormWorkspace(header, m_editor, aside, m_actionBar);
    m_stack->addWidget(m_content);
    outer->addWidget(stacked);
}

void DesktopProjectCostEntryPage::refresh()
{
    if (!m_controller || m_refreshing) {
        return;
    }
    m_refreshing = true;
    const DesktopProjectCostEntryController &controller = *m_controller;
    const bool submitting = controller.isSubmitting();
    const bool coordinating = m_options.resubmit && m_options.resubmit->isBusy();
    const bool uploading = isUploading();

    const std::optional<QString> failure = controller.errorMessage();
    const QString stateKey = controller.isLoading() ? QStringLiteral("loading")
                             : failure              ? QStringLiteral("error:") + *failure
                                                    : QString();
    // The state view rebuilds on every setter, its retry button included: only a new state reaches it.
    if (stateKey != m_stateKey) {
        m_stateKey = stateKey;
        if (controller.isLoading()) {
            m_state->setTone(DesktopStateTone::Neutral);
            m_state->setMessage(QStringLiteral("加载中"));
            m_state->setOnRetry({});
            m_state->setLoading(true);
        } else if (failure) {
            m_state->setLoading(false);
            m_state->setTone(DesktopStateTone::Error);
            m_state->setMessage(*failure);
            m_state->setOnRetry([this] {
                QMetaObject::invokeMethod(this, &DesktopProjectCostEntryPage::requestReload,
                                          Qt::QueuedConnection);
            });
        }
        m_stack->setCurrentWidget(stateKey.isEmpty() ? m_content : m_state);
    }
    refreshNotices();

    const bool project = controller.entryType() == EntryType::projectPayment;
    m_projectSection->setVisible(project);

    const std::optional<DesktopCostEntryTypeOption> costType = controller.selectedCostType();
    showSelect(m_costType, costType ? costType->typeName : QString(), submitting,
               controller.isLoadingCostTypes());

    if (m_amountInput) {
        m_amountInput->setEnabled(!submitting);
    }
    if (m_amountStepper) {
        m_amountStepper->setStepperEnabled(!submitting);
    }
    const std::optional<QDateTime> date = controller.costDate();
    m_dateInput->setValue(date ? formatDate(date->date()) : QString());
    m_dateInput->setChoiceEnabled(!submitting);

    const std::optional<DesktopCostEntryProjectOption> chosen = controller.selectedProject();
    showSelect(m_project, chosen ? chosen->projectName : QString(), submitting,
               controller.isLoadingProject());
    m_clientName.control->setValue(chosen ? chosen->clientName : QString());
    m_clientPrincipal.control->setValue(chosen ? chosen->clientPrincipal : QString());
    m_projectManager.control->setValue(chosen ? chosen->projectManagerName : QString());
    // The tab shows the snapshot once a project is chosen; the dialog always.
    const bool snapshotShown = m_options.asDialog || chosen.has_value();
    m_clientName.field->setVisible(snapshotShown);
    m_projectManager.field->setVisible(snapshotShown);
    m_clientPrincipal.field->setVisible(m_options.asDialog);

    const cost_entry_form::DesktopCostEntryFormPolicy policy = controller.formPolicy();
    const std::optional<DesktopCostPaymentMethod> method = controller.paymentMethod();
    m_methodField->setVisible(!policy.isReserveLoan);
    m_cashOnly.field->setVisible(policy.isReserveLoan);
    refreshChoices(submitting);

    const bool peerMethod = method == DesktopCostPaymentMethod::peerCompany;
    const bool credit = method == DesktopCostPaymentMethod::credit;
    m_peer.field->setVisible(peerMethod);
    const std::optional<CostEntryPeerOption> peer = controller.selectedPeer();
    showSelect(m_peer, peer ? peer->customerShortName : QString(), submitting, controller.isLoadingPeers());
    if (m_supplierDisabledField) {
        m_supplierDisabledField->setVisible(!credit && !peerMethod);
    }
    m_supplier.field->setVisible(credit);
    const std::optional<DesktopCostEntrySupplierOption> supplier = controller.selectedSupplier();
    showSelect(m_supplier, supplier ? supplier->partnerName : QString(), submitting,
               controller.isLoadingSuppliers());

    m_payee.field->setLabel(policy.payeeLabel);
    m_payee.control->setHint(policy.payeeHint);
    m_payee.control->setEnabled(!submitting);
    m_payee.control->setReadOnly(!policy.payeeEditable);
    m_bankName.field->setVisible(policy.bankFieldsVisible);
    m_bankAccount.field->setVisible(policy.bankFieldsVisible);
    for (DesktopTextInput *bank : {m_bankName.control, m_bankAccount.control}) {
        bank->setEnabled(!submitting);
        bank->setReadOnly(!policy.bankFieldsEditable);
    }

    QList<DesktopAttachmentItem> items;
    for (const DesktopCostEntryAttachment &attachment : controller.attachments()) {
        items.append({attachment.id, attachment.fileName, attachment.statusText()});
    }
    m_queue->setItems(items);
    m_queue->setQueueEnabled(!submitting && !uploading);
    m_remark->setEnabled(!submitting);

    if (m_dialog) {
        const bool busy = uploading || submitting || coordinating;
        m_dialog->setBusy(busy);
        m_dialog->setConfirmEnabled(controller.canSubmit() && !controller.isLoading() && permitted());
        m_editor->setEnabled(!busy);
    }
    if (m_actionBar) {
        m_actionBar->setBusy(submitting || coordinating);
        m_actionBar->setCanSubmit(controller.canSubmit() && !coordinating && permitted());
        m_refreshButton->setActive(!submitting);
        m_closeButton->setActive(!submitting);
    }
    m_refreshing = false;
}

void DesktopProjectCostEntryPage::refreshNotices()
{
    const std::optional<QString> success = m_options.asDialog ? std::nullopt : m_successNotice;
    if (m_shownError == m_errorNotice && m_shownSuccess == success) {
        return;
    }
    m_shownError = m_errorNotice;
    m_shownSuccess = success;
    while (QLayoutItem *item = m_noticeLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (m_errorNotice) {
        addNotice(m_noticeLayout, *m_errorNotice, true, QStringLiteral("desktop-cost-entry-error-notice"));
    }
    if (success) {
        addNotice(m_noticeLayout, *success, false, QStringLiteral("desktop-cost-entry-success-notice"));
    }
    m_noticeLayout->parentWidget()->setVisible(m_errorNotice || success);
}

void DesktopProjectCostEntryPage::refreshChoices(bool submitting)
{
    const DesktopProjectCostEntryController &controller = *m_controller;
    const bool typesLoading = controller.isLoadingCostTypes();
    const std::optional<DesktopCostPaymentMethod> method = controller.paymentMethod();
    if (auto *bar = static_cast<ChoiceBar *>(m_entryTypeBar)) {
        bar->setChoices(entryTypeChoices(), int(controller.entryType()), !submitting && !typesLoading);
    }
    if (auto *bar = static_cast<ChoiceBar *>(m_methodBar)) {
        bar->setChoices(methodChoices(controller.paymentMethods()), choiceOf(method), !submitting);
    }
    if (m_entryType.input) {
        showSelect(m_entryType, entryTypeLabel(controller.entryType()), submitting, typesLoading);
    }
    if (m_method.input) {
        showSelect(m_method, method ? paymentMethodLabel(*method) : QString(), submitting, false);
    }
}

void DesktopProjectCostEntryPage::showSelect(const Select &select, const QString &value, bool submitting,
                                             bool loading)
{
    select.input->setValue(value);
    if (!select.loadingPlaceholder.isEmpty()) {
        select.input->setPlaceholder(loading ? select.loadingPlaceholder : select.placeholder);
    }
    const bool enabled = !submitting && !loading;
    select.input->setChoiceEnabled(enabled);
    select.menu->setMenuEnabled(enabled);
}

void DesktopProjectCostEntryPage::rebuildEntryTypeMenu()
{
    m_entryType.menu->setItems(
        menuItems(entryTypeChoices(), menuKeyOf(int(m_controller->entryType())),
                  QStringLiteral("desktop-cost-entry-type-option-"), choiceLabel,
                  [this](const ChoiceBar::Choice &choice) { chooseEntryType(EntryType(choice.value)); }));
}

void DesktopProjectCostEntryPage::rebuildMethodMenu()
{
    m_method.menu->setItems(menuItems(methodChoices(m_controller->paymentMethods()),
                                      menuKeyOf(choiceOf(m_controller->paymentMethod())),
                                      QStringLiteral("desktop-cost-entry-method-option-"), choiceLabel,
                                      [this](const ChoiceBar::Choice &choice) {
                                          choosePaymentMethod(DesktopCostPaymentMethod(choice.value));
                                      }));
}

void DesktopProjectCostEntryPage::openMenu(const Select &select, const QList<QWidget *> &items,
                                           const QString &emptyNotice)
{
    if (items.isEmpty()) {
        showLatestFormError(emptyNotice);
        return;
    }
    select.menu->setItems(items);
    select.menu->open();
}

void DesktopProjectCostEntryPage::showErrorNotice(const QString &text)
{
    m_errorNotice = text;
    refresh();
}

void DesktopProjectCostEntryPage::showLatestFormError(const QString &fallback)
{
    const QString text = m_controller ? m_controller->formErrorMessage().value_or(fallback) : fallback;
    if (!text.isEmpty()) {
        showErrorNotice(text);
    }
}

void DesktopProjectCostEntryPage::setUploading(bool uploading)
{
    m_uploading = uploading;
    DesktopWorkspaceEditScope::markBusy(this, uploading);
    refresh();
}

QCoro::Task<void> DesktopProjectCostEntryPage::showFormErrorAfter(QCoro::Task<void> choice)
{
    QPointer<DesktopProjectCostEntryPage> self(this);
    co_await std::move(choice);
    if (self) {
        showLatestFormError(QString());
    }
}

void DesktopProjectCostEntryPage::chooseEntryType(EntryType type)
{
    if (!canChoose()) {
        return;
    }
    DesktopWorkspaceEditScope::markValueChanged(this, m_controller->entryType(), type);
    QCoro::Task<void> run = showFormErrorAfter(m_controller->changeEntryType(type));
    Q_UNUSED(run);
}

void DesktopProjectCostEntryPage::openCostTypes()
{
    if (!m_controller) {
        return;
    }
    openMenu(m_costType,
             menuItems(
                 m_controller->costTypes(), menuKeyOf(m_controller->selectedCostType()),
                 QStringLiteral("desktop-cost-entry-cost-type-option-"),
                 [](const DesktopCostEntryTypeOption &option) { return option.typeName; },
                 [this](const DesktopCostEntryTypeOption &option) { chooseCostType(option); }),
             QStringLiteral("暂无可用成本类型"));
}

void DesktopProjectCostEntryPage::chooseCostType(const DesktopCostEntryTypeOption &option)
{
    if (!canChoose()) {
        return;
    }
    DesktopWorkspaceEditScope::markValueChanged(
        this, menuKeyOf(m_controller->selectedCostType()).value_or(QString()), option.id);
    m_controller->selectCostType(option);
}

void DesktopProjectCostEntryPage::openProjects()
{
    if (!m_controller) {
        return;
    }
    openMenu(m_project,
             menuItems(
                 m_controller->projects(), menuKeyOf(m_controller->selectedProject()),
                 QStringLiteral("desktop-cost-entry-project-option-"), &projectMenuLabel,
                 [this](const DesktopCostEntryProjectOption &option) { chooseProject(option); }, 280),
             QStringLiteral("暂无可选项目"));
}

void DesktopProjectCostEntryPage::chooseProject(const DesktopCostEntryProjectOption &option)
{
    if (!canChoose()) {
        return;
    }
    DesktopWorkspaceEditScope::markChanged(this);
    QCoro::Task<void> run = showFormErrorAfter(m_controller->selectProject(option));
    Q_UNUSED(run);
}

void DesktopProjectCostEntryPage::choosePaymentMethod(DesktopCostPaymentMethod method)
{
    if (!canChoose()) {
        return;
    }
    DesktopWorkspaceEditScope::markValueChanged(this, m_controller->paymentMethod(),
                                                std::optional<DesktopCostPaymentMethod>(method));
    QCoro::Task<void> run = showFormErrorAfter(m_controller->selectPaymentMethod(method));
    Q_UNUSED(run);
}

void DesktopProjectCostEntryPage::openSuppliers()
{
    QCoro::Task<void> run = runSuppliers();
    Q_UNUSED(run);
}

QCoro::Task<void> DesktopProjectCostEntryPage::runSuppliers()
{
    QPointer<DesktopProjectCostEntryPage> self(this);
    QPointer<DesktopProjectCostEntryController> controller = m_controller;
    if (!controller) {
        co_return;
    }
    if (controller->suppliers().isEmpty()) {
        co_await controller->loadSuppliers();
    }
    if (!self || !controller) {
        co_return;
    }
    openMenu(m_supplier,
             menuItems(
                 controller->suppliers(), menuKeyOf(controller->selectedSupplier()),
                 QStringLiteral("desktop-cost-entry-supplier-option-"), &supplierMenuLabel,
                 [this](const DesktopCostEntrySupplierOption &option) { chooseSupplier(option); }, 280),
             QStringLiteral("暂无可用供应商"));
}

void DesktopProjectCostEntryPage::chooseSupplier(const DesktopCostEntrySupplierOption &option)
{
    if (!canChoose()) {
        return;
    }
    DesktopWorkspaceEditScope::markValueChanged(
        this, menuKeyOf(m_controller->selectedSupplier()).value_or(QString()), option.id);
    m_controller->selectSupplier(option);
}

void DesktopProjectCostEntryPage::openPeers()
{
    QCoro::Task<void> run = runPeers();
    Q_UNUSED(run);
}

QCoro::Task<void> DesktopProjectCostEntryPage::runPeers()
{
    QPointer<DesktopProjectCostEntryPage> self(this);
    QPointer<DesktopProjectCostEntryController> controller = m_controller;
    if (!controller) {
        co_return;
    }
    co_await controller->loadPeers();
    if (!self || !controller) {
        co_return;
    }
    openMenu(m_peer,
             menuItems(
                 controller->peers(), menuKeyOf(controller->selectedPeer()),
                 QStringLiteral("desktop-cost-entry-peer-option-"),
                 [](const CostEntryPeerOption &option) { return option.customerShortName; },
                 [this](const CostEntryPeerOption &option) { choosePeer(option); }),
             QStringLiteral("暂无可用同行公司"));
}

void DesktopProjectCostEntryPage::choosePeer(const CostEntryPeerOption &option)
{
    if (!canChoose()) {
        return;
    }
    DesktopWorkspaceEditScope::markChanged(this);
    m_controller->selectPeer(option);
}

QCoro::Task<void> DesktopProjectCostEntryPage::runDatePicker()
{
    QPointer<DesktopProjectCostEntryPage> self(this);
    QPointer<DesktopProjectCostEntryController> controller = m_controller;
    if (!controller || controller->isSubmitting()) {
        co_return;
    }
    const QDate today = QDate::currentDate();
    const std::optional<QDateTime> current = controller->costDate();
    DesktopDatePickerOptions options;
    options.firstDate = QDate(2000, 1, 1);
    options.lastDate = today;
    options.initialDate = current ? current->date() : today;
    options.anchor = m_dateInput;
    options.helpText = QStringLiteral("选择发生日期");
    std::optional<QDate> picked;
    try {
        picked = co_await showDesktopDatePicker(this, options);
    } catch (...) {
        co_return;
    }
    if (!self || !picked) {
        co_return;
    }
    chooseDate(*picked);
}

void DesktopProjectCostEntryPage::chooseDate(const QDate &date)
{
    if (!canChoose()) {
        return;
    }
    const std::optional<QDateTime> current = m_controller->costDate();
    DesktopWorkspaceEditScope::markValueChanged(
        this, current ? std::optional<QDate>(current->date()) : std::nullopt, std::optional<QDate>(date));
    m_controller->setCostDate(date);
}

void DesktopProjectCostEntryPage::browseAttachments()
{
    QCoro::Task<void> run = runBrowse();
    Q_UNUSED(run);
}

QCoro::Task<void> DesktopProjectCostEntryPage::runBrowse()
{
    QPointer<DesktopProjectCostEntryPage> self(this);
    if (!m_controller || m_controller->isSubmitting() || isUploading()) {
        co_return;
    }
    if (!m_controller->hasAttachmentRoom()) {
        showErrorNotice(DesktopProjectCostEntryController::attachmentLimitMessage());
        co_return;
    }
    QList<DesktopPickedLocalFile> files;
    std::optional<QString> failure;
    try {
        files = co_await m_filePicker.pickFiles();
    } catch (const DesktopFilePickerException &) {
        failure = DesktopFilePickerException::text();
    } catch (...) {
        failure = QStringLiteral("打开系统文件选择器失败，请重试");
    }
    if (!self) {
        co_return;
    }
    if (failure) {
        showErrorNotice(*failure);
        co_return;
    }
    addPickedFiles(files);
}

void DesktopProjectCostEntryPage::addPickedFiles(const QList<DesktopPickedLocalFile> &files)
{
    if (files.isEmpty() || !m_controller || m_controller->isSubmitting() || isUploading()) {
        return;
    }
    DesktopWorkspaceEditScope::markChanged(this);
    const cost_entry_form::DesktopCostEntryAttachmentPick pick = m_controller->withPickedFiles(files);
    m_errorNotice = pick.notice;
    m_successNotice.reset();
    refresh();
    QCoro::Task<void> prepare = prepareAttachments(pick.attachments);
    Q_UNUSED(prepare);
}

void DesktopProjectCostEntryPage::retryAttachments()
{
    if (!m_controller || m_controller->isSubmitting() || isUploading()) {
        return;
    }
    QCoro::Task<void> prepare = prepareAttachments(m_controller->attachments());
    Q_UNUSED(prepare);
}

void DesktopProjectCostEntryPage::removeAttachment(const QString &id)
{
    if (!m_controller || m_controller->isSubmitting() || isUploading()) {
        return;
    }
    m_controller->removeAttachment(id);
}

QCoro::Task<void>
DesktopProjectCostEntryPage::prepareAttachments(QList<DesktopCostEntryAttachment> attachments)
{
    QPointer<DesktopProjectCostEntryPage> self(this);
    QPointer<DesktopProjectCostEntryController> controller = m_controller;
    // Overlapping preparations would upload a file twice or drop each other's rows, so one runs at a
    // time on the tab as in the dialog.
    setUploading(true);
    std::optional<QString> failure;
    try {
        co_await controller->prepareAttachments(std::move(attachments));
    } catch (const DesktopFilePickerException &) {
        failure = DesktopFilePickerException::text();
    } catch (...) {
        failure = AppError::messageOf(std::current_exception());
    }
    if (!self) {
        co_return;
    }
    setUploading(false);
    if (failure && !failure->isEmpty()) {
        showErrorNotice(*failure);
    }
}

void DesktopProjectCostEntryPage::requestSubmit()
{
    QCoro::Task<void> submit = runSubmit();
    Q_UNUSED(submit);
}

QCoro::Task<void> DesktopProjectCostEntryPage::runSubmit()
{
    QPointer<DesktopProjectCostEntryPage> self(this);
    QPointer<DesktopProjectCostEntryController> controller = m_controller;
    const std::shared_ptr<DesktopFormResubmission> resubmit = m_options.resubmit;
    if (!controller || isUploading() || controller->isLoading() || controller->errorMessage() ||
        controller->isSubmitting() || (resubmit && resubmit->isBusy())) {
        co_return;
    }
    if (!permitted()) {
        showErrorNotice(noWriteRightText);
        co_return;
    }
    if (QWidget *focused = QApplication::focusWidget(); focused && isAncestorOf(focused)) {
        focused->clearFocus();
    }
    m_errorNotice.reset();
    m_successNotice.reset();
    DesktopWorkspaceEditScope::markBusy(this, true);
    refresh();

    const Mode current = mode();
    bool success = false;
    std::optional<QString> message;
    try {
        if (current == Mode::create) {
            const cost_entry_form::DesktopCostEntrySubmitResult result = co_await controller->submit();
            success = result.success;
            if (!result.message.isEmpty()) {
                message = result.message;
            }
        } else if (current == Mode::edit) {
            success = co_await controller->update();
        } else {
            DesktopFormResubmission::Snapshot snapshot = [controller]() -> Json {
                if (!controller) {
                    throw StateError(QStringLiteral("页面已关闭"));
                }
                return controller->resubmitSnapshot();
            };
            DesktopFormResubmission::SaveStep save = [controller] {
                return saveDesktopFormResubmission<DesktopProjectCostEntryController>(controller);
            };
            success = co_await resubmit->submit(std::move(snapshot), m_options.canSubmit, std::move(save));
            if (!success) {
                message = resubmit->failureMessage();
            }
        }
    } catch (...) {
        message = AppError::messageOf(std::current_exception());
    }
    if (!self) {
        co_return;
    }
    if (success) {
        static const QString created = QStringLiteral("成本录入已提交");
        static const QString updated = QStringLiteral("成本录入已更新");
        static const QString resubmitted = QStringLiteral("成本录入已重新提交");
        m_successNotice = current == Mode::create ? created : current == Mode::edit ? updated : resubmitted;
        m_errorNotice.reset();
    } else {
        m_successNotice.reset();
        if (!message || message->isEmpty()) {
            message = controller ? controller->formErrorMessage() : std::nullopt;
        }
        m_errorNotice = message && !message->isEmpty() ? *message : QStringLiteral("保存失败");
    }
    DesktopWorkspaceEditScope::markBusy(this, false);
    refresh();
    if (success) {
        DesktopWorkspaceEditScope::markSaved(this);
        if (m_options.onSubmitted) {
            m_options.onSubmitted();
        }
    }
}

void DesktopProjectCostEntryPage::requestReload()
{
    if (!m_controller) {
        return;
    }
    m_errorNotice.reset();
    m_successNotice.reset();
    refresh();
    QCoro::Task<void> load = m_controller->initialize(businessId());
    Q_UNUSED(load);
}
