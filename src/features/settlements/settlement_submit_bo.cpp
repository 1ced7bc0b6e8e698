/*
 * Converts the settlement payload and its bonus lines to JSON for saving and back from a stored
 * record. Writing turns amounts, ratios and dates into fixed text forms and leaves out optional
 * values that are not set. Reading is lenient: numbers and texts are both taken for amounts, and
 * what is missing or unreadable becomes none, empty or 0. Optional costs stay none on the way in,
 * so a loaded record can be written again without inventing zeros.
 */
#include "features/settlements/settlement_submit_bo.h"

#include "core/api_response.h"
#include "core/time/service_date_time.h"

#include <QtCore/QDateTime>

#include <cmath>
#include <cstdlib>

namespace {

// The text form of a present value; none when absent or null.
std::optional<QString> textFormOf(const Json &map, const char *key)
{
    const Json &value = Envelope::member(map, key);
    // An absent key and an explicit null both arrive as null, so one test covers them.
    if (value.is_null()) {
        return std::nullopt;
    }
    return JsonText::textOf(value);
}

// An amount as a number or a text; none when absent or unreadable.
std::optional<Decimal> optionalAmountOf(const Json &map, const char *key)
{
    const Json &value = Envelope::member(map, key);
    if (value.is_null()) {
        return std::nullopt;
    }
    // A text is parsed as a decimal directly, so "12.50" does not pass through a floating-point
    // number; other kinds of value are left to Decimal::fromJson.
    if (value.is_string()) {
        return Decimal::parse(JsonText::toQString(value.get_ref<const std::string &>()));
    }
    return Decimal::fromJson(value);
}

// This loses the difference between a missing amount and 0, so it serves the receivable and the
// bonus lines, while the optional costs use optionalAmountOf.
Decimal amountOf(const Json &map, const char *key)
{
    return optionalAmountOf(map, key).value_or(Decimal());
}

// Without an amount the key is left out altogether, not sent as null or "0.00"; an amount of 0 is
// sent as "0.00".
void putAmount(Json &map, const char *key, const std::optional<Decimal> &amount)
{
    if (amount) {
        map[key] = JsonText::toStd(settlementMoneyText(*amount));
    }
}

} // namespace

QString settlementMoneyText(const Decimal &amount)
{
    return amount.toFixed2();
}

// Not rounded to two decimals like money, which would turn a ratio of 0.125 into 0.13. The
// comparison with 0.0 also holds for negative zero, so no "-0.0" is written.
QString settlementRatioText(const Decimal &ratio)
{
    const double value = ratio.toDouble();
    if (value == 0.0 || !std::isfinite(value)) {
        return QStringLiteral("0.0");
    }
    return JsonText::formatDouble(value);
}

// The time is always midnight. Month and day are padded to two digits, so month 3 and day 5 give
// "03-05"; the year is written as it is.
QString settlementDateText(const QDate &date)
{
    return QStringLiteral("%1-%2-%3 00:00:00")
        .arg(date.year())
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

std::optional<QDate> readSettlementDate(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    // The service's own form is tried first and a plain ISO date second. Any time of day in the
    // text is dropped, as the settlement keeps just the date.
    const QDateTime dateTime = readServiceDateTime(trimmed);
    if (dateTime.isValid()) {
        return dateTime.date();
    }
    const QDate date = QDate::fromString(trimmed, Qt::ISODate);
    if (date.isValid()) {
        return date;
    }
    return std::nullopt;
}

// The two optional ids are left out when not set, so a line without a bonusItemId carries no such
// key. The other keys are always written, even when their text is empty.
Json SettlementBonusItemBo::toJson() const
{
    Json map = Json::object();
    if (bonusItemId) {
        map["bonusItemId"] = JsonText::toStd(*bonusItemId);
    }
    if (deptId) {
        map["deptId"] = JsonText::toStd(*deptId);
    }
    map["deptName"] = JsonText::toStd(deptName);
    map["userId"] = JsonText::toStd(userId);
    map["userName"] = JsonText::toStd(userName);
    map["bonusAmount"] = JsonText::toStd(settlementMoneyText(bonusAmount));
    return map;
}

// Nothing is required here: missing names and a missing user id become empty texts, and a missing
// amount becomes 0.
SettlementBonusItemBo SettlementBonusItemBo::fromJson(const Json &map)
{
    SettlementBonusItemBo item;
    item.bonusItemId = textFormOf(map, "bonusItemId");
    item.deptId = textFormOf(map, "deptId");
    item.deptName = textFormOf(map, "deptName").value_or(QString());
    item.userId = textFormOf(map, "userId").value_or(QString());
    item.userName = textFormOf(map, "userName").value_or(QString());
    item.bonusAmount = amountOf(map, "bonusAmount");
    return item;
}

// Project id, date and bonus lines are always in the payload. Amounts and the rate appear when
// set, and the remaining texts are left to putTrimmedText. A new member must be added here and in
// fromJson, or it is lost on one of the two ways.
Json SettlementSubmitBo::toJson() const
{
    Json map = Json::object();
    putTrimmedText(map, "settlementId", settlementId);
    map["projectId"] = JsonText::toStd(projectId);
    // Without a date the key is still sent, with an empty text.
    map["settlementDate"] = settlementDate ? JsonText::toStd(settlementDateText(*settlementDate)) : "";
    putAmount(map, "finalReceivableAmount", finalReceivableAmount);
    putAmount(map, "laborCost", laborCost);
    putAmount(map, "materialCost", materialCost);
    putAmount(map, "otherCost", otherCost);
    putTrimmedText(map, "laborAttachmentUrl", laborAttachmentUrl);
    putTrimmedText(map, "materialAttachmentUrl", materialAttachmentUrl);
    putTrimmedText(map, "otherAttachmentUrl", otherAttachmentUrl);
    // Goes through the ratio text and not putAmount, which would cut the fraction to two decimals.
    if (bonusRate) {
        map["bonusRate"] = JsonText::toStd(settlementRatioText(*bonusRate));
    }
    Json items = Json::array();
    for (const SettlementBonusItemBo &item : bonusItems) {
        items.push_back(item.toJson());
    }
    // Set even without lines, so the payload then carries an empty array and not a missing key.
    map["bonusItems"] = std::move(items);
    putTrimmedText(map, "remark", remark);
    putAmount(map, "allocatedCost", allocatedCost);
    putTrimmedText(map, "projectNo", projectNo);
    putTrimmedText(map, "projectNameSnapshot", projectNameSnapshot);
    putTrimmedText(map, "clientNameSnapshot", clientNameSnapshot);
    putTrimmedText(map, "clientPrincipalSnapshot", clientPrincipalSnapshot);
    putTrimmedText(map, "projectManagerId", projectManagerId);
    putTrimmedText(map, "projectManagerNameSnapshot", projectManagerNameSnapshot);
    putTrimmedText(map, "status", status);
    putTrimmedText(map, "approveStatus", approveStatus);
    return map;
}

// Replaces all three attachment fields. An argument of none clears its field instead of keeping
// the old value, so a caller must pass on what should stay. The original is left unchanged.
SettlementSubmitBo SettlementSubmitBo::copyWith(std::optional<QString> laborAttachments,
                                                std::optional<QString> materialAttachments,
                                                std::optional<QString> otherAttachments) const
{
    SettlementSubmitBo copy = *this;
    copy.laborAttachmentUrl = std::move(laborAttachments);
    copy.materialAttachmentUrl = std::move(materialAttachments);
    copy.otherAttachmentUrl = std::move(otherAttachments);
    return copy;
}

SettlementSubmitBo SettlementSubmitBo::fromJson(const Json &map)
{
    SettlementSubmitBo bo;
    bo.settlementId = textFormOf(map, "settlementId");
    bo.projectId = textFormOf(map, "projectId").value_or(QString());
    bo.finalReceivableAmount = amountOf(map, "finalReceivableAmount");
    // A date that is present but unreadable leaves the field as none, the same as a missing one.
    if (const std::optional<QString> date = textFormOf(map, "settlementDate")) {
        bo.settlementDate = readSettlementDate(*date);
    }
    // Read as optional so that a cost missing from the stored record stays out of the payload when
    // toJson writes it again, instead of being sent as "0.00".
    bo.laborCost = optionalAmountOf(map, "laborCost");
    bo.materialCost = optionalAmountOf(map, "materialCost");
    bo.otherCost = optionalAmountOf(map, "otherCost");
    bo.laborAttachmentUrl = textFormOf(map, "laborAttachmentUrl");
    bo.materialAttachmentUrl = textFormOf(map, "materialAttachmentUrl");
    bo.otherAttachmentUrl = textFormOf(map, "otherAttachmentUrl");
    bo.bonusRate = optionalAmountOf(map, "bonusRate");
    const Json &items = Envelope::member(map, "bonusItems");
    // Anything but an array gives no lines, and entries that are not objects are skipped, so one
    // bad entry does not stop the others from loading.
    if (items.is_array()) {
        for (const Json &item : items) {
            if (item.is_object()) {
                bo.bonusItems.append(SettlementBonusItemBo::fromJson(item));
            }
        }
    }
    bo.remark = textFormOf(map, "remark");
    bo.allocatedCost = optionalAmountOf(map, "allocatedCost");
    bo.projectNo = textFormOf(map, "projectNo");
    bo.projectNameSnapshot = textFormOf(map, "projectNameSnapshot");
    bo.clientNameSnapshot = textFormOf(map, "clientNameSnapshot");
    bo.clientPrincipalSnapshot = textFormOf(map, "clientPrincipalSnapshot");
    bo.projectManagerId = textFormOf(map, "projectManagerId");
    bo.projectManagerNameSnapshot = textFormOf(map, "projectManagerNameSnapshot");
    bo.status = textFormOf(map, "status");
    bo.approveStatus = textFormOf(map, "approveStatus");
    return bo;
}
