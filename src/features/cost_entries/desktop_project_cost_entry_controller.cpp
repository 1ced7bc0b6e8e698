/*
 * Stands between the cost entry form page and the form controller in m_delegate. Getters read the
 * delegate on each call and convert to mirror records; choices made on the page are converted back
 * and passed on. No form state is kept here, so a change travels from the delegate through
 * forwardChange() to the page, which then reads again. Saves check the attachments first and
 * report as a result, a bool or an exception. makeAttachmentList() ties a list model to the form's
 * attachments in both directions.
 */
#include "features/cost_entries/desktop_project_cost_entry_controller.h"

#include "core/errors.h"
#include "core/files/desktop_file_choosers.h"
#include "core/forms/attachment_row.h"
#include "core/forms/shown_records.h"
#include "features/cost_entries/project_cost_entry_repository.h"

using namespace cost_entry_form;

namespace {

QCoro::Task<OssUploadResult> uploadWithRepository(UploadResult entry)
{
    // The repository lives in this coroutine's frame, and awaiting the upload here keeps it alive
    // until the upload has ended. Returning the inner task unawaited would destroy it too early.
    ProjectCostEntryRepository repository;
    co_return co_await repository.uploadAttachment(entry.localPath.trimmed(), entry.name);
}

// Passes a blank message on unchanged, unlike nonBlank(): only a missing error gives none.
std::optional<QString> messageOf(const std::optional<AppError> &error)
{
    if (!error) {
        return std::nullopt;
    }
    return error->message;
}

// A blank message counts as none, so the fallback shows instead of an empty notice.
std::optional<QString> nonBlank(const std::optional<AppError> &error)
{
    if (!error || error->message.trimmed().isEmpty()) {
        return std::nullopt;
    }
    return error->message;
}

// The counterpart of mirrorsOf() for a single choice: no selection stays no selection, otherwise
// the record is copied, so the caller's mirror does not follow later changes.
template <typename Mirror, typename Root>
std::optional<Mirror> mirrorOf(const std::optional<Root> &root)
{
    if (!root) {
        return std::nullopt;
    }
    return Mirror::fromRoot(*root);
}

} // namespace

namespace cost_entry_form {

DesktopCostEntryType fromRoot(CostEntryType type)
{
    // Only adminPayment is tested, so both directions settle any other value on projectPayment.
    return type == CostEntryType::adminPayment ? DesktopCostEntryType::adminPayment
                                               : DesktopCostEntryType::projectPayment;
}

CostEntryType toRoot(DesktopCostEntryType type)
{
    return type == DesktopCostEntryType::adminPayment ? CostEntryType::adminPayment
                                                      : CostEntryType::projectPayment;
}

DesktopCostPaymentMethod fromRoot(CostPaymentMethod method)
{
    // The switch has no default, which lets a compiler warn when a method is added to the enum
    // without a case. peerCompany breaks out to the final return, so no path ends without a value.
    switch (method) {
    case CostPaymentMethod::bankTransfer:
        return DesktopCostPaymentMethod::bankTransfer;
    case CostPaymentMethod::cash:
        return DesktopCostPaymentMethod::cash;
    case CostPaymentMethod::credit:
        return DesktopCostPaymentMethod::credit;
    case CostPaymentMethod::peerCompany:
        break;
    }
    return DesktopCostPaymentMethod::peerCompany;
}

CostPaymentMethod toRoot(DesktopCostPaymentMethod method)
{
    // Must stay the exact reverse of fromRoot(), or a method picked on the page would reach the
    // form as another one.
    switch (method) {
    case DesktopCostPaymentMethod::bankTransfer:
        return CostPaymentMethod::bankTransfer;
    case DesktopCostPaymentMethod::cash:
        return CostPaymentMethod::cash;
    case DesktopCostPaymentMethod::credit:
        return CostPaymentMethod::credit;
    case DesktopCostPaymentMethod::peerCompany:
        break;
    }
    return CostPaymentMethod::peerCompany;
}

DesktopCostEntryFormPolicy DesktopCostEntryFormPolicy::fromRoot(const CostEntryFormPolicy &policy)
{
    // A copy of the answers at this moment; after a change of type or method the page has to ask
    // formPolicy() again.
    DesktopCostEntryFormPolicy snapshot;
    snapshot.isReserveLoan = policy.isReserveLoan();
    // The policy's method is optional, and an empty one compares unequal to credit, so nothing
    // chosen gives false.
    snapshot.isCredit = policy.paymentMethod() == CostPaymentMethod::credit;
    snapshot.payeeEditable = policy.payeeEditable();
    snapshot.bankFieldsVisible = policy.bankFieldsVisible();
    snapshot.bankFieldsEditable = policy.bankFieldsEditable();
    snapshot.payeeLabel = policy.payeeLabel();
    snapshot.payeeHint = policy.payeeHint();
    return snapshot;
}

} // namespace cost_entry_form

// An empty uploader is replaced here, so makeAttachmentList() can rely on having a callable one.
DesktopProjectCostEntryController::DesktopProjectCostEntryController(ProjectCostEntryController *delegate,
                                                                     AttachmentUploader attachmentUploader,
                                                                     QObject *parent)
    : ChangeNotifier(parent)
    , m_delegate(delegate ? delegate : new ProjectCostEntryController())
    , m_attachmentUploader(attachmentUploader ? std::move(attachmentUploader)
                                              : AttachmentUploader(uploadWithRepository))
{
    // Takes ownership of a delegate handed in as well, replacing any parent it had; it is then
    // deleted along with this controller, so the caller must not delete it too.
    m_delegate->setParent(this);
    // The page listens to this controller only, so without this link it would miss the delegate's
    // changes.
    connect(m_delegate, &ChangeNotifier::changed, this, &DesktopProjectCostEntryController::forwardChange);
}

DesktopProjectCostEntryController::~DesktopProjectCostEntryController() = default;

void DesktopProjectCostEntryController::forwardChange()
{
    notifyListeners();
}

cost_entry_form::DesktopCostEntryType DesktopProjectCostEntryController::entryType() const
{
    return cost_entry_form::fromRoot(m_delegate->entryType());
}

std::optional<DesktopCostPaymentMethod> DesktopProjectCostEntryController::paymentMethod() const
{
    // Read once into a local, so the test and the conversion see the same value.
    const std::optional<CostPaymentMethod> method = m_delegate->paymentMethod();
    if (!method) {
        return std::nullopt;
    }
    return cost_entry_form::fromRoot(*method);
}

QList<DesktopCostPaymentMethod> DesktopProjectCostEntryController::paymentMethods() const
{
    // Keeps the delegate's order and selection of methods; nothing is filtered here.
    QList<DesktopCostPaymentMethod> methods;
    for (const CostPaymentMethod method : m_delegate->paymentMethods()) {
        methods.append(cost_entry_form::fromRoot(method));
    }
    return methods;
}

DesktopCostEntryFormPolicy DesktopProjectCostEntryController::formPolicy() const
{
    return DesktopCostEntryFormPolicy::fromRoot(m_delegate->formPolicy());
}

QList<DesktopCostEntryTypeOption> DesktopProjectCostEntryController::costTypes() const
{
    return mirrorsOf<DesktopCostEntryTypeOption>(m_delegate->costTypes());
}

std::optional<DesktopCostEntryTypeOption> DesktopProjectCostEntryController::selectedCostType() const
{
    return mirrorOf<DesktopCostEntryTypeOption>(m_delegate->selectedCostType());
}

QList<DesktopCostEntryProjectOption> DesktopProjectCostEntryController::projects() const
{
    return mirrorsOf<DesktopCostEntryProjectOption>(m_delegate->projects());
}

std::optional<DesktopCostEntryProjectOption> DesktopProjectCostEntryController::selectedProject() const
{
    return mirrorOf<DesktopCostEntryProjectOption>(m_delegate->selectedProject());
}

QList<DesktopCostEntrySupplierOption> DesktopProjectCostEntryController::suppliers() const
{
    return mirrorsOf<DesktopCostEntrySupplierOption>(m_delegate->suppliers());
}

std::optional<DesktopCostEntrySupplierOption> DesktopProjectCostEntryController::selectedSupplier() const
{
    return mirrorOf<DesktopCostEntrySupplierOption>(m_delegate->selectedSupplier());
}

QList<DesktopCostEntryAttachment> DesktopProjectCostEntryController::attachments() const
{
    // Built anew from the form's uploads on each call; makeAttachmentList() compares these rows
    // with the list's own to decide whether either side must be updated.
    return attachmentRowsOf(m_delegate->attachments());
}

std::optional<QDateTime> DesktopProjectCostEntryController::costDate() const
{
    return m_delegate->costDate();
}

bool DesktopProjectCostEntryController::isLoading() const
{
    return m_delegate->isLoading();
}

bool DesktopProjectCostEntryController::isLoadingCostTypes() const
{
    return m_delegate->isLoadingCostTypes();
}

bool DesktopProjectCostEntryController::isLoadingSuppliers() const
{
    return m_delegate->isLoadingSuppliers();
}

std::optional<QString> DesktopProjectCostEntryController::errorMessage() const
{
    return messageOf(m_delegate->loadError());
}

std::optional<QString> DesktopProjectCostEntryController::formErrorMessage() const
{
    return messageOf(m_delegate->formError());
}

bool DesktopProjectCostEntryController::isSubmitting() const
{
    // Also the answer that makes the attachment list refuse changes while a save goes on.
    return m_delegate->isFormSubmitting();
}

QList<CostEntryPeerOption> DesktopProjectCostEntryController::peers() const
{
    // Peers are handed out as the form's own records, with no mirror type, so selectPeer() needs
    // no conversion either.
    return m_delegate->peers();
}

std::optional<CostEntryPeerOption> DesktopProjectCostEntryController::selectedPeer() const
{
    return m_delegate->selectedPeer();
}

bool DesktopProjectCostEntryController::isLoadingPeers() const
{
    return m_delegate->isLoadingPeers();
}

bool DesktopProjectCostEntryController::isLoadingProject() const
{
    return m_delegate->isLoadingProject();
}

bool DesktopProjectCostEntryController::attachmentsReady() const
{
    // The local copy gives both iterators the same list. An empty list counts as ready, since
    // attachments are not required here; a row marked success still fails without a non-blank
    // ossId.
    const QList<UploadResult> entries = m_delegate->attachments();
    return std::all_of(entries.cbegin(), entries.cend(), [](const UploadResult &entry) {
        return entry.status == UploadStatus::success && entry.ossId && !entry.ossId->trimmed().isEmpty();
    });
}

bool DesktopProjectCostEntryController::canSubmit() const
{
    return m_delegate->canSubmit() && attachmentsReady();
}

AttachmentListModel *DesktopProjectCostEntryController::makeAttachmentList(QObject *owner)
{
    AttachmentListOptions options;
    options.oneRunAtATime = true;
    // The list belongs to `owner` and may outlive this controller. The guarded pointer lets
    // `refused` notice that and answer true, so nothing more is accepted.
    const QPointer<DesktopProjectCostEntryController> self(this);
    options.refused = [self] { return !self || self->isSubmitting(); };
    options.failureText = &attachmentFailureText;
    auto *list = new AttachmentListModel(m_attachmentUploader, std::move(options), owner);
    // Filled before the connections below exist, so this first copy is not sent back to the form
    // as a change.
    list->setRows(attachments());
    const QPointer<AttachmentListModel> guarded(list);
    // List to form. The comparison stops an echo: when the form's own notice returns through
    // forwardChange(), both sides already hold equal rows and neither is set again. With `this` as
    // context the connection ends with the controller.
    connect(list, &ChangeNotifier::changed, this, [this, guarded] {
        if (guarded && attachments() != guarded->rows()) {
            setAttachments(guarded->rows());
        }
    });
    // While a run goes on its own rows are the ones that count; the form sets none of its own then.
    connect(this, &ChangeNotifier::changed, list, [this, guarded] {
        // Form to list. Setting rows in the middle of a run would overwrite its progress with the
        // form's copy, hence the isRunning() test.
        if (guarded && !guarded->isRunning() && guarded->rows() != attachments()) {
            guarded->setRows(attachments());
        }
    });
    return list;
}

void DesktopProjectCostEntryController::setAttachments(const QList<DesktopCostEntryAttachment> &attachments)
{
    m_delegate->setAttachments(uploadsOf(attachments));
}

QCoro::Task<void> DesktopProjectCostEntryController::initialize(QString editId)
{
    // The coroutine works on its own copy of the pointer and reads no member after the await, so
    // it does not depend on this controller still existing when the load ends. The other
    // forwarding tasks follow the same pattern.
    QPointer<ProjectCostEntryController> delegate = m_delegate;
    co_await delegate->initialize(std::move(editId));
}

QCoro::Task<void>
DesktopProjectCostEntryController::changeEntryType(cost_entry_form::DesktopCostEntryType entryType)
{
    QPointer<ProjectCostEntryController> delegate = m_delegate;
    co_await delegate->changeEntryType(cost_entry_form::toRoot(entryType));
}

void DesktopProjectCostEntryController::selectCostType(const DesktopCostEntryTypeOption &option)
{
    // The conversion strips the mirror type down to the form's record, with all fields kept.
    m_delegate->selectCostType(option.toRoot());
}

QCoro::Task<void> DesktopProjectCostEntryController::selectProject(DesktopCostEntryProjectOption option)
{
    QPointer<ProjectCostEntryController> delegate = m_delegate;
    co_await delegate->selectProject(option.toRoot());
}

QCoro::Task<void> DesktopProjectCostEntryController::selectPaymentMethod(DesktopCostPaymentMethod method)
{
    QPointer<ProjectCostEntryController> delegate = m_delegate;
    co_await delegate->selectPaymentMethod(cost_entry_form::toRoot(method));
}

void DesktopProjectCostEntryController::selectSupplier(const DesktopCostEntrySupplierOption &option)
{
    m_delegate->selectSupplier(option.toRoot());
}

void DesktopProjectCostEntryController::selectPeer(const CostEntryPeerOption &option)
{
    m_delegate->selectPeer(option);
}

void DesktopProjectCostEntryController::setCostDate(const QDate &date)
{
    m_delegate->setCostDate(date);
}

QCoro::Task<void> DesktopProjectCostEntryController::loadSuppliers()
{
    QPointer<ProjectCostEntryController> delegate = m_delegate;
    co_await delegate->loadSuppliers();
}

QCoro::Task<void> DesktopProjectCostEntryController::loadPeers()
{
    QPointer<ProjectCostEntryController> delegate = m_delegate;
    co_await delegate->loadPeers();
}

QCoro::Task<DesktopCostEntrySubmitResult> DesktopProjectCostEntryController::submit()
{
    // Checked before the delegate is asked, so a pending or failed upload ends the call without
    // starting a save; the reason found becomes the failure message.
    if (const std::optional<QString> reason = attachmentsNotUploadedReason(m_delegate->attachments())) {
        co_return DesktopCostEntrySubmitResult{false, *reason};
    }
    QPointer<ProjectCostEntryController> delegate = m_delegate;
    const bool saved = co_await delegate->submit();
    // Success is answered before the pointer is tested: a save that went through is reported as
    // such even if the form has gone meanwhile.
    if (saved) {
        co_return DesktopCostEntrySubmitResult{true, QString()};
    }
    // The guarded pointer turns null if the form was destroyed during the await; its errors can no
    // longer be read, so only the general text is left.
    if (!delegate) {
        co_return DesktopCostEntrySubmitResult{false, QStringLiteral("提交失败")};
    }
    // The form error wins over the load error. With a form error of "  " and a load error "E" the
    // result carries "E"; with neither it carries the general text.
    const std::optional<QString> message = nonBlank(delegate->formError());
    const std::optional<QString> loadMessage = nonBlank(delegate->loadError());
    co_return DesktopCostEntrySubmitResult{
        false, message.value_or(loadMessage.value_or(QStringLiteral("提交失败")))};
}

QCoro::Task<bool> DesktopProjectCostEntryController::update()
{
    // Answers false where updateForResubmit() throws for the same state, as the caller here
    // expects a plain yes or no.
    if (!attachmentsReady()) {
        co_return false;
    }
    QPointer<ProjectCostEntryController> delegate = m_delegate;
    // Runs the delegate's task directly, not this class's own wrapper, and answered() turns its
    // outcome into the bool.
    co_return co_await BusinessFormStateMixin::answered(delegate->updateForResubmit());
}

QCoro::Task<void> DesktopProjectCostEntryController::updateForResubmit()
{
    // Since this is a coroutine, the exception is kept in the task and surfaces when the caller
    // awaits it, not at the call; a task that is never awaited would hide it.
    if (!attachmentsReady()) {
        throw StateError(attachmentsNotReadyMessage);
    }
    QPointer<ProjectCostEntryController> delegate = m_delegate;
    co_await delegate->updateForResubmit();
}

Json DesktopProjectCostEntryController::resubmitSnapshot() const
{
    // A plain function, so here the exception leaves at the call itself. The same test as in
    // updateForResubmit() keeps the snapshot from being taken with attachments that still lack
    // their ids.
    if (!attachmentsReady()) {
        throw StateError(attachmentsNotReadyMessage);
    }
    return m_delegate->resubmitSnapshot();
}

void DesktopProjectCostEntryController::dispose()
{
    // The delegate is dealt with first, while this notifier is still undisposed; the base class's
    // dispose() comes last.
    releaseChangeNotifier(this, m_delegate);
    ChangeNotifier::dispose();
}
