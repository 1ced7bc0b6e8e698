#pragma once

#include "features/invoices/desktop_invoice_apply_controller.h"
#include "shell/forms/desktop_form_page_options.h"

#include <QCoro/QCoroTask>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class DesktopButton;
class DesktopEditableTable;
class DesktopErrorNotice;
class DesktopFormActionBar;
class DesktopFormField;
class DesktopIconButton;
class DesktopModalDialog;
class DesktopPlainButton;
class DesktopReadonlyInput;
class DesktopStateView;
class DesktopTextInput;
class InvoiceProjectSelect;
class QLabel;
class QStackedLayout;
class QVBoxLayout;
template <typename T>
class DesktopOptionSelect;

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

    // One related-project row; the relation id and receipt status come only from a stored application.
    struct RelationRow
    {
        // Stays with the row while rows are added or removed ("project-stage-" and the key).
        int key = 0;
        std::optional<Project> project;
        std::optional<Option> invoiceCategory;
        std::optional<QString> relationId;
        std::optional<QString> receiptStatus;
    };

    static inline const QString noRightText = QStringLiteral("当前无新增发票申请权限");
    static inline const QString profileMissingText = QStringLiteral("请先选择开票抬头");

    explicit DesktopInvoiceApplyPage(DesktopInvoiceApplyPageOptions options, QWidget *parent = nullptr);
    ~DesktopInvoiceApplyPage() override;

    Mode mode() const;
    DesktopInvoiceApplyController *controller() const { return m_controller; }
    bool ownsController() const { return m_ownsController; }
    DesktopModalDialog *dialogFrame() const { return m_dialog; }
    DesktopFormActionBar *actionBar() const { return m_actionBar; }
    // A save or a resubmission runs.
    bool isWriting() const;
    // The options and, when editing, the stored application have been read (or failed).
    bool isOpened() const { return m_opened; }

    const std::optional<QString> &errorNotice() const { return m_errorNotice; }
    const std::optional<QString> &successNotice() const { return m_successNotice; }
    bool isLoadingEditData() const { return m_editLoading; }
    const std::optional<QString> &editLoadFailure() const { return m_editFailure; }
    bool hasLoadedDraft() const { return m_loadedDraft.has_value(); }

    const std::optional<Option> &applyType() const { return m_applyType; }
    const std::optional<Profile> &profile() const { return m_profile; }
    const std::optional<Issuer> &issuer() const { return m_issuer; }
    const std::optional<Item> &invoiceItem() const { return m_item; }
    const std::optional<Option> &invoiceType() const { return m_invoiceType; }
    const std::optional<Option> &invoiceStage() const { return m_stage; }
    const std::optional<Option> &taxRate() const { return m_taxRate; }
    const QString &amount() const { return m_amount; }
    const QString &lineRemark() const { return m_lineRemark; }
    const QString &remark() const { return m_remark; }
    const QList<RelationRow> &rows() const { return m_rows; }
    bool isProjectType() const;
    // The project picker of the row at the index, none when there is no such row.
    InvoiceProjectSelect *projectSelect(int row) const;

    // What the summary shows: the amount read as a decimal in its shortest form, "0" for an empty or
    // unreadable text; the rows' receivable amounts summed exactly the same way.
    static QString amountSummary(const QString &amount);
    static QString receivableSummary(const QList<RelationRow> &rows);
    // The longest leading part of the text that is an amount with at most two decimals.
    static QString amountPrefix(const QString &text);
    // The listed option of a stored code; a code of its own (shown by the code) when it is not listed;
    // none for a blank code.
    static std::optional<Option> optionOf(const QList<Option> &options, const QString &code);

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
    struct RowCells
    {
        InvoiceProjectSelect *picker = nullptr;
        QLabel *clientName = nullptr;
        QLabel *clientPrincipal = nullptr;
        QLabel *projectManager = nullptr;
        DesktopOptionSelect<Option> *category = nullptr;
        QLabel *receivable = nullptr;
        DesktopPlainButton *remove = nullptr;
        // The cell that centres the delete button.
        QWidget *removeCell = nullptr;
        // The profile the picker searches for.
        int profileGeneration = 0;
    };

    void build();
    QWidget *buildForm();
    QWidget *buildItemsTable();
    QWidget *buildProjectsSection();
    DesktopFormField *field(const QString &label, QWidget *control, bool required, bool fullWidth = false);
    DesktopTextInput *textInput(const QString &name, const QString &hint, int lines);
    DesktopReadonlyInput *readonly(const QString &name, const QString &placeholder);

    void refresh();
    void refreshNotices();
    void refreshSelects(bool writing);
    void refreshRows(bool writing);
    RowCells makeRowCells(const RelationRow &row);
    int rowIndexOfKey(int key) const;
    RelationRow emptyRow();

    // Applies a choice unless a write runs: the workspace is marked changed when it reports a change,
    // and the page shows the new values.
    void change(const std::function<bool()> &apply);
    void showProfileMissing();
    void applyDefaults();
    void applyEditData(const invoiceform::DesktopInvoiceApplyEditData &data);
    // The first failing check's text, none when the form may be saved.
    std::optional<QString> firstFailure() const;
    bool canSave() const;
    bool permitted() const;
    QString businessId() const;

    QCoro::Task<void> load();
    QCoro::Task<void> loadEditData(QString id);
    QCoro::Task<void> submit();

    DesktopInvoiceApplyPageOptions m_options;
    QPointer<DesktopInvoiceApplyController> m_controller;
    bool m_ownsController = false;
    bool m_opened = false;
    bool m_refreshing = false;
    // The options were still loading for another form when this one asked: defaults follow them.
    bool m_defaultsPending = false;

    std::optional<Option> m_applyType;
    std::optional<Profile> m_profile;
    std::optional<Issuer> m_issuer;
    std::optional<Item> m_item;
    std::optional<Option> m_invoiceType;
    std::optional<Option> m_stage;
    std::optional<Option> m_taxRate;
    QString m_amount;
    QString m_lineRemark;
    QString m_remark;
    std::optional<invoiceform::DesktopInvoiceDraft> m_loadedDraft;
    QList<RelationRow> m_rows;
    int m_nextRowKey = 0;
    int m_profileGeneration = 0;

    std::optional<QString> m_errorNotice;
    std::optional<QString> m_successNotice;
    bool m_editLoading = false;
    std::optional<QString> m_editFailure;
    std::optional<QString> m_shownError;
    std::optional<QString> m_shownSuccess;
    std::optional<QString> m_shownEditFailure;
    // "loading", "error:" and the message, or empty while the form shows.
    std::optional<QString> m_stateKey;

    QStackedLayout *m_stack = nullptr;
    DesktopStateView *m_state = nullptr;
    QWidget *m_form = nullptr;
    QWidget *m_fields = nullptr;
    QVBoxLayout *m_noticeLayout = nullptr;
    DesktopErrorNotice *m_editFailureNotice = nullptr;
    DesktopModalDialog *m_dialog = nullptr;
    DesktopFormActionBar *m_actionBar = nullptr;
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
    DesktopButton *m_addRowButton = nullptr;
    DesktopEditableTable *m_projectsTable = nullptr;
    QHash<int, RowCells> m_rowCells;
    QList<int> m_shownRowKeys;
    DesktopReadonlyInput *m_amountSummary = nullptr;
    DesktopReadonlyInput *m_receivableSummary = nullptr;
    DesktopFormField *m_receivableField = nullptr;
    DesktopTextInput *m_remarkInput = nullptr;
};
