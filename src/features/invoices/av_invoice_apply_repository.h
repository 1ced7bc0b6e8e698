#pragma once

#include "core/json.h"
#include "features/invoices/invoice_apply_gateway.h"

#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QStringList>

#include <functional>
#include <memory>

class AvProjectFormTransport;

// The av gateway of the invoice application form. For the life of one form it remembers what it
// listed (dictionaries, the ids of profiles, issuers and invoice items, the project rows), never
// forgetting an entry, and checks every request against that before anything is sent. Every refusal
// is a StateError with the form's text; the transport's own refusals come through unchanged.
class AvInvoiceApplyRepository final : public InvoiceApplyGateway
{
public:
    // Answers whether an application without projects may go without a remark; one that fails
    // counts as no.
    using Setting = std::function<bool()>;

    AvInvoiceApplyRepository(std::shared_ptr<AvProjectFormTransport> transport, Setting remarkOptional);

    // The stage dictionary is read after the project invoice statuses, which a failed status read
    // fails too.
    QCoro::Task<QList<invoiceform::DictOption>> loadDict(QString dictType) override;
    // The first 200 enabled profiles.
    QCoro::Task<QList<invoiceform::InvoiceProfileVo>> loadProfiles() override;
    // The first 200 enabled invoice items.
    QCoro::Task<QList<invoiceform::InvoiceItemVo>> loadInvoiceItems() override;
    QCoro::Task<QList<invoiceform::InvoiceIssuerVo>> loadIssuers() override;
    // The first 50 selectable projects of the profile, settled ones included, with their receivable.
    QCoro::Task<QList<invoiceform::InvoiceProjectVo>> loadProjects(QString profileId,
                                                                   QString keyword = {}) override;
    // StateError "发票申请详情与当前单据不一致" for a record of another id, "发票申请详情响应格式异常"
    // for data that is no object.
    QCoro::Task<invoiceform::InvoiceApplyRequest> loadForEdit(QString invoiceApplyId) override;
    // POST, through the create right.
    QCoro::Task<void> submit(invoiceform::InvoiceApplyRequest request) override;
    // PUT, through the edit right.
    QCoro::Task<void> update(invoiceform::InvoiceApplyRequest request) override;

    // The stage codes that may still be invoiced for a listed project, in the stage dictionary's
    // order; none for a project never listed or whose status is not in the status dictionary.
    QStringList stagesFor(const QString &projectId) const;

private:
    // Shared with running calls, which may outlive the repository.
    struct State
    {
        std::shared_ptr<AvProjectFormTransport> transport;
        Setting remarkOptional;
        QHash<QString, QList<invoiceform::DictOption>> dictionaries;
        // Each row as last listed, with "_referenceProfileId" the profile it was listed for.
        QHash<QString, Json> projectRows;
        QSet<QString> profileIds;
        QSet<QString> issuerIds;
        QSet<QString> invoiceItemIds;
    };

    static QCoro::Task<QList<invoiceform::DictOption>> runLoadDict(std::shared_ptr<State> state,
                                                                   QString dictType);
    static QCoro::Task<QList<invoiceform::InvoiceProfileVo>> runLoadProfiles(std::shared_ptr<State> state);
    static QCoro::Task<QList<invoiceform::InvoiceItemVo>> runLoadInvoiceItems(std::shared_ptr<State> state);
    static QCoro::Task<QList<invoiceform::InvoiceIssuerVo>> runLoadIssuers(std::shared_ptr<State> state);
    static QCoro::Task<QList<invoiceform::InvoiceProjectVo>>
    runLoadProjects(std::shared_ptr<State> state, QString profileId, QString keyword);
    static QCoro::Task<invoiceform::InvoiceApplyRequest> runLoadForEdit(std::shared_ptr<State> state,
                                                                        QString invoiceApplyId);
    static QCoro::Task<void> save(std::shared_ptr<State> state, invoiceform::InvoiceApplyRequest request,
                                  bool isUpdate);
    static QStringList stagesOf(const State &state, const QString &projectId);
    static Json validateAndBuild(const State &state, const invoiceform::InvoiceApplyRequest &request,
                                 bool isUpdate);

    std::shared_ptr<State> m_state;
};
