/*
 * Turns business codes into the Chinese labels shown to users. Each fixed table is a
 * function-local static, built on its first use and then handed out by const reference, so no
 * set-up call is needed. The plain lookups pick one table and pass it to desktopDictionaryLabel,
 * which trims the code and decides the fallback. Project invoice statuses and admin fee types also
 * take labels from the caller, which win over the fixed ones, while tax rates are formatted
 * without a table.
 */
#include "core/dict/desktop_dictionary_labels.h"

#include "core/dict/invoice_status_vocabulary.h"

namespace {

using Labels = DesktopLabelMap;

// Tables stay separate because the same code can mean different things: "processing" is 执行中 for a
// project but 审批中 in approveStatusLabels().
const Labels &projectStatusLabels()
{
    static const Labels labels{{QStringLiteral("processing"), QStringLiteral("执行中")},
                               {QStringLiteral("settled"), QStringLiteral("已结算")},
                               {QStringLiteral("closed"), QStringLiteral("已完结")}};
    return labels;
}

const Labels &paymentStatusLabels()
{
    static const Labels labels{{QStringLiteral("unpaid"), QStringLiteral("未支付")},
                               {QStringLiteral("paid"), QStringLiteral("已支付")}};
    return labels;
}

// Ends up with six entries: the three stages written here plus "unissued", "issued" and
// "not_required" from the shared vocabulary.
const Labels &invoiceStatusLabels()
{
    // A project invoiced in stages stands at the last stage issued.
    static const Labels labels = [] {
        Labels all{{QStringLiteral("advance"), QStringLiteral("已开预付款")},
                   {QStringLiteral("middle"), QStringLiteral("已开中期款")},
                   {QStringLiteral("final"), QStringLiteral("已开尾款")}};
        // Taking these labels from the vocabulary keeps their wording the same as in forms and
        // filters. Since insert() replaces an existing key, a vocabulary status that reused a
        // stage code would override the stage label set above.
        for (const InvoiceStatusDescriptor &status : InvoiceStatusVocabulary::statuses()) {
            all.insert(status.code, status.label);
        }
        return all;
    }();
    return labels;
}

const Labels &payableTypeLabels()
{
    static const Labels labels{{QStringLiteral("project"), QStringLiteral("项目挂账")},
                               {QStringLiteral("admin"), QStringLiteral("综合挂账")}};
    return labels;
}

const Labels &materialOperationTypeLabels()
{
    static const Labels labels{{QStringLiteral("inbound"), QStringLiteral("入库")},
                               {QStringLiteral("outbound"), QStringLiteral("出库")}};
    return labels;
}

// "not_required" reads 无需发票 as an invoice type, but 无需 in the invoice status tables.
const Labels &invoiceTypeLabels()
{
    static const Labels labels{{QStringLiteral("special"), QStringLiteral("专票")},
                               {QStringLiteral("normal"), QStringLiteral("普票")},
                               {QStringLiteral("not_required"), QStringLiteral("无需发票")}};
    return labels;
}

const Labels &paymentMethodLabels()
{
    static const Labels labels{{QStringLiteral("bank_transfer"), QStringLiteral("电汇")},
                               {QStringLiteral("cash"), QStringLiteral("现金")},
                               {QStringLiteral("credit"), QStringLiteral("供应商挂账")}};
    return labels;
}

const Labels &entryTypeLabels()
{
    static const Labels labels{{QStringLiteral("project_payment"), QStringLiteral("项目付款")},
                               {QStringLiteral("admin_payment"), QStringLiteral("综合付款")}};
    return labels;
}

// Serves both desktopPaymentStageLabel and desktopInvoiceStageLabel, so a change of wording here
// shows in both. The labels name the bare stage: "advance" is 预付款 here, 已开预付款 as an invoice status
// and 已回预付款 as a receipt status.
const Labels &stageLabels()
{
    static const Labels labels{{QStringLiteral("advance"), QStringLiteral("预付款")},
                               {QStringLiteral("middle"), QStringLiteral("中期款")},
                               {QStringLiteral("final"), QStringLiteral("尾款")},
                               {QStringLiteral("all_issued"), QStringLiteral("全款")}};
    return labels;
}

const Labels &invoiceApplyTypeLabels()
{
    static const Labels labels{{QStringLiteral("project"), QStringLiteral("项目开票")},
                               {QStringLiteral("no_project"), QStringLiteral("无项目开票")}};
    return labels;
}

const Labels &receiptStatusLabels()
{
    // A full receipt of a project invoiced up to a stage marks that stage received.
    static const Labels labels{{QStringLiteral("unreceived"), QStringLiteral("未标记")},
                               {QStringLiteral("advance"), QStringLiteral("已回预付款")},
                               {QStringLiteral("middle"), QStringLiteral("已回中期款")},
                               {QStringLiteral("final"), QStringLiteral("已回尾款")},
                               {QStringLiteral("all_received"), QStringLiteral("已标记回款")}};
    return labels;
}

// Default labels that desktopProjectInvoiceStatusLabel copies and overlays. "issued" and
// "all_issued" share the label 已开, so a label cannot be turned back into one code.
const Labels &projectInvoiceStatusLabels()
{
    // A project invoiced in stages stands at the last stage issued.
    static const Labels labels{{QStringLiteral("unissued"), QStringLiteral("未开")},
                               {QStringLiteral("advance"), QStringLiteral("已开预付款")},
                               {QStringLiteral("middle"), QStringLiteral("已开中期款")},
                               {QStringLiteral("final"), QStringLiteral("已开尾款")},
                               {QStringLiteral("issued"), QStringLiteral("已开")},
                               {QStringLiteral("not_required"), QStringLiteral("无需")},
                               {QStringLiteral("all_issued"), QStringLiteral("已开")}};
    return labels;
}

const Labels &adminFeeTypeLabels()
{
    static const Labels labels{{QStringLiteral("office"), QStringLiteral("办公")},
                               {QStringLiteral("daily"), QStringLiteral("日常")},
                               {QStringLiteral("rent"), QStringLiteral("租赁")}};
    return labels;
}

const Labels &approveStatusLabels()
{
    static const Labels labels = [] {
        // Each group pairs all spellings of one state with their common label. A further spelling
        // only needs to join its group, and the label stays written once.
        const QList<std::pair<QStringList, QString>> groups{
            {{QStringLiteral("not_submitted")}, QStringLiteral("未提交")},
            {{QStringLiteral("pending"), QStringLiteral("approving"), QStringLiteral("approve_pending"),
              QStringLiteral("process"), QStringLiteral("processing")},
             QStringLiteral("审批中")},
            {{QStringLiteral("waiting"), QStringLiteral("approve_wait")}, QStringLiteral("待审批")},
            {{QStringLiteral("approved"), QStringLiteral("pass"), QStringLiteral("agree"),
              QStringLiteral("agreed")},
             QStringLiteral("已通过")},
            {{QStringLiteral("rejected"), QStringLiteral("reject"), QStringLiteral("refused"),
              QStringLiteral("refuse"), QStringLiteral("denied")},
             QStringLiteral("已驳回")},
            {{QStringLiteral("back"), QStringLiteral("returned"), QStringLiteral("return")},
             QStringLiteral("已退回")},
            {{QStringLiteral("withdrawn")}, QStringLiteral("已撤回")},
            {{QStringLiteral("canceled"), QStringLiteral("cancelled")}, QStringLiteral("已取消")},
            {{QStringLiteral("voided")}, QStringLiteral("已作废")},
            {{QStringLiteral("terminated")}, QStringLiteral("已终止")},
            {{QStringLiteral("completed"), QStringLiteral("finished")}, QStringLiteral("已完成")},
            {{QStringLiteral("copied")}, QStringLiteral("已抄送")},
            {{QStringLiteral("timeout")}, QStringLiteral("超时待办")},
        };
        Labels map;
        // Flattens the groups into one key per spelling, so the pending group alone yields five
        // entries that all read 审批中. A code listed in two groups would keep the label of the later
        // one, because insert() overwrites.
        for (const auto &[codes, label] : groups) {
            for (const QString &code : codes) {
                map.insert(code, label);
            }
        }
        return map;
    }();
    return labels;
}

} // namespace

// Common lookup behind the public functions that use a single table. With the payment table, "
// paid " gives 已支付, "Paid" comes back as "Paid" because case counts, and a string of spaces gives
// "-".
QString desktopDictionaryLabel(const QString &code, const DesktopLabelMap &labels)
{
    const QString trimmed = code.trimmed();
    if (trimmed.isEmpty()) {
        return QStringLiteral("-");
    }
    // The trimmed code doubles as the default value, so a code the table does not know stays
    // visible instead of turning into an empty cell.
    return labels.value(trimmed, trimmed);
}

QString desktopProjectStatusLabel(const QString &code)
{
    return desktopDictionaryLabel(code, projectStatusLabels());
}

QString desktopPaymentStatusLabel(const QString &code)
{
    return desktopDictionaryLabel(code, paymentStatusLabels());
}

// Understands the stage codes as well as the vocabulary's own: "middle" gives 已开中期款 here, whereas
// InvoiceStatusVocabulary::label would return "middle" unchanged.
QString desktopInvoiceStatusLabel(const QString &code)
{
    return desktopDictionaryLabel(code, invoiceStatusLabels());
}

QString desktopPayableTypeLabel(const QString &code)
{
    return desktopDictionaryLabel(code, payableTypeLabels());
}

QString desktopMaterialOperationTypeLabel(const QString &code)
{
    return desktopDictionaryLabel(code, materialOperationTypeLabels());
}

QString desktopInvoiceTypeLabel(const QString &code)
{
    return desktopDictionaryLabel(code, invoiceTypeLabels());
}

QString desktopPaymentMethodLabel(const QString &code)
{
    return desktopDictionaryLabel(code, paymentMethodLabels());
}

QString desktopEntryTypeLabel(const QString &code)
{
    return desktopDictionaryLabel(code, entryTypeLabels());
}

QString desktopPaymentStageLabel(const QString &code)
{
    return desktopDictionaryLabel(code, stageLabels());
}

QString desktopInvoiceStageLabel(const QString &code)
{
    return desktopDictionaryLabel(code, stageLabels());
}

QString desktopInvoiceApplyTypeLabel(const QString &code)
{
    return desktopDictionaryLabel(code, invoiceApplyTypeLabels());
}

QString desktopReceiptStatusLabel(const QString &code)
{
    return desktopDictionaryLabel(code, receiptStatusLabels());
}

QString desktopApproveStatusLabel(const QString &code)
{
    return desktopDictionaryLabel(code, approveStatusLabels());
}

// Overlays the caller's labels on the fixed ones for this call only. If dynamicLabels maps
// "issued" to another text, that text is returned for "issued", while "unissued" still gives 未开.
QString desktopProjectInvoiceStatusLabel(const QString &code, const DesktopLabelMap &dynamicLabels)
{
    // QHash is implicitly shared, so this copy is cheap while dynamicLabels is empty. The first
    // insert() detaches it, which leaves the static table unchanged for later calls.
    Labels merged = projectInvoiceStatusLabels();
    for (auto it = dynamicLabels.cbegin(); it != dynamicLabels.cend(); ++it) {
        // Keys are taken as they are, while the looked-up code is trimmed, so a dynamic key with
        // surrounding spaces would not be found.
        merged.insert(it.key(), it.value());
    }
    return desktopDictionaryLabel(code, merged);
}

// Asks two tables in turn instead of merging them, which spares a copy. It therefore repeats the
// trimming and the "-" rule of desktopDictionaryLabel, and both must change together.
QString desktopAdminFeeTypeLabel(const QString &code, const DesktopLabelMap &labels)
{
    const QString trimmed = code.trimmed();
    if (trimmed.isEmpty()) {
        return QStringLiteral("-");
    }
    // Presence decides, not content: a label the caller supplies is used even when it is empty,
    // and the fixed table is asked only when the key is missing.
    if (const auto it = labels.constFind(trimmed); it != labels.cend()) {
        return it.value();
    }
    return adminFeeTypeLabels().value(trimmed, trimmed);
}

// Formats the code itself, without checking that it is a number: "13" becomes "13%", and "13%"
// stays as it is.
QString desktopTaxRateLabel(const QString &code)
{
    const QString trimmed = code.trimmed();
    if (trimmed.isEmpty()) {
        return QStringLiteral("-");
    }
    // Has to come before the suffix step, which would otherwise turn this code into "none%".
    if (trimmed == QLatin1String("none")) {
        return QStringLiteral("无");
    }
    return trimmed.endsWith(QLatin1Char('%')) ? trimmed : trimmed + QLatin1Char('%');
}
