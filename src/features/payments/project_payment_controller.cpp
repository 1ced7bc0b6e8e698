#include "features/payments/project_payment_controller.h"

#include "core/errors.h"
#include "features/payments/project_payment_repository.h"

#include <QtCore/QPointer>

#include <algorithm>

namespace {

const QString closedMessage = QStringLiteral("表单已关闭");

bool anyPending(const QList<UploadResult> &attachments)
{
    return std::any_of(attachments.cbegin(), attachments.cend(),
                       [](const UploadResult &entry) { return entry.isPending(); });
}

} // namespace

ProjectPaymentController::ProjectPaymentController(std::shared_ptr<ProjectPaymentGateway> gateway,
                                                   QObject *parent)
    : ChangeNotifier(parent)
    , m_gateway(gateway ? std::move(gateway) : std::make_shared<ProjectPaymentRepository>())
{}

ProjectPaymentController::~ProjectPaymentController() = default;

void ProjectPaymentController::notifyFormStateListeners()
{
    notifyListeners();
}

void ProjectPaymentController::dispose()
{
    ChangeNotifier::dispose();
}

template <typename Option>
QCoro::Task<void> ProjectPaymentController::loadOptions(OptionsFetch<Option> fetch,
                                                        bool ProjectPaymentController::*loading,
                                                        QList<Option> ProjectPaymentController::*options)
{
    if (this->*loading || !(this->*options).isEmpty() || isDisposed()) {
        co_return;
    }
    this->*loading = true;
    notifyListeners();
    const QPointer<ProjectPaymentController> self(this);
    std::optional<QList<Option>> fetched;
    try {
        fetched = co_await fetch();
    } catch (...) {
        // The list stays as it was; the page offers the choice again.
    }
    if (!self) {
        co_return;
    }
    if (fetched) {
        this->*options = std::move(*fetched);
    }
    this->*loading = false;
    notifyListeners();
}

QCoro::Task<void>
ProjectPaymentController::loadDictOptions(QString dictType, bool ProjectPaymentController::*loading,
                                          QList<DictOptionVo> ProjectPaymentController::*options)
{
    const std::shared_ptr<ProjectPaymentGateway> gateway = m_gateway;
    const OptionsFetch<DictOptionVo> fetch = [gateway, dictType] { return gateway->loadDict(dictType); };
    co_await loadOptions(fetch, loading, options);
}

QCoro::Task<void> ProjectPaymentController::loadSupplierOptions()
{
    const std::shared_ptr<ProjectPaymentGateway> gateway = m_gateway;
    const OptionsFetch<SupplierVo> fetch = [gateway] { return gateway->loadSuppliers(QString(), 1, 50); };
    co_await loadOptions(fetch, &ProjectPaymentController::m_loadingSuppliers,
                         &ProjectPaymentController::m_supplierOptions);
}

QCoro::Task<void> ProjectPaymentController::loadDeptOptions()
{
    const std::shared_ptr<ProjectPaymentGateway> gateway = m_gateway;
    const OptionsFetch<DictOptionVo> fetch = [gateway] { return gateway->loadDepartments(); };
    co_await loadOptions(fetch, &ProjectPaymentController::m_loadingDepts,
                         &ProjectPaymentController::m_deptOptions);
}

QCoro::Task<void> ProjectPaymentController::loadPaymentMethodOptions()
{
    return loadDictOptions(QStringLiteral("erp_payment_method"),
                           &ProjectPaymentController::m_loadingPaymentMethods,
                           &ProjectPaymentController::m_paymentMethodOptions);
}

QCoro::Task<void> ProjectPaymentController::loadPaymentTypeOptions()
{
    return loadDictOptions(QStringLiteral("erp_project_payment_stage"),
                           &ProjectPaymentController::m_loadingPaymentTypes,
                           &ProjectPaymentController::m_paymentTypeOptions);
}

QCoro::Task<void> ProjectPaymentController::loadInvoiceTypeOptions()
{
    return loadDictOptions(QStringLiteral("erp_invoice_type"),
                           &ProjectPaymentController::m_loadingInvoiceTypes,
                           &ProjectPaymentController::m_invoiceTypeOptions);
}

QCoro::Task<void> ProjectPaymentController::loadTaxRateOptions()
{
    return loadDictOptions(QStringLiteral("erp_tax_rate"), &ProjectPaymentController::m_loadingTaxRates,
                           &ProjectPaymentController::m_taxRateOptions);
}

QCoro::Task<QList<ProjectVo>> ProjectPaymentController::loadProjectPage(QString keyword)
{
    return m_gateway->loadProjects(std::move(keyword), 1, 50);
}

QCoro::Task<ProjectPaymentEditData> ProjectPaymentController::loadForEdit(QString paymentId)
{
    beginEditLoad();
    const QPointer<ProjectPaymentController> self(this);
    const std::shared_ptr<ProjectPaymentGateway> gateway = m_gateway;
    ProjectPaymentEditData data;
    std::exception_ptr failure;
    try {
        data.payment = co_await gateway->loadForEdit(paymentId);
        data.attachments = co_await gateway->loadAttachments(data.payment.attachmentUrl.value_or(QString()));
    } catch (...) {
        failure = std::current_exception();
    }
    if (self) {
        if (failure) {
            failEditLoad(failure);
        } else {
            notifyListeners();
        }
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
    co_return data;
}

QCoro::Task<ErpProjectPaymentBo>
ProjectPaymentController::withAttachments(ErpProjectPaymentBo payment, QList<UploadResult> attachments,
                                          AttachmentsChanged onAttachmentsChanged)
{
    if (anyPending(attachments)) {
        beginFormSubmit(FormSubmitPhase::uploading);
    }
    const std::shared_ptr<ProjectPaymentGateway> gateway = m_gateway;
    const AttachmentUploader uploader = [gateway](UploadResult entry) {
        return gateway->uploadAttachment(entry.localPath.trimmed(), entry.name);
    };
    const QList<UploadResult> uploaded =
        co_await uploadPendingAttachments(std::move(attachments), uploader, std::move(onAttachmentsChanged));
    co_return payment.withAttachmentUrl(uploadedAttachmentIds(uploaded));
}

QCoro::Task<void> ProjectPaymentController::save(ErpProjectPaymentBo payment, QList<UploadResult> attachments,
                                                 AttachmentsChanged onAttachmentsChanged, bool stored)
{
    const QPointer<ProjectPaymentController> self(this);
    const std::shared_ptr<ProjectPaymentGateway> gateway = m_gateway;
    std::exception_ptr failure;
    try {
        const ErpProjectPaymentBo body = co_await withAttachments(std::move(payment), std::move(attachments),
                                                                  std::move(onAttachmentsChanged));
        if (!self || isDisposed()) {
            throw StateError(closedMessage);
        }
        beginFormSubmit(FormSubmitPhase::saving);
        if (stored) {
            co_await gateway->update(body);
        } else {
            co_await gateway->submit(body);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (self) {
            failFormSubmit(failure);
        }
        std::rethrow_exception(failure);
    }
    if (self) {
        completeFormSubmit();
    }
}

QCoro::Task<bool> ProjectPaymentController::submit(ErpProjectPaymentBo payment,
                                                   QList<UploadResult> attachments,
                                                   AttachmentsChanged onAttachmentsChanged)
{
    if (isDisposed() || !tryBeginFormSubmit(FormSubmitPhase::saving)) {
        co_return false;
    }
    bool created = true;
    try {
        co_await save(std::move(payment), std::move(attachments), std::move(onAttachmentsChanged), false);
    } catch (...) {
        // The submit state holds the failure.
        created = false;
    }
    co_return created;
}

QCoro::Task<void> ProjectPaymentController::update(ErpProjectPaymentBo payment,
                                                   QList<UploadResult> attachments,
                                                   AttachmentsChanged onAttachmentsChanged)
{
    if (isDisposed()) {
        throw StateError(closedMessage);
    }
    if (!tryBeginFormSubmit(FormSubmitPhase::saving)) {
        throw StateError(QStringLiteral("正在保存"));
    }
    co_await save(std::move(payment), std::move(attachments), std::move(onAttachmentsChanged), true);
}
