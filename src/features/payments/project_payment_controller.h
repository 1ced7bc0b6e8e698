/*
 * Backs the selectors of the project payment form: a page reads lists and loading flags
 * synchronously while coroutines fill them. A load sets its flag, notifies, fetches through the
 * gateway, stores the result, clears the flag and notifies again, so a page can reread the getters
 * on each notification. The project search differs: its result goes straight to the caller and
 * nothing is kept.
 */
#pragma once

#include "core/dict/dict_option_vo.h"
#include "core/files/upload_pending_attachments.h"
#include "core/files/upload_result.h"
#include "features/payments/erp_project_payment_bo.h"
#include "features/payments/payment_form_controller.h"
#include "features/payments/project_payment_gateway.h"
#include "features/payments/supplier_vo.h"
#include "features/projects/project_vo.h"

#include <QCoro/QCoroTask>
#include <QtCore/QList>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>

// Stops other units from instantiating the base themselves; the one instantiation stands in the
// source file.
extern template class PaymentFormControllerOf<ProjectPaymentGateway>;

// The option lists, the submit state and the saves of the project payment form in either domain. Each
// option list is fetched once and fetched again only while it is empty.
class ProjectPaymentController final : public PaymentFormControllerOf<ProjectPaymentGateway>
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProjectPaymentController)

public:
    // Without a gateway: the factory repository.
    explicit ProjectPaymentController(std::shared_ptr<ProjectPaymentGateway> gateway = {},
                                      QObject *parent = nullptr);
    ~ProjectPaymentController() override;

    // The getters return references to the members, so a finished load changes what a held
    // reference shows; copy the list if it must stay fixed.
    const QList<SupplierVo> &supplierOptions() const { return m_supplierOptions; }
    const QList<DictOptionVo> &deptOptions() const { return m_deptOptions; }
    const QList<DictOptionVo> &paymentMethodOptions() const { return m_paymentMethodOptions; }
    // The payment stages.
    const QList<DictOptionVo> &paymentTypeOptions() const { return m_paymentTypeOptions; }
    const QList<DictOptionVo> &invoiceTypeOptions() const { return m_invoiceTypeOptions; }
    const QList<DictOptionVo> &taxRateOptions() const { return m_taxRateOptions; }
    // True from the start of a load to its end, successful or not. False does not mean that the
    // list is filled.
    bool isLoadingSupplierOptions() const { return m_loadingSuppliers; }
    bool isLoadingDeptOptions() const { return m_loadingDepts; }
    bool isLoadingPaymentMethodOptions() const { return m_loadingPaymentMethods; }
    bool isLoadingPaymentTypeOptions() const { return m_loadingPaymentTypes; }
    bool isLoadingInvoiceTypeOptions() const { return m_loadingInvoiceTypes; }
    bool isLoadingTaxRateOptions() const { return m_loadingTaxRates; }

    // A failed option load leaves its list as it was and is not reported.
    QCoro::Task<void> loadSupplierOptions();
    QCoro::Task<void> loadDeptOptions();
    // The dictionary loads differ in code, flag and list. The flag and the list must belong to the
    // same selector, or the guard in loadOptions would watch the wrong one.
    QCoro::Task<void> loadPaymentMethodOptions()
    {
        return loadDictOptions(QStringLiteral("erp_payment_method"), &Self::m_loadingPaymentMethods,
                               &Self::m_paymentMethodOptions);
    }
    QCoro::Task<void> loadPaymentTypeOptions()
    {
        return loadDictOptions(QStringLiteral("erp_project_payment_stage"), &Self::m_loadingPaymentTypes,
                               &Self::m_paymentTypeOptions);
    }
    QCoro::Task<void> loadInvoiceTypeOptions()
    {
        return loadDictOptions(QStringLiteral("erp_invoice_type"), &Self::m_loadingInvoiceTypes,
                               &Self::m_invoiceTypeOptions);
    }
    QCoro::Task<void> loadTaxRateOptions()
    {
        return loadDictOptions(QStringLiteral("erp_tax_rate"), &Self::m_loadingTaxRates,
                               &Self::m_taxRateOptions);
    }
    // Has no guard and no flag: each call starts a request, nothing here orders the answers of
    // overlapping calls, and a failure reaches the caller.
    QCoro::Task<QList<ProjectVo>> loadProjectPage(QString keyword)
    {
        return m_gateway->loadProjects(std::move(keyword), 1, 50);
    }

private:
    using Self = ProjectPaymentController;
    // A callable and not a task already started, so loadOptions can return at its guard before any
    // request is made.
    template <typename Option>
    using OptionsFetch = std::function<QCoro::Task<QList<Option>>()>;
    // The fetch is taken by value because the coroutine must own it across its suspension.
    template <typename Option>
    QCoro::Task<void> loadOptions(OptionsFetch<Option> fetch, bool ProjectPaymentController::*loading,
                                  QList<Option> ProjectPaymentController::*options);
    QCoro::Task<void> loadDictOptions(QString dictType, bool ProjectPaymentController::*loading,
                                      QList<DictOptionVo> ProjectPaymentController::*options);

    // An empty list also means "not loaded": no separate mark is kept, so a source that answers
    // with no entries is asked again on the next load call.
    QList<SupplierVo> m_supplierOptions;
    QList<DictOptionVo> m_deptOptions;
    QList<DictOptionVo> m_paymentMethodOptions;
    QList<DictOptionVo> m_paymentTypeOptions;
    QList<DictOptionVo> m_invoiceTypeOptions;
    QList<DictOptionVo> m_taxRateOptions;
    // One flag for each list, so different lists can load side by side while a second load of the
    // same list is turned away.
    bool m_loadingSuppliers = false;
    bool m_loadingDepts = false;
    bool m_loadingPaymentMethods = false;
    bool m_loadingPaymentTypes = false;
    bool m_loadingInvoiceTypes = false;
    bool m_loadingTaxRates = false;
};
