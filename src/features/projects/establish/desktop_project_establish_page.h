#pragma once

#include "core/files/desktop_file_choosers.h"
#include "features/projects/establish/desktop_project_establish_controller.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>

class AttachmentListModel;
class DesktopAttachmentQueue;
class DesktopButton;
class DesktopDateInput;
class DesktopFormField;
class DesktopFormFrame;
class DesktopFormResubmission;
class DesktopIconButton;
class DesktopModalDialog;
class DesktopSelectInput;
class DesktopSelectMenu;
class DesktopTextInput;

struct DesktopProjectEstablishPageOptions
{
    std::function<void()> onCancel;
    std::function<void()> onSubmitted;
    std::optional<QString> projectId;
    bool asDialog = false;
    // The live right to create or edit; none means allowed.
    std::function<bool()> canSubmit;
    // A handed-in controller stays with its owner; without one the page makes a factory controller.
    DesktopProjectEstablishController *controller = nullptr;
    // The returned record being resubmitted; the page loads its business id.
    std::shared_ptr<DesktopFormResubmission> resubmit;
    // The system open dialog unless a test hands in its own.
    std::optional<DesktopFileChooser> fileChooser;
};

// The project form: create, edit and resubmission, as a workspace page or as a dialog's content.
class DesktopProjectEstablishPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopProjectEstablishPage)

public:
    enum class DateField
    {
        establish,
        entry,
        exit,
        contractFinalPayment
    };

    explicit DesktopProjectEstablishPage(DesktopProjectEstablishPageOptions options,
                                         QWidget *parent = nullptr);
    ~DesktopProjectEstablishPage() override;

    bool isCreateMode() const;
    bool isResubmitMode() const;
    DesktopProjectEstablishController *controller() const { return m_controller; }
    const QList<DesktopProjectAttachment> &attachments() const;
    AttachmentListModel *attachmentList() const { return m_attachments; }
    const std::optional<QString> &formError() const { return m_formError; }
    const std::optional<QString> &formSuccess() const { return m_formSuccess; }
    std::optional<QString> fieldError(DesktopProjectEstablishField field) const;
    const std::optional<DesktopProjectClientOption> &selectedClient() const { return m_client; }
    const std::optional<ErpDateTime> &dateOf(DateField field) const;
    bool isLoadingEditData() const { return m_isLoadingEditData; }
    DesktopModalDialog *dialogFrame() const;

    // What a date field shows: YYYY-MM-DD, or empty.
    static QString dateText(const std::optional<ErpDateTime> &value);

    // Entry points of the controls (tests drive them as a user would).
    void chooseClient(const DesktopProjectClientOption &option);
    void setDate(DateField field, QDate day);
    void clearContractFinalPaymentDate();
    void addPickedFiles(const QList<DesktopPickedLocalFile> &files);
    void retryAttachment(const QString &id);
    void removeAttachment(const QString &id);
    void requestSubmit();

private:
    void buildEditor();
    void refresh();
    void onControllerChanged();
    DesktopProjectEstablishDraft draft() const;
    bool allowed() const;
    std::optional<ErpDateTime> &dateRef(DateField field);
    void rebuildClientMenu();

    QCoro::Task<void> loadEditData();
    QCoro::Task<void> refreshBaseData();
    QCoro::Task<void> pickDate(DateField field, QPointer<QWidget> anchor);
    QCoro::Task<void> pickProjectManager();
    QCoro::Task<void> browseAttachments();
    QCoro::Task<void> submitForm();

    DesktopProjectEstablishPageOptions m_options;
    QPointer<DesktopProjectEstablishController> m_controller;
    bool m_ownsController = false;
    DesktopFilePicker m_filePicker;
    AttachmentListModel *m_attachments = nullptr;
    DesktopProjectEstablishValidation m_fieldErrors;
    std::optional<DesktopProjectClientOption> m_client;
    std::optional<ErpDateTime> m_establishDate;
    std::optional<ErpDateTime> m_entryDate;
    std::optional<ErpDateTime> m_exitDate;
    std::optional<ErpDateTime> m_contractFinalPaymentDate;
    std::optional<QString> m_formError;
    std::optional<QString> m_formSuccess;
    std::optional<DesktopProjectEstablishEditData> m_editData;
    bool m_isLoadingEditData = false;
    bool m_refreshing = false;

    DesktopFormFrame *m_frame = nullptr;
    DesktopIconButton *m_refreshButton = nullptr;
    DesktopIconButton *m_closeButton = nullptr;
    DesktopTextInput *m_projectName = nullptr;
    DesktopTextInput *m_clientPrincipal = nullptr;
    DesktopTextInput *m_projectManager = nullptr;
    DesktopTextInput *m_amount = nullptr;
    DesktopTextInput *m_remark = nullptr;
    DesktopButton *m_pickManager = nullptr;
    DesktopButton *m_customerKind = nullptr;
    DesktopButton *m_peerKind = nullptr;
    DesktopFormField *m_kindField = nullptr;
    DesktopFormField *m_clientField = nullptr;
    DesktopSelectMenu *m_clientMenu = nullptr;
    DesktopSelectInput *m_clientInput = nullptr;
    QList<QPair<DesktopProjectEstablishField, DesktopFormField *>> m_errorFields;
    DesktopDateInput *m_dateInputs[4] = {};
    DesktopIconButton *m_clearContractDate = nullptr;
    DesktopAttachmentQueue *m_queue = nullptr;
    DesktopFormField *m_attachmentField = nullptr;
};

// Shows the project form in a dialog; true when it saved. A controller it was not given it makes and
// disposes itself.
QCoro::Task<bool> showDesktopProjectEstablishDialog(QWidget *context, std::function<bool()> canSubmit,
                                                    DesktopProjectEstablishController *controller = nullptr,
                                                    std::optional<QString> projectId = std::nullopt);
