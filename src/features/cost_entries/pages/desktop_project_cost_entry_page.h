#pragma once

#include "features/cost_entries/desktop_project_cost_entry_controller.h"
#include "kit/forms/desktop_choice_bar.h"
#include "kit/forms/desktop_form_binding.h"
#include "kit/forms/desktop_form_frame.h"
#include "kit/forms/desktop_form_layout.h"
#include "kit/select/desktop_option_select.h"
#include "shell/forms/desktop_form_attachments.h"
#include "shell/forms/desktop_form_page_options.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>

class DesktopAttachmentQueue;
class DesktopDateInput;
class DesktopFormField;
class DesktopIconButton;
class DesktopModalDialog;
class DesktopNumberStepper;
class DesktopReadonlyInput;
class DesktopSelectInput;
class DesktopTextInput;

// Without a controller or a factory the page makes one over the default repository.
struct DesktopProjectCostEntryPageOptions final : DesktopFormPageOptions<DesktopProjectCostEntryController>
{
};

// The cost entry form: a new entry, an edit or a resubmission on a workspace tab, or a new entry as
// the content of the modal dialog. Values, rules and saves live in the controller; the page lays the
// fields out, forwards the user's choices, reports changes, busy and saved to the edit scope and shows
// the outcome in notices at the top of the form.
class DesktopProjectCostEntryPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopProjectCostEntryPage)

public:
    using Mode = DesktopFormMode;

    explicit DesktopProjectCostEntryPage(DesktopProjectCostEntryPageOptions options,
                                         QWidget *parent = nullptr);
    ~DesktopProjectCostEntryPage() override;

    Mode mode() const;
    DesktopProjectCostEntryController *controller() const { return m_controller; }
    bool ownsController() const { return m_ownsController; }
    const std::optional<QString> &errorNotice() const { return m_frame->errorNotice(); }
    const std::optional<QString> &successNotice() const { return m_frame->successNotice(); }
    // Attachments upload: nothing is added, retried, removed or saved meanwhile, and a dialog stays.
    bool isUploading() const;
    // Uploading, saving or resubmitting: a dialog refuses to close.
    bool isBusy() const;
    DesktopModalDialog *dialogFrame() const { return m_frame->dialog(); }
    AttachmentListModel *attachmentList() const { return m_attachments; }

    static QString entryTypeLabel(cost_entry_form::DesktopCostEntryType type);
    static QString paymentMethodLabel(cost_entry_form::DesktopCostPaymentMethod method);
    // Entry points of the controls (tests drive them as a user would).
    void chooseEntryType(cost_entry_form::DesktopCostEntryType type);
    void chooseCostType(const cost_entry_form::DesktopCostEntryTypeOption &option);
    void chooseProject(const cost_entry_form::DesktopCostEntryProjectOption &option);
    void choosePaymentMethod(cost_entry_form::DesktopCostPaymentMethod method);
    void chooseSupplier(const cost_entry_form::DesktopCostEntrySupplierOption &option);
    void choosePeer(const CostEntryPeerOption &option);
    void chooseDate(const QDate &date);
    void openCostTypes();
    void openProjects();
    void openSuppliers();
    void openPeers();
    void browseAttachments();
    void addPickedFiles(const QList<DesktopPickedLocalFile> &files);
    // Uploads again what is not uploaded yet (as a tap on a failed row's retry does).
    void retryAttachments();
    void removeAttachment(const QString &id);
    void requestSubmit();
    void requestReload();

private:
    template <typename Control>
    using Field = DesktopFormLayout::Field<Control>;
    // The entry types and payment methods in the dialog's selects and the tab's chips.
    using Choice = DesktopChoiceBar::Choice;
    template <typename Option>
    using Select = Field<DesktopOptionSelect<Option>>;

    void build();
    QWidget *buildTabForm(QWidget **aside);
    QWidget *buildDialogForm();
    void buildControls();

    // The fields, the frame and the buttons bound to the controller's state.
    void bind();
    void bindChoices();
    // A tap on an empty select shows the latest form error, else `fallback`.
    void showLatestFormError(const QString &fallback);
    // A choice is taken only while the form is bound and no save runs.
    bool canChoose() const;
    bool permitted() const;

    // Runs a choice the controller completes later, then shows its form error, if any.
    QCoro::Task<void> showFormErrorAfter(QCoro::Task<void> choice);
    // Opens the select's menu once the list it offers has been read.
    QCoro::Task<void> openAfter(QCoro::Task<void> load, DesktopOptionSelectView *select);

    DesktopProjectCostEntryPageOptions m_options;
    QPointer<DesktopProjectCostEntryController> m_controller;
    bool m_ownsController = false;
    // The entry's one attachment list.
    DesktopFormAttachments m_files;
    AttachmentListModel *m_attachments = nullptr;
    DesktopFormBinding m_binding;

    DesktopFormLayout m_layout;
    DesktopFormFrame *m_frame = nullptr;
    DesktopIconButton *m_refreshButton = nullptr;
    DesktopIconButton *m_closeButton = nullptr;

    Field<DesktopChoiceBar> m_entryTypeBar;
    Select<Choice> m_entryType;
    DesktopFormField *m_entryTypeField = nullptr;
    Field<DesktopChoiceBar> m_methodBar;
    Select<Choice> m_method;
    DesktopFormField *m_methodField = nullptr;

    Select<cost_entry_form::DesktopCostEntryTypeOption> m_costType;
    Field<DesktopTextInput> m_amountInput;
    Field<DesktopNumberStepper> m_amountStepper;
    Field<DesktopDateInput> m_date;
    QWidget *m_projectSection = nullptr;
    Select<cost_entry_form::DesktopCostEntryProjectOption> m_project;
    Field<DesktopReadonlyInput> m_clientName;
    Field<DesktopReadonlyInput> m_clientPrincipal;
    Field<DesktopReadonlyInput> m_projectManager;
    Field<DesktopReadonlyInput> m_cashOnly;
    Select<CostEntryPeerOption> m_peer;
    Field<DesktopSelectInput> m_supplierDisabled;
    Select<cost_entry_form::DesktopCostEntrySupplierOption> m_supplier;
    Field<DesktopTextInput> m_payee;
    Field<DesktopTextInput> m_bankName;
    Field<DesktopTextInput> m_bankAccount;
    Field<DesktopAttachmentQueue> m_queue;
    Field<DesktopTextInput> m_remark;
};
