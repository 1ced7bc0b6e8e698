#pragma once

#include "core/async/desktop_latest_load.h"
#include "core/state/form_submit_state.h"
#include "features/projects/establish/av_project_draft.h"
#include "features/projects/establish/desktop_project_establish_controller.h"

#include <functional>
#include <memory>

class AvProjectFormTransport;

// The project form's controller in the av domain: company options of the customer or the peer
// branch, the av draft and commands, and an update that is read back and compared before it counts.
// Once an update has reached the service the controller locks itself until it is closed.
class AvDesktopProjectEstablishController final : public DesktopProjectEstablishController,
                                                  public BusinessFormStateMixin
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AvDesktopProjectEstablishController)

public:
    AvDesktopProjectEstablishController(std::shared_ptr<AvProjectFormTransport> transport,
                                        std::function<bool()> attachmentOptional, QObject *parent = nullptr);
    ~AvDesktopProjectEstablishController() override;

    bool isSubmitting() const override { return isFormSubmitting(); }
    QList<DesktopProjectClientOption> clientOptions() const override;
    bool isLoadingClientOptions() const override { return m_options.isLoading(); }
    std::optional<QString> clientOptionsError() const override { return m_options.error(); }
    bool isPeerCompany() const override { return m_isPeerCompany; }
    bool offersCompanyKind() const override { return true; }
    const std::optional<QString> &lockMessage() const { return m_lockMessage; }
    std::optional<QString> submitError() const { return formSubmitError(); }

    QCoro::Task<void> loadClientOptions(bool force = false) override;
    QCoro::Task<DesktopProjectEstablishEditData> loadForEdit(QString projectId) override;
    DesktopProjectEstablishValidation validate(const DesktopProjectEstablishDraft &draft,
                                               const QList<DesktopProjectAttachment> &attachments,
                                               std::optional<bool> hasProjectManager = std::nullopt) override;
    QCoro::Task<DesktopProjectEstablishSubmitResult>
    submit(DesktopProjectEstablishDraft draft, QList<DesktopProjectAttachment> attachments,
           AttachmentRowsChanged onAttachmentsPrepared) override;
    QCoro::Task<DesktopProjectEstablishSubmitResult>
    update(DesktopProjectEstablishDraft draft, QList<DesktopProjectAttachment> attachments,
           AttachmentRowsChanged onAttachmentsPrepared, DesktopProjectEstablishEditData editData) override;
    void changeCompanyKind(bool peer) override;
    void dispose() override;

    // "YYYY-MM-DD HH:MM:SS" of a form date.
    static QString avDateText(const ErpDateTime &value);

protected:
    void notifyFormStateListeners() override;

private:
    AvProjectDraft avDraftOf(const DesktopProjectEstablishDraft &draft,
                             const QList<DesktopProjectAttachment> &attachments) const;
    // Null when the read-back matches what was sent.
    static bool readBackMatches(const AvProjectRecord &record, const Json &payload,
                                const QList<DesktopProjectAttachment> &attachments);
    // What ends a create or an update before anything is sent: invalid fields, a failed validation,
    // attachments still uploading; none when the save may start.
    std::optional<DesktopProjectEstablishSubmitResult>
    refuseBeforeSave(const DesktopProjectEstablishDraft &draft,
                     const QList<DesktopProjectAttachment> &attachments);
    // The create and the update that runSave runs (the update read back and compared, with the lock
    // message of what is known of it); every failure is thrown.
    static QCoro::Task<void> sendCreate(QPointer<AvDesktopProjectEstablishController> self,
                                        DesktopProjectEstablishDraft draft,
                                        QList<DesktopProjectAttachment> attachments);
    static QCoro::Task<void> sendUpdate(QPointer<AvDesktopProjectEstablishController> self,
                                        DesktopProjectEstablishDraft draft,
                                        QList<DesktopProjectAttachment> attachments, QString projectId);
    // A save answered as the page reads it: succeeded, or failed with the failure's text.
    static QCoro::Task<DesktopProjectEstablishSubmitResult> resultOf(QCoro::Task<void> save,
                                                                     FormFailureText failureText);

    std::shared_ptr<AvProjectFormTransport> m_transport;
    std::function<bool()> m_attachmentOptional;
    bool m_isPeerCompany = false;
    bool m_disposed = false;
    // The company options of the kind chosen last.
    DesktopLatestLoad<QList<AvProjectCompanyOption>> m_options;
    std::optional<QString> m_lockMessage;
    std::optional<AvProjectRecord> m_record;
    // The stored project an edit shows, stamped with the read it came from, so a save names the read
    // it edits.
    DesktopLatestLoad<DesktopProjectEstablishEditData> m_editData;
    QList<AvProjectCompanyOption> m_companyOptions;
};
