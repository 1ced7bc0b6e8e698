#pragma once

#include "features/cost_entries/desktop_project_cost_entry_controller.h"
#include "shell/forms/desktop_form_page_options.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>

class DesktopAttachmentQueue;
class DesktopDateInput;
class DesktopFormActionBar;
class DesktopFormField;
class DesktopFormResubmission;
class DesktopIconButton;
class DesktopModalDialog;
class DesktopNumberStepper;
class DesktopReadonlyInput;
class DesktopSelectInput;
class DesktopSelectMenu;
class DesktopStateView;
class DesktopTextInput;
class FormTextField;
class QStackedLayout;
class QVBoxLayout;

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
    const std::optional<QString> &errorNotice() const { return m_errorNotice; }
    const std::optional<QString> &successNotice() const { return m_successNotice; }
    // Attachments upload: nothing is added, retried, removed or saved meanwhile, and a dialog stays.
    bool isUploading() const;
    // Uploading, saving or resubmitting: a dialog refuses to close.
    bool isBusy() const;
    DesktopModalDialog *dialogFrame() const { return m_dialog; }

    static QString entryTypeLabel(cost_entry_form::DesktopCostEntryType type);
    static QString paymentMethodLabel(cost_entry_form::DesktopCostPaymentMethod method);
    // YYYY-MM-DD.
    static QString formatDate(const QDate &date);
    // The partner name, then " · " and the non-blank bank name, principal and phone.
    static QString supplierMenuLabel(const cost_entry_form::DesktopCostEntrySupplierOption &supplier);
    // The project name, then " · " and the client when it is not blank.
    static QString projectMenuLabel(const cost_entry_form::DesktopCostEntryProjectOption &project);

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
    void retryAttachments();
    void removeAttachment(const QString &id);
    void requestSubmit();
    void requestReload();

private:
    struct Select
    {
        DesktopSelectInput *input = nullptr;
        DesktopSelectMenu *menu = nullptr;
        DesktopFormField *field = nullptr;
        QString placeholder;
        // Shown instead of the placeholder while the options load; none keeps the placeholder.
        QString loadingPlaceholder;
    };
    // A control and the labelled field that holds it.
    template <typename Control>
    struct Field
    {
        Control *control = nullptr;
        DesktopFormField *field = nullptr;
    };

    void build();
    QWidget *buildTabEditor(QWidget **aside);
    QWidget *buildDialogEditor();
    void buildControls();
    // The editor's column with the notice area at its top, hidden while it holds no notice.
    QVBoxLayout *buildEditorColumn(QWidget *editor, int spacing, int noticeGap);
    Select makeSelect(const QString &name, const QString &label, const QString &placeholder, bool fullWidth,
                      std::function<void()> onOpen);
    DesktopFormField *makeField(const QString &label, QWidget *control, bool required,
                                bool fullWidth = false);
    DesktopTextInput *makeTextInput(const QString &name, const QString &hint, int lines);
    Field<DesktopTextInput> makeTextField(const QString &name, const QString &label, const QString &hint,
                                          bool required);
    Field<DesktopReadonlyInput> makeReadonlyField(const QString &name, const QString &label, bool required,
                                                  bool fullWidth = false);
    void bindText(DesktopTextInput *input, FormTextField &bound);

    void refresh();
    void refreshNotices();
    void refreshChoices(bool submitting);
    // The chosen value, and the select usable unless a save runs or its options load.
    void showSelect(const Select &select, const QString &value, bool submitting, bool loading);
    void rebuildEntryTypeMenu();
    void rebuildMethodMenu();
    // Opens the select's menu over the items, or shows the notice when there are none.
    void openMenu(const Select &select, const QList<QWidget *> &items, const QString &emptyNotice);
    void showErrorNotice(const QString &text);
    void showLatestFormError(const QString &fallback);
    void setUploading(bool uploading);
    // A choice is taken only while the form is bound and no save runs.
    bool canChoose() const;
    bool permitted() const;
    QString businessId() const;

    // Runs a choice the controller completes later, then shows its form error, if any.
    QCoro::Task<void> showFormErrorAfter(QCoro::Task<void> choice);
    QCoro::Task<void> runSuppliers();
    QCoro::Task<void> runPeers();
    QCoro::Task<void> runDatePicker();
    QCoro::Task<void> runBrowse();
    QCoro::Task<void> prepareAttachments(QList<cost_entry_form::DesktopCostEntryAttachment> attachments);
    QCoro::Task<void> runSubmit();

    DesktopProjectCostEntryPageOptions m_options;
    QPointer<DesktopProjectCostEntryController> m_controller;
    bool m_ownsController = false;
    DesktopFilePicker m_filePicker;
    bool m_uploading = false;
    bool m_refreshing = false;
    std::optional<QString> m_errorNotice;
    std::optional<QString> m_successNotice;
    std::optional<QString> m_shownError;
    std::optional<QString> m_shownSuccess;
    // "loading", "error:" and the message, or empty while the form shows.
    std::optional<QString> m_stateKey;

    QStackedLayout *m_stack = nullptr;
    DesktopStateView *m_state = nullptr;
    QWidget *m_content = nullptr;
    DesktopModalDialog *m_dialog = nullptr;
    DesktopFormActionBar *m_actionBar = nullptr;
    DesktopIconButton *m_refreshButton = nullptr;
    DesktopIconButton *m_closeButton = nullptr;
    QWidget *m_editor = nullptr;
    QVBoxLayout *m_noticeLayout = nullptr;

    // The tab's chips, or the dialog's select, of the entry type and of the payment method.
    QWidget *m_entryTypeBar = nullptr;
    Select m_entryType;
    DesktopFormField *m_entryTypeField = nullptr;
    QWidget *m_methodBar = nullptr;
    Select m_method;
    DesktopFormField *m_methodField = nullptr;

    Select m_costType;
    DesktopTextInput *m_amountInput = nullptr;
    DesktopNumberStepper *m_amountStepper = nullptr;
    DesktopDateInput *m_dateInput = nullptr;
    QWidget *m_projectSection = nullptr;
    Select m_project;
    Field<DesktopReadonlyInput> m_clientName;
    Field<DesktopReadonlyInput> m_clientPrincipal;
    Field<DesktopReadonlyInput> m_projectManager;
    Field<DesktopReadonlyInput> m_cashOnly;
    Select m_peer;
    DesktopFormField *m_supplierDisabledField = nullptr;
    Select m_supplier;
    Field<DesktopTextInput> m_payee;
    Field<DesktopTextInput> m_bankName;
    Field<DesktopTextInput> m_bankAccount;
    DesktopAttachmentQueue *m_queue = nullptr;
    DesktopTextInput *m_remark = nullptr;
};
