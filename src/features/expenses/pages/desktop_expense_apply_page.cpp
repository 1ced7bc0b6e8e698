/*
 * Runs the expense application form, as a workspace tab or in a dialog, for a new application or
 * for a stored one that is edited or resubmitted. The constructor builds the controls, binds them
 * to the page's members and only then starts loading. Typed text and choices are kept in members,
 * and m_binding.update() carries these and the controller's state back to the controls, so a
 * handler that changes a displayed value has to call it. Submitting runs from requestSubmit
 * through the right and validation() to save(), which builds the draft from those same members.
 * Coroutines that use the page after a wait hold a QPointer to it, since it may be destroyed
 * meanwhile.
 */
#include "features/expenses/pages/desktop_expense_apply_page.h"

#include "core/async/ignoring_failure.h"
#include "core/dict/invoice_status_vocabulary.h"
#include "core/errors.h"
#include "core/forms/attachment_list_model.h"
#include "features/expenses/pages/expense_project_picker.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/filters/desktop_select_filter.h"
#include "kit/forms/desktop_attachment_queue.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_form_field.h"
#include "kit/forms/desktop_form_section.h"
#include "kit/forms/desktop_readonly_input.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/select/desktop_option_select.h"
#include "kit/workspace/desktop_workspace_edit_scope.h"
#include "shell/forms/desktop_form_page_base.h"
#include "shell/forms/desktop_form_page_dialog.h"
#include "shell/forms/desktop_form_resubmission.h"

#include <QtWidgets/QVBoxLayout>

namespace {

using Option = DesktopExpenseApplyPage::Option;
using Check = ExpenseApplyField;

const QString subject = QStringLiteral("报销申请");
const QString &notRequired = InvoiceStatusVocabulary::notRequired;
const QString pickHint = QStringLiteral("请选择");
// The key under which the constructor registers the file list with m_attachmentPart. Browsing,
// adding, retrying and removing must pass this same key to reach that list.
const QString attachmentsName = QStringLiteral("attachments");

QString optionLabel(const Option &option)
{
    return option.label;
}

QString optionKey(const Option &option)
{
    return option.value;
}

// The first option of the stored code, else the code as its own option, else none.
std::optional<Option> optionOfStored(const QList<Option> &options, const std::optional<Option> &stored)
{
    if (!stored) {
        return std::nullopt;
    }
    // Only the code is compared, so a match takes the label of the current list even when the
    // stored label differs.
    for (const Option &option : options) {
        if (option.value == stored->value) {
            return option;
        }
    }
    // A code that the list no longer offers stays chosen under its stored label, so opening and
    // saving a record does not drop it. A code of spaces only counts as no choice.
    return stored->value.trimmed().isEmpty() ? std::nullopt : stored;
}

// An empty list shows the placeholder with the select inactive.
DesktopOptionSelectTexts inactiveWhenEmpty()
{
    DesktopOptionSelectTexts texts;
    texts.placeholder = pickHint;
    texts.empty = pickHint;
    return texts;
}

// No choice reads as an empty string, which lets the callers compare codes without testing the
// optional first.
QString chosenValue(const std::optional<Option> &option)
{
    return option ? option->value : QString();
}

} // namespace

// The statuses come from the fixed vocabulary rather than from the controller, so they are there
// before any load has finished. The list is built anew on each call.
QList<Option> DesktopExpenseApplyPage::invoiceStatuses()
{
    QList<Option> options;
    for (const InvoiceStatusDescriptor &status : InvoiceStatusVocabulary::statuses()) {
        options.append({status.code, status.label});
    }
    return options;
}

// attachmentSpec() and m_layout read m_options while the members are being initialised, so
// m_options has to be declared before both. The binding is given a test for a live controller
// because several of its readers dereference m_controller.
DesktopExpenseApplyPage::DesktopExpenseApplyPage(DesktopExpenseApplyPageOptions options, QWidget *parent)
    : QWidget(parent)
    , m_options(std::move(options))
    , m_attachmentPart(attachmentSpec())
    , m_binding(this, [this] { return m_controller != nullptr; })
    , m_layout(m_options.asDialog)
{
    setObjectName(QStringLiteral("desktop-expense-apply-page"));
    m_controller = desktopFormPageController(m_options, m_ownsController);
    // The list must exist before build(), which hands it to the attachment field, and before
    // bind(), whose readers ask it whether an upload runs.
    m_attachments = m_controller->makeAttachmentList(this);
    m_attachmentPart.add(attachmentsName, m_attachments);
    build();
    DesktopFormAttachmentWork work;
    work.marksChanged = true;
    work.marksBusy = true;
    // Needs the frame that build() has just made, so it cannot move above that call.
    showDesktopFormAttachmentWork(this, m_frame, m_attachments, std::move(work));
    bind();
    connect(m_attachments, &ChangeNotifier::changed, this, [this] { m_binding.update(); });
    watchDesktopFormPage(this, m_options, m_controller.data(), [this] { m_binding.update(); });
    m_binding.update();
    // Comes last because a QCoro task runs at once up to its first suspension: by then the frame,
    // the bindings and the list have to be in place.
    ignoringFailure(open());
}

DesktopExpenseApplyPage::~DesktopExpenseApplyPage()
{
    // m_ownsController was filled in when the constructor obtained the controller; it is handed
    // back here so that the release can tell an own controller from a borrowed one.
    releaseDesktopFormPage(this, m_controller, m_ownsController, m_options.resubmit);
}

DesktopExpenseApplyPage::Mode DesktopExpenseApplyPage::mode() const
{
    return desktopFormMode(m_options);
}

bool DesktopExpenseApplyPage::permitted() const
{
    return desktopFormPermitted(m_options);
}

bool DesktopExpenseApplyPage::isSaving() const
{
    return desktopFormSaving(m_options, m_controller);
}

// Wider than isSaving(): a running attachment list counts too. The field handlers test isSaving()
// alone, so the other fields can still be filled in during an upload.
bool DesktopExpenseApplyPage::isBusy() const
{
    return isSaving() || m_attachments->isRunning();
}

bool DesktopExpenseApplyPage::invoiceRequired() const
{
    return m_controller && m_controller->invoiceFieldsRequired();
}

// Only the notRequired code means there is no invoice. As long as that code is not empty, an
// unchosen status counts as having one, so the type and tax rate fields show from the start.
bool DesktopExpenseApplyPage::hasInvoice() const
{
    return chosenValue(m_invoiceStatus) != notRequired;
}

QString DesktopExpenseApplyPage::reimbursee() const
{
    // The name stored with a loaded record wins over the controller's, so editing keeps the
    // reimbursee the record was made for. In a new application the stored name is empty and the
    // controller supplies it.
    if (!m_storedReimbursee.isEmpty()) {
        return m_storedReimbursee;
    }
    return m_controller ? m_controller->reimbursementUserName() : QString();
}

std::optional<Decimal> DesktopExpenseApplyPage::actualExpense() const
{
    // Reads the raw text with the same rule as the input field and validation(), so the three
    // agree on what is a valid amount.
    return NumberRule::read(m_actualExpense, DesktopExpenseApplyController::actualExpenseRule()).value;
}

QString DesktopExpenseApplyPage::reimbursementAmountText() const
{
    const std::optional<Decimal> actual = actualExpense();
    // Without a project or a readable expense the amount stays blank instead of showing a figure
    // that rests on missing input. The controller may also return none, which is blank as well.
    if (!m_controller || !m_project || !actual) {
        return QString();
    }
    const std::optional<Decimal> amount = m_controller->reimbursementAmountFor(*actual);
    return amount ? amount->toFixed2() : QString();
}

ExpenseApplyValidation DesktopExpenseApplyPage::validation() const
{
    ExpenseApplyValidation checks;
    const auto put = [&checks](Check field, const QString &message) {
        // The first message of a field stands. The checks' put() returns the changed set, so its
        // result has to be assigned back.
        if (!checks.messageOf(field)) {
            checks = checks.put(field, message);
        }
    };
    if (!m_project) {
        put(Check::project, QStringLiteral("请选择项目名称"));
    }
    if (const NumberRule::Reading actual =
            NumberRule::read(m_actualExpense, DesktopExpenseApplyController::actualExpenseRule());
        !actual.ok()) {
        put(Check::actualExpense, actual.message);
    }
    if (reimbursee().trimmed().isEmpty()) {
        put(Check::reimbursee, QStringLiteral("报销人信息加载失败，请稍后重试"));
    }
    if (m_controller) {
        // Tested before the unresolved case, because a query still under way has no result yet and
        // would otherwise be reported as one that was never made.
        if (m_controller->isLoadingLoan()) {
            put(Check::loan, QStringLiteral("借款金额正在查询，请稍后提交"));
        } else if (m_controller->loanError() || !m_controller->loanResolved()) {
            put(Check::loan, QStringLiteral("请先查询借款金额"));
        }
    }
    // The three invoice checks apply only when the controller requires them. With no status
    // chosen, status, type and rate are all reported; once the status is notRequired, hasInvoice()
    // is false and none of them is.
    if (invoiceRequired()) {
        if (!m_invoiceStatus) {
            put(Check::invoiceStatus, QStringLiteral("请选择发票情况"));
        }
        if (hasInvoice() && !m_invoiceType) {
            put(Check::invoiceType, QStringLiteral("请选择发票类型"));
        }
        if (hasInvoice() && !m_taxRate) {
            put(Check::taxRate, QStringLiteral("请选择税点"));
        }
    }
    // A file that has not finished uploading blocks the submit, although attachments as such are
    // optional.
    if (const std::optional<QString> waiting =
            attachmentsNotUploadedReason(uploadsOf(m_attachments->rows()))) {
        put(Check::attachments, *waiting);
    }
    return checks;
}

// Creates the controls and stores them in the members that bind() reads later. No values are set
// here; they arrive with the first binding update.
QWidget *DesktopExpenseApplyPage::buildForm()
{
    const QString prefix = QStringLiteral("expense-");
    m_projectPicker = m_layout.picker(
        prefix + QStringLiteral("project"), QStringLiteral("项目名称"), true, pickHint,
        [this] { openProjectPicker(); }, true);
    m_clientName = m_layout.readonly(prefix + QStringLiteral("client-name"), QStringLiteral("客户名称"),
                                     false, {}, {}, true);
    m_clientPrincipal = m_layout.readonly(prefix + QStringLiteral("client-principal"),
                                          QStringLiteral("客户负责人"), false, {}, {}, true);
    m_projectManager = m_layout.readonly(prefix + QStringLiteral("project-manager"),
                                         QStringLiteral("项目负责人"), false, {}, {}, true);
    m_reimbursee = m_layout.readonly(prefix + QStringLiteral("reimbursee"), QStringLiteral("报销人"), true,
                                     {}, QStringLiteral("加载中..."));
    m_loan = m_layout.readonly(prefix + QStringLiteral("loan"), QStringLiteral("借款金额"), false, {},
                               QStringLiteral("选择项目后带出"));
    m_actualInput = m_layout.amount(
        prefix + QStringLiteral("actual"), QStringLiteral("实际支出"), QStringLiteral("请输入实际支出"), true,
        [this](const QString &text) {
            // The text is kept as typed, even while it is no valid number, so that the binding
            // does not rewrite it. The update then recalculates the reimbursement amount.
            m_actualExpense = text;
            m_binding.update();
        },
        DesktopExpenseApplyController::actualExpenseRule());
    m_amount = m_layout.readonly(prefix + QStringLiteral("amount"), QStringLiteral("报销金额"), false);
    m_statusSelect = m_layout.select<Option>(
        this, prefix + QStringLiteral("invoice-status"), QStringLiteral("发票情况"), true, &optionLabel,
        &optionKey, [this](const Option &option) { chooseInvoiceStatus(option); }, inactiveWhenEmpty());
    m_typeSelect = m_layout.select<Option>(
        this, prefix + QStringLiteral("invoice-type"), QStringLiteral("发票类型"), true, &optionLabel,
        &optionKey, [this](const Option &option) { chooseInvoiceType(option); }, inactiveWhenEmpty());
    m_taxSelect = m_layout.select<Option>(
        this, prefix + QStringLiteral("tax-rate"), QStringLiteral("税点"), true, &optionLabel, &optionKey,
        [this](const Option &option) { chooseTaxRate(option); }, inactiveWhenEmpty());
    m_queue = m_layout.attachments(
        prefix + QStringLiteral("attachments"), QStringLiteral("附件"), false, m_attachments,
        [this] { browseAttachments(); },
        QStringLiteral("可选；选择后自动上传，最多 5 个，单个文件不超过 20MB"));
    m_queue.control->setOnRemove(
        [this](const DesktopAttachmentItem &item) { removeAttachment(item.id.toString()); });
    m_queue.control->setOnRetry(
        [this](const DesktopAttachmentItem &item) { retryAttachment(item.id.toString()); });
    m_remarkInput = m_layout.text(
        prefix + QStringLiteral("remark"), QStringLiteral("备注"), QStringLiteral("请输入备注"), false,
        [this](const QString &text) { m_remark = text; }, 2, true);

    auto *project =
        m_layout.section(QStringLiteral("项目基础信息"), {m_projectPicker.field, m_clientName.field,
                                                          m_clientPrincipal.field, m_projectManager.field});
    project->setObjectName(QStringLiteral("expense-section-project"));
    auto *money = m_layout.section(QStringLiteral("报销信息"),
                                   {m_reimbursee.field, m_loan.field, m_actualInput.field, m_amount.field,
                                    m_statusSelect.field, m_typeSelect.field, m_taxSelect.field});
    money->setObjectName(QStringLiteral("expense-section-money"));
    auto *files = m_layout.section(QStringLiteral("附件与备注"), {m_queue.field, m_remarkInput.field});
    files->setObjectName(QStringLiteral("expense-section-files"));
    // The sections stand 12 apart in the dialog and 16 apart in the tab.
    return DesktopFormLayout::column(QStringLiteral("expense-apply-fields"), {project, money, files},
                                     m_options.asDialog ? 12 : 16);
}

void DesktopExpenseApplyPage::build()
{
    DesktopFormFrameSpec spec;
    spec.asDialog = m_options.asDialog;
    spec.names = DesktopFormFrameNames::of(QStringLiteral("expense-apply"));
    spec.onSubmit = [this] { requestSubmit(); };
    spec.onCancel = desktopFormCancel(m_options);
    // Fills the control members as a side effect, so build() has to run before bind().
    spec.form = buildForm();
    if (m_options.asDialog) {
        spec.dialogTitle = QStringLiteral("新增报销申请");
        spec.dialogWidth = 920;
        spec.confirmFirst = true;
        spec.noticeGap = 8;
        spec.successInDialog = false;
    } else {
        DesktopFormTabTexts texts;
        texts.subject = subject;
        texts.createTitle = QStringLiteral("新增报销申请");
        texts.createSubtitle = QStringLiteral("选择项目，填写实际支出与发票情况，附上凭证后提交审批。");
        texts.editSubtitle = QStringLiteral("修改报销申请信息并保存。");
        texts.resubmitSubtitle = QStringLiteral("修改退回的报销申请后重新提交审批。");
        // The mode decides which of the titles and subtitles set above is used, so all of them are
        // filled in first.
        applyDesktopFormTabTexts(spec, mode(), texts);
        spec.maxEditorWidth = 888;
        spec.noticeGap = 16;
        // Made only for the tab; in the dialog the member stays null, and bind() tests it before
        // binding.
        m_closeButton = new DesktopIconButton(QStringLiteral("close"), QStringLiteral("关闭费用报销"));
        m_closeButton->setObjectName(QStringLiteral("expense-apply-close"));
        m_closeButton->setOnPressed(spec.onCancel);
        spec.headerActions = {m_closeButton};
    }
    // The spec is moved away here, so the callbacks, including the copy of onCancel for the close
    // button, must be set before this line.
    m_frame = makeDesktopFormPageFrame(this, std::move(spec));
}

void DesktopExpenseApplyPage::bind()
{
    DesktopFormBinding &binding = m_binding;
    const auto controller = [this]() -> const DesktopExpenseApplyController & { return *m_controller; };
    const auto saving = [this] { return isSaving(); };
    // Fixed once at binding time, while the other values are read anew at each update.
    const bool editing = mode() != Mode::create;
    bindDesktopFormFrame(
        binding, m_frame,
        [this, controller, editing] {
            // Loading lasts until open() has ended, while the projects load, and in an edit until
            // there is a draft or an error. If the record fails after opening, the draft is
            // missing but the error is set: loading is false, the error goes to the frame, and
            // usable stays false.
            const bool loading = !m_opened || controller().isLoadingProjects() ||
                                 (editing && !m_editDraft && !m_record.error());
            const bool busy = isSaving();
            const bool usable = permitted() && !(m_options.resubmit && m_options.resubmit->isBusy()) &&
                                (!editing || m_editDraft.has_value());
            return DesktopFormFrameState{loading, m_record.error(), busy, usable};
        },
        [this] { retryEditLoad(); });
    binding.value(m_projectPicker.control, [this] { return m_project ? m_project->projectName : QString(); });
    // Makes one reader per text field of the project. The member pointer is captured by value, and
    // m_project is looked up at each read, so a later choice is picked up.
    const auto projectText = [this](QString Project::*member) {
        return [this, member] { return m_project ? (*m_project).*member : QString(); };
    };
    binding.value(m_clientName.control, projectText(&Project::clientName));
    binding.value(m_clientPrincipal.control, projectText(&Project::clientPrincipal));
    binding.value(m_projectManager.control, projectText(&Project::projectManagerName));
    for (QWidget *field :
         {static_cast<QWidget *>(m_clientName.field), static_cast<QWidget *>(m_clientPrincipal.field),
          static_cast<QWidget *>(m_projectManager.field)}) {
        binding.show(
            field, [this] { return m_project.has_value(); },
            [field](bool shown) { field->setVisible(shown); });
    }
    binding.value(m_reimbursee.control, [this] { return reimbursee(); });
    // The amount and the loading flag are watched as one pair, so a query that starts or ends with
    // no amount still changes the placeholder.
    binding.show(
        [controller] {
            const std::optional<Decimal> &loan = controller().loanAmount();
            return std::pair(loan ? loan->toFixed2() : QString(), controller().isLoadingLoan());
        },
        [this](const std::pair<QString, bool> &shown) {
            m_loan.control->setPlaceholder(shown.second ? QStringLiteral("查询中...")
                                                        : QStringLiteral("选择项目后带出"));
            m_loan.control->setValue(shown.first);
        });
    binding.value(m_actualInput.control, [this] { return m_actualExpense; });
    binding.value(m_amount.control, [this] { return reimbursementAmountText(); });
    binding.value(m_statusSelect.control,
                  [this, saving] { return std::tuple(invoiceStatuses(), m_invoiceStatus, saving(), false); });
    // The options are part of the watched value, because the types load after the page is bound
    // and the select has to follow when they arrive.
    binding.value(m_typeSelect.control, [this, controller, saving] {
        return std::tuple(controller().invoiceTypes(), m_invoiceType, saving(), false);
    });
    binding.value(m_taxSelect.control, [this, controller, saving] {
        return std::tuple(controller().taxRates(), m_taxRate, saving(), false);
    });
    binding.show([this] { return hasInvoice(); },
                 [this](bool shown) {
                     m_typeSelect.field->setVisible(shown);
                     m_taxSelect.field->setVisible(shown);
                 });
    // Required and visible are separate: when the invoice fields are not required, type and rate
    // can still be shown and filled in, but validation() does not ask for them.
    binding.show([this] { return invoiceRequired(); },
                 [this](bool required) {
                     m_statusSelect.field->setRequired(required);
                     m_typeSelect.field->setRequired(required);
                     m_taxSelect.field->setRequired(required);
                 });
    binding.value(m_remarkInput.control, [this] { return m_remark; });
    // Files may be removed and more picked while an upload runs: they queue behind it.
    binding.show([saving] { return !saving(); },
                 [this](bool enabled) { m_queue.control->setQueueEnabled(enabled); });
    // Stricter than the queue above: the project is also locked while files upload.
    binding.show([this, saving] { return !saving() && !m_attachments->isRunning(); },
                 [this](bool enabled) { m_projectPicker.control->setChoiceEnabled(enabled); });
    if (m_closeButton) {
        binding.show([this] { return !(m_options.resubmit && m_options.resubmit->isBusy()); },
                     [this](bool active) { m_closeButton->setActive(active); });
    }
}

QCoro::Task<void> DesktopExpenseApplyPage::open()
{
    QPointer<DesktopExpenseApplyPage> self(this);
    QPointer<DesktopExpenseApplyController> controller = m_controller;
    if (!controller) {
        co_return;
    }
    // The four start together; none fails.
    QCoro::Task<void> projects = controller->loadProjects();
    QCoro::Task<void> types = controller->loadInvoiceTypes();
    QCoro::Task<void> rates = controller->loadTaxRates();
    QCoro::Task<void> profile = controller->loadUserProfile();
    // All four already run, so awaiting them one after another takes only as long as the slowest.
    co_await std::move(projects);
    co_await std::move(types);
    co_await std::move(rates);
    co_await std::move(profile);
    if (!self) {
        co_return;
    }
    if (mode() != Mode::create) {
        // The record comes after the lists because applyRecord() looks up its stored type and tax
        // rate in them; with the lists still empty, the stored options would be taken as they are.
        co_await loadRecord();
        if (!self) {
            co_return;
        }
    }
    // Set last, as it ends the loading state and lets requestSubmit() proceed.
    m_opened = true;
    m_binding.update();
}

void DesktopExpenseApplyPage::retryEditLoad()
{
    // A second load is not started while one is running.
    if (mode() != Mode::create && !m_record.isLoading()) {
        ignoringFailure(loadRecord());
    }
}

QCoro::Task<void> DesktopExpenseApplyPage::loadRecord()
{
    QPointer<DesktopExpenseApplyPage> self(this);
    // Dropping the old draft first puts the form back into loading and makes a submit impossible
    // until the new record has been applied.
    m_editDraft.reset();
    QCoro::Task<bool> loading =
        loadDesktopFormRecord(this, m_record, m_controller, desktopFormBusinessId(m_options));
    // The load has already begun at this point, so this update shows the loading state before the
    // wait.
    m_binding.update();
    const bool kept = co_await std::move(loading);
    if (!self) {
        co_return;
    }
    // When the load reports false or brings no value, the fields keep what they held.
    if (kept && m_record.value()) {
        applyRecord(*m_record.value());
    }
    m_binding.update();
}

void DesktopExpenseApplyPage::applyRecord(const DesktopExpenseApplyEditData &data)
{
    m_editDraft = data.draft;
    m_project = data.project;
    m_storedReimbursee = data.reimbursementUserName;
    // An amount that read as none starts empty, and its check asks for it.
    m_actualExpense = data.actualExpense ? data.actualExpense->toFixed2() : QString();
    m_invoiceStatus = optionOfStored(invoiceStatuses(), data.invoiceStatus);
    m_invoiceType = optionOfStored(m_controller->invoiceTypes(), data.invoiceType);
    m_taxRate = optionOfStored(m_controller->taxRates(), data.taxRate);
    m_remark = data.remark;
    m_attachments->setRows(data.attachments);
    // A loan that read as none stays unresolved: choosing the project again loads it.
    if (data.draft.body.loanAmount) {
        // Resolves the loan from the record without a query, so an unchanged edit can be submitted
        // without choosing the project again.
        m_controller->setLoanAmountForEdit(*data.draft.body.loanAmount);
    }
}

void DesktopExpenseApplyPage::openProjectPicker()
{
    if (!m_controller || isSaving()) {
        return;
    }
    ignoringFailure(runPicker());
}

QCoro::Task<void> DesktopExpenseApplyPage::runPicker()
{
    QPointer<DesktopExpenseApplyPage> self(this);
    QCoro::Task<std::optional<Project>> picking = showExpenseProjectPicker(this, m_controller);
    const std::optional<Project> picked = co_await std::move(picking);
    // Closing the picker without a choice gives none and leaves the current project as it is.
    if (self && picked) {
        chooseProject(*picked);
    }
}

void DesktopExpenseApplyPage::chooseProject(const Project &project)
{
    // Tested again although openProjectPicker() did so, because a save may have begun while the
    // picker was open.
    if (!m_controller || isSaving()) {
        return;
    }
    // Compares the old and the new id, so it must run before m_project is overwritten.
    DesktopWorkspaceEditScope::markValueChanged(this, m_project ? m_project->projectId : QString(),
                                                project.projectId);
    m_project = project;
    // Runs even when the same project is chosen again, which is how a failed or missing loan is
    // fetched anew. It starts before the update below, so that the update can show the query as
    // running.
    ignoringFailure(m_controller->loadLoanAmount(project.projectId, reimbursee().trimmed()));
    m_binding.update();
}

void DesktopExpenseApplyPage::chooseInvoiceStatus(const Option &option)
{
    if (isSaving()) {
        return;
    }
    DesktopWorkspaceEditScope::markValueChanged(this, chosenValue(m_invoiceStatus), option.value);
    m_invoiceStatus = option;
    // Type and rate are hidden for this status, so they are cleared to keep unseen values out of
    // the draft. Going back to another status means choosing both again.
    if (option.value == notRequired) {
        m_invoiceType.reset();
        m_taxRate.reset();
    }
    m_binding.update();
}

void DesktopExpenseApplyPage::chooseInvoiceType(const Option &option)
{
    if (isSaving()) {
        return;
    }
    // The old code is read for the comparison before the new option replaces it.
    DesktopWorkspaceEditScope::markValueChanged(this, chosenValue(m_invoiceType), option.value);
    m_invoiceType = option;
    m_binding.update();
}

void DesktopExpenseApplyPage::chooseTaxRate(const Option &option)
{
    if (isSaving()) {
        return;
    }
    DesktopWorkspaceEditScope::markValueChanged(this, chosenValue(m_taxRate), option.value);
    m_taxRate = option;
    m_binding.update();
}

// Called from the constructor's initialiser list, before the frame and the file list exist. The
// callbacks therefore capture the page and look both up when they run.
DesktopFormAttachmentsSpec DesktopExpenseApplyPage::attachmentSpec()
{
    DesktopFormAttachmentsSpec spec;
    spec.page = this;
    // A chooser given in the options replaces the system's file dialog.
    spec.picker = DesktopFilePicker(m_options.fileChooser ? *m_options.fileChooser : systemFileChooser());
    spec.errorNotice = [this](const std::optional<QString> &error) { m_frame->setErrorNotice(error); };
    spec.clearNotices = [this] { m_frame->setErrorNotice(std::nullopt); };
    spec.refused = [this] { return m_attachments->isRefused(); };
    // The list picks as one of its runs: a full list, a failed pick and a failed upload say why.
    spec.picksThroughList = true;
    return spec;
}

void DesktopExpenseApplyPage::browseAttachments()
{
    ignoringFailure(m_attachmentPart.browse(attachmentsName));
}

// Takes files that are already picked and puts them into the same list as browseAttachments(),
// without opening a chooser.
void DesktopExpenseApplyPage::addPickedFiles(const QList<DesktopPickedLocalFile> &files)
{
    m_attachmentPart.addFiles(attachmentsName, files);
}

void DesktopExpenseApplyPage::retryAttachment(const QString &id)
{
    m_attachmentPart.retry(attachmentsName, id);
}

void DesktopExpenseApplyPage::removeAttachment(const QString &id)
{
    m_attachmentPart.remove(attachmentsName, id);
}

DesktopExpenseDraftValues DesktopExpenseApplyPage::draftValues() const
{
    DesktopExpenseDraftValues values;
    values.invoiceStatus = m_invoiceStatus;
    values.invoiceType = m_invoiceType;
    values.taxRate = m_taxRate;
    // Only an edit or a resubmission carries the loaded draft along; a new application has nothing
    // to build on.
    values.existing = mode() == Mode::create ? std::nullopt : m_editDraft;
    values.project = m_project.value_or(Project());
    values.reimbursementUserName = reimbursee();
    // The empty project and the default amount are mere fallbacks: save() refuses before building
    // a draft when either is missing.
    values.actualExpense = actualExpense().value_or(Decimal());
    values.remark = m_remark;
    return values;
}

QCoro::Task<DesktopFormSaveOutcome> DesktopExpenseApplyPage::save(Mode current)
{
    QPointer<DesktopExpenseApplyPage> self(this);
    // The press was refused while any check fails; the values cannot change before the save starts.
    const ExpenseApplyValidation checks = validation();
    if (const std::optional<QString> failing = checks.firstMessage()) {
        co_return DesktopFormSaveOutcome{false, *failing};
    }
    const DesktopExpenseDraft draft = m_controller->buildDraft(draftValues());
    const QList<DesktopExpenseAttachment> rows = m_attachments->rows();
    // The snapshot is taken from the same draft and rows that are then saved, so the resubmission
    // compares exactly what is sent.
    DesktopFormResubmission::Snapshot snapshot =
        desktopFormResubmitSnapshot(draft.body.toJson(), rows, DesktopResubmitRowWithoutId::null);
    QCoro::Task<DesktopFormSaveOutcome> saving = runDesktopFormSave(
        current, m_controller, m_options.resubmit, m_options.canSubmit, std::move(snapshot), draft, rows);
    // Only the local outcome is used after the wait, so the page may be gone by then.
    const DesktopFormSaveOutcome outcome = co_await std::move(saving);
    co_return outcome;
}

void DesktopExpenseApplyPage::requestSubmit()
{
    // Read once, so that the readiness test, the refusal and the save of one press all work with
    // the same mode.
    const Mode current = mode();
    DesktopFormSubmit submit = desktopFormSubmitOf(this, m_frame, m_binding, m_options, subject);
    // An edit without its loaded draft is not ready, even when the page has opened, as after a
    // failed load.
    submit.ready = [this, current] {
        return m_controller && m_opened && !isSaving() &&
               (current == Mode::create || m_editDraft.has_value());
    };
    // The right, then the first check that fails, as the one notice above the form: it stands until
    // that check holds (choosing in a select's popup mends nothing by opening it).
    submit.refusal = [this, current]() -> std::optional<QString> {
        // The missing right comes before any field message, so a user who may not submit is not
        // first asked to fill in the form.
        if (std::optional<QString> refused = desktopFormRightRefusal(permitted(), current, subject)) {
            return refused;
        }
        return validation().firstMessage();
    };
    submit.save = [this, current] { return save(current); };
    ignoringFailure(submitDesktopFormPage(this, std::move(submit)));
}

// The right is passed as a function rather than a value, so the page can ask for it again while
// the dialog is open. The last text is the question about abandoning the new application.
QCoro::Task<bool> showDesktopExpenseApplyDialog(std::function<bool()> canSubmit, QWidget *context,
                                                DesktopExpenseApplyController *controller)
{
    return showDesktopFormPageDialog<DesktopExpenseApplyPage, DesktopExpenseApplyPageOptions>(
        std::move(canSubmit), context, controller, QStringLiteral("放弃新增报销申请？"));
}
