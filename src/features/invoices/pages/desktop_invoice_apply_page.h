#pragma once

#include "features/invoices/desktop_invoice_apply_controller.h"
#include "kit/forms/desktop_form_binding.h"
#include "kit/forms/desktop_form_frame.h"
#include "kit/forms/desktop_form_layout.h"
#include "kit/forms/desktop_form_line_items.h"
#include "shell/forms/desktop_form_page_options.h"

#include <QCoro/QCoroTask>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>

class DesktopButton;
class DesktopEditableTable;
class DesktopFormActionBar;
class DesktopFormField;
class DesktopIconButton;
class DesktopModalDialog;
class DesktopPlainButton;
class DesktopReadonlyInput;
class DesktopTextInput;
class InvoiceProjectSelect;
class QLabel;

// Without a controller or a factory the page makes a factory-domain controller. onCancel closes the
// page (cancel, close icon), onSubmitted follows a save.
struct DesktopInvoiceApplyPageOptions final : DesktopFormPageOptions<DesktopInvoiceApplyController>
{
};

// The invoice application form: a new application, an edit or a resubmission on a workspace tab, or
// a new application as the content of the modal dialog. The page holds the form's values; the option
// lists, the draft and the saves belong to the controller. Choices the user makes mark the workspace
// changed when they change something; values the page fills in itself mark nothing.
class DesktopInvoiceApplyPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopInvoiceApplyPage)

public:
    using Option = invoiceform::DesktopInvoiceOption;
    using Profile = invoiceform::DesktopInvoiceProfile;
    using Issuer = invoiceform::DesktopInvoiceIssuerOption;
    using Item = invoiceform::DesktopInvoiceItem;
    using Project = invoiceform::DesktopInvoiceProject;

    using Mode = DesktopFormMode;

    using RelationRow = invoiceform::DesktopInvoiceRelationRow;

    static inline const QString noRightText = QStringLiteral("当前无新增发票申请权限");
    static inline const QString profileMissingText = QStringLiteral("请先选择开票抬头");

    explicit DesktopInvoiceApplyPage(DesktopInvoiceApplyPageOptions options, QWidget *parent = nullptr);
    ~DesktopInvoiceApplyPage() override;

    Mode mode() const;
    DesktopInvoiceApplyController *controller() const { return m_controller; }
    bool ownsController() const { return m_ownsController; }
    DesktopModalDialog *dialogFrame() const { return m_frame->dialog(); }
    DesktopFormActionBar *actionBar() const { return m_frame->actionBar(); }
    // A save or a resubmission runs.
    bool isWriting() const;
    // The options and, when editing, the stored application have been read (or failed).
    bool isOpened() const { return m_opened; }

    const std::optional<QString> &errorNotice() const { return m_frame->errorNotice(); }
    const std::optional<QString> &successNotice() const { return m_frame->successNotice(); }
    bool isLoadingEditData() const { return m_editLoading; }
    const std::optional<QString> &editLoadFailure() const { return m_editFailure; }
    bool hasLoadedDraft() const { return m_loadedDraft.has_value(); }

    const std::optional<Option> &applyType() const { return m_state->applyType; }
    const std::optional<Profile> &profile() const { return m_state->profile; }
    const std::optional<Issuer> &issuer() const { return m_state->issuer; }
    const std::optional<Item> &invoiceItem() const { return m_state->item; }
    const std::optional<Option> &invoiceType() const { return m_state->invoiceType; }
    const std::optional<Option> &invoiceStage() const { return m_state->stage; }
    const std::optional<Option> &taxRate() const { return m_state->taxRate; }
    const QString &amount() const { return m_state->amount; }
    const QString &lineRemark() const { return m_state->lineRemark; }
    const QString &remark() const { return m_state->remark; }
    const QList<RelationRow> &rows() const { return m_state->rows; }
    bool isProjectType() const;
    // The project picker of the row at the index, none when there is no such row.
    InvoiceProjectSelect *projectSelect(int row) const;

    // The longest leading part of the text that is an amount with at most two decimals.
    static QString amountPrefix(const QString &text);
    // Entry points of the controls (tests drive them as a user would).
    void chooseApplyType(const Option &option);
    void chooseProfile(const Profile &profile);
    void chooseIssuer(const Issuer &issuer);
    void chooseInvoiceItem(const Item &item);
    void chooseInvoiceType(const Option &option);
    void chooseInvoiceStage(const Option &option);
    void chooseTaxRate(const Option &option);
    void clearTaxRate();
    void chooseRowCategory(int row, const Option &option);
    void chooseRowProject(int key, const Project &project);
    void addRow();
    void removeRow(int row);
    void requestSubmit();
    void retryOptions();
    void retryEditLoad();

private:
    using FormState = invoiceform::DesktopInvoiceApplyFormState;

    struct RowCells
    {
        InvoiceProjectSelect *picker = nullptr;
        QLabel *clientName = nullptr;
        QLabel *clientPrincipal = nullptr;
        QLabel *projectManager = nullptr;
        DesktopOptionSelect<Option> *category = nullptr;
        QLabel *receivable = nullptr;
        // The profile the picker searches for.
        int profileGeneration = 0;
    };

    void build();
    QWidget *buildForm();
    QWidget *buildItemsTable();
    QWidget *buildProjectsSection();

    // Binds the frame and the controls to the controller's and the page's state, once.
    void bind();
    RowCells makeRowCells(int key);
    int rowIndexOfKey(int key) const;
    RelationRow emptyRow();

    // Applies a choice to the values unless a write runs: the workspace is marked changed when it
    // reports a change, and the page shows the new values.
    void change(const std::function<bool(FormState &)> &apply);
    // What the user types into a text input is the form's value.
    std::function<void(const QString &)> typed(QString FormState::*member);
    void editAmount(const QString &text);
    void showProfileMissing();
    void applyDefaults();
    void applyEditData(const invoiceform::DesktopInvoiceApplyEditData &data);
    bool canSave() const;
    bool permitted() const;

    QCoro::Task<void> load();
    QCoro::Task<void> loadEditData(QString id);

    DesktopInvoiceApplyPageOptions m_options;
    QPointer<DesktopInvoiceApplyController> m_controller;
    bool m_ownsController = false;
    bool m_opened = false;
    DesktopFormBinding m_binding;
    // The options were still loading for another form when this one asked: defaults follow them.
    bool m_defaultsPending = false;

    // The form's values, shown by the binding.
    DesktopFormValue<FormState> m_state;
    // The last refused submit's checks.
    FieldErrors<invoiceform::InvoiceApplyField> m_refusal;
    std::optional<invoiceform::DesktopInvoiceDraft> m_loadedDraft;
    int m_nextRowKey = 0;
    int m_profileGeneration = 0;

    bool m_editLoading = false;
    std::optional<QString> m_editFailure;

    DesktopFormLayout m_layout;
    DesktopFormFrame *m_frame = nullptr;
    DesktopIconButton *m_closeButton = nullptr;

    DesktopOptionSelect<Option> *m_typeSelect = nullptr;
    DesktopOptionSelect<Profile> *m_profileSelect = nullptr;
    DesktopOptionSelect<Issuer> *m_issuerSelect = nullptr;
    DesktopReadonlyInput *m_taxNo = nullptr;
    DesktopReadonlyInput *m_bankName = nullptr;
    DesktopReadonlyInput *m_bankAccount = nullptr;
    DesktopOptionSelect<Item> *m_itemSelect = nullptr;
    DesktopTextInput *m_amountInput = nullptr;
    DesktopOptionSelect<Option> *m_categorySelect = nullptr;
    DesktopOptionSelect<Option> *m_stageSelect = nullptr;
    DesktopOptionSelect<Option> *m_taxRateSelect = nullptr;
    DesktopTextInput *m_lineRemarkInput = nullptr;
    QWidget *m_projectSection = nullptr;
    std::unique_ptr<DesktopFormLineItems<RowCells>> m_projectItems;
    DesktopReadonlyInput *m_amountSummary = nullptr;
    DesktopReadonlyInput *m_receivableSummary = nullptr;
    DesktopFormField *m_receivableField = nullptr;
    DesktopTextInput *m_remarkInput = nullptr;
};
