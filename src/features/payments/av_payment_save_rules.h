#pragma once

#include "core/json.h"
#include "features/payments/av_payment_edit_snapshot.h"
#include "features/payments/dict_option_vo.h"
#include "features/payments/supplier_vo.h"

#include <QCoro/QCoroTask>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>

class AvProjectFormTransport;

// The checks and the edit save both av payment back ends share.
namespace AvPaymentSaveRules {

// ASCII digits only, at least one.
bool isDigits(const QString &text);
// Object-storage ids: digits separated by single commas, nothing else.
bool isAttachmentIdList(const QString &text);
// StateError with the message unless the value is an option of the loaded dictionary (a dictionary
// never loaded has none).
void requireOption(const QHash<QString, QList<DictOptionVo>> &dictionaries, const QString &type,
                   const QString &value, const QString &message);
// The invoice fields a save sends: without an invoice the type "not_required" and the rate "none".
struct InvoiceFields
{
    QString status;
    QString type;
    QString taxRate;
};
// StateError "请选择发票情况" unless the trimmed status is "unissued", "issued" or "not_required".
InvoiceFields invoiceFields(const QString &status, const QString &type, const QString &taxRate);

// The supplier a payment is saved with, and who is paid.
struct PaymentSupplier
{
    std::optional<SupplierVo> supplier;
    // The stored payee, when the stored supplier is kept.
    std::optional<QString> keptPayee;

    // The stored payee of a kept supplier, else the supplier's name, else the typed payee trimmed.
    QString payee(const QString &typed) const;
    // The supplier's bank field when it has text; else empty with a supplier-credit method, or the
    // typed text.
    QString bankField(const std::optional<QString> SupplierVo::*field, bool credit,
                      const QString &typed) const;
};
// Supplier credit only: a payment that keeps the stored credit supplier (same id) gets it rebuilt
// from the stored values, because it may have left the selector since; another one must be among
// the loaded suppliers, else StateError "请选择有效供应商". Other methods have no supplier.
PaymentSupplier resolveSupplier(const std::optional<AvPaymentEditSnapshot> &snapshot, const QString &method,
                                const QString &supplierId, const QHash<QString, SupplierVo> &loaded);
// The edit's last steps: the snapshot's checks, the stored states and id, the attachments resolved,
// the stored record read again, then the update.
QCoro::Task<void> saveEdit(AvPaymentEditSnapshot snapshot, std::shared_ptr<AvProjectFormTransport> transport,
                           QString paymentId, Json payload, QString savePath);

} // namespace AvPaymentSaveRules
