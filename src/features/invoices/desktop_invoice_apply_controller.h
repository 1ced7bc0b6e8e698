#pragma once

#include "core/change_notifier.h"
#include "core/forms/field_errors.h"
#include "core/number_rule.h"
#include "features/invoices/invoice_apply_controller.h"
#include "features/invoices/invoice_apply_request.h"
#include "features/invoices/invoice_form_options.h"

#include <QCoro/QCoroTask>
#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <optional>

namespace invoiceform {

// A dictionary entry as the form's selects offer it.
struct DesktopInvoiceOption
{
    QString value;
    QString label;

    static DesktopInvoiceOption fromRoot(const DictOption &option);
    friend bool operator==(const DesktopInvoiceOption &, const DesktopInvoiceOption &) = default;
};

struct DesktopInvoiceIssuerOption
{
    QString id;
    QString name;

    static DesktopInvoiceIssuerOption fromRoot(const InvoiceIssuerVo &issuer);
    friend bool operator==(const DesktopInvoiceIssuerOption &, const DesktopInvoiceIssuerOption &) = default;
};

// The form's two-field invoice item option, apart from the item base data.
struct DesktopInvoiceItem
{
    QString id;
    QString name;

    static DesktopInvoiceItem fromRoot(const InvoiceItemVo &item);
    friend bool operator==(const DesktopInvoiceItem &, const DesktopInvoiceItem &) = default;
};

// The form's profile option, apart from the customer invoice profile base data.
struct DesktopInvoiceProfile
{
    QString profileId;
    QString invoiceTitle;
    std::optional<QString> customerShortName;
    std::optional<QString> taxNo;
    std::optional<QString> bankName;
    std::optional<QString> bankAccount;
    std::optional<QString> phone;

    static DesktopInvoiceProfile fromRoot(const InvoiceProfileVo &profile);
    // The title, then two blanks and the trimmed short name when that is not blank.
    QString displayLabel() const;
    friend bool operator==(const DesktopInvoiceProfile &, const DesktopInvoiceProfile &) = default;
};

struct DesktopInvoiceProject
{
    QString projectId;
    QString projectNo;
    QString projectName;
    std::optional<QString> clientName;
    std::optional<QString> clientPrincipal;
    std::optional<QString> projectManagerName;
    std::optional<QString> finalReceivableAmount;

    static DesktopInvoiceProject fromRoot(const InvoiceProjectVo &project);
    friend bool operator==(const DesktopInvoiceProject &, const DesktopInvoiceProject &) = default;
};

// One related project of the form with the stage invoiced for it.
struct DesktopInvoiceProjectRelation
{
    DesktopInvoiceProject project;
    // Code of the invoice stage chosen for this project.
    QString invoiceStatus;
    // Id of the stored relation; none for a new one.
    std::optional<QString> relationId;
    std::optional<QString> receiptStatus;

    // The project's name travels as its snapshot.
    ProjectRelationRequest toRoot() const;
    friend bool operator==(const DesktopInvoiceProjectRelation &,
                           const DesktopInvoiceProjectRelation &) = default;
};

struct DesktopInvoiceDraft
{
    InvoiceApplyRequest request;

    friend bool operator==(const DesktopInvoiceDraft &, const DesktopInvoiceDraft &) = default;
};

struct DesktopInvoiceSubmitResult
{
    bool ok = false;
    // Why the save failed; empty on success.
    QString message;

    // The one value every successful save gives.
    static const DesktopInvoiceSubmitResult &success();
    friend bool operator==(const DesktopInvoiceSubmitResult &, const DesktopInvoiceSubmitResult &) = default;
};

struct DesktopInvoiceApplyEditData
{
    DesktopInvoiceDraft draft;
    QList<DesktopInvoiceProject> projects;
};

// The form's current choices a draft is built from.
struct DesktopInvoiceApplyFormValues
{
    QString amount;
    DesktopInvoiceOption applyType;
    QString stageCode;
    DesktopInvoiceOption invoiceType;
    // None keeps the edited application's issuer.
    std::optional<DesktopInvoiceIssuerOption> issuer;
    DesktopInvoiceItem invoiceItem;
    // The line's own remark.
    QString itemRemark;
    // The draft of the stored application being edited; none for a new one.
    std::optional<DesktopInvoiceDraft> editing;
    DesktopInvoiceProfile profile;
    // In the order the user listed them.
    QList<DesktopInvoiceProjectRelation> relations;
    // The application's remark.
    QString remark;
    // None sends an empty tax rate.
    std::optional<DesktopInvoiceOption> taxRate;
};

// The fields the save checks speak of; the related projects as a whole and their categories apart.
enum class InvoiceApplyField
{
    applyType,
    profile,
    issuer,
    invoiceItem,
    amount,
    stage,
    invoiceType,
    projects,
    projectCategory
};

// One related-project row; the relation id and receipt status come only from a stored application.
struct DesktopInvoiceRelationRow
{
    // Stays with the row while rows are added or removed ("project-stage-" and the key).
    int key = 0;
    std::optional<DesktopInvoiceProject> project;
    std::optional<DesktopInvoiceOption> invoiceCategory;
    std::optional<QString> relationId;
    std::optional<QString> receiptStatus;
};

// What the form holds while it is filled in.
struct DesktopInvoiceApplyFormState
{
    std::optional<DesktopInvoiceOption> applyType;
    std::optional<DesktopInvoiceProfile> profile;
    std::optional<DesktopInvoiceIssuerOption> issuer;
    std::optional<DesktopInvoiceItem> item;
    std::optional<DesktopInvoiceOption> invoiceType;
    std::optional<DesktopInvoiceOption> stage;
    std::optional<DesktopInvoiceOption> taxRate;
    QString amount;
    QString lineRemark;
    QString remark;
    QList<DesktopInvoiceRelationRow> rows;

    // The "project" apply type, the only one with related projects.
    bool isProjectType() const;
};

} // namespace invoiceform

// What the invoice application form screen holds: the desktop values over the form logic, the draft
// rules and the outcome of a save as a text. Every notification of the delegate is passed on.
class DesktopInvoiceApplyController : public ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopInvoiceApplyController)

public:
    static inline const QString amountMessage = QStringLiteral("开票金额必须大于 0");
    static inline const QString stageMessage = QStringLiteral("请选择开票阶段");
    static inline const QString submitFailedMessage = QStringLiteral("提交发票申请失败");
    static inline const QString updateFailedMessage = QStringLiteral("保存发票申请失败");
    // The rule of the amount as the form checks it, which its input filters by.
    static NumberRule::Rule amountRule();

    // Takes the delegate over (a new factory one when none is given) and disposes it with itself.
    explicit DesktopInvoiceApplyController(InvoiceApplyController *delegate = nullptr,
                                           QObject *parent = nullptr);
    ~DesktopInvoiceApplyController() override;

    InvoiceApplyController &delegate() const { return *m_delegate; }

    // A new list on every read.
    QList<invoiceform::DesktopInvoiceOption> applyTypes() const;
    QList<invoiceform::DesktopInvoiceOption> invoiceTypes() const;
    QList<invoiceform::DesktopInvoiceOption> invoiceStages() const;
    QList<invoiceform::DesktopInvoiceOption> taxRates() const;
    QList<invoiceform::DesktopInvoiceProfile> profiles() const;
    QList<invoiceform::DesktopInvoiceItem> invoiceItems() const;
    QList<invoiceform::DesktopInvoiceIssuerOption> issuers() const;

    bool isLoading() const;
    std::optional<QString> optionsError() const;
    // A save runs.
    bool isSubmitting() const;

    QCoro::Task<void> loadOptions(bool force = false);
    // ArgumentError "开票金额必须大于 0" unless the trimmed amount is a number above 0, then
    // "请选择开票阶段" for a blank stage. An edit keeps the stored ids, statuses and line id, and the
    // stored issuer when no issuer is chosen. The choices are not checked against the loaded lists.
    invoiceform::DesktopInvoiceDraft
    buildDraft(const invoiceform::DesktopInvoiceApplyFormValues &values) const;
    // The first failing save check under the field it concerns, in the form's fixed order; empty when
    // the form may be saved. The checks depend on each other, so only the first is told.
    FieldErrors<invoiceform::InvoiceApplyField>
    validation(const invoiceform::DesktopInvoiceApplyFormState &state) const;
    // The values a draft is built from, for a state that passed the checks; `editing` is the stored
    // application's draft, none for a new one.
    static invoiceform::DesktopInvoiceApplyFormValues
    formValues(const invoiceform::DesktopInvoiceApplyFormState &state,
               const std::optional<invoiceform::DesktopInvoiceDraft> &editing);
    // The choices a new application starts from where the state has none: the only issuer, the project
    // apply type and the special invoice type (else the first listed).
    void applyDefaults(invoiceform::DesktopInvoiceApplyFormState &state) const;
    // The state a stored application shows: listed options where they still are, what it stored of
    // the others; each row gets the next key after `lastKey`, which follows them.
    invoiceform::DesktopInvoiceApplyFormState editState(const invoiceform::DesktopInvoiceApplyEditData &data,
                                                        int &lastKey) const;
    // The listed option of a stored code; a code of its own (shown by the code) when it is not listed;
    // none for a blank code.
    static std::optional<invoiceform::DesktopInvoiceOption>
    optionOf(const QList<invoiceform::DesktopInvoiceOption> &options, const QString &code);
    // What the summary shows: the amount read as a decimal in its shortest form, "0" for an empty or
    // unreadable text; the rows' receivable amounts summed exactly the same way.
    static QString amountSummary(const QString &amount);
    static QString receivableSummary(const QList<invoiceform::DesktopInvoiceRelationRow> &rows);
    // Never throw: a failure gives the delegate's message, else "提交发票申请失败" (submit) or
    // "保存发票申请失败" (update).
    QCoro::Task<invoiceform::DesktopInvoiceSubmitResult> submit(invoiceform::DesktopInvoiceDraft draft);
    QCoro::Task<invoiceform::DesktopInvoiceSubmitResult> update(invoiceform::DesktopInvoiceDraft draft);
    // The update with every failure passed on: the save step of a resubmission.
    QCoro::Task<void> updateForResubmit(invoiceform::DesktopInvoiceDraft draft);
    QCoro::Task<invoiceform::DesktopInvoiceApplyEditData> loadForEdit(QString invoiceApplyId);
    QCoro::Task<QList<invoiceform::DesktopInvoiceProject>> searchProjects(QString profileId, QString keyword);
    // The stages that may be chosen for one related project: here every loaded stage.
    virtual QList<invoiceform::DesktopInvoiceOption>
    projectStages(const std::optional<invoiceform::DesktopInvoiceProject> &project) const;

    void dispose() override;

private:
    QPointer<InvoiceApplyController> m_delegate;
};
