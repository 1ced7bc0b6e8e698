#pragma once

#include "core/async/desktop_latest_load.h"
#include "core/change_notifier.h"
#include "core/files/upload_pending_attachments.h"
#include "core/profile/profile_vo.h"
#include "core/state/form_submit_state.h"
#include "features/projects/establish/project_establish_repository.h"

#include <QtCore/QPointer>

#include <memory>

// The factory-domain form state behind the project form: client options, the signed-in user and
// the create and update runs with their attachment uploads.
class ProjectEstablishController final : public ChangeNotifier, public BusinessFormStateMixin
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProjectEstablishController)

public:
    explicit ProjectEstablishController(ApiClient &client, QObject *parent = nullptr);
    ~ProjectEstablishController() override;

    bool submitting() const { return isFormSubmitting(); }
    std::optional<QString> errorMessage() const;

    const QList<InvoiceProfileVo> &clientOptions() const;
    bool clientOptionsLoading() const { return m_clientOptions.isLoading(); }
    const std::optional<QString> &clientOptionsError() const { return m_clientOptions.error(); }
    const std::optional<ProfileUserVo> &currentUser() const { return m_currentUser; }
    const std::optional<QString> &currentUserError() const { return m_currentUserError; }
    ProjectEstablishRepository &repository() const { return *m_repository; }

    QCoro::Task<void> loadClientOptions(bool force = false);
    QCoro::Task<void> loadCurrentUser();
    // Failures are rethrown unchanged after the edit-load failure was recorded.
    QCoro::Task<ProjectEstablishEditData> loadForEdit(QString id);
    // False when a run is already going or the create failed (errorMessage tells why).
    QCoro::Task<bool> submit(ErpProjectBo record, QList<UploadResult> attachments,
                             AttachmentsChanged onAttachmentsPrepared);
    // StateError "正在保存" while a run is going; other failures are rethrown.
    QCoro::Task<void> update(ErpProjectBo record, QList<UploadResult> attachments,
                             AttachmentsChanged onAttachmentsPrepared);

protected:
    void notifyFormStateListeners() override;

private:
    // The running submit's save: the attachments uploaded, then the record created, or updated when
    // `stored`; the submit state records the outcome and every failure is thrown.
    QCoro::Task<void> save(ErpProjectBo record, QList<UploadResult> attachments,
                           AttachmentsChanged onAttachmentsPrepared, bool stored);
    static QCoro::Task<void> prepareAndSend(QPointer<ProjectEstablishController> self, ErpProjectBo record,
                                            QList<UploadResult> attachments,
                                            AttachmentsChanged onAttachmentsPrepared, bool stored);
    QCoro::Task<ErpProjectBo> withAttachments(ErpProjectBo record, QList<UploadResult> attachments,
                                              AttachmentsChanged onAttachmentsPrepared);

    std::unique_ptr<ProjectEstablishRepository> m_repository;
    // A failed reload keeps the options held before.
    DesktopLatestLoad<QList<InvoiceProfileVo>> m_clientOptions;
    std::optional<ProfileUserVo> m_currentUser;
    std::optional<QString> m_currentUserError;
};
