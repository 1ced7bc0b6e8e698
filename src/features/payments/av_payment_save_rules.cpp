#include "features/payments/av_payment_save_rules.h"

#include "core/errors.h"
#include "features/project_management/av_project_form_transport.h"

#include <QtCore/QRegularExpression>

namespace AvPaymentSaveRules {

bool isDigits(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9]+$"));
    return pattern.match(text).hasMatch();
}

bool isAttachmentIdList(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9]+(,[0-9]+)*$"));
    return pattern.match(text).hasMatch();
}

void requireOption(const QHash<QString, QList<DictOptionVo>> &dictionaries, const QString &type,
                   const QString &value, const QString &message)
{
    if (!findDictOptionByValue(dictionaries.value(type), value)) {
        throw StateError(message);
    }
}

InvoiceFields invoiceFields(const QString &status, const QString &type, const QString &taxRate)
{
    const QString trimmed = status.trimmed();
    if (trimmed != QStringLiteral("unissued") && trimmed != QStringLiteral("issued") &&
        trimmed != QStringLiteral("not_required")) {
        throw StateError(QStringLiteral("请选择发票情况"));
    }
    if (trimmed == QStringLiteral("not_required")) {
        return {trimmed, QStringLiteral("not_required"), QStringLiteral("none")};
    }
    return {trimmed, type.trimmed(), taxRate.trimmed()};
}

QString PaymentSupplier::payee(const QString &typed) const
{
    if (keptPayee) {
        return *keptPayee;
    }
    return supplier ? supplier->supplierName : typed.trimmed();
}

QString PaymentSupplier::bankField(const std::optional<QString> SupplierVo::*field, bool credit,
                                   const QString &typed) const
{
    if (supplier && !((*supplier).*field).value_or(QString()).isEmpty()) {
        return *((*supplier).*field);
    }
    return credit ? QString() : typed;
}

PaymentSupplier resolveSupplier(const std::optional<AvPaymentEditSnapshot> &snapshot, const QString &method,
                                const QString &supplierId, const QHash<QString, SupplierVo> &loaded)
{
    const QString credit = QStringLiteral("credit");
    PaymentSupplier resolved;
    if (method != credit) {
        return resolved;
    }
    if (snapshot && snapshot->text(QStringLiteral("paymentMethod")) == credit &&
        snapshot->text(QStringLiteral("supplierId")) == supplierId) {
        SupplierVo supplier;
        supplier.supplierId = snapshot->text(QStringLiteral("supplierId"));
        supplier.supplierName = snapshot->storedText(QStringLiteral("supplierName"));
        if (!snapshot->value(QStringLiteral("bankName")).is_null()) {
            supplier.bankName = snapshot->storedText(QStringLiteral("bankName"));
        }
        if (!snapshot->value(QStringLiteral("bankAccount")).is_null()) {
            supplier.bankAccount = snapshot->storedText(QStringLiteral("bankAccount"));
        }
        resolved.supplier = supplier;
        resolved.keptPayee = snapshot->storedText(QStringLiteral("payeeName"));
    } else if (loaded.contains(supplierId)) {
        resolved.supplier = loaded.value(supplierId);
    } else {
        throw StateError(QStringLiteral("请选择有效供应商"));
    }
    return resolved;
}

QCoro::Task<void> saveEdit(AvPaymentEditSnapshot snapshot, std::shared_ptr<AvProjectFormTransport> transport,
                           QString paymentId, Json payload, QString savePath)
{
    snapshot.validateDraft(paymentId, payload);
    snapshot.preserveStates(payload);
    payload["paymentId"] = JsonText::toStd(snapshot.text(QStringLiteral("paymentId")));
    const auto attachments = payload.find("attachmentUrl");
    if (attachments != payload.end()) {
        co_await transport->projectAttachments(JsonText::textOf(*attachments));
    }
    co_await snapshot.verifyCurrent(transport);
    co_await transport->update(savePath, std::move(payload));
}

} // namespace AvPaymentSaveRules
