#pragma once

#include "core/async/desktop_latest_load.h"
#include "core/change_notifier.h"
#include "core/files/upload_pending_attachments.h"
#include "core/state/form_submit_state.h"
#include "features/expenses/expense_apply_gateway.h"

#include <QCoro/QCoroTask>
#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>

// A stored application reopened with its stored files.
struct ExpenseApplyFormEditData
{
    ExpenseApplyEditData edit;
    QList<UploadResult> attachments;
};

// One option list of the form: loaded once; a failed load leaves it empty, so the next call tries again.
template <typename Option>
struct ExpenseOptionList
{
    QList<Option> items;
    bool loading = false;
};

// The expense application form's logic in either domain: the option lists, the reimbursee's cash loan
// for the chosen project (the load started last wins), the edit load, and the saves, each uploading
// what is still to upload first.
class ExpenseApplyController final : public ChangeNotifier, public BusinessFormStateMixin
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ExpenseApplyController)

public:
    static inline const QString savingText = QStringLiteral("正在保存");

    // Without a gateway: the factory repository on the management realm's client.
    explicit ExpenseApplyController(std::shared_ptr<ExpenseApplyGateway> gateway = {},
                                    QObject *parent = nullptr);
    ~ExpenseApplyController() override;

    const std::shared_ptr<ExpenseApplyGateway> &gateway() const { return m_gateway; }

    const QList<ExpenseProjectVo> &projects() const { return m_projects.items; }
    bool isLoadingProjects() const { return m_projects.loading; }
    const QList<DictOptionVo> &invoiceTypes() const { return m_invoiceTypes.items; }
    bool isLoadingInvoiceTypes() const { return m_invoiceTypes.loading; }
    const QList<DictOptionVo> &taxRates() const { return m_taxRates.items; }
    bool isLoadingTaxRates() const { return m_taxRates.loading; }

    // The current project's loan once known; none while unresolved.
    const std::optional<Decimal> &loanAmount() const { return m_loan.value(); }
    bool isLoadingLoan() const { return m_loan.isLoading(); }
    bool loanResolved() const { return m_loan.value().has_value(); }
    // AppError's message of the last failed loan load.
    const std::optional<QString> &loanError() const { return m_loan.error(); }

    // Each fills its list once; nothing while it loads or once it holds options. Never throws.
    QCoro::Task<void> loadProjectOptions();
    QCoro::Task<void> loadTaxRateOptions();
    QCoro::Task<void> loadInvoiceTypeOptions();
    // One search, kept nowhere.
    QCoro::Task<QList<ExpenseProjectVo>> loadProjectPage(QString keyword);
    // Unresolved at once; resolved by the reply of the load started last. Never throws.
    QCoro::Task<void> loadLoanAmount(QString projectId, QString reimbursementUserName);
    // A stored record's loan: resolved at once, and a load still running no longer counts.
    void setLoanAmountForEdit(const Decimal &amount);
    // The record, then its files; a failure is passed on after the edit load was told of it.
    QCoro::Task<ExpenseApplyFormEditData> loadForEdit(QString reimbursementId);

    // True once saved; false when a save was running (nothing changes) or it failed (the submit state
    // keeps the failure). Files still to upload go first; their ids become "attachmentUrl".
    QCoro::Task<bool> submit(ExpenseApplyRequest request, QList<UploadResult> attachments);
    // Throws StateError "正在保存" while a save runs, else the save's failure after the state keeps it.
    QCoro::Task<void> update(ExpenseApplyRequest request, QList<UploadResult> attachments,
                             AttachmentsChanged progress = {});
    // The message of a failed save; none in any other state.
    std::optional<QString> failureMessage() const { return formSubmitError(); }
    // The gateway's upload of one entry (the file at its trimmed path, under its name).
    AttachmentUploader uploader() const;

    void dispose() override;

protected:
    void notifyFormStateListeners() override;

private:
    template <typename Option>
    static QCoro::Task<void> fill(QPointer<ExpenseApplyController> self,
                                  ExpenseOptionList<Option> ExpenseApplyController::*list,
                                  std::function<QCoro::Task<QList<Option>>()> fetch);
    static QCoro::Task<void> runLoan(QPointer<ExpenseApplyController> self,
                                     std::shared_ptr<ExpenseApplyGateway> gateway, QString projectId,
                                     QString name);
    static QCoro::Task<ExpenseApplyFormEditData> readEdit(std::shared_ptr<ExpenseApplyGateway> gateway,
                                                          QString reimbursementId);
    // Uploads what is still to upload (phase uploading), then saves (phase saving).
    static QCoro::Task<void> save(QPointer<ExpenseApplyController> self,
                                  std::shared_ptr<ExpenseApplyGateway> gateway, ExpenseApplyRequest request,
                                  QList<UploadResult> attachments, AttachmentsChanged progress,
                                  bool isUpdate);

    std::shared_ptr<ExpenseApplyGateway> m_gateway;
    ExpenseOptionList<ExpenseProjectVo> m_projects;
    ExpenseOptionList<DictOptionVo> m_invoiceTypes;
    ExpenseOptionList<DictOptionVo> m_taxRates;
    DesktopLatestLoad<Decimal> m_loan;
};
