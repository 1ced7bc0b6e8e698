/*
 * Runs the asynchronous work behind an expense form: filling option lists, resolving a loan
 * amount, reading a stored record and saving one. The loads that change state and both saves keep
 * the gateway alive through a shared_ptr and reach the controller through a QPointer, so a reply
 * that arrives after the controller's deletion meets a null pointer instead of a dangling one.
 * Listeners are told when such work starts and again when it ends. A save claims the submit state
 * first, then uploads pending files, then sends the request with the resulting ids.
 */
#include "features/expenses/expense_apply_controller.h"

#include "core/async/completed_task.h"
#include "core/files/upload_result.h"
#include "features/expenses/expense_apply_repository.h"

// The condition is evaluated before either branch, so a given gateway is moved and a default
// repository is built only for a null one. The loan load receives the function that turns a
// failure into the text loanError() returns.
ExpenseApplyController::ExpenseApplyController(std::shared_ptr<ExpenseApplyGateway> gateway, QObject *parent)
    : ChangeNotifier(parent)
    , m_gateway(gateway ? std::move(gateway) : std::make_shared<ExpenseApplyRepository>())
    , m_loan([](const std::exception_ptr &failure) { return AppError::messageOf(failure); })
{}

ExpenseApplyController::~ExpenseApplyController() = default;

void ExpenseApplyController::dispose()
{
    // The loan load is let go first, while the notifier underneath is not yet disposed.
    m_loan.drop();
    ChangeNotifier::dispose();
}

void ExpenseApplyController::notifyFormStateListeners()
{
    notifyListeners();
}

// Fills the list that the member pointer names, so one body serves projects, tax rates and invoice
// types. It is static and takes its arguments by value: the coroutine frame owns them across the
// wait, which a plain this would not guarantee.
template <typename Option>
QCoro::Task<void> ExpenseApplyController::fill(QPointer<ExpenseApplyController> self,
                                               ExpenseOptionList<Option> ExpenseApplyController::*list,
                                               std::function<QCoro::Task<QList<Option>>()> fetch)
{
    // The loading flag turns away a second call while the first one waits, and a filled list turns
    // away later ones. An empty reply leaves the list empty, so the next call fetches again.
    if (!self || self->isDisposed() || ((*self).*list).loading || !((*self).*list).items.isEmpty()) {
        co_return;
    }
    ((*self).*list).loading = true;
    self->notifyListeners();
    std::optional<QList<Option>> loaded;
    try {
        // Making the task inside the try means a throw from fetch() itself is swallowed like one
        // from the awaited reply; loaded then stays disengaged.
        QCoro::Task<QList<Option>> loading = fetch();
        loaded = co_await std::move(loading);
    } catch (...) {
        // Left empty: the next call tries again.
    }
    // The controller may have been deleted during the wait, so nothing of it is touched before
    // this test.
    if (!self) {
        co_return;
    }
    ExpenseOptionList<Option> &held = (*self).*list;
    // Cleared after success and failure alike; left true, it would turn away later calls.
    held.loading = false;
    if (loaded) {
        held.items = std::move(*loaded);
    }
    self->notifyListeners();
}

QCoro::Task<void> ExpenseApplyController::loadProjectOptions()
{
    // The lambda owns a share of the gateway, which therefore outlives the controller if that is
    // deleted while the fetch runs.
    std::shared_ptr<ExpenseApplyGateway> gateway = m_gateway;
    std::function<QCoro::Task<QList<ExpenseProjectVo>>()> fetch = [gateway] {
        return gateway->loadProjectOptions();
    };
    return fill<ExpenseProjectVo>(this, &ExpenseApplyController::m_projects, std::move(fetch));
}

QCoro::Task<void> ExpenseApplyController::loadTaxRateOptions()
{
    std::shared_ptr<ExpenseApplyGateway> gateway = m_gateway;
    std::function<QCoro::Task<QList<DictOptionVo>>()> fetch = [gateway] {
        return gateway->loadTaxRateDict();
    };
    return fill<DictOptionVo>(this, &ExpenseApplyController::m_taxRates, std::move(fetch));
}

QCoro::Task<void> ExpenseApplyController::loadInvoiceTypeOptions()
{
    std::shared_ptr<ExpenseApplyGateway> gateway = m_gateway;
    std::function<QCoro::Task<QList<DictOptionVo>>()> fetch = [gateway] {
        return gateway->loadInvoiceTypeDict();
    };
    return fill<DictOptionVo>(this, &ExpenseApplyController::m_invoiceTypes, std::move(fetch));
}

QCoro::Task<QList<ExpenseProjectVo>> ExpenseApplyController::loadProjectPage(QString keyword)
{
    // Bypasses m_projects, so a search neither fills nor blocks the list that is loaded once.
    return m_gateway->loadProjectOptions(std::move(keyword));
}

QCoro::Task<void> ExpenseApplyController::loadLoanAmount(QString projectId, QString reimbursementUserName)
{
    return runLoan(this, m_gateway, std::move(projectId), std::move(reimbursementUserName));
}

// The stamp tells overlapping loads apart. When load A is followed by load B, A's late reply no
// longer counts: await() reports it as not kept, and A ends without notifying.
QCoro::Task<void> ExpenseApplyController::runLoan(QPointer<ExpenseApplyController> self,
                                                  std::shared_ptr<ExpenseApplyGateway> gateway,
                                                  QString projectId, QString name)
{
    if (!self || self->isDisposed()) {
        co_return;
    }
    const quint64 stamp = self->m_loan.start();
    self->notifyListeners();
    std::function<QCoro::Task<Decimal>()> fetch = [gateway, projectId, name] {
        return gateway->loadCashLoanAmount(projectId, name);
    };
    const bool kept = co_await self->m_loan.await(self.data(), stamp, std::move(fetch));
    if (kept && self) {
        self->notifyListeners();
    }
}

void ExpenseApplyController::setLoanAmountForEdit(const Decimal &amount)
{
    m_loan.set(amount);
    notifyListeners();
}

// The two requests run in sequence because the second needs the ids found in the first one's
// record. An absent attachmentUrl becomes an empty text, for which the gateway gives no files. If
// either request fails, no half-filled result comes back.
QCoro::Task<ExpenseApplyFormEditData>
ExpenseApplyController::readEdit(std::shared_ptr<ExpenseApplyGateway> gateway, QString reimbursementId)
{
    ExpenseApplyFormEditData data;
    data.edit = co_await gateway->loadForEdit(std::move(reimbursementId));
    data.attachments = co_await gateway->loadAttachments(data.edit.request.attachmentUrl.value_or(QString()));
    co_return data;
}

QCoro::Task<ExpenseApplyFormEditData> ExpenseApplyController::loadForEdit(QString reimbursementId)
{
    std::shared_ptr<ExpenseApplyGateway> gateway = m_gateway;
    std::function<QCoro::Task<ExpenseApplyFormEditData>()> load = [gateway, reimbursementId] {
        return readEdit(gateway, reimbursementId);
    };
    return runEditLoad<ExpenseApplyController, ExpenseApplyFormEditData>(this, std::move(load));
}

AttachmentUploader ExpenseApplyController::uploader() const
{
    std::shared_ptr<ExpenseApplyGateway> gateway = m_gateway;
    // Captures the gateway and not the controller, so the function stays callable after the
    // controller is gone.
    return [gateway](UploadResult entry) {
        return gateway->uploadAttachment(entry.localPath.trimmed(), entry.name);
    };
}

// Here self serves just to show the phases; the gateway, request and attachments are the
// coroutine's own copies, so deleting the controller does not stop these steps. Exceptions are not
// caught here and reach the caller through the task.
QCoro::Task<void> ExpenseApplyController::save(QPointer<ExpenseApplyController> self,
                                               std::shared_ptr<ExpenseApplyGateway> gateway,
                                               ExpenseApplyRequest request, QList<UploadResult> attachments,
                                               AttachmentsChanged progress, bool isUpdate)
{
    QList<UploadResult> uploaded = attachments;
    if (hasPendingUploads(attachments)) {
        if (self) {
            self->beginFormSubmit(FormSubmitPhase::uploading);
        }
        AttachmentUploader upload = [gateway](UploadResult entry) {
            return gateway->uploadAttachment(entry.localPath.trimmed(), entry.name);
        };
        uploaded = co_await uploadPendingAttachments(attachments, std::move(upload), progress);
    }
    if (self) {
        self->beginFormSubmit(FormSubmitPhase::saving);
    }
    // The ids are collected after the upload has ended, so files uploaded a moment ago are
    // included. Without pending files they come from the attachments as given.
    const ExpenseApplyRequest sent = withAttachmentUrl(request, uploadedAttachmentIds(uploaded));
    if (isUpdate) {
        co_await gateway->update(sent);
    } else {
        co_await gateway->submit(sent);
    }
}

QCoro::Task<bool> ExpenseApplyController::submit(ExpenseApplyRequest request, QList<UploadResult> attachments)
{
    // The state is claimed before the save coroutine exists, so a second click finds it taken.
    // Disposal is tested first, so a disposed controller claims nothing.
    if (isDisposed() || !tryBeginFormSubmit()) {
        return completedTask(false);
    }
    std::shared_ptr<ExpenseApplyGateway> gateway = m_gateway;
    QPointer<ExpenseApplyController> self(this);
    std::function<QCoro::Task<void>()> run = [self, gateway, request, attachments] {
        return save(self, gateway, request, attachments, {}, false);
    };
    // A failed save comes back as false here, whereas update() lets the exception through.
    return answered(runSave<ExpenseApplyController, void>(this, std::move(run)));
}

QCoro::Task<void> ExpenseApplyController::update(ExpenseApplyRequest request, QList<UploadResult> attachments,
                                                 AttachmentsChanged progress)
{
    if (isDisposed() || !tryBeginFormSubmit()) {
        return refusedTask(savingText);
    }
    std::shared_ptr<ExpenseApplyGateway> gateway = m_gateway;
    QPointer<ExpenseApplyController> self(this);
    std::function<QCoro::Task<void>()> run = [self, gateway, request, attachments, progress] {
        return save(self, gateway, request, attachments, progress, true);
    };
    return runSave<ExpenseApplyController, void>(this, std::move(run));
}
