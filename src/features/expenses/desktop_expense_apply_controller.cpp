/*
 * Stands between the desktop expense form and two other controllers, one for the application and
 * one for the signed-in user's profile, and passes on the changes of both. Most getters and loads
 * go straight through. To save, buildDraft() joins the page's values with the delegate's loan,
 * then submit(), update() or updateForResubmit() checks the attachments, writes their ids into the
 * body and sends it. The loan must be loaded or set before buildDraft(), or the draft carries no
 * loan and no reimbursement amount. The coroutines are static and hold weak pointers, because the
 * page can close while they wait.
 */
#include "features/expenses/desktop_expense_apply_controller.h"

#include "core/async/completed_task.h"
#include "core/files/upload_result.h"
#include "core/forms/attachment_list_model.h"
#include "core/forms/shown_records.h"
#include "core/profile/user_controller.h"
#include "core/time/app_clock.h"

namespace {

QList<DesktopExpenseOption> optionsOf(const QList<DictOptionVo> &options)
{
    return shownAs(options, &DesktopExpenseOption::fromDict);
}

// A stored code as its own option; none for a blank one.
std::optional<DesktopExpenseOption> storedOption(const std::optional<QString> &code)
{
    if (!code || code->trimmed().isEmpty()) {
        return std::nullopt;
    }
    // Only the blank test trims; the option keeps the code exactly as stored.
    return DesktopExpenseOption{*code, *code};
}

std::optional<QString> optionValue(const std::optional<DesktopExpenseOption> &option)
{
    return option ? std::optional(option->value) : std::nullopt;
}

} // namespace

// The uploader falls back to the delegate's own, so m_delegate must be set first. Members are
// initialised in the order the class declares them, which puts m_delegate before m_uploader; keep
// that order.
DesktopExpenseApplyController::DesktopExpenseApplyController(ExpenseApplyController *delegate,
                                                             bool invoiceFieldsRequired,
                                                             AttachmentUploader attachmentUploader,
                                                             UserController *profiles, QObject *parent)
    : ChangeNotifier(parent)
    , m_delegate(delegate ? delegate : new ExpenseApplyController())
    , m_invoiceFieldsRequired(invoiceFieldsRequired)
    , m_uploader(attachmentUploader ? std::move(attachmentUploader) : m_delegate->uploader())
    , m_profiles(profiles ? profiles : new UserController())
{
    // Both become children of this object whether passed in or created here, so they are deleted
    // with it and a caller must not delete them as well.
    m_delegate->setParent(this);
    m_profiles->setParent(this);
    connect(m_delegate, &ChangeNotifier::changed, this, [this] { notifyListeners(); });
    connect(m_profiles, &ChangeNotifier::changed, this, [this] { notifyListeners(); });
}

// Children are deleted later, in the QObject destructor, so both controllers can still be reached
// while dispose() runs here.
DesktopExpenseApplyController::~DesktopExpenseApplyController()
{
    dispose();
}

void DesktopExpenseApplyController::dispose()
{
    // Makes a repeated call harmless, such as the destructor's after an explicit dispose().
    if (isDisposed()) {
        return;
    }
    releaseChangeNotifier(this, m_delegate);
    // Unlinked before it is disposed, so a change it announces on the way out no longer reaches
    // this controller's listeners.
    disconnect(m_profiles, nullptr, this, nullptr);
    m_profiles->dispose();
    ChangeNotifier::dispose();
}

// The weak pointer turns null once the delegate is destroyed, and then nothing counts as
// submitting. The getters that follow use the delegate without this test, so call them only while
// it lives.
bool DesktopExpenseApplyController::isSubmitting() const
{
    return m_delegate && m_delegate->isFormSubmitting();
}

bool DesktopExpenseApplyController::isLoadingProjects() const
{
    return m_delegate->isLoadingProjects();
}

bool DesktopExpenseApplyController::isLoadingLoan() const
{
    return m_delegate->isLoadingLoan();
}

bool DesktopExpenseApplyController::loanResolved() const
{
    return m_delegate->loanResolved();
}

// The reference is handed on from the delegate, not held here; copy the value if it must outlast
// the delegate.
const std::optional<QString> &DesktopExpenseApplyController::loanError() const
{
    return m_delegate->loanError();
}

const std::optional<Decimal> &DesktopExpenseApplyController::loanAmount() const
{
    return m_delegate->loanAmount();
}

QList<DesktopExpenseOption> DesktopExpenseApplyController::taxRates() const
{
    return optionsOf(m_delegate->taxRates());
}

QList<DesktopExpenseOption> DesktopExpenseApplyController::invoiceTypes() const
{
    return optionsOf(m_delegate->invoiceTypes());
}

bool DesktopExpenseApplyController::isLoadingTaxRates() const
{
    return m_delegate->isLoadingTaxRates();
}

bool DesktopExpenseApplyController::isLoadingInvoiceTypes() const
{
    return m_delegate->isLoadingInvoiceTypes();
}

QString DesktopExpenseApplyController::reimbursementUserName() const
{
    const std::optional<ProfileVo> &profile = m_profiles->profile();
    // The profile and the user inside it can each be absent, and either case gives an empty name.
    return profile && profile->user ? profile->user->nickName.trimmed() : QString();
}

bool DesktopExpenseApplyController::isLoadingProfile() const
{
    return m_profiles->isLoading();
}

std::optional<Decimal>
DesktopExpenseApplyController::reimbursementAmountFor(const Decimal &actualExpense) const
{
    // Only a missing loan gives none. A loan of 0 is a resolved one and goes into the calculation.
    const std::optional<Decimal> &loan = m_delegate->loanAmount();
    if (!loan) {
        return std::nullopt;
    }
    return calculateReimbursementAmount(actualExpense, *loan);
}

// This and the other plain loads return the delegate's task without awaiting it, so no code of
// this controller runs when the load ends; the page hears of it through the re-announced changes.
QCoro::Task<void> DesktopExpenseApplyController::loadProjects()
{
    return m_delegate->loadProjectOptions();
}

QCoro::Task<void> DesktopExpenseApplyController::loadTaxRates()
{
    return m_delegate->loadTaxRateOptions();
}

QCoro::Task<void> DesktopExpenseApplyController::loadInvoiceTypes()
{
    return m_delegate->loadInvoiceTypeOptions();
}

QCoro::Task<void> DesktopExpenseApplyController::loadUserProfile()
{
    return m_profiles->loadUserProfile();
}

QCoro::Task<void> DesktopExpenseApplyController::loadLoanAmount(QString projectId,
                                                                QString reimbursementUserName)
{
    return m_delegate->loadLoanAmount(std::move(projectId), std::move(reimbursementUserName));
}

void DesktopExpenseApplyController::setLoanAmountForEdit(const Decimal &amount)
{
    m_delegate->setLoanAmountForEdit(amount);
}

QCoro::Task<QList<DesktopExpenseProject>> DesktopExpenseApplyController::loadProjectPage(QString keyword)
{
    return m_delegate->loadProjectPage(std::move(keyword));
}

QCoro::Task<DesktopExpenseApplyEditData> DesktopExpenseApplyController::loadForEdit(QString reimbursementId)
{
    return readEdit(m_delegate, std::move(reimbursementId));
}

// Takes its pointer and id by value, so they live in the coroutine and nothing here refers to the
// desktop controller, which may be gone by the time the answer arrives.
QCoro::Task<DesktopExpenseApplyEditData>
DesktopExpenseApplyController::readEdit(QPointer<ExpenseApplyController> delegate, QString reimbursementId)
{
    if (!delegate) {
        // Thrown inside the coroutine, so the caller meets it on awaiting the task and not at the
        // call.
        throw StateError(QStringLiteral("页面已关闭"));
    }
    // A failed load passes to the caller as its exception. After this line only the loaded data is
    // used, so the delegate may vanish during the wait.
    const ExpenseApplyFormEditData loaded = co_await delegate->loadForEdit(std::move(reimbursementId));
    const ExpenseApplyRequest &request = loaded.edit.request;
    DesktopExpenseApplyEditData data;
    // The whole stored request is kept as the draft. Handed back as `existing`, it lets
    // buildDraft() recover the fields the form has no value for.
    data.draft.body = request;
    data.project = loaded.edit.project;
    data.actualExpense = request.actualExpense;
    data.invoiceStatus = storedOption(request.invoiceStatus);
    data.invoiceType = storedOption(request.invoiceType);
    data.taxRate = storedOption(request.taxRate);
    data.remark = request.remark.value_or(QString());
    data.reimbursementUserName = request.reimbursementUserName.trimmed();
    data.attachments = attachmentRowsOf(loaded.attachments);
    co_return data;
}

// Starts from a blank request, not from the stored one: a stored field that is not copied here or
// set from the page is not carried over. Reads the delegate's loan but changes no state.
DesktopExpenseDraft DesktopExpenseApplyController::buildDraft(const DesktopExpenseDraftValues &values) const
{
    ExpenseApplyRequest request;
    const std::optional<ExpenseApplyRequest> existing =
        values.existing ? std::optional(values.existing->body) : std::nullopt;
    // The page's values have no place for these fields, so without the copy an edited application
    // would lose its id, its source and its statuses.
    if (existing) {
        request.reimbursementId = existing->reimbursementId;
        request.reimbursementType = existing->reimbursementType;
        request.sourceType = existing->sourceType;
        request.sourceId = existing->sourceId;
        request.sourceBillNo = existing->sourceBillNo;
        request.approveStatus = existing->approveStatus;
        request.paymentStatus = existing->paymentStatus;
    }
    const DesktopExpenseProject &project = values.project;
    request.projectId = project.projectId;
    request.projectNo = project.projectNo;
    request.projectNameSnapshot = project.projectName;
    request.clientNameSnapshot = project.clientName;
    request.clientPrincipalSnapshot = project.clientPrincipal;
    request.projectManagerId = project.projectManagerId;
    request.projectManagerNameSnapshot = project.projectManagerName;
    request.reimbursementUserName = values.reimbursementUserName.trimmed();
    // An edit keeps the stored date; a new application, or a stored one without a date, takes the
    // current day from the app clock.
    request.reimbursementDate = existing && existing->reimbursementDate
                                    ? existing->reimbursementDate
                                    : std::optional(expenseApplyDateText(AppClock::now()));
    // Both amounts rest on the delegate's loan at this moment. While it is unresolved both are
    // none, though the actual expense is still written.
    request.reimbursementAmount = reimbursementAmountFor(values.actualExpense);
    request.loanAmount = m_delegate->loanAmount();
    request.actualExpense = values.actualExpense;
    request.invoiceStatus = optionValue(values.invoiceStatus);
    // With "not_required" the type and rate stay unset even if the page still holds choices for
    // them. No status at all also differs from "not_required", so then the choices are kept.
    if (request.invoiceStatus != QStringLiteral("not_required")) {
        request.invoiceType = optionValue(values.invoiceType);
        request.taxRate = optionValue(values.taxRate);
    }
    // A blank remark leaves the field unset instead of storing an empty text: "  " is not written,
    // " 差旅 " becomes "差旅".
    const QString remark = values.remark.trimmed();
    if (!remark.isEmpty()) {
        request.remark = remark;
    }
    return {request};
}

AttachmentListModel *DesktopExpenseApplyController::makeAttachmentList(QObject *owner) const
{
    AttachmentListOptions options;
    options.oneRunAtATime = true;
    // The list belongs to `owner` and can outlive this controller, so the check holds a weak
    // pointer; once the controller is gone, the list refuses.
    const QPointer<const DesktopExpenseApplyController> self(this);
    options.refused = [self] { return !self || self->isSubmitting(); };
    options.failureText = &attachmentFailureText;
    return new AttachmentListModel(m_uploader, std::move(options), owner);
}

std::optional<QString>
DesktopExpenseApplyController::notUploaded(const QList<DesktopExpenseAttachment> &attachments)
{
    return attachmentsNotUploadedReason(uploadsOf(attachments));
}

QCoro::Task<DesktopExpenseSubmitResult>
DesktopExpenseApplyController::submit(DesktopExpenseDraft draft, QList<DesktopExpenseAttachment> attachments)
{
    return run(this, std::move(draft), std::move(attachments), false);
}

QCoro::Task<DesktopExpenseSubmitResult>
DesktopExpenseApplyController::update(DesktopExpenseDraft draft, QList<DesktopExpenseAttachment> attachments)
{
    return run(this, std::move(draft), std::move(attachments), true);
}

// Shared by submit() and update(). Converting `this` to a weak pointer at the call lets the
// coroutine notice a closed page, and the by-value draft and attachments stay valid across the
// wait.
QCoro::Task<DesktopExpenseSubmitResult>
DesktopExpenseApplyController::run(QPointer<DesktopExpenseApplyController> self, DesktopExpenseDraft draft,
                                   QList<DesktopExpenseAttachment> attachments, bool isUpdate)
{
    const QString failed = isUpdate ? updateFailedText : submitFailedText;
    if (const std::optional<QString> refusal = notUploaded(attachments)) {
        co_return DesktopExpenseSubmitResult{false, *refusal};
    }
    // A missing controller and a missing delegate end alike, with the general failure text and
    // nothing sent.
    QPointer<ExpenseApplyController> delegate = self ? self->m_delegate : nullptr;
    if (!delegate) {
        co_return DesktopExpenseSubmitResult{false, failed};
    }
    const ExpenseApplyRequest body =
        withAttachmentUrl(draft.body, uploadedAttachmentIds(uploadsOf(attachments)));
    bool saved = false;
    // The two saves report failure differently, update() by throwing and submit() by its returned
    // flag. Both are reduced to `saved`; without the catch, a failed update would throw at the
    // page instead of giving a result.
    if (isUpdate) {
        try {
            co_await delegate->update(body, uploadsOf(attachments));
            saved = true;
        } catch (...) {
            saved = false;
        }
    } else {
        saved = co_await delegate->submit(body, uploadsOf(attachments));
    }
    if (saved) {
        co_return DesktopExpenseSubmitResult{true, QString()};
    }
    // Tested again because the delegate may have been destroyed during the wait. Its own message
    // wins; without one, an update reads "保存报销申请失败" and a submit "提交报销申请失败".
    const std::optional<QString> kept = delegate ? delegate->failureMessage() : std::nullopt;
    co_return DesktopExpenseSubmitResult{false, kept.value_or(failed)};
}

// Not a coroutine: refusals come back as tasks from refusedTask(), and the delegate's task is
// returned as it is. Unlike update(), a failed save therefore reaches the caller as an exception
// and not as a result.
QCoro::Task<void>
DesktopExpenseApplyController::updateForResubmit(DesktopExpenseDraft draft,
                                                 QList<DesktopExpenseAttachment> attachments)
{
    if (const std::optional<QString> refusal = notUploaded(attachments)) {
        return refusedTask(*refusal);
    }
    if (!m_delegate) {
        return refusedTask(QStringLiteral("页面已关闭"));
    }
    const ExpenseApplyRequest body =
        withAttachmentUrl(draft.body, uploadedAttachmentIds(uploadsOf(attachments)));
    return m_delegate->update(body, uploadsOf(attachments));
}

NumberRule::Rule DesktopExpenseApplyController::actualExpenseRule()
{
    using NumberRule::Fault;
    NumberRule::Rule rule = NumberRule::money(QStringLiteral("实际支出"), NumberRule::Sign::NonNegative);
    const QString malformed = QStringLiteral("实际支出格式不正确");
    // Replaces the money rule's wording by kind of fault; several kinds share one text. An empty
    // field asks for input, "-5" reads "实际支出不能小于0" and "1e3" reads "实际支出格式不正确", while 0 is
    // accepted as non-negative.
    rule.texts = {{Fault::Empty, QStringLiteral("请输入实际支出")},
                  {Fault::FullWidth, malformed},
                  {Fault::Exponent, malformed},
                  {Fault::Format, malformed},
                  {Fault::Negative, QStringLiteral("实际支出不能小于0")},
                  {Fault::Scale, malformed}};
    return rule;
}
