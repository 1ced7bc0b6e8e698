/*
 * Loads the reference data an av payment form needs into a shared State, checks a draft against it
 * and writes the record. The loaders fill the dictionaries, suppliers and snapshot, and the later
 * checks only look these up, so loading has to finish before a save can pass. A save calls
 * beginSave first, then the checks, then putPayee and putInvoiceAndFiles to build the payload, and
 * finishSave to send it. Refusals are thrown as StateError carrying the text to show.
 */
#include "features/payments/av_payment_save_rules.h"

#include "core/errors.h"
#include "core/text_values.h"
#include "features/project_management/av_project_form_transport.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QSet>

namespace AvPaymentSaveRules {

// The shared pointer is taken by value, so the state lives on in the coroutine while the request
// runs, even if the object that started it is gone.
QCoro::Task<QList<DictOptionVo>> loadDictionary(std::shared_ptr<State> state, QString dictType)
{
    // Checked before the request because the type becomes part of the path: only types the kind
    // lists are ever asked for.
    if (!state->kind->dictionaries.contains(dictType)) {
        throw StateError(state->kind->unknownDictionary);
    }
    const QList<Json> rows =
        co_await state->transport->rows(QStringLiteral("/system/dict/data/type/") + dictType);
    QList<DictOptionVo> options;
    for (const Json &row : rows) {
        DictOptionVo option = DictOptionVo::fromJson(row);
        const QString &dropped = state->kind->droppedMethod;
        // The filter touches the payment method dictionary alone, and only when the kind names a
        // code to drop. With an empty droppedMethod each row is kept, whatever its value.
        if (dictType != QStringLiteral("erp_payment_method") || dropped.isEmpty() ||
            option.value != dropped) {
            options.append(std::move(option));
        }
    }
    // The filtered list is what gets cached, so requireOption refuses a dropped method as well. A
    // failed request never gets here and leaves an earlier entry in place.
    state->dictionaries.insert(dictType, options);
    co_return options;
}

QCoro::Task<QList<SupplierVo>> loadSuppliers(std::shared_ptr<State> state)
{
    constexpr int pageSize = 200;
    QList<SupplierVo> suppliers;
    QSet<QString> seen;
    for (int page = 1;; ++page) {
        const QueryParameters query{{QStringLiteral("pageNum"), QString::number(page)},
                                    {QStringLiteral("pageSize"), QString::number(pageSize)},
                                    {QStringLiteral("status"), QStringLiteral("enabled")}};
        const QList<Json> rows =
            co_await state->transport->rows(QStringLiteral("/av/selector/supplier/options"), query);
        for (const Json &row : rows) {
            SupplierVo supplier = SupplierVo::fromJson(row);
            // The set spans all pages, so a supplier that shifts from one page to the next between
            // two requests is caught as a repeat too.
            if (!isAsciiDigits(supplier.supplierId) || seen.contains(supplier.supplierId)) {
                throw StateError(QStringLiteral("供应商选项不完整，请重新加载"));
            }
            seen.insert(supplier.supplierId);
            suppliers.append(std::move(supplier));
        }
        // A short page is the last one. 250 suppliers take two requests (200 and 50 rows); 400
        // take three, since only the empty third page shows that the second was the last.
        if (rows.size() < pageSize) {
            break;
        }
    }
    // Cached only after the last page has passed, so a load that fails halfway leaves the cache as
    // it was.
    for (const SupplierVo &supplier : std::as_const(suppliers)) {
        state->suppliers.insert(supplier.supplierId, supplier);
    }
    co_return suppliers;
}

QCoro::Task<Json> loadSnapshot(std::shared_ptr<State> state, QString paymentId)
{
    // Dropped before the request, not after it: while the load runs, or once it has failed,
    // beginSave refuses an update instead of checking it against the previous record.
    state->snapshot.reset();
    // The state holds a plain pointer to the kind, which therefore has to outlive each running
    // call.
    const Kind &kind = *state->kind;
    const AvPaymentEditSnapshot snapshot =
        co_await AvPaymentEditSnapshot::load(state->transport, kind.basePath, paymentId, kind.snapshotKeys);
    state->snapshot = snapshot;
    co_return snapshot.values();
}

QCoro::Task<QList<UploadResult>> loadAttachments(std::shared_ptr<State> state, QString ids)
{
    const std::shared_ptr<AvProjectFormTransport> transport = state->transport;
    co_return co_await transport->projectAttachments(std::move(ids));
}

void requireOption(const State &state, const QString &type, const QString &value)
{
    if (!findDictOptionByValue(state.dictionaries.value(type), value)) {
        throw StateError(state.kind->optionRefused);
    }
}

std::optional<AvPaymentEditSnapshot> beginSave(const State &state, bool updating)
{
    state.transport->authorize();
    if (updating && !state.snapshot) {
        throw StateError(QStringLiteral("请先完整加载原付款单"));
    }
    // A new record gets no snapshot even if an earlier edit load left one in the state. finishSave
    // takes the missing snapshot as the sign to create, not update.
    return updating ? state.snapshot : std::nullopt;
}

InvoiceFields invoiceFields(const State &state, const QString &status, const QString &type,
                            const QString &taxRate)
{
    const QString trimmed = status.trimmed();
    if (trimmed != QStringLiteral("unissued") && trimmed != QStringLiteral("issued") &&
        trimmed != QStringLiteral("not_required")) {
        throw StateError(QStringLiteral("请选择发票情况"));
    }
    // With "not_required" the passed type and rate are ignored: a type "special" and a rate "6"
    // still give "not_required" and "none". Both replacements must be loaded options themselves,
    // or the checks below refuse the save.
    const InvoiceFields fields =
        trimmed == QStringLiteral("not_required")
            ? InvoiceFields{trimmed, QStringLiteral("not_required"), QStringLiteral("none")}
            : InvoiceFields{trimmed, type.trimmed(), taxRate.trimmed()};
    requireOption(state, QStringLiteral("erp_invoice_type"), fields.type);
    requireOption(state, QStringLiteral("erp_tax_rate"), fields.taxRate);
    return fields;
}

QString checkedAttachments(const State &state, const std::optional<QString> &attachmentUrl,
                           const std::optional<QString> &remark)
{
    // The settings are asked at each check and not remembered, so a change applies to the next
    // save.
    const auto holds = [](const std::function<bool()> &setting) { return setting && setting(); };
    if (!holds(state.attachmentsOptional) && isBlankText(attachmentUrl)) {
        throw StateError(QStringLiteral("请上传附件"));
    }
    if (state.kind->checksRemark && !holds(state.remarkOptional) && isBlankText(remark)) {
        throw StateError(QStringLiteral("请输入备注信息"));
    }
    static const QRegularExpression idList(QStringLiteral("^[0-9]+(,[0-9]+)*$"));
    const QString ids = attachmentUrl.value_or(QString());
    // Only an empty text skips the pattern. "12,34" passes, while "12," and "12, 34" fail; blanks
    // alone also fail here when attachments may be left out.
    if (!ids.isEmpty() && !idList.match(ids).hasMatch()) {
        throw StateError(QStringLiteral("附件标识无效"));
    }
    return ids;
}

PaymentSupplier resolveSupplier(const State &state, const std::optional<AvPaymentEditSnapshot> &snapshot,
                                const QString &method, const QString &supplierId)
{
    const QString credit = QStringLiteral("credit");
    PaymentSupplier resolved;
    if (method != credit) {
        return resolved;
    }
    // Both the stored method and the stored id must match. A payment stored as a bank transfer and
    // switched to credit needs a loaded supplier, even with an unchanged id.
    if (snapshot && snapshot->text(QStringLiteral("paymentMethod")) == credit &&
        snapshot->text(QStringLiteral("supplierId")) == supplierId) {
        SupplierVo supplier;
        supplier.supplierId = snapshot->text(QStringLiteral("supplierId"));
        supplier.supplierName = snapshot->storedText(QStringLiteral("supplierName"));
        // A null bank field stays unset in the rebuilt supplier, and putPayee then sends it as
        // empty text.
        if (!snapshot->value(QStringLiteral("bankName")).is_null()) {
            supplier.bankName = snapshot->storedText(QStringLiteral("bankName"));
        }
        if (!snapshot->value(QStringLiteral("bankAccount")).is_null()) {
            supplier.bankAccount = snapshot->storedText(QStringLiteral("bankAccount"));
        }
        resolved.supplier = supplier;
        // Kept apart from the supplier's name because the stored payee may differ from it;
        // putPayee prefers this one.
        resolved.keptPayee = snapshot->storedText(QStringLiteral("payeeName"));
    } else if (state.suppliers.contains(supplierId)) {
        resolved.supplier = state.suppliers.value(supplierId);
    } else {
        throw StateError(QStringLiteral("请选择有效供应商"));
    }
    return resolved;
}

void putPayee(Json &payload, const PaymentSupplier &resolved, const QString &method, const QString &payee,
              const QString &bankName, const QString &bankAccount)
{
    const std::optional<SupplierVo> &supplier = resolved.supplier;
    if (supplier) {
        payload["supplierId"] = JsonText::toStd(supplier->supplierId);
        payload["supplierName"] = JsonText::toStd(supplier->supplierName);
    }
    const QString paid = resolved.keptPayee ? *resolved.keptPayee : supplier ? supplier->supplierName : payee;
    payload["payeeName"] = JsonText::toStd(paid);
    const bool credit = method == QStringLiteral("credit");
    // One lambda serves both bank fields through a member pointer. A credit supplier without a
    // bank name gives an empty text even if "ABC" was typed; without a supplier and with another
    // method, "ABC" is sent.
    const auto bankField = [&supplier, credit](const std::optional<QString> SupplierVo::*field,
                                               const QString &typed) {
        if (supplier && !((*supplier).*field).value_or(QString()).isEmpty()) {
            return *((*supplier).*field);
        }
        return credit ? QString() : typed;
    };
    payload["bankName"] = JsonText::toStd(bankField(&SupplierVo::bankName, bankName));
    payload["bankAccount"] = JsonText::toStd(bankField(&SupplierVo::bankAccount, bankAccount));
}

void putInvoiceAndFiles(Json &payload, const InvoiceFields &invoice, const QString &attachmentUrl,
                        const std::optional<QString> &remark)
{
    payload["invoiceStatus"] = JsonText::toStd(invoice.status);
    payload["invoiceType"] = JsonText::toStd(invoice.type);
    payload["taxRate"] = JsonText::toStd(invoice.taxRate);
    // The key stays absent when there are no ids, and finishSave looks for the key to decide
    // whether there are attachments to resolve.
    if (!attachmentUrl.isEmpty()) {
        payload["attachmentUrl"] = JsonText::toStd(attachmentUrl);
    }
    if (!isBlankText(remark)) {
        payload["remark"] = JsonText::toStd(remark->trimmed());
    }
}

QCoro::Task<void> finishSave(std::shared_ptr<State> state, std::optional<AvPaymentEditSnapshot> snapshot,
                             QString paymentId, Json payload)
{
    const std::shared_ptr<AvProjectFormTransport> transport = state->transport;
    const QString savePath = state->kind->basePath + QStringLiteral("/save");
    if (!snapshot) {
        co_await transport->save(savePath, std::move(payload));
        co_return;
    }
    snapshot->validateDraft(paymentId, payload);
    snapshot->preserveStates(payload);
    // The id comes from the snapshot and not from the argument, so the update addresses the record
    // that was loaded.
    payload["paymentId"] = JsonText::toStd(snapshot->text(QStringLiteral("paymentId")));
    const auto attachments = payload.find("attachmentUrl");
    if (attachments != payload.end()) {
        // The result is dropped on purpose: the call matters for its failure, which ends the save
        // before the update.
        co_await transport->projectAttachments(JsonText::textOf(*attachments));
    }
    // Last before the update, after the attachment request, so that little time is left for the
    // stored record to change between this check and the write.
    co_await snapshot->verifyCurrent(transport);
    co_await transport->update(savePath, std::move(payload));
}

} // namespace AvPaymentSaveRules
