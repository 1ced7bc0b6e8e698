/*
 * Builds the cost entry form as a workspace tab or as a modal dialog and keeps its widgets in step
 * with a controller that holds the entry's data. Construction runs in a fixed order: the
 * controller and attachment list, then the controls and frame, then the bindings, and last the
 * first load. After that, a user's choice goes through a choose method to the controller, and the
 * widgets are refreshed from the controller through m_binding. The text fields are bound straight
 * to the controller's own text objects. Saving and reloading go through requestSubmit() and
 * requestReload(). Loads and choices run as coroutines, so code after a wait first checks that the
 * page still exists.
 */
#include "features/cost_entries/pages/desktop_project_cost_entry_page.h"

#include "core/async/ignoring_failure.h"
#include "core/errors.h"
#include "core/forms/form_text_field.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/filters/desktop_select_filter.h"
#include "kit/forms/desktop_attachment_queue.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_form_field.h"
#include "kit/forms/desktop_form_frame.h"
#include "kit/forms/desktop_form_grid.h"
#include "kit/forms/desktop_form_section.h"
#include "kit/forms/desktop_number_stepper.h"
#include "kit/forms/desktop_readonly_input.h"
#include "kit/forms/desktop_select_menu.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/layout/desktop_section_header.h"
#include "kit/time/desktop_date_input.h"
#include "kit/workspace/desktop_workspace_edit_scope.h"
#include "shell/forms/desktop_form_page_base.h"
#include "shell/forms/desktop_form_resubmission.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>

using namespace cost_entry_form;
using EntryType = cost_entry_form::DesktopCostEntryType;
using Choice = DesktopChoiceBar::Choice;

namespace {

// The refusal requestSubmit() gives when permitted() says no.
const QString noWriteRightText = QStringLiteral("当前无成本录入写入权限");
// The name the list is registered under in m_files. Browsing, adding, retrying and removing must
// pass the same one to reach that list.
const QString attachmentsName = QStringLiteral("attachments");

// The values with their labels, keyed by their number.
template <typename Value>
QList<Choice> choicesOf(const QList<Value> &values, QString (*label)(Value))
{
    QList<Choice> choices;
    for (const Value value : values) {
        // The key is the enum's plain decimal number because the choice handlers turn it back with
        // toInt() and a cast. A value numbered 1 gets the key "1" and comes back as 1.
        choices.append({QString::number(int(value)), label(value)});
    }
    return choices;
}

// What names a menu entry and marks the current one: an option's id, a choice's key.
template <typename Option>
QString keyOf(const Option &option)
{
    return option.id;
}

// A Choice is told apart by its key, so it needs its own version next to the general one that
// reads id.
template <>
QString keyOf<Choice>(const Choice &choice)
{
    return choice.key;
}

// Having nothing selected yields an empty string, so the old and the new selection can be compared
// as two plain strings.
template <typename Value>
QString keyOrEmpty(const std::optional<Value> &value)
{
    return value ? keyOf(*value) : QString();
}

// An empty list stays tappable: the tap says why nothing is offered.
DesktopOptionSelectTexts tappableWhenEmpty(const QString &placeholder)
{
    DesktopOptionSelectTexts texts;
    texts.placeholder = placeholder;
    // Without a text for the empty state, the explanation has to come from the control's
    // setOnEmpty() handler. A select made with these texts therefore needs one; buildControls()
    // sets it each time.
    texts.empty.reset();
    return texts;
}

} // namespace

// m_files and m_layout read m_options in their initialisers, so m_options must be declared before
// both: members are initialised in declaration order, not in the order of this list. The error
// callback given to m_files uses m_frame, which exists only after build(), so it must not run
// before then. m_binding gets a test for a live controller because its readers dereference
// m_controller without checking it.
DesktopProjectCostEntryPage::DesktopProjectCostEntryPage(DesktopProjectCostEntryPageOptions options,
                                                         QWidget *parent)
    : QWidget(parent)
    , m_options(std::move(options))
    , m_files(DesktopFormAttachmentsSpec{
          this,
          DesktopFilePicker(m_options.fileChooser ? *m_options.fileChooser : systemFileChooser()),
          {},
          [this](const std::optional<QString> &error) { m_frame->setErrorNotice(error); },
          {}})
    , m_binding(this, [this] { return m_controller != nullptr; })
    , m_layout(m_options.asDialog)
{
    setObjectName(QStringLiteral("desktop-project-cost-entry-page"));
    // Comes before everything else in the body, since the attachment list, the controls and the
    // bindings are all made from the controller. The ownership flag passed here goes along again
    // in the destructor.
    m_controller = desktopFormPageController(m_options, m_ownsController);
    m_attachments = m_controller->makeAttachmentList(this);
    m_files.add(attachmentsName, m_attachments);
    // Has to follow the attachment list, which the queue control displays, and precede the next
    // steps, which need m_frame and the finished controls.
    build();
    DesktopFormAttachmentWork work;
    work.marksBusy = true;
    showDesktopFormAttachmentWork(this, m_frame, m_attachments, std::move(work));
    bind();
    // Upload progress is the list's own state, and the bindings read it through isUploading().
    // Without this connection the busy state and the queue would not follow the start and end of
    // an upload.
    connect(m_attachments, &ChangeNotifier::changed, this, [this] { m_binding.update(); });
    watchDesktopFormPage(this, m_options, m_controller.data(), [this] { m_binding.update(); });
    // Typing tells only the field, not the controller: a refused rule's notice is weighed again here.
    for (FormTextField *field : {&m_controller->amountController(), &m_controller->payeeController(),
                                 &m_controller->bankNameController(), &m_controller->bankAccountController(),
                                 &m_controller->remarkController()}) {
        connect(field, &ChangeNotifier::changed, this, [this] { m_frame->reviewErrorNotice(); });
    }
    // Brings the widgets to the controller's present state before the load starts. The load's
    // outcome is not awaited here: the frame binding reads isLoading() and errorMessage() instead.
    m_binding.update();
    ignoringFailure(m_controller->initialize(desktopFormBusinessId(m_options)));
}

// Gives the controller up with the same ownership flag it was obtained with, and passes the
// resubmission along so that it can be let go too.
DesktopProjectCostEntryPage::~DesktopProjectCostEntryPage()
{
    releaseDesktopFormPage(this, m_controller, m_ownsController, m_options.resubmit);
}

DesktopProjectCostEntryPage::Mode DesktopProjectCostEntryPage::mode() const
{
    return desktopFormMode(m_options);
}

// The guard in front of each choose method and the date picker. It turns false while a save runs,
// so the entry cannot change under the save, and also once the controller is gone. Loading and
// uploading do not block a choice here.
bool DesktopProjectCostEntryPage::canChoose() const
{
    return m_controller && !m_controller->isSubmitting();
}

// A page given no canSubmit callback is permitted. The callback is asked afresh at each call, so a
// right that is withdrawn while the page is open takes effect.
bool DesktopProjectCostEntryPage::permitted() const
{
    return !m_options.canSubmit || m_options.canSubmit();
}

bool DesktopProjectCostEntryPage::isUploading() const
{
    return m_attachments->isRunning();
}

// Joins three separate sources: the attachment uploads, the controller's save and the
// resubmission. A missing controller or resubmission counts as not busy.
bool DesktopProjectCostEntryPage::isBusy() const
{
    return isUploading() || (m_controller && m_controller->isSubmitting()) ||
           (m_options.resubmit && m_options.resubmit->isBusy());
}

// Static in use: bindChoices() passes its address to choicesOf(). Any value other than
// adminPayment reads as a project payment.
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
        // Leaves the switch for the return below it, so every path returns a text. There is no
        // default case, which lets a compiler point out an enum value added later without a label.
        break;
    }
    return QStringLiteral("同行公司");
}

// Makes the controls without placing them; the form builders do that afterwards. The type, method
// and amount controls exist in one of two variants, and the variant not made stays null.
// m_entryTypeField and m_methodField point to the field of whichever variant was made, so the code
// that places or hides it need not ask which layout is in use.
void DesktopProjectCostEntryPage::buildControls()
{
    const bool dialog = m_options.asDialog;
    const QString prefix = QStringLiteral("desktop-cost-entry-");
    const auto choiceLabel = [](const Choice &choice) { return choice.label; };
    if (dialog) {
        m_entryType = m_layout.select<Choice>(
            this, prefix + QStringLiteral("type"), QStringLiteral("录入类型"), true, choiceLabel,
            &keyOf<Choice>, [this](const Choice &choice) { chooseEntryType(EntryType(choice.key.toInt())); },
            tappableWhenEmpty(QStringLiteral("请选择")));
        // The empty fallback means that a tap on the empty menu shows the controller's form error
        // if there is one, and otherwise nothing.
        m_entryType.control->setOnEmpty([this] { showLatestFormError(QString()); });
        m_entryTypeField = m_entryType.field;
        m_method = m_layout.select<Choice>(
            this, prefix + QStringLiteral("method"), QStringLiteral("付款方式"), true, choiceLabel,
            &keyOf<Choice>,
            [this](const Choice &choice) {
                // Undoes the numbering done by choicesOf(), as the other type and method handlers
                // do.
                choosePaymentMethod(DesktopCostPaymentMethod(choice.key.toInt()));
            },
            tappableWhenEmpty(QStringLiteral("请选择")));
        m_method.control->setOnEmpty([this] { showLatestFormError(QString()); });
        m_methodField = m_method.field;
    } else {
        m_entryTypeBar =
            m_layout.choiceBar(prefix + QStringLiteral("type"), QStringLiteral("录入类型"), true,
                               [this](const QString &key) { chooseEntryType(EntryType(key.toInt())); });
        m_entryTypeField = m_entryTypeBar.field;
        m_methodBar = m_layout.choiceBar(
            prefix + QStringLiteral("method"), QStringLiteral("付款方式"), true,
            [this](const QString &key) { choosePaymentMethod(DesktopCostPaymentMethod(key.toInt())); });
        m_methodField = m_methodBar.field;
    }

    m_costType = m_layout.select<DesktopCostEntryTypeOption>(
        this, prefix + QStringLiteral("cost-type"), QStringLiteral("成本类型"), true,
        [](const DesktopCostEntryTypeOption &option) { return option.typeName; },
        &keyOf<DesktopCostEntryTypeOption>,
        [this](const DesktopCostEntryTypeOption &option) { chooseCostType(option); },
        tappableWhenEmpty(QStringLiteral("请选择成本类型")));
    // The fallback appears only when the controller has no form error of its own, so a specific
    // reason wins over this general one.
    m_costType.control->setOnEmpty([this] { showLatestFormError(QStringLiteral("暂无可用成本类型")); });

    DesktopProjectCostEntryController &controller = *m_controller;
    if (dialog) {
        DesktopNumberStepperOptions stepper;
        stepper.subject = QStringLiteral("成本金额");
        stepper.decimals = 2;
        stepper.step = QStringLiteral("1");
        m_amountStepper =
            m_layout.number(prefix + QStringLiteral("amount"), QStringLiteral("成本金额"), true, stepper, {});
        // Both amount variants are bound to the same controller text, so reading and checking the
        // amount does not depend on the layout.
        desktopBindFormText(m_amountStepper.control, controller.amountController());
    } else {
        m_amountInput = m_layout.text(prefix + QStringLiteral("amount"), QStringLiteral("成本金额"),
                                      QStringLiteral("请输入金额"), true, {});
        desktopBindFormText(m_amountInput.control, controller.amountController());
    }
    m_date = m_layout.datePicker(
        prefix + QStringLiteral("date"), QStringLiteral("发生日期"), true,
        [this]() -> std::optional<DesktopDatePickerOptions> {
            // Returning no options refuses the picker while a save is running or after the
            // controller has gone.
            if (!canChoose()) {
                return std::nullopt;
            }
            // Read at each opening rather than once, so a page left open past midnight offers the
            // new day. Today is both the latest date allowed and the starting date when none has
            // been chosen.
            const QDate today = QDate::currentDate();
            const std::optional<QDateTime> current = m_controller->costDate();
            DesktopDatePickerOptions options;
            options.firstDate = QDate(2000, 1, 1);
            options.lastDate = today;
            options.initialDate = current ? current->date() : today;
            options.helpText = QStringLiteral("选择发生日期");
            return options;
        },
        [this](const QDate &date) { chooseDate(date); });

    m_project = m_layout.select<DesktopCostEntryProjectOption>(
        this, prefix + QStringLiteral("project"),
        dialog ? QStringLiteral("关联项目") : QStringLiteral("项目名称"), true,
        [](const DesktopCostEntryProjectOption &option) { return option.menuLabel(); },
        &keyOf<DesktopCostEntryProjectOption>,
        [this](const DesktopCostEntryProjectOption &option) { chooseProject(option); },
        tappableWhenEmpty(QStringLiteral("请选择项目")), !dialog);
    m_project.control->setOnEmpty([this] { showLatestFormError(QStringLiteral("暂无可选项目")); });
    m_project.control->setEntryMinimumWidth(280);
    // The menu entries use menuLabel(), while the chosen project is shown by its name alone.
    m_project.control->setChosenLabel(
        [](const DesktopCostEntryProjectOption &option) { return option.projectName; });
    // The dialog's side labels read the snapshot as plain text.
    m_clientName = m_layout.readonly(prefix + QStringLiteral("client-name"), QStringLiteral("客户名称"),
                                     false, {}, {}, true);
    // Made for both layouts, but only buildDialogForm() places it.
    m_clientPrincipal = m_layout.readonly(prefix + QStringLiteral("client-principal"),
                                          QStringLiteral("客户负责人"), false, {}, {}, true);
    m_projectManager = m_layout.readonly(prefix + QStringLiteral("project-manager"),
                                         QStringLiteral("项目负责人"), false, {}, {}, true);

    // Stands in for the method field when the form policy says isReserveLoan. Its text is fixed
    // and it writes nothing to the controller.
    m_cashOnly = m_layout.readonly(prefix + QStringLiteral("method-cash"), QStringLiteral("付款方式"), true,
                                   paymentMethodLabel(DesktopCostPaymentMethod::cash), {}, true, !dialog);
    m_cashOnly.field->setTip(QStringLiteral("备用金借款固定使用现金"));

    m_peer = m_layout.select<CostEntryPeerOption>(
        this, prefix + QStringLiteral("peer"), QStringLiteral("同行公司"), true,
        [](const CostEntryPeerOption &option) { return option.customerShortName; },
        &keyOf<CostEntryPeerOption>, [this](const CostEntryPeerOption &option) { choosePeer(option); },
        tappableWhenEmpty(QStringLiteral("请选择同行公司")));
    m_peer.control->setOnEmpty([this] { showLatestFormError(QStringLiteral("暂无可用同行公司")); });
    // openPeers() loads the companies first and opens the menu itself afterwards, so the user does
    // not see the list from the time before.
    m_peer.control->setOnOpen([this] { openPeers(); });
    if (dialog) {
        m_supplierDisabled =
            m_layout.picker(prefix + QStringLiteral("supplier-disabled"), QStringLiteral("集采供应商"), false,
                            QStringLiteral("付款方式为供应商挂账时可选"), {});
        m_supplierDisabled.control->setChoiceEnabled(false);
    }
    m_supplier = m_layout.select<DesktopCostEntrySupplierOption>(
        this, prefix + QStringLiteral("supplier"), QStringLiteral("集采供应商"), true,
        [](const DesktopCostEntrySupplierOption &option) { return option.menuLabel(); },
        &keyOf<DesktopCostEntrySupplierOption>,
        [this](const DesktopCostEntrySupplierOption &option) { chooseSupplier(option); },
        tappableWhenEmpty(QStringLiteral("请选择供应商")));
    m_supplier.control->setOnEmpty([this] { showLatestFormError(QStringLiteral("暂无可用供应商")); });
    m_supplier.control->setEntryMinimumWidth(280);
    m_supplier.control->setChosenLabel(
        [](const DesktopCostEntrySupplierOption &option) { return option.partnerName; });
    // Goes through openSuppliers() because the list may still have to be loaded before the menu
    // can open.
    m_supplier.control->setOnOpen([this] { openSuppliers(); });

    // Makes a text input and binds it to the controller's text in one step. More than one line
    // also passes true as the last argument, so the remark gets it and the one-line fields do not.
    // The prefix is captured by reference, so this helper must not be kept beyond buildControls().
    const auto bound = [this, &prefix](const QString &name, const QString &label, const QString &hint,
                                       bool required, FormTextField &text, int lines = 1) {
        Field<DesktopTextInput> made =
            m_layout.text(prefix + name, label, hint, required, {}, lines, lines > 1);
        desktopBindFormText(made.control, text);
        return made;
    };
    m_payee = bound(QStringLiteral("payee"), QStringLiteral("收款人"), QStringLiteral("请输入收款人"), true,
                    controller.payeeController());
    m_bankName = bound(QStringLiteral("bank-name"), QStringLiteral("开户行"), QStringLiteral("请输入开户行"),
                       false, controller.bankNameController());
    m_bankAccount = bound(QStringLiteral("bank-account"), QStringLiteral("银行账号"),
                          QStringLiteral("请输入银行账号"), false, controller.bankAccountController());

    m_queue = m_layout.attachments(
        prefix + QStringLiteral("attachments"), QStringLiteral("附件"), false, m_attachments,
        [this] { browseAttachments(); },
        dialog ? QString() : QStringLiteral("选择后自动上传；最多 5 个文件，单个文件不超过 20MB"));

    m_remark = bound(QStringLiteral("remark"), QStringLiteral("备注"), QStringLiteral("请输入备注信息"),
                     false, controller.remarkController(), dialog ? 2 : 4);
}

// Returns the main column and hands the side column back through the pointer, since the frame
// takes the two separately. Neither gets a parent here.
QWidget *DesktopProjectCostEntryPage::buildTabForm(QWidget **aside)
{
    auto *form = new QWidget;
    form->setObjectName(QStringLiteral("desktop-cost-entry-form"));
    auto *layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_layout.section(QStringLiteral("录入类型"), {m_entryTypeField},
                                       QStringLiteral("先确定成本归属，后续字段按现有规则联动")));
    layout->addWidget(new DesktopFormSectionGap);
    layout->addWidget(m_layout.section(QStringLiteral("成本信息"),
                                       {m_costType.field, m_amountInput.field, m_date.field},
                                       QStringLiteral("成本类型、发生日期与本次录入金额")));
    m_projectSection = new QWidget(form);
    m_projectSection->setObjectName(QStringLiteral("desktop-cost-entry-project-section"));
    auto *projectLayout = new QVBoxLayout(m_projectSection);
    projectLayout->setContentsMargins(0, 0, 0, 0);
    projectLayout->setSpacing(0);
    // The gap sits inside the project section, not beside it, so hiding the section for an
    // administrative payment removes its gap as well. Placed in the outer layout, it would leave
    // two gaps in a row.
    projectLayout->addWidget(new DesktopFormSectionGap);
    projectLayout->addWidget(m_layout.section(QStringLiteral("项目信息"),
                                              {m_project.field, m_clientName.field, m_projectManager.field},
                                              QStringLiteral("项目付款成本需要关联项目并展示既有项目快照")));
    layout->addWidget(m_projectSection);
    layout->addWidget(new DesktopFormSectionGap);
    layout->addWidget(m_layout.section(QStringLiteral("付款信息"),
                                       {m_methodField, m_cashOnly.field, m_peer.field, m_supplier.field,
                                        m_payee.field, m_bankName.field, m_bankAccount.field},
                                       QStringLiteral("付款方式决定当前可编辑的收款与银行字段")));

    auto *side = new QWidget;
    side->setObjectName(QStringLiteral("desktop-cost-entry-aside"));
    auto *sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    sideLayout->addWidget(m_layout.section(QStringLiteral("附件与备注"), {m_queue.field, m_remark.field},
                                           QStringLiteral("支付凭证及补充说明，附件选择后立即上传")));
    // Takes up the spare height, so the section stays at the top of the side column.
    sideLayout->addStretch(1);
    *aside = side;
    return form;
}

QWidget *DesktopProjectCostEntryPage::buildDialogForm()
{
    auto *form = new QWidget;
    form->setObjectName(QStringLiteral("desktop-cost-entry-form"));
    auto *layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    // Spacing takes the place of the tab's gap widgets. A box layout leaves out hidden widgets
    // together with their spacing, so hiding the project section leaves no double gap.
    layout->setSpacing(12);
    auto *typeGrid = new DesktopFormGrid(DesktopFormGridOptions{600, 2, 24, 14});
    typeGrid->addChild(m_entryTypeField);
    layout->addWidget(typeGrid);
    m_projectSection =
        m_layout.section(QStringLiteral("项目基础信息"), {m_project.field, m_clientName.field,
                                                          m_clientPrincipal.field, m_projectManager.field});
    m_projectSection->setObjectName(QStringLiteral("desktop-cost-entry-project-section"));
    layout->addWidget(m_projectSection);
    // The payment fields and the attachments share this one section, because the dialog has no
    // side column.
    layout->addWidget(
        m_layout.section(QStringLiteral("成本信息"),
                         {m_costType.field, m_amountStepper.field, m_date.field, m_methodField,
                          m_cashOnly.field, m_peer.field, m_supplierDisabled.field, m_supplier.field,
                          m_payee.field, m_bankName.field, m_bankAccount.field, m_queue.field}));
    layout->addWidget(m_layout.section(QStringLiteral("备注信息"), {m_remark.field}));
    return form;
}

// The controls must be made first, as the form builders place them and read their field pointers.
// The frame comes last, from the completed spec.
void DesktopProjectCostEntryPage::build()
{
    buildControls();
    DesktopFormFrameSpec spec;
    spec.asDialog = m_options.asDialog;
    spec.names = DesktopFormFrameNames::of(QStringLiteral("desktop-cost-entry"));
    spec.onSubmit = [this] { requestSubmit(); };
    // Looks up the page's callback at the moment of the press; without one, cancelling does
    // nothing.
    spec.onCancel = [this] {
        if (m_options.onCancel) {
            m_options.onCancel();
        }
    };
    if (m_options.asDialog) {
        spec.dialogTitle = QStringLiteral("新增成本录入");
        spec.dialogWidth = 900;
        spec.noticeGap = 0;
        spec.successInDialog = false;
        spec.form = buildDialogForm();
    } else {
        const DesktopFormModeTexts texts = desktopFormModeTexts(mode(), QStringLiteral("成本录入"));
        spec.headerTitle = texts.title;
        spec.headerSubtitle = mode() == Mode::create
                                  ? QStringLiteral("按现有管理端规则填写成本、付款和附件信息。")
                              : mode() == Mode::edit ? QStringLiteral("修改成本录入信息并保存。")
                                                     : QStringLiteral("修改原成本录入后重新提交审批。");
        spec.submitLabel = texts.submitLabel;
        m_refreshButton = new DesktopIconButton(QStringLiteral("refresh"), QStringLiteral("刷新基础数据"));
        m_refreshButton->setObjectName(QStringLiteral("desktop-cost-entry-refresh"));
        m_refreshButton->setOnPressed([this] { requestReload(); });
        m_closeButton = new DesktopIconButton(QStringLiteral("close"), QStringLiteral("关闭成本录入"));
        m_closeButton->setObjectName(QStringLiteral("desktop-cost-entry-close"));
        // Copies the cancel handler, so closing and cancelling do the same thing. This must happen
        // before the spec is moved into the frame below.
        m_closeButton->setOnPressed(spec.onCancel);
        spec.headerActions = {m_refreshButton, m_closeButton};
        spec.stateCoversPage = true;
        spec.tabStateHeight.reset();
        spec.noticeGap = 16;
        spec.columnSpacing = 0;
        // The call also fills in spec.aside, so the side column is ready by the time the frame is
        // made.
        spec.form = buildTabForm(&spec.aside);
    }
    m_frame = makeDesktopFormPageFrame(this, std::move(spec));
}

// Registers readers that m_binding runs on update(), each paired with the control or setter it
// feeds. The small helper lambdas are captured by value because the readers run long after this
// method has returned. Only the visible helper holds a reference to the binding, and it is used
// only within this method.
void DesktopProjectCostEntryPage::bind()
{
    DesktopFormBinding &binding = m_binding;
    // Looks the controller up at each call and does not test it for null. That relies on the
    // live-controller test given to m_binding in the constructor.
    const auto controller = [this]() -> const DesktopProjectCostEntryController & { return *m_controller; };
    const auto submitting = [this] { return m_controller->isSubmitting(); };
    const auto visible = [&binding](QWidget *field, std::function<bool()> shown) {
        if (field) {
            binding.show(field, std::move(shown), [field](bool on) { field->setVisible(on); });
        }
    };
    visible(m_projectSection, [controller] { return controller().entryType() == EntryType::projectPayment; });
    // The parts are, in order, the entries, the current entry, whether a save runs and whether the
    // entries are loading. The other selects must give theirs in the same order.
    binding.value(m_costType.control, [controller, submitting] {
        return std::tuple(controller().costTypes(), controller().selectedCostType(), submitting(),
                          controller().isLoadingCostTypes());
    });
    binding.value(m_date.control, [controller] {
        const std::optional<QDateTime> date = controller().costDate();
        return date ? date->date().toString(QStringLiteral("yyyy-MM-dd")) : QString();
    });
    binding.value(m_project.control, [controller, submitting] {
        return std::tuple(controller().projects(), controller().selectedProject(), submitting(),
                          controller().isLoadingProject());
    });
    const auto chosen = [controller] { return controller().selectedProject(); };
    // With no project selected the snapshot fields read as empty, so values of an earlier project
    // do not linger.
    binding.value(m_clientName.control, [chosen] { return chosen() ? chosen()->clientName : QString(); });
    binding.value(m_clientPrincipal.control,
                  [chosen] { return chosen() ? chosen()->clientPrincipal : QString(); });
    binding.value(m_projectManager.control,
                  [chosen] { return chosen() ? chosen()->projectManagerName : QString(); });
    // The tab shows the snapshot once a project is chosen; the dialog always.
    const bool dialog = m_options.asDialog;
    visible(m_clientName.field, [dialog, chosen] { return dialog || chosen().has_value(); });
    visible(m_projectManager.field, [dialog, chosen] { return dialog || chosen().has_value(); });
    // The tab form never places this field, so it has to stay hidden there.
    visible(m_clientPrincipal.field, [dialog] { return dialog; });

    const auto policy = [controller] { return controller().formPolicy(); };
    const auto method = [controller] { return controller().paymentMethod(); };
    // This and the next line test the same flag in opposite ways, so exactly one of the two method
    // fields is shown.
    visible(m_methodField, [policy] { return !policy().isReserveLoan; });
    visible(m_cashOnly.field, [policy] { return policy().isReserveLoan; });
    bindChoices();
    visible(m_peer.field, [method] { return method() == DesktopCostPaymentMethod::peerCompany; });
    binding.value(m_peer.control, [controller, submitting] {
        return std::tuple(controller().peers(), controller().selectedPeer(), submitting(),
                          controller().isLoadingPeers());
    });
    visible(m_supplierDisabled.field, [method] {
        return method() != DesktopCostPaymentMethod::credit &&
               method() != DesktopCostPaymentMethod::peerCompany;
    });
    visible(m_supplier.field, [method] { return method() == DesktopCostPaymentMethod::credit; });
    binding.value(m_supplier.control, [controller, submitting] {
        return std::tuple(controller().suppliers(), controller().selectedSupplier(), submitting(),
                          controller().isLoadingSuppliers());
    });

    // Applies the whole policy in one go, so the label, hint and editability of these fields
    // cannot come from two different policies. Visibility and editability are separate: the bank
    // fields can be shown and still be read-only.
    binding.show(policy, [this](const cost_entry_form::DesktopCostEntryFormPolicy &shown) {
        m_payee.field->setLabel(shown.payeeLabel);
        m_payee.control->setHint(shown.payeeHint);
        m_payee.control->setReadOnly(!shown.payeeEditable);
        m_bankName.field->setVisible(shown.bankFieldsVisible);
        m_bankAccount.field->setVisible(shown.bankFieldsVisible);
        m_bankName.control->setReadOnly(!shown.bankFieldsEditable);
        m_bankAccount.control->setReadOnly(!shown.bankFieldsEditable);
    });
    // On the tab files may be removed and more picked while an upload runs (they queue behind it);
    // the dialog holds still until it ends.
    binding.show([this, submitting, dialog] { return !submitting() && !(dialog && isUploading()); },
                 [this](bool enabled) { m_queue.control->setQueueEnabled(enabled); });
    if (!dialog) {
        // Both buttons are made only for the tab. requestReload() does not check for a running
        // save itself, so it is this state that holds the refresh button back.
        binding.show(submitting, [this](bool busy) {
            m_refreshButton->setActive(!busy);
            m_closeButton->setActive(!busy);
        });
    }
    // The dialog holds still while files upload too; on the tab the aside's queue waits for them.
    bindDesktopFormFrame(
        binding, m_frame,
        [this, controller, dialog] {
            const bool coordinating = m_options.resubmit && m_options.resubmit->isBusy();
            const bool saving = controller().isSubmitting() || coordinating;
            // While files upload and nothing is being saved, this is true in the dialog and false
            // on the tab. A press on the tab is still held back then, by the ready test in
            // requestSubmit().
            const bool busy = dialog ? isUploading() || saving : saving;
            // The last part differs by layout: the dialog must have finished loading, while the
            // tab must have no resubmission under way.
            const bool usable = controller().canSubmit() && permitted() &&
                                (dialog ? !controller().isLoading() : !coordinating);
            return DesktopFormFrameState{controller().isLoading(), controller().errorMessage(), busy, usable};
        },
        [this] { requestReload(); });
}

// Feeds the type and method controls, which are choice bars on the tab and menus in the dialog.
// The two kinds take different tuples, so each has its own branch.
void DesktopProjectCostEntryPage::bindChoices()
{
    const auto controller = [this]() -> const DesktopProjectCostEntryController & { return *m_controller; };
    const auto entryType = [controller] {
        return Choice{QString::number(int(controller().entryType())),
                      entryTypeLabel(controller().entryType())};
    };
    // Unlike the entry type, the method may be unset, and then no entry is marked as current.
    const auto method = [controller]() -> std::optional<Choice> {
        const std::optional<DesktopCostPaymentMethod> chosen = controller().paymentMethod();
        return chosen ? std::optional(Choice{QString::number(int(*chosen)), paymentMethodLabel(*chosen)})
                      : std::nullopt;
    };
    const QList<Choice> entryTypes =
        choicesOf<EntryType>({EntryType::projectPayment, EntryType::adminPayment}, &entryTypeLabel);
    // The methods are read again at each update because the controller decides which are on offer;
    // the two entry types are fixed and listed once above.
    const auto methods = [controller] {
        return choicesOf(controller().paymentMethods(), &paymentMethodLabel);
    };
    // The entry type is locked while cost types load as well as during a save. The method is
    // locked only during a save.
    const auto usable = [controller] {
        return !controller().isSubmitting() && !controller().isLoadingCostTypes();
    };
    if (m_entryTypeBar.control) {
        // A bar takes its last part as enabled, the reverse of the menus below, which take
        // submitting. Mixing up the two would lock the control exactly when it should be usable.
        m_binding.value(m_entryTypeBar.control, [entryType, entryTypes, usable] {
            return std::tuple(entryTypes, std::optional(entryType().key), usable());
        });
        m_binding.value(m_methodBar.control, [controller, method, methods] {
            const std::optional<Choice> chosen = method();
            return std::tuple(methods(), chosen ? std::optional(chosen->key) : std::nullopt,
                              !controller().isSubmitting());
        });
        // The menus below were not made for the tab and their control pointers are null there.
        return;
    }
    m_binding.value(m_entryType.control, [controller, entryType, entryTypes] {
        return std::tuple(entryTypes, std::optional(entryType()), controller().isSubmitting(),
                          controller().isLoadingCostTypes());
    });
    // The last part is a constant false because the methods have no loading state.
    m_binding.value(m_method.control, [controller, method, methods] {
        return std::tuple(methods(), method(), controller().isSubmitting(), false);
    });
}

// The controller's own error comes before the fallback. If both are empty, nothing is set and a
// notice already on display stays.
void DesktopProjectCostEntryPage::showLatestFormError(const QString &fallback)
{
    const QString text = m_controller ? m_controller->formErrorMessage().value_or(fallback) : fallback;
    if (!text.isEmpty()) {
        m_frame->setErrorNotice(text);
    }
}

// Waits for the controller to finish with a choice, then shows any form error it holds. The page
// may be destroyed during the wait, hence the guarded pointer. If the choice throws, the rest is
// skipped and the failure goes to ignoringFailure() at the call.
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
    // Must come before the controller is changed: afterwards the old and new types would be equal
    // and the edit would go unnoticed.
    DesktopWorkspaceEditScope::markValueChanged(this, m_controller->entryType(), type);
    ignoringFailure(showFormErrorAfter(m_controller->changeEntryType(type)));
}

void DesktopProjectCostEntryPage::openCostTypes()
{
    m_costType.control->openMenu();
}

void DesktopProjectCostEntryPage::chooseCostType(const DesktopCostEntryTypeOption &option)
{
    if (!canChoose()) {
        return;
    }
    // Compares ids rather than whole options, so picking the same cost type again passes two equal
    // values.
    DesktopWorkspaceEditScope::markValueChanged(this, keyOrEmpty(m_controller->selectedCostType()),
                                                option.id);
    m_controller->selectCostType(option);
}

void DesktopProjectCostEntryPage::openProjects()
{
    m_project.control->openMenu();
}

void DesktopProjectCostEntryPage::chooseProject(const DesktopCostEntryProjectOption &option)
{
    if (!canChoose()) {
        return;
    }
    // Marks the edit without comparing, so picking the current project again counts as an edit
    // too.
    DesktopWorkspaceEditScope::markChanged(this);
    ignoringFailure(showFormErrorAfter(m_controller->selectProject(option)));
}

void DesktopProjectCostEntryPage::choosePaymentMethod(DesktopCostPaymentMethod method)
{
    if (!canChoose()) {
        return;
    }
    // The new method is wrapped in an optional to match the type of the old one, which may be
    // unset. A first choice of cash is therefore compared with no value.
    DesktopWorkspaceEditScope::markValueChanged(this, m_controller->paymentMethod(),
                                                std::optional<DesktopCostPaymentMethod>(method));
    ignoringFailure(showFormErrorAfter(m_controller->selectPaymentMethod(method)));
}

void DesktopProjectCostEntryPage::openSuppliers()
{
    // The suppliers are read once, when first asked for.
    if (m_controller && m_controller->suppliers().isEmpty()) {
        // The test is an empty list, so a load that leaves it empty is tried again at the next
        // opening.
        ignoringFailure(openAfter(m_controller->loadSuppliers(), m_supplier.control));
    } else {
        m_supplier.control->openMenu();
    }
}

// Opens a menu once its entries have loaded. If the load throws, the menu stays closed.
QCoro::Task<void> DesktopProjectCostEntryPage::openAfter(QCoro::Task<void> load,
                                                         DesktopOptionSelectView *select)
{
    QPointer<DesktopProjectCostEntryPage> self(this);
    co_await std::move(load);
    // The page is tested first, because m_controller is its member and cannot be read once the
    // page is gone. The select belongs to the page too, so this test also covers it.
    if (self && m_controller) {
        // Hands the loaded entries to the select before it opens; otherwise the menu could open
        // with the old list.
        m_binding.update();
        select->openMenu();
    }
}

void DesktopProjectCostEntryPage::chooseSupplier(const DesktopCostEntrySupplierOption &option)
{
    if (!canChoose()) {
        return;
    }
    DesktopWorkspaceEditScope::markValueChanged(this, keyOrEmpty(m_controller->selectedSupplier()),
                                                option.id);
    m_controller->selectSupplier(option);
}

void DesktopProjectCostEntryPage::openPeers()
{
    // The peer companies are read again at each opening.
    if (m_controller) {
        // If this load fails, the menu does not open at all, even when companies from an earlier
        // load are still held.
        ignoringFailure(openAfter(m_controller->loadPeers(), m_peer.control));
    }
}

void DesktopProjectCostEntryPage::choosePeer(const CostEntryPeerOption &option)
{
    if (!canChoose()) {
        return;
    }
    DesktopWorkspaceEditScope::markChanged(this);
    m_controller->selectPeer(option);
}

void DesktopProjectCostEntryPage::chooseDate(const QDate &date)
{
    if (!canChoose()) {
        return;
    }
    const std::optional<QDateTime> current = m_controller->costDate();
    // Only the calendar days are compared. If the current value is 3 May at 14:20 and 3 May is
    // picked again, the two are equal.
    DesktopWorkspaceEditScope::markValueChanged(
        this, current ? std::optional<QDate>(current->date()) : std::nullopt, std::optional<QDate>(date));
    m_controller->setCostDate(date);
}

void DesktopProjectCostEntryPage::browseAttachments()
{
    ignoringFailure(m_files.browse(attachmentsName));
}

// Takes files that have already been picked, so no file chooser opens; from there they join the
// same list as browsed ones.
void DesktopProjectCostEntryPage::addPickedFiles(const QList<DesktopPickedLocalFile> &files)
{
    m_files.addFiles(attachmentsName, files);
}

void DesktopProjectCostEntryPage::retryAttachments()
{
    m_files.retry(attachmentsName);
}

void DesktopProjectCostEntryPage::removeAttachment(const QString &id)
{
    m_files.remove(attachmentsName, id);
}

// Fills in the page's part of the shared submit sequence: whether a press counts, why it may be
// refused, how to save, and how long a failure notice stays. The mode is read once here, so the
// save uses the mode in force at the press.
void DesktopProjectCostEntryPage::requestSubmit()
{
    const Mode current = mode();
    DesktopFormSubmit submit =
        desktopFormSubmitOf(this, m_frame, m_binding, m_options, QStringLiteral("成本录入"));
    // Stops a press while anything is still in motion or the form has failed to load. Uploads
    // count in both layouts, so an entry is not saved before its files have arrived.
    submit.ready = [this] {
        DesktopProjectCostEntryController *controller = m_controller;
        return controller && !isUploading() && !controller->isLoading() && !controller->errorMessage() &&
               !controller->isSubmitting() && !(m_options.resubmit && m_options.resubmit->isBusy());
    };
    // The controller checks the entry as it saves and keeps the failing rule as its form error.
    submit.refusal = [this]() -> std::optional<QString> {
        return permitted() ? std::nullopt : std::optional(noWriteRightText);
    };
    // The rule the save is about to refuse, if any: its notice goes once the form no longer breaks it,
    // while what the service refused stays until the next press.
    auto refusedRule = std::make_shared<std::optional<QString>>();
    // Shares the rule with the save below through a shared pointer, since both run after this
    // method has returned. With no rule recorded, the failure came from the service and stands.
    // Suppose rule A was recorded and the user mends it but now breaks rule B: the check returns
    // B, which differs from A, and the notice goes.
    submit.failureStands = [this, refusedRule] {
        if (!*refusedRule) {
            return true;
        }
        DesktopProjectCostEntryController *controller = m_controller;
        return controller && controller->delegate() && controller->delegate()->validate() == *refusedRule;
    };
    submit.save = [this, current, refusedRule] {
        // A guarded copy, because the snapshot function below keeps it and may be called after the
        // controller is gone. The rule is recorded before the save starts, from the same values
        // the save is about to check.
        QPointer<DesktopProjectCostEntryController> controller = m_controller;
        *refusedRule =
            controller && controller->delegate() ? controller->delegate()->validate() : std::nullopt;
        // A function rather than a ready value, so the data is read from the controller when asked
        // for. It throws if the controller no longer exists, since there is then nothing to send.
        DesktopFormResubmission::Snapshot snapshot = [controller]() -> Json {
            if (!controller) {
                throw StateError(QStringLiteral("页面已关闭"));
            }
            return controller->resubmitSnapshot();
        };
        return runDesktopFormSave(current, controller, m_options.resubmit, m_options.canSubmit,
                                  std::move(snapshot));
    };
    // Reads the failure the controller kept from the save, which includes a rule it refused.
    submit.keptFailure = [this] { return m_controller ? m_controller->formErrorMessage() : std::nullopt; };
    ignoringFailure(submitDesktopFormPage(this, std::move(submit)));
}

// Serves both the refresh button and the frame's reload action, and loads for the same business id
// as the constructor did.
void DesktopProjectCostEntryPage::requestReload()
{
    if (!m_controller) {
        return;
    }
    // Clears both notices first, so a message about the earlier state does not stand over the
    // reloaded form.
    m_frame->setNotices(std::nullopt, std::nullopt);
    m_binding.update();
    ignoringFailure(m_controller->initialize(desktopFormBusinessId(m_options)));
}
