#pragma once

#include "core/change_notifier.h"
#include "core/files/upload_pending_attachments.h"
#include "core/forms/attachment_row.h"
#include "features/projects/establish/desktop_project_establish_records.h"
#include "features/projects/establish/project_establish_controller.h"
#include "features/user_picker/selectable_user.h"

#include <QtCore/QPointer>

#include <functional>
#include <memory>
#include <optional>

class ApiClient;
class DesktopUserSelectionController;
class UserSelectionRepository;

// The controller behind the project form. The factory domain uses it as it is; the av domain
// replaces its data access in a subclass. It owns the factory form state and forwards its changes.
class DesktopProjectEstablishController : public ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopProjectEstablishController)

public:
    using AttachmentRowsChanged = ::AttachmentRowsChanged;

    // Without a client: the management realm's; without an uploader: one upload through a new
    // repository per file.
    explicit DesktopProjectEstablishController(ApiClient *client = nullptr,
                                               AttachmentUploader attachmentUploader = {},
                                               QObject *parent = nullptr);
    ~DesktopProjectEstablishController() override;

    virtual bool isSubmitting() const;
    virtual QList<DesktopProjectClientOption> clientOptions() const;
    virtual bool isLoadingClientOptions() const;
    virtual std::optional<QString> clientOptionsError() const;
    virtual bool isPeerCompany() const;
    // True for a controller that lets the user choose between a customer and a peer company.
    virtual bool offersCompanyKind() const;

    std::optional<SelectableUser> projectManager() const;
    bool hasProjectManager() const;
    QString projectManagerName() const;
    std::optional<QString> currentUserError() const;

    // What uploads one picked file of this form.
    const AttachmentUploader &attachmentUploader() const { return m_attachmentUploader; }

    QCoro::Task<void> loadCurrentUser();
    virtual QCoro::Task<void> loadClientOptions(bool force = false);
    void selectProjectManager(const SelectableUser &user);
    // The picker creates and disposes it.
    DesktopUserSelectionController *
    createUserSelectionController(std::optional<SelectableUser> initialSelection);
    QCoro::Task<QList<DesktopProjectAttachment>>
    prepareAttachments(QList<DesktopProjectAttachment> attachments,
                       AttachmentRowsChanged onAttachmentsPrepared);
    virtual QCoro::Task<DesktopProjectEstablishEditData> loadForEdit(QString recordId);
    // The values a stored project starts the form with: the draft the load gave, else the record's own
    // (its client from the options when listed; an amount or a date sent unreadable left empty, so the
    // form asks for it). The establishment is a day, at local midnight.
    static DesktopProjectEstablishDraft storedValues(const DesktopProjectEstablishEditData &data,
                                                     const QList<DesktopProjectClientOption> &clients);
    virtual DesktopProjectEstablishValidation validate(const DesktopProjectEstablishDraft &draft,
                                                       const QList<DesktopProjectAttachment> &attachments,
                                                       std::optional<bool> hasProjectManager = std::nullopt);
    virtual QCoro::Task<DesktopProjectEstablishSubmitResult>
    submit(DesktopProjectEstablishDraft draft, QList<DesktopProjectAttachment> attachments,
           AttachmentRowsChanged onAttachmentsPrepared);
    virtual QCoro::Task<DesktopProjectEstablishSubmitResult>
    update(DesktopProjectEstablishDraft draft, QList<DesktopProjectAttachment> attachments,
           AttachmentRowsChanged onAttachmentsPrepared, DesktopProjectEstablishEditData editData);
    // The save step of a resubmission: the update, its refusal thrown with its own text as a service's
    // refusal is.
    QCoro::Task<void> updateForResubmit(DesktopProjectEstablishDraft draft,
                                        QList<DesktopProjectAttachment> attachments,
                                        AttachmentRowsChanged onAttachmentsPrepared,
                                        DesktopProjectEstablishEditData editData);
    // Only a controller that offers the company kind acts on it.
    virtual void changeCompanyKind(bool peer);
    void dispose() override;

protected:
    void notifyChanged();
    ProjectEstablishController &establishController() const { return *m_establish; }
    ApiClient &client() const { return *m_client; }

private:
    ErpProjectBo recordFromDraft(const DesktopProjectEstablishDraft &draft) const;

    ApiClient *m_client;
    QPointer<ProjectEstablishController> m_establish;
    AttachmentUploader m_attachmentUploader;
    std::shared_ptr<UserSelectionRepository> m_userSelectionRepository;
    std::optional<SelectableUser> m_chosenProjectManager;
};
