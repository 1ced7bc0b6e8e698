#include "features/payments/av_general_payment_form_repository.h"

#include "core/errors.h"
#include "features/av/av_amount.h"
#include "features/payments/av_payment_save_rules.h"
#include "features/payments/load_av_payment_suppliers.h"
#include "features/project_management/av_project_form_transport.h"

using namespace AvPaymentSaveRules;

namespace {

const QString basePath = QStringLiteral("/av/admin/payment");
const QString savePath = QStringLiteral("/av/admin/payment/save");
const QString feeTypeDict = QStringLiteral("erp_admin_fee_type");
const QString methodDict = QStringLiteral("erp_payment_method");
const QString invoiceTypeDict = QStringLiteral("erp_invoice_type");
const QString taxRateDict = QStringLiteral("erp_tax_rate");
const QString optionRefused = QStringLiteral("请选择有效的综合付款选项");

bool attachmentsMayBeLeftOut(const AvGeneralPaymentFormRepository::Setting &setting)
{
    try {
        return setting && setting();
    } catch (...) {
        return false;
    }
}

} // namespace

AvGeneralPaymentFormRepository::AvGeneralPaymentFormRepository(
    std::shared_ptr<AvProjectFormTransport> transport, Setting attachmentOptional)
    : m_state(std::make_shared<State>())
{
    m_state->transport = std::move(transport);
    m_state->attachmentOptional = std::move(attachmentOptional);
}

const QStringList &AvGeneralPaymentFormRepository::snapshotKeys()
{
    static const QStringList keys{
        QStringLiteral("feeType"),     QStringLiteral("paymentAmount"), QStringLiteral("paymentMethod"),
        QStringLiteral("supplierId"),  QStringLiteral("supplierName"),  QStringLiteral("payeeName"),
        QStringLiteral("bankName"),    QStringLiteral("bankAccount"),   QStringLiteral("invoiceStatus"),
        QStringLiteral("invoiceType"), QStringLiteral("taxRate"),       QStringLiteral("attachmentUrl"),
        QStringLiteral("remark"),
    };
    return keys;
}

QCoro::Task<QList<DictOptionVo>> AvGeneralPaymentFormRepository::loadDict(QString dictType)
{
    return runLoadDict(m_state, std::move(dictType));
}

QCoro::Task<QList<SupplierVo>> AvGeneralPaymentFormRepository::loadSupplierOptions()
{
    return runLoadSuppliers(m_state);
}

QCoro::Task<void> AvGeneralPaymentFormRepository::submit(ErpGeneralPaymentBo payment)
{
    return save(m_state, std::move(payment), false);
}

QCoro::Task<void> AvGeneralPaymentFormRepository::update(ErpGeneralPaymentBo payment)
{
    return save(m_state, std::move(payment), true);
}

QCoro::Task<ErpGeneralPaymentBo> AvGeneralPaymentFormRepository::loadForEdit(QString paymentId)
{
    return runLoadForEdit(m_state, std::move(paymentId));
}

QCoro::Task<OssUploadResult> AvGeneralPaymentFormRepository::uploadAttachment(QString, QString)
{
    throw StateError(QStringLiteral("请通过共享附件上传入口操作"));
    co_return OssUploadResult();
}

QCoro::Task<QList<UploadResult>> AvGeneralPaymentFormRepository::loadAttachments(QString ids)
{
    const std::shared_ptr<AvProjectFormTransport> transport = m_state->transport;
    co_return co_await transport->projectAttachments(std::move(ids));
}

QCoro::Task<QList<DictOptionVo>> AvGeneralPaymentFormRepository::runLoadDict(std::shared_ptr<State> state,
                                                                             QString dictType)
{
    if (dictType != feeTypeDict && dictType != methodDict && dictType != invoiceTypeDict &&
        dictType != taxRateDict) {
        throw StateError(QStringLiteral("未登记的综合付款字典"));
    }
    const QList<Json> rows =
        co_await state->transport->rows(QStringLiteral("/system/dict/data/type/") + dictType);
    QList<DictOptionVo> options;
    for (const Json &row : rows) {
        DictOptionVo option = DictOptionVo::fromJson(row);
        if (dictType == methodDict && option.value == QStringLiteral("reserve_fund")) {
            continue;
        }
        options.append(std::move(option));
    }
    state->dictionaries.insert(dictType, options);
    co_return options;
}

QCoro::Task<QList<SupplierVo>> AvGeneralPaymentFormRepository::runLoadSuppliers(std::shared_ptr<State> state)
{
    const QList<SupplierVo> suppliers = co_await loadAvPaymentSuppliers(state->transport);
    for (const SupplierVo &supplier : suppliers) {
        state->suppliers.insert(supplier.supplierId, supplier);
    }
    co_return suppliers;
}

QCoro::Task<ErpGeneralPaymentBo> AvGeneralPaymentFormRepository::runLoadForEdit(std::shared_ptr<State> state,
                                                                                QString paymentId)
{
    state->snapshot.reset();
    const AvPaymentEditSnapshot snapshot =
        co_await AvPaymentEditSnapshot::load(state->transport, basePath, paymentId, snapshotKeys(), false);
    state->snapshot = snapshot;
    co_return ErpGeneralPaymentBo::fromJson(snapshot.values());
}

QCoro::Task<void> AvGeneralPaymentFormRepository::save(std::shared_ptr<State> state,
                                                       ErpGeneralPaymentBo payment, bool updating)
{
    const std::shared_ptr<AvProjectFormTransport> transport = state->transport;
    transport->authorize();
    if (updating && !state->snapshot) {
        throw StateError(QStringLiteral("请先完整加载原付款单"));
    }
    // Held apart from the state, so that an edit load meanwhile cannot change what this save checks.
    const std::optional<AvPaymentEditSnapshot> snapshot = updating ? state->snapshot : std::nullopt;

    const std::optional<Json> amount = avAmountNumber(payment.paymentAmount);
    const QString payee = payment.payeeName.trimmed();
    if (!amount || payee.isEmpty()) {
        throw StateError(QStringLiteral("请填写有效付款金额和收款人"));
    }
    const QString feeType = payment.feeType.trimmed();
    const QString method = payment.paymentMethod.trimmed();
    requireOption(state->dictionaries, feeTypeDict, feeType, optionRefused);
    requireOption(state->dictionaries, methodDict, method, optionRefused);

    const InvoiceFields invoice = invoiceFields(payment.invoiceStatus, payment.invoiceType, payment.taxRate);
    requireOption(state->dictionaries, invoiceTypeDict, invoice.type, optionRefused);
    requireOption(state->dictionaries, taxRateDict, invoice.taxRate, optionRefused);

    const QString attachmentUrl = payment.attachmentUrl.value_or(QString());
    if (!attachmentsMayBeLeftOut(state->attachmentOptional) && attachmentUrl.trimmed().isEmpty()) {
        throw StateError(QStringLiteral("请上传附件"));
    }
    if (!attachmentUrl.isEmpty() && !isAttachmentIdList(attachmentUrl)) {
        throw StateError(QStringLiteral("附件标识无效"));
    }

    const bool credit = method == QStringLiteral("credit");
    const QString supplierId = payment.supplierId.value_or(QString()).trimmed();
    const PaymentSupplier resolved = resolveSupplier(snapshot, method, supplierId, state->suppliers);
    const std::optional<SupplierVo> supplier = resolved.supplier;

    Json payload = Json::object();
    payload["feeType"] = JsonText::toStd(feeType);
    payload["paymentAmount"] = *amount;
    payload["paymentMethod"] = JsonText::toStd(method);
    if (supplier) {
        payload["supplierId"] = JsonText::toStd(supplier->supplierId);
        payload["supplierName"] = JsonText::toStd(supplier->supplierName);
    }
    payload["payeeName"] = JsonText::toStd(resolved.payee(payee));
    payload["bankName"] =
        JsonText::toStd(resolved.bankField(&SupplierVo::bankName, credit, payment.bankName.trimmed()));
    payload["bankAccount"] =
        JsonText::toStd(resolved.bankField(&SupplierVo::bankAccount, credit, payment.bankAccount.trimmed()));
    payload["invoiceStatus"] = JsonText::toStd(invoice.status);
    payload["invoiceType"] = JsonText::toStd(invoice.type);
    payload["taxRate"] = JsonText::toStd(invoice.taxRate);
    if (!attachmentUrl.isEmpty()) {
        payload["attachmentUrl"] = JsonText::toStd(attachmentUrl);
    }
    const QString remark = payment.remark.value_or(QString()).trimmed();
    if (!remark.isEmpty()) {
        payload["remark"] = JsonText::toStd(remark);
    }

    if (!snapshot) {
        co_await transport->save(savePath, std::move(payload));
        co_return;
    }
    co_await saveEdit(*snapshot, transport, payment.paymentId.value_or(QString()), std::move(payload),
                      savePath);
}
