/*
 * Checks a receivable batch and builds the request body that marks it as received, in full or in
 * part. Both builders run checkBatch first, so a batch that is already marked, awaiting approval
 * or without a positive invoice amount is refused before its items or the typed amount are looked
 * at. Refusals are thrown as FormatError, and a request is returned only when the checks have
 * passed.
 */
#include "features/payables_receivables/desktop_receivable_receipt_request.h"

#include "core/decimal.h"
#include "core/errors.h"
#include "core/json_fields.h"
#include "core/number_rule.h"

#include <QtCore/QRandomGenerator>

namespace {

// A stored amount as a number at least 0; FormatError
// "<name>无效，请刷新详情后重试" otherwise.
Decimal receiptStoredAmount(const QString &text, const QString &name)
{
    // Blanks around the figure are dropped first; text that does not parse is refused, not read as
    // zero.
    const std::optional<Decimal> value = Decimal::parse(text.trimmed());
    if (!value || value->isNegative()) {
        throw FormatError(name + QStringLiteral("无效，请刷新详情后重试"));
    }
    return *value;
}

} // namespace

void DesktopReceivableReceiptRequest::checkBatch(const DesktopReceivableDetail &detail)
{
    if (detail.invoiceApplyId.trimmed().isEmpty()) {
        throw FormatError(QStringLiteral("当前发票批次缺少唯一标识"));
    }
    if (!detail.receiptStatus.isEmpty() && detail.receiptStatus != QLatin1String("unreceived")) {
        throw FormatError(QStringLiteral("当前批次已标记回款"));
    }
    if (detail.receiptMarkPending) {
        throw FormatError(QStringLiteral("当前批次已有标记回款审批中"));
    }
    const Decimal invoiced = receiptStoredAmount(detail.invoiceAmount, QStringLiteral("开票金额"));
    // Zero passes receiptStoredAmount, so it needs its own refusal here.
    if (invoiced.isZero() || invoiced.isNegative()) {
        throw FormatError(QStringLiteral("当前批次开票金额不正确"));
    }
}

DesktopReceivableReceiptRequest DesktopReceivableReceiptRequest::full(const DesktopReceivableDetail &detail)
{
    checkBatch(detail);
    static const QHash<QString, QString> received{
        {QStringLiteral("advance"), QStringLiteral("advance")},
        {QStringLiteral("middle"), QStringLiteral("middle")},
        {QStringLiteral("final"), QStringLiteral("final")},
        {QStringLiteral("all_issued"), QStringLiteral("all_received")}};
    Json items = Json::array();
    for (const DesktopReceivableProjectItem &item : detail.relationItems) {
        const auto status = received.constFind(item.invoiceStatus);
        // Projects outside the table or with a blank relation id are left out instead of refusing
        // the batch. Items with the statuses "final", "all_issued" and one not listed give two
        // entries, "final" and "all_received".
        if (status == received.cend() || item.relationId.trimmed().isEmpty()) {
            continue;
        }
        items.push_back(
            {{"relationId", JsonText::toStd(item.relationId)}, {"receiptStatus", JsonText::toStd(*status)}});
    }
    // A "no_project" batch may go out with an empty items array; other types need at least one
    // entry.
    if (items.empty() && detail.applyType != QLatin1String("no_project")) {
        throw FormatError(QStringLiteral("当前批次没有可标记回款的项目"));
    }
    DesktopReceivableReceiptRequest request;
    request.invoiceApplyId = detail.invoiceApplyId.trimmed();
    request.mode = DesktopReceiptMode::full;
    request.body = Json{{"items", items}};
    return request;
}

NumberRule::Rule DesktopReceivableReceiptRequest::amountRule()
{
    using NumberRule::Fault;
    NumberRule::Rule rule = NumberRule::money(QStringLiteral("回款金额"));
    for (const Fault fault :
         {Fault::Empty, Fault::FullWidth, Fault::Exponent, Fault::Format, Fault::Negative, Fault::Scale}) {
        // These faults share one text, which replaces whatever the money rule says for them;
        // faults not named here keep its wording.
        rule.texts[fault] = QStringLiteral("请输入最多两位小数的回款金额");
    }
    rule.texts[Fault::Zero] = QStringLiteral("部分回款金额必须大于零");
    return rule;
}

DesktopReceivableReceiptRequest
DesktopReceivableReceiptRequest::partial(const QString &amountText, const DesktopReceivableDetail &detail,
                                         const QString &idempotencyKey)
{
    checkBatch(detail);
    // Read by the money rule, so the number sent is exactly the amount typed.
    const NumberRule::Reading reading = NumberRule::read(amountText, amountRule());
    if (!reading.ok()) {
        throw FormatError(reading.message);
    }
    const std::optional<Decimal> &amount = reading.value;
    // Equal amounts pass: with 100.00 unreceived, 100.00 is accepted and 100.01 refused.
    if (*amount > receiptStoredAmount(detail.unreceivedAmount, QStringLiteral("未回款金额"))) {
        throw FormatError(QStringLiteral("部分回款金额不能超过当前未回款金额"));
    }
    const QString key = idempotencyKey.trimmed();
    // A key from newIdempotencyKey has 32 characters and fits.
    if (key.isEmpty() || key.size() > 64) {
        throw FormatError(QStringLiteral("回款请求标识无效"));
    }
    DesktopReceivableReceiptRequest request;
    request.invoiceApplyId = detail.invoiceApplyId.trimmed();
    request.mode = DesktopReceiptMode::partial;
    // The amount goes as a JSON number: an integer without a point, else the
    // double of its digits.
    request.body =
        Json{{"receiptAmount", decimalJsonNumber(*amount)}, {"idempotencyKey", JsonText::toStd(key)}};
    return request;
}

QString DesktopReceivableReceiptRequest::newIdempotencyKey()
{
    QString key;
    QRandomGenerator *secure = QRandomGenerator::system();
    for (int i = 0; i < 16; ++i) {
        // Padding to two digits keeps the length fixed: 10 is written as 0a and 255 as ff, so 16
        // rounds give 32 characters.
        key += QStringLiteral("%1").arg(secure->bounded(256), 2, 16, QLatin1Char('0'));
    }
    return key;
}
