#pragma once

#include "core/dict/dict_option_vo.h"
#include "core/files/oss_upload_api.h"
#include "core/files/upload_result.h"
#include "core/json.h"
#include "features/payments/av_payment_edit_snapshot.h"
#include "features/payments/supplier_vo.h"
#include "features/projects/project_vo.h"

#include <QCoro/QCoroTask>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <memory>
#include <optional>

class AvProjectFormTransport;

// The reads, checks and edit save both av payment back ends share.
namespace AvPaymentSaveRules {

// What one av payment back end is beside the other's.
struct Kind
{
    // The record's path ("/av/project/payment"); it saves to "<base>/save".
    QString basePath;
    // The dictionaries it reads; another is refused with `unknownDictionary`.
    QStringList dictionaries;
    QString unknownDictionary;
    // A method code never offered in the av domain; empty for none.
    QString droppedMethod;
    // The keys of its edit snapshot.
    QStringList snapshotKeys;
    // A loaded option that is not offered.
    QString optionRefused;
    // Whether the remark is required unless it may be left out.
    bool checksRemark = false;
};

// What a back end keeps for its lifetime, shared with its running calls.
struct State
{
    const Kind *kind = nullptr;
    std::shared_ptr<AvProjectFormTransport> transport;
    // Whether attachments (and the remark) may be left out; none counts as no.
    std::function<bool()> attachmentsOptional;
    std::function<bool()> remarkOptional;
    // The snapshot of the last edit load; none before one and while one runs.
    std::optional<AvPaymentEditSnapshot> snapshot;
    QHash<QString, QList<DictOptionVo>> dictionaries;
    QHash<QString, SupplierVo> suppliers;
    // The project kind's selectors.
    QHash<QString, ProjectVo> projects;
    QList<DictOptionVo> departments;
};

// A dictionary of the kind (without the dropped method), cached under its type.
QCoro::Task<QList<DictOptionVo>> loadDictionary(std::shared_ptr<State> state, QString dictType);
// Every enabled supplier of the av domain, read 200 a page in the selector's order while a page comes
// back full, each cached under its id once all are read. StateError "供应商选项不完整，请重新加载" when
// a row's id is not digits or repeats an earlier one: a partial list would let the form offer the
// wrong supplier.
QCoro::Task<QList<SupplierVo>> loadSuppliers(std::shared_ptr<State> state);
// The snapshot dropped, the stored record's snapshot kept; gives its values.
QCoro::Task<Json> loadSnapshot(std::shared_ptr<State> state, QString paymentId);
QCoro::Task<QList<UploadResult>> loadAttachments(std::shared_ptr<State> state, QString ids);

// StateError with the kind's refusal unless the value is an option of the loaded dictionary (a
// dictionary never loaded has none).
void requireOption(const State &state, const QString &type, const QString &value);
// The write authorized; an update needs the snapshot ("请先完整加载原付款单"), held apart from the
// state so that an edit load meanwhile cannot change what the save checks.
std::optional<AvPaymentEditSnapshot> beginSave(const State &state, bool updating);

// The invoice fields a save sends: without an invoice the type "not_required" and the rate "none".
struct InvoiceFields
{
    QString status;
    QString type;
    QString taxRate;
};
// StateError "请选择发票情况" unless the trimmed status is "unissued", "issued" or "not_required";
// type and rate must be loaded options.
InvoiceFields invoiceFields(const State &state, const QString &status, const QString &type,
                            const QString &taxRate);
// "请上传附件" without attachment ids unless they may be left out, "请输入备注信息" (when the kind checks
// it) without a remark unless it may be left out, "附件标识无效" unless the ids are digits separated by
// single commas. Gives the ids.
QString checkedAttachments(const State &state, const std::optional<QString> &attachmentUrl,
                           const std::optional<QString> &remark);

// The supplier a payment is saved with, and who is paid.
struct PaymentSupplier
{
    std::optional<SupplierVo> supplier;
    // The stored payee, when the stored supplier is kept.
    std::optional<QString> keptPayee;
};
// Supplier credit only: a payment that keeps the stored credit supplier (same id) gets it rebuilt
// from the stored values, because it may have left the selector since; another one must be among
// the loaded suppliers, else StateError "请选择有效供应商". Other methods have no supplier.
PaymentSupplier resolveSupplier(const State &state, const std::optional<AvPaymentEditSnapshot> &snapshot,
                                const QString &method, const QString &supplierId);
// "supplierId" and "supplierName" of a supplier, "payeeName" (the kept payee, else the supplier's
// name, else the typed payee trimmed) and the bank fields (the supplier's when it has them; else
// empty with supplier credit, or the typed text).
void putPayee(Json &payload, const PaymentSupplier &resolved, const QString &method, const QString &payee,
              const QString &bankName, const QString &bankAccount);
// The invoice fields, the attachment ids when there are any and the remark trimmed when not blank.
void putInvoiceAndFiles(Json &payload, const InvoiceFields &invoice, const QString &attachmentUrl,
                        const std::optional<QString> &remark);
// A new record saved; an edit's last steps: the snapshot's checks, the stored states and id, the
// attachments resolved, the stored record read again, then the update.
QCoro::Task<void> finishSave(std::shared_ptr<State> state, std::optional<AvPaymentEditSnapshot> snapshot,
                             QString paymentId, Json payload);

} // namespace AvPaymentSaveRules
