#pragma once

#include "core/change_notifier.h"
#include "core/state/form_submit_state.h"
#include "features/invoices/invoice_apply_gateway.h"
#include "features/invoices/invoice_apply_request.h"
#include "features/invoices/invoice_form_options.h"

#include <QCoro/QCoroTask>
#include <QtCore/QList>
#include <QtCore/QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace invoiceform {

// A stored application as the edit load gives it: the request and the projects of its profile.
struct InvoiceApplyEditData
{
    InvoiceApplyRequest request;
    QList<InvoiceProjectVo> projects;
};

} // namespace invoiceform

// The message a failure of the form is kept and shown with.
using InvoiceApplyFailureText = FormFailureText;

// The invoice application form's logic in either domain: the option lists, the submit state, the
// saves, the edit load and the project search. The seven option lists load together and are replaced
// together; they load again only when forced or while the apply types are empty.
class InvoiceApplyController final : public ChangeNotifier, public BusinessFormStateMixin
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InvoiceApplyController)

public:
    static inline const QString savingMessage = QStringLiteral("正在保存");

    // Without a gateway: the factory repository. Without a failure text: AppError's user message.
    explicit InvoiceApplyController(std::shared_ptr<InvoiceApplyGateway> gateway = {},
                                    InvoiceApplyFailureText failureText = {}, QObject *parent = nullptr);
    ~InvoiceApplyController() override;

    const std::shared_ptr<InvoiceApplyGateway> &gateway() const { return m_gateway; }

    const QList<invoiceform::DictOption> &applyTypes() const { return m_applyTypes; }
    const QList<invoiceform::DictOption> &invoiceTypes() const { return m_invoiceTypes; }
    const QList<invoiceform::DictOption> &invoiceStages() const { return m_invoiceStages; }
    const QList<invoiceform::DictOption> &taxRates() const { return m_taxRates; }
    const QList<invoiceform::InvoiceProfileVo> &profiles() const { return m_profiles; }
    const QList<invoiceform::InvoiceItemVo> &invoiceItems() const { return m_invoiceItems; }
    const QList<invoiceform::InvoiceIssuerVo> &issuers() const { return m_issuers; }
    bool isLoading() const { return m_loading; }
    // The message of the last failed option load; none after a load that succeeded.
    const std::optional<QString> &optionsError() const { return m_optionsError; }
    // The message of the failed submit; none in every other state.
    std::optional<QString> errorMessage() const { return formSubmitError(); }

    // Returns at once once disposed, while a load runs or, unless forced, when apply types are loaded.
    // The seven reads run at once; when one fails no list changes and the first failure's message is
    // kept.
    QCoro::Task<void> loadOptions(bool force = false);
    // True when the new application was saved; false when a save was running (nothing changes) or the
    // save failed (the submit state keeps the failure).
    QCoro::Task<bool> submit(invoiceform::InvoiceApplyRequest request);
    // Throws StateError "正在保存" while a save runs, else the save's failure after the state keeps it.
    QCoro::Task<void> update(invoiceform::InvoiceApplyRequest request);
    // The stored application and, when it names a profile, that profile's projects; a failure is
    // passed on after listeners heard of it. The submit state is left alone.
    QCoro::Task<invoiceform::InvoiceApplyEditData> loadForEdit(QString invoiceApplyId);
    // Kept nowhere: a reply that is no longer current is the caller's to drop.
    QCoro::Task<QList<invoiceform::InvoiceProjectVo>> loadProjects(QString profileId, QString keyword = {});

protected:
    void notifyFormStateListeners() override;

private:
    // The save of a running submit, the existing application's update or the new one's; the state
    // records the outcome unless the controller is gone, then the failure is thrown on.
    QCoro::Task<void> save(invoiceform::InvoiceApplyRequest request, bool existing);
    QString failureText(std::exception_ptr failure) const;

    std::shared_ptr<InvoiceApplyGateway> m_gateway;
    InvoiceApplyFailureText m_failureText;
    QList<invoiceform::DictOption> m_applyTypes;
    QList<invoiceform::DictOption> m_invoiceTypes;
    QList<invoiceform::DictOption> m_invoiceStages;
    QList<invoiceform::DictOption> m_taxRates;
    QList<invoiceform::InvoiceProfileVo> m_profiles;
    QList<invoiceform::InvoiceItemVo> m_invoiceItems;
    QList<invoiceform::InvoiceIssuerVo> m_issuers;
    bool m_loading = false;
    std::optional<QString> m_optionsError;
};
