/*
 * Adapts the inner ProjectEstablishController, which loads and saves, to the desktop form's own
 * types. The inner controller's change signal is passed on, so a page listens to one object only.
 * Both save paths go in the same order: validate the draft, refuse while an attachment is not
 * uploaded, build an ErpProjectBo, then await the inner controller. That controller is held by a
 * QPointer, and submit and update look at it again after their await, because it may be destroyed
 * meanwhile. Both report a refusal as a result, which updateForResubmit turns into an exception.
 */
#include "features/projects/establish/desktop_project_establish_controller.h"

#include "core/decimal.h"
#include "core/errors.h"
#include "core/money_amount.h"
#include "core/net/api_client.h"
#include "features/projects/establish/project_establish_controller.h"
#include "features/user_picker/desktop_user_selection_controller.h"

namespace {

// The repository lives in the coroutine frame, so it lasts until the upload it started has
// finished. The client is only a raw pointer and has to outlive that upload. The entry is taken by
// value because a reference could dangle once the coroutine suspends.
QCoro::Task<OssUploadResult> uploadWithRepository(ApiClient *client, UploadResult entry)
{
    const ProjectEstablishRepository repository(*client);
    co_return co_await repository.uploadAttachment(entry.localPath.trimmed(), entry.name);
}

// The rows of each list a save reports, for a form that shows rows.
AttachmentsChanged reportedAsRows(AttachmentRowsChanged onAttachmentsPrepared)
{
    // The callback is copied into the returned function, which is called later, while the save
    // runs. An empty callback is tested at each report, so the caller can always pass the result
    // on.
    return [onAttachmentsPrepared](const QList<UploadResult> &entries) {
        if (onAttachmentsPrepared) {
            onAttachmentsPrepared(attachmentRowsOf(entries));
        }
    };
}

} // namespace

// A null client falls back to the one of the realm. The header declares m_client before
// m_establish, and that order matters: the inner controller is built from *m_client in this list.
DesktopProjectEstablishController::DesktopProjectEstablishController(ApiClient *client,
                                                                     AttachmentUploader attachmentUploader,
                                                                     QObject *parent)
    : ChangeNotifier(parent)
    , m_client(client ? client : &ApiClient::forRealm())
    , m_establish(new ProjectEstablishController(*m_client, this))
    , m_attachmentUploader(std::move(attachmentUploader))
{
    // The default uploader captures the client and not this, so a copy of it held by an attachment
    // list does not reach back into the controller.
    ApiClient *target = m_client;
    if (!m_attachmentUploader) {
        m_attachmentUploader = [target](UploadResult entry) {
            return uploadWithRepository(target, std::move(entry));
        };
    }
    // One repository is shared by the selection controllers that createUserSelectionController
    // hands out.
    m_userSelectionRepository =
        std::make_shared<UserSelectionRepository>(UserSelectionApi(ApiOperations::of(*target)));
    connect(m_establish, &ChangeNotifier::changed, this, &DesktopProjectEstablishController::notifyChanged);
}

DesktopProjectEstablishController::~DesktopProjectEstablishController() = default;

void DesktopProjectEstablishController::notifyChanged()
{
    notifyListeners();
}

// A destroyed inner controller leaves the QPointer null and counts as not submitting, so the
// getters stay usable during teardown.
bool DesktopProjectEstablishController::isSubmitting() const
{
    return m_establish && m_establish->submitting();
}

// The options are converted anew at every call, so the list is a snapshot and does not follow
// later loads. It is empty once the inner controller is gone.
QList<DesktopProjectClientOption> DesktopProjectEstablishController::clientOptions() const
{
    QList<DesktopProjectClientOption> options;
    if (m_establish) {
        for (const InvoiceProfileVo &profile : m_establish->clientOptions()) {
            options.append(DesktopProjectClientOption::fromRoot(profile));
        }
    }
    return options;
}

bool DesktopProjectEstablishController::isLoadingClientOptions() const
{
    return m_establish && m_establish->clientOptionsLoading();
}

std::optional<QString> DesktopProjectEstablishController::clientOptionsError() const
{
    return m_establish ? m_establish->clientOptionsError() : std::nullopt;
}

bool DesktopProjectEstablishController::isPeerCompany() const
{
    return false;
}

// The page builds its kind radios only when this is true, so with false here changeCompanyKind has
// nothing to do.
bool DesktopProjectEstablishController::offersCompanyKind() const
{
    return false;
}

// A picked manager wins over the signed-in user, and nothing in this class clears the pick. If A
// is signed in and B is picked, the answer stays B even when the current user is loaded again.
std::optional<SelectableUser> DesktopProjectEstablishController::projectManager() const
{
    if (m_chosenProjectManager) {
        return m_chosenProjectManager;
    }
    if (m_establish && m_establish->currentUser()) {
        const ProfileUserVo &profile = *m_establish->currentUser();
        SelectableUser user;
        user.userId = profile.userId;
        user.userName = profile.userName;
        user.nickName = profile.nickName;
        user.deptName = profile.deptName.value_or(QString());
        user.phonenumber = profile.phonenumber.value_or(QString());
        return user;
    }
    return std::nullopt;
}

// A user object alone is not enough: one without an identity counts as no manager.
bool DesktopProjectEstablishController::hasProjectManager() const
{
    const auto manager = projectManager();
    return manager && manager->hasIdentity();
}

QString DesktopProjectEstablishController::projectManagerName() const
{
    const auto manager = projectManager();
    return manager ? manager->displayName() : QString();
}

// The failed read of the current user stops mattering once a manager is known, so a pick makes
// this error disappear without a reload.
std::optional<QString> DesktopProjectEstablishController::currentUserError() const
{
    if (hasProjectManager() || !m_establish) {
        return std::nullopt;
    }
    return m_establish->currentUserError();
}

QCoro::Task<void> DesktopProjectEstablishController::loadCurrentUser()
{
    QPointer<ProjectEstablishController> establish = m_establish;
    if (establish) {
        co_await establish->loadCurrentUser();
    }
}

QCoro::Task<void> DesktopProjectEstablishController::loadClientOptions(bool force)
{
    QPointer<ProjectEstablishController> establish = m_establish;
    if (establish) {
        co_await establish->loadClientOptions(force);
    }
}

// A pick is dropped while a save runs or when the user has no identity. As this is the only place
// that sets m_chosenProjectManager, a stored pick always has an identity.
void DesktopProjectEstablishController::selectProjectManager(const SelectableUser &user)
{
    if (isSubmitting() || !user.hasIdentity()) {
        return;
    }
    m_chosenProjectManager = user;
    notifyListeners();
}

DesktopUserSelectionController *DesktopProjectEstablishController::createUserSelectionController(
    std::optional<SelectableUser> initialSelection)
{
    return new DesktopUserSelectionController(m_userSelectionRepository, std::move(initialSelection));
}

QCoro::Task<QList<DesktopProjectAttachment>>
DesktopProjectEstablishController::prepareAttachments(QList<DesktopProjectAttachment> attachments,
                                                      AttachmentRowsChanged onAttachmentsPrepared)
{
    const QList<DesktopProjectAttachment> uploaded = co_await uploadPendingRows(
        std::move(attachments), m_attachmentUploader, std::move(onAttachmentsPrepared));
    co_return uploaded;
}

QCoro::Task<DesktopProjectEstablishEditData> DesktopProjectEstablishController::loadForEdit(QString recordId)
{
    // Unlike the other loads, which end quietly without the inner controller, this one has to
    // throw, because its caller expects data.
    QPointer<ProjectEstablishController> establish = m_establish;
    if (!establish) {
        throw StateError(QStringLiteral("页面已关闭"));
    }
    const ProjectEstablishEditData data = co_await establish->loadForEdit(std::move(recordId));
    co_return DesktopProjectEstablishEditData::fromRoot(data);
}

DesktopProjectEstablishDraft
DesktopProjectEstablishController::storedValues(const DesktopProjectEstablishEditData &data,
                                                const QList<DesktopProjectClientOption> &clients)
{
    // The moment is turned into local time before its date is taken, since the day can differ.
    // With a local zone of UTC+8, 2024-03-05 16:30 UTC is 2024-03-06 00:30 and becomes 2024-03-06
    // 00:00.
    const auto midnightOf = [](const ErpDateTime &value) {
        return ErpDateTime::localMidnight(value.value.toLocalTime().date());
    };
    // A draft from the load replaces the record's values as a whole. Only its establishment is
    // brought to midnight, and the client list is not consulted.
    if (data.draft) {
        DesktopProjectEstablishDraft values = *data.draft;
        if (values.establishDate) {
            values.establishDate = midnightOf(*values.establishDate);
        }
        return values;
    }
    const ErpProjectBo &project = data.project;
    DesktopProjectEstablishDraft values;
    for (const DesktopProjectClientOption &option : clients) {
        if (option.clientProfileId == project.clientProfileId) {
            values.client = option;
            break;
        }
    }
    // The client list may still be loading or may not contain this client. The record's own id and
    // name then stand in, without a short name, so the form does not lose the stored client.
    if (!values.client) {
        values.client = DesktopProjectClientOption{project.clientProfileId, project.clientName, std::nullopt};
    }
    values.projectName = project.projectName;
    values.clientPrincipal = project.clientPrincipal;
    values.initialProjectAmount = project.amountInputText();
    values.remark = project.remark.value_or(QString());
    if (project.establishDateReadable) {
        values.establishDate = midnightOf(project.establishDate);
    }
    // The entry, exit and final payment dates keep their time of day; only the establishment is
    // cut to midnight.
    if (project.entryDateReadable) {
        values.entryDate = project.entryDate;
    }
    values.exitDate = project.exitDate;
    values.contractFinalPaymentTime = project.contractFinalPaymentTime;
    return values;
}

DesktopProjectEstablishValidation
DesktopProjectEstablishController::validate(const DesktopProjectEstablishDraft &draft,
                                            const QList<DesktopProjectAttachment> &attachments,
                                            std::optional<bool> hasManager)
{
    // validateNew serves new and stored projects alike. The remark and the final payment date are
    // not handed to it, so they cannot block a save.
    ProjectEstablishDraftInput input;
    input.attachments = uploadsOf(attachments);
    if (draft.client) {
        input.client = draft.client->toRoot();
    }
    input.clientPrincipal = draft.clientPrincipal;
    input.entryDate = draft.entryDate;
    input.establishDate = draft.establishDate;
    input.exitDate = draft.exitDate;
    // Without an override the manager state of this controller decides. update passes true, as a
    // stored project keeps its manager.
    input.hasProjectManager = hasManager.value_or(hasProjectManager());
    input.initialProjectAmount = draft.initialProjectAmount;
    input.projectName = draft.projectName;
    return desktopProjectEstablishValidationFromRoot(ProjectEstablishDraftValidator::validateNew(input));
}

ErpProjectBo
DesktopProjectEstablishController::recordFromDraft(const DesktopProjectEstablishDraft &draft) const
{
    ErpProjectBo record;
    record.projectName = draft.projectName.trimmed();
    record.clientPrincipal = draft.clientPrincipal.trimmed();
    if (draft.client) {
        record.clientName = draft.client->clientName;
        record.clientProfileId = draft.client->clientProfileId;
    }
    if (const auto manager = projectManager()) {
        record.projectManagerId = manager->userId;
        record.projectManagerName = manager->displayName();
    }
    // These two dates are not optional in the record, so a missing one is filled with a
    // placeholder. submit and update therefore validate the draft before they call this method.
    record.establishDate = draft.establishDate.value_or(erpEpochStart());
    record.entryDate = draft.entryDate.value_or(erpEpochStart());
    record.exitDate = draft.exitDate;
    // A readable amount is sent in the normal form of Decimal. Text that does not parse is passed
    // on trimmed instead of being dropped.
    const std::optional<Decimal> amount = MoneyAmount::parse(draft.initialProjectAmount);
    record.initialProjectAmount = amount ? amount->toString() : draft.initialProjectAmount.trimmed();
    record.contractFinalPaymentTime = draft.contractFinalPaymentTime;
    // A remark of blanks only is left unset, not sent as an empty text.
    const QString remark = draft.remark.trimmed();
    if (!remark.isEmpty()) {
        record.remark = remark;
    }
    return record;
}

QCoro::Task<DesktopProjectEstablishSubmitResult>
DesktopProjectEstablishController::submit(DesktopProjectEstablishDraft draft,
                                          QList<DesktopProjectAttachment> attachments,
                                          AttachmentRowsChanged onAttachmentsPrepared)
{
    const DesktopProjectEstablishValidation validation = validate(draft, attachments);
    if (!validation.isValid()) {
        co_return DesktopProjectEstablishSubmitResult::invalid(validation);
    }
    if (const std::optional<QString> reason = attachmentsNotUploadedReason(uploadsOf(attachments))) {
        co_return DesktopProjectEstablishSubmitResult::failed(*reason);
    }
    QPointer<ProjectEstablishController> establish = m_establish;
    if (!establish) {
        co_return DesktopProjectEstablishSubmitResult::failed(QStringLiteral("提交失败"));
    }
    AttachmentsChanged changed = reportedAsRows(std::move(onAttachmentsPrepared));
    // The inner submit answers false for a refusal and keeps the reason in errorMessage. An
    // exception it throws is not caught here and reaches the caller.
    const bool saved =
        co_await establish->submit(recordFromDraft(draft), uploadsOf(attachments), std::move(changed));
    if (saved) {
        co_return DesktopProjectEstablishSubmitResult::succeeded();
    }
    // The inner controller may be gone after the await, in which case the general text is used.
    const auto message = establish ? establish->errorMessage() : std::nullopt;
    co_return DesktopProjectEstablishSubmitResult::failed(message.value_or(QStringLiteral("提交失败")));
}

QCoro::Task<DesktopProjectEstablishSubmitResult> DesktopProjectEstablishController::update(
    DesktopProjectEstablishDraft draft, QList<DesktopProjectAttachment> attachments,
    AttachmentRowsChanged onAttachmentsPrepared, DesktopProjectEstablishEditData editData)
{
    // The manager of a stored project is not changed here, so it is not checked either.
    const DesktopProjectEstablishValidation validation = validate(draft, attachments, true);
    if (!validation.isValid()) {
        co_return DesktopProjectEstablishSubmitResult::invalid(validation);
    }
    if (const std::optional<QString> reason = attachmentsNotUploadedReason(uploadsOf(attachments))) {
        co_return DesktopProjectEstablishSubmitResult::failed(*reason);
    }
    QPointer<ProjectEstablishController> establish = m_establish;
    if (!establish) {
        co_return DesktopProjectEstablishSubmitResult::failed(QStringLiteral("页面已关闭"));
    }
    // recordFromDraft enters this controller's manager, so the stored one has to be put back: if A
    // manages the project and B is signed in, the draft record names B until the lines below
    // restore A. The id, the states and the flow instance are no form inputs and would otherwise
    // go out with default values.
    ErpProjectBo record = recordFromDraft(draft);
    const ErpProjectBo &loaded = editData.project;
    record.projectId = loaded.projectId;
    record.projectManagerId = loaded.projectManagerId;
    record.projectManagerName = loaded.projectManagerName;
    record.projectStatus = loaded.projectStatus;
    record.approveStatus = loaded.approveStatus;
    record.invoiceStatus = loaded.invoiceStatus;
    record.receiptStatus = loaded.receiptStatus;
    record.flowInstanceId = loaded.flowInstanceId;
    AttachmentsChanged changed = reportedAsRows(std::move(onAttachmentsPrepared));
    try {
        co_await establish->update(std::move(record), uploadsOf(attachments), std::move(changed));
        co_return DesktopProjectEstablishSubmitResult::succeeded();
    } catch (...) {
        // The exception is kept so that the inner controller's own message can be tried first.
        // Only without one is it thrown again below, to read its text by type.
        const auto failure = std::current_exception();
        if (establish) {
            if (const auto message = establish->errorMessage()) {
                co_return DesktopProjectEstablishSubmitResult::failed(*message);
            }
        }
        QString text;
        try {
            std::rethrow_exception(failure);
        } catch (const CoreError &error) {
            text = error.message();
        } catch (const ApiException &error) {
            text = error.message();
        } catch (const std::exception &error) {
            text = QString::fromUtf8(error.what());
        } catch (...) {
            text = QStringLiteral("保存项目立项失败");
        }
        co_return DesktopProjectEstablishSubmitResult::failed(text);
    }
}

QCoro::Task<void> DesktopProjectEstablishController::updateForResubmit(
    DesktopProjectEstablishDraft draft, QList<DesktopProjectAttachment> attachments,
    AttachmentRowsChanged onAttachmentsPrepared, DesktopProjectEstablishEditData editData)
{
    const DesktopProjectEstablishSubmitResult result = co_await update(
        std::move(draft), std::move(attachments), std::move(onAttachmentsPrepared), std::move(editData));
    // The steps of a resubmission are told of a failure by an exception, so a result without
    // success must not simply return. A result without a message gets the general text.
    if (!result.success) {
        AppError refusal;
        refusal.type = AppErrorType::business;
        refusal.message = result.message.value_or(QStringLiteral("保存项目立项失败"));
        throw refusal;
    }
}

void DesktopProjectEstablishController::changeCompanyKind(bool) {}

void DesktopProjectEstablishController::dispose()
{
    // The signal is cut first, so changes raised while the inner controller is disposed of do not
    // reach this object's listeners. The base is disposed of last.
    if (m_establish) {
        disconnect(m_establish, nullptr, this, nullptr);
        m_establish->dispose();
    }
    ChangeNotifier::dispose();
}
