#pragma once

#include "features/projects/establish/desktop_project_establish_controller.h"
#include "kit/forms/desktop_form_binding.h"
#include "kit/forms/desktop_form_header_buttons.h"
#include "kit/forms/desktop_form_layout.h"
#include "kit/select/desktop_option_select.h"
#include "shell/forms/desktop_form_attachments.h"
#include "shell/forms/desktop_form_page_base.h"
#include "shell/forms/desktop_form_page_options.h"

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
class DesktopFormFrame;
class DesktopFormResubmission;
class DesktopModalDialog;
class DesktopOptionRadios;
class DesktopTextInput;

struct DesktopProjectEstablishPageOptions
{
    std::function<void()> onCancel;
    std::function<void()> onSubmitted;
    // A save went out and its answer never came: the project list reloads, the form stays.
    std::function<void()> onMaybeSaved;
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

// The project form: create, edit and resubmission, as a workspace page or as a dialog's content. The
// page holds the values the user enters; the controller checks them and saves.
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

    DesktopFormMode mode() const;
    bool isCreateMode() const { return mode() == DesktopFormMode::create; }
    bool isResubmitMode() const { return mode() == DesktopFormMode::resubmit; }
    DesktopProjectEstablishController *controller() const { return m_controller; }
    const QList<DesktopProjectAttachment> &attachments() const;
    AttachmentListModel *attachmentList() const { return m_attachments; }
    const std::optional<QString> &formError() const { return m_formError; }
    const std::optional<QString> &formSuccess() const { return m_formSuccess; }
    std::optional<QString> fieldError(DesktopProjectEstablishField field) const;
    const std::optional<DesktopProjectClientOption> &selectedClient() const { return m_values->client; }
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
    template <typename Control>
    using Field = DesktopFormLayout::Field<Control>;

    void build();
    QWidget *buildForm();
    // Binds the controls to the controller's and the page's state, once.
    void bind();
    void onControllerChanged();
    DesktopProjectEstablishDraft draft() const;
    bool allowed() const;
    // The values' member of a date field.
    static std::optional<ErpDateTime> DesktopProjectEstablishDraft::*dateMember(DateField field);
    // The values as `step` changes them; the caller shows them.
    void change(const std::function<void(DesktopProjectEstablishDraft &)> &step);
    // The calendar's range for a date: none before the day it follows (the establishment, then the
    // entry).
    DesktopDatePickerOptions datePickerOptions(DateField field) const;
    void chooseCompanyKind(bool peer);
    // The field's message goes; the others stay as they are.
    void clearFieldError(DesktopProjectEstablishField field);
    void showFieldErrors();
    // The options failed to load: a tap reads them again; none were found: the notice says so.
    void answerEmptyClients();

    QCoro::Task<void> loadEditData();
    QCoro::Task<void> refreshBaseData();
    QCoro::Task<void> pickProjectManager();
    void browseAttachments();
    DesktopFormAttachmentsSpec filesSpec();
    // Saves the draft in the page's mode; the fields' errors the save answers stay on the page.
    static QCoro::Task<DesktopFormSaveOutcome> save(QPointer<DesktopProjectEstablishPage> self,
                                                    DesktopFormMode mode, DesktopProjectEstablishDraft values,
                                                    QList<DesktopProjectAttachment> rows,
                                                    std::optional<DesktopProjectEstablishEditData> editData);

    DesktopProjectEstablishPageOptions m_options;
    QPointer<DesktopProjectEstablishController> m_controller;
    bool m_ownsController = false;
    // The project's one attachment list.
    DesktopFormAttachments m_files;
    AttachmentListModel *m_attachments = nullptr;
    DesktopProjectEstablishValidation m_fieldErrors;
    DesktopFormFieldErrors<DesktopProjectEstablishField> m_errorFields;
    std::optional<QString> m_formError;
    std::optional<QString> m_formSuccess;
    std::optional<DesktopProjectEstablishEditData> m_editData;
    bool m_isLoadingEditData = false;
    DesktopFormBinding m_binding;
    // The form's values, shown by the binding.
    DesktopFormValue<DesktopProjectEstablishDraft> m_values;

    DesktopFormLayout m_layout;
    DesktopFormFrame *m_frame = nullptr;
    DesktopFormHeaderButtons m_headerButtons;
    Field<DesktopTextInput> m_projectName;
    Field<DesktopOptionRadios> m_companyKind;
    Field<DesktopOptionSelect<DesktopProjectClientOption>> m_clientSelect;
    Field<DesktopTextInput> m_clientPrincipal;
    Field<DesktopTextInput> m_projectManager;
    DesktopButton *m_pickManager = nullptr;
    Field<DesktopDateInput> m_dates[4];
    Field<DesktopTextInput> m_amount;
    Field<DesktopAttachmentQueue> m_queue;
    Field<DesktopTextInput> m_remark;
};

// Shows the project form in a dialog; true when it saved. A controller it was not given it makes and
// disposes itself.
QCoro::Task<bool> showDesktopProjectEstablishDialog(QWidget *context, std::function<bool()> canSubmit,
                                                    DesktopProjectEstablishController *controller = nullptr,
                                                    std::optional<QString> projectId = std::nullopt);
