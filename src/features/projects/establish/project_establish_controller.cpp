/*
 * Runs the project form's loads and saves through the repository and tells listeners when the
 * state changes. A save claims the submit state, uploads pending files, writes their ids into the
 * record and only then creates or updates the project. submit and update share that path and
 * differ in how they report: one answers with a bool, the other throws. The controller may be
 * destroyed while a coroutine waits, so code that resumes checks a QPointer before it touches
 * members.
 */
#include "features/projects/establish/project_establish_controller.h"

#include "core/errors.h"
#include "core/files/upload_result.h"
#include "core/profile/user_api.h"

#include <QtCore/QPointer>

ProjectEstablishController::ProjectEstablishController(ApiClient &client, QObject *parent)
    : ChangeNotifier(parent)
    , m_repository(std::make_unique<ProjectEstablishRepository>(client))
    , m_clientOptions([](const std::exception_ptr &failure) { return AppError::messageOf(failure); })
{}

ProjectEstablishController::~ProjectEstablishController() = default;

// Covers the submit state only; failures of the client options and of the current user have their
// own accessors.
std::optional<QString> ProjectEstablishController::errorMessage() const
{
    return formSubmitError();
}

// Joins the two base classes: the form-state hook is answered with the notifier's call, so submit
// changes reach the same listeners as the loads.
void ProjectEstablishController::notifyFormStateListeners()
{
    notifyListeners();
}

// The shared empty list gives the returned reference something to refer to before the first
// successful load.
const QList<InvoiceProfileVo> &ProjectEstablishController::clientOptions() const
{
    static const QList<InvoiceProfileVo> none;
    return m_clientOptions.value() ? *m_clientOptions.value() : none;
}

QCoro::Task<void> ProjectEstablishController::loadClientOptions(bool force)
{
    // An empty list does not count as loaded, so a call after a failure or an empty answer tries
    // again without force. Even force does not start a second load beside a running one.
    if (m_clientOptions.isLoading() || (!force && !clientOptions().isEmpty())) {
        co_return;
    }
    const quint64 stamp = m_clientOptions.start(true);
    // Announced before the request starts, so that listeners can show the loading state while it
    // runs.
    notifyListeners();
    ProjectEstablishRepository *repository = m_repository.get();
    QCoro::Task<bool> read =
        m_clientOptions.await(this, stamp, [repository] { return repository->loadClientOptions(); });
    if (co_await std::move(read)) {
        notifyListeners();
    }
}

// A failure is kept as text in m_currentUserError and not thrown; the user from an earlier load
// then stays in place.
QCoro::Task<void> ProjectEstablishController::loadCurrentUser()
{
    QPointer<ProjectEstablishController> self(this);
    m_currentUserError.reset();
    try {
        const UserRepository users(m_repository->client());
        ProfileVo profile = co_await users.getUserProfile();
        if (!self) {
            co_return;
        }
        m_currentUser = std::move(profile.user);
    } catch (...) {
        // The request can also fail after the controller is gone, so this branch needs the same
        // check before it writes the error.
        if (!self) {
            co_return;
        }
        m_currentUserError = AppError::messageOf(std::current_exception());
    }
    notifyListeners();
}

namespace {

// The stored project and its attachments, read one after the other.
QCoro::Task<ProjectEstablishEditData> readEstablishEditData(ProjectEstablishRepository *repository,
                                                            QString id)
{
    ErpProjectBo project = co_await repository->loadForEdit(id);
    // The attachment reference comes from the project just read, so the two reads cannot run side
    // by side. If this one fails, the whole load fails and no project is returned without its
    // attachments.
    QList<UploadResult> attachments = co_await repository->loadAttachments(project.attachmentUrl);
    co_return ProjectEstablishEditData{std::move(project), std::move(attachments)};
}

} // namespace

QCoro::Task<ProjectEstablishEditData> ProjectEstablishController::loadForEdit(QString id)
{
    QPointer<ProjectEstablishController> self(this);
    ProjectEstablishRepository *repository = m_repository.get();
    // The closure is no coroutine itself: it passes its captures to a free function, whose
    // parameters live in their own coroutine frame and do not depend on the closure staying alive.
    std::function<QCoro::Task<ProjectEstablishEditData>()> load = [repository, id] {
        return readEstablishEditData(repository, id);
    };
    co_return co_await runEditLoad<ProjectEstablishController, ProjectEstablishEditData>(self,
                                                                                         std::move(load));
}

QCoro::Task<ErpProjectBo>
ProjectEstablishController::withAttachments(ErpProjectBo record, QList<UploadResult> attachments,
                                            AttachmentsChanged onAttachmentsPrepared)
{
    // With nothing to upload, the phase stays at validating until prepareAndSend moves it to
    // saving.
    if (hasPendingUploads(attachments)) {
        beginFormSubmit(FormSubmitPhase::uploading);
    }
    const ProjectEstablishRepository *repository = m_repository.get();
    AttachmentUploader uploader = [repository](UploadResult entry) {
        return repository->uploadAttachment(entry.localPath.trimmed(), entry.name);
    };
    const QList<UploadResult> uploaded = co_await uploadPendingAttachments(
        std::move(attachments), std::move(uploader), std::move(onAttachmentsPrepared));
    // Throwing here keeps the project from being stored without one of its files.
    const std::optional<QString> ids = uploadedAttachmentIds(uploaded);
    if (!ids) {
        throw StateError(QStringLiteral("附件上传失败：未返回附件ID"));
    }
    co_return withAttachmentUrl(record, *ids);
}

// Static, with the controller passed as a QPointer, so that the code after the uploads can find
// out whether it still exists. `self` must be set on entry.
QCoro::Task<void> ProjectEstablishController::prepareAndSend(QPointer<ProjectEstablishController> self,
                                                             ErpProjectBo record,
                                                             QList<UploadResult> attachments,
                                                             AttachmentsChanged onAttachmentsPrepared,
                                                             bool stored)
{
    ErpProjectBo prepared = co_await self->withAttachments(std::move(record), std::move(attachments),
                                                           std::move(onAttachmentsPrepared));
    // When the controller went away during the uploads, the run stops here: files may already be
    // uploaded, but no project is written.
    if (!self) {
        throw StateError(QStringLiteral("页面已关闭"));
    }
    self->beginFormSubmit(FormSubmitPhase::saving);
    if (stored) {
        co_await self->m_repository->update(std::move(prepared));
    } else {
        co_await self->m_repository->submit(std::move(prepared));
    }
}

// Does not claim the submit state itself: submit and update must have done so with
// tryBeginFormSubmit before calling. The work holds its own copies of the record and attachments,
// so it does not refer to this call's parameters.
QCoro::Task<void> ProjectEstablishController::save(ErpProjectBo record, QList<UploadResult> attachments,
                                                   AttachmentsChanged onAttachmentsPrepared, bool stored)
{
    QPointer<ProjectEstablishController> self(this);
    std::function<QCoro::Task<void>()> work = [self, record, attachments, onAttachmentsPrepared, stored] {
        return prepareAndSend(self, record, attachments, onAttachmentsPrepared, stored);
    };
    co_await runSave(self, std::move(work));
}

QCoro::Task<bool> ProjectEstablishController::submit(ErpProjectBo record, QList<UploadResult> attachments,
                                                     AttachmentsChanged onAttachmentsPrepared)
{
    // Held from here so that a second submit during the uploads is refused.
    if (!tryBeginFormSubmit(FormSubmitPhase::validating)) {
        co_return false;
    }
    // save throws on failure; `answered` turns that into the bool this method promises.
    co_return co_await answered(
        save(std::move(record), std::move(attachments), std::move(onAttachmentsPrepared), false));
}

QCoro::Task<void> ProjectEstablishController::update(ErpProjectBo record, QList<UploadResult> attachments,
                                                     AttachmentsChanged onAttachmentsPrepared)
{
    // The same claim as in submit, taken before the first await, so a create and an update exclude
    // each other as well. With no result to return, a refusal has to be thrown.
    if (!tryBeginFormSubmit(FormSubmitPhase::validating)) {
        throw StateError(QStringLiteral("正在保存"));
    }
    co_await save(std::move(record), std::move(attachments), std::move(onAttachmentsPrepared), true);
}
