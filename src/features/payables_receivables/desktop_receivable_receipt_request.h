#pragma once

#include "core/json.h"
#include "core/number_rule.h"
#include "features/payables_receivables/desktop_receivable_models.h"

#include <QtCore/QString>

enum class DesktopReceiptMode
{
    partial,
    full,
};

// One receipt of a receivable batch as it is sent: a partial receipt of an
// amount with its idempotency key, or a full receipt of the batch's projects.
// Built only over a batch that may still be marked; every refusal is a
// FormatError with its message.
struct DesktopReceivableReceiptRequest
{
    QString invoiceApplyId;
    DesktopReceiptMode mode = DesktopReceiptMode::partial;
    Json body;

    // {"items": [{"relationId", "receiptStatus"}]} of the projects whose invoice
    // status says what they receive ("advance", "middle", "final"; "all_issued"
    // receives "all_received"); "当前批次没有可标记 回款的项目" without any,
    // unless the batch is of the type "no_project".
    static DesktopReceivableReceiptRequest full(const DesktopReceivableDetail &detail);
    // The typed amount's rule: a money figure ("请输入最多两位小数的回款金额" for one of another form or
    // with more decimals), above zero ("部分回款金额必须大于零").
    static NumberRule::Rule amountRule();
    // {"receiptAmount": the amount as a JSON number, "idempotencyKey"}: the
    // amount by amountRule and at most the unreceived amount
    // ("部分回款金额不能超过当前未回款金额"); the key not blank and at most 64
    // characters
    // ("回款请求标识无效").
    static DesktopReceivableReceiptRequest
    partial(const QString &amountText, const DesktopReceivableDetail &detail, const QString &idempotencyKey);
    // "当前发票批次缺少唯一标识", "当前批次已标记回款",
    // "当前批次已有标记回款审批中" or "当前批次开票金额不正确".
    static void checkBatch(const DesktopReceivableDetail &detail);
    // 16 bytes from the system's secure random source as 32 lowercase hexadecimal
    // digits.
    static QString newIdempotencyKey();

    friend bool operator==(const DesktopReceivableReceiptRequest &,
                           const DesktopReceivableReceiptRequest &) = default;
};
