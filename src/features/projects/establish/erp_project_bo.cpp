/*
 * Reads and writes the factory project record and its dates as the service's JSON, and reads the
 * client profiles. Reading tolerates bad dates and amounts: a required one that cannot be read
 * gets a placeholder and its readable flag turns false, so the project can still be opened.
 * Writing is strict about the amount and throws rather than send a changed number. Dates pass
 * through ErpDateTime in both directions, which keeps local and UTC values apart and carries the
 * microseconds beside the QDateTime.
 */
#include "features/projects/establish/erp_project_bo.h"

#include "core/api_response.h"
#include "core/decimal.h"
#include "core/errors.h"
#include "core/json_fields.h"
#include "core/money_amount.h"
#include "features/av/av_amount.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QTimeZone>

namespace {

// No text and text that does not parse both give none, so callers cannot tell a missing date from
// a malformed one.
std::optional<ErpDateTime> readDate(const JsonFields &fields, const char *key)
{
    const std::optional<QString> text = fields.optionalText(key);
    return text ? ErpDateTime::parse(*text) : std::nullopt;
}

} // namespace

ErpDateTime ErpDateTime::localMidnight(QDate day)
{
    return ErpDateTime{QDateTime(day, QTime(0, 0), Qt::LocalTime), std::nullopt};
}

std::optional<ErpDateTime> ErpDateTime::parse(const QString &source)
{
    QString text = source.trimmed();
    if (text.isEmpty()) {
        return std::nullopt;
    }
    // Only the first blank is replaced, so "2024-05-01 08:30" is read, while a second blank, as in
    // "2024-05-01 08:30 +08:00", stays and makes the pattern fail.
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    if (blank >= 0) {
        text[blank] = QLatin1Char('T');
    }
    // Groups 1 to 3 hold the date, 4 to 6 the time, 7 the fraction and 8 the zone. The zone sits
    // inside the optional time part, so a date alone cannot carry one, and a fraction needs
    // seconds before it.
    static const QRegularExpression pattern(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2})(?:T(\d{2}):(\d{2})(?::(\d{2})(?:[.,](\d{1,9}))?)?(Z|[+-]\d{2}(?::?\d{2})?)?)?$)"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    if (!date.isValid()) {
        return std::nullopt;
    }
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
    std::optional<int> micro;
    if (match.hasCaptured(4)) {
        hour = match.captured(4).toInt();
        minute = match.captured(5).toInt();
        second = match.hasCaptured(6) ? match.captured(6).toInt() : 0;
        // The fraction is padded or cut to six digits: "5" becomes "500000", which is 500 ms
        // without microseconds, and "1234567" becomes "123456", which is 123 ms and 456
        // microseconds. Microseconds are set only when more than three digits came, so that
        // toIsoText does not add digits the source never had.
        if (match.hasCaptured(7)) {
            const QString fraction = (match.captured(7) + QStringLiteral("000000")).left(6);
            millisecond = fraction.left(3).toInt();
            if (match.captured(7).size() > 3) {
                micro = fraction.mid(3, 3).toInt();
            }
        }
    }
    // The pattern checks only the number of digits; QTime refuses values such as hour 24 or second
    // 60.
    const QTime time(hour, minute, second, millisecond);
    if (!time.isValid()) {
        return std::nullopt;
    }
    // Without a zone the text is taken as local wall time and not converted, so toIsoText writes
    // the same clock time back without a "Z".
    if (!match.hasCaptured(8)) {
        const QDateTime local(date, time, Qt::LocalTime);
        if (!local.isValid()) {
            return std::nullopt;
        }
        return ErpDateTime{local, micro};
    }
    const QString zone = match.captured(8);
    int offsetSeconds = 0;
    if (zone != QStringLiteral("Z")) {
        // With the colon removed, "+08:00" and "+0800" both give "0800", so 8 * 3600 = 28800
        // seconds; "+08" has no minute digits and gives the same.
        const QString digits = QString(zone.mid(1)).remove(QLatin1Char(':'));
        offsetSeconds =
            digits.left(2).toInt() * 3600 + (digits.size() > 2 ? digits.mid(2, 2).toInt() * 60 : 0);
        if (zone.startsWith(QLatin1Char('-'))) {
            offsetSeconds = -offsetSeconds;
        }
    }
    // Zoned values are kept in UTC and the original offset is dropped: "2024-05-01T08:00+08:00"
    // becomes 00:00 UTC and is written back with "Z". The offset is in whole minutes, so the
    // microseconds stay as they are.
    const QDateTime zoned(date, time, Qt::OffsetFromUTC, offsetSeconds);
    return ErpDateTime{zoned.toUTC(), micro};
}

QString ErpDateTime::toIsoText() const
{
    QString text = value.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    if (microseconds) {
        // Padding to three digits keeps the place value: 123 ms with 7 microseconds must read
        // ".123007", as ".1237" would mean 700.
        text += QStringLiteral("%1").arg(*microseconds, 3, 10, QLatin1Char('0'));
    }
    if (isUtc()) {
        text += QLatin1Char('Z');
    }
    return text;
}

ErpDateTime erpEpochStart()
{
    return ErpDateTime::localMidnight(QDate(1970, 1, 1));
}

QString ErpProjectBo::amountInputText() const
{
    if (!amountReadable) {
        return {};
    }
    const std::optional<Decimal> amount = Decimal::parse(initialProjectAmount);
    if (!amount) {
        return {};
    }
    // The decimals are counted after trailing zeros are dropped, so "10004.000" still shows as
    // "10004.00", while "1.234" really needs three decimals and is shown in full.
    const Decimal least = amount->stripTrailingZeros();
    return least.scale() <= MoneyAmount::maxFractionDigits ? least.toFixed2() : amount->toString();
}

ErpProjectBo ErpProjectBo::fromJson(const Json &map)
{
    const JsonFields fields(map);
    ErpProjectBo record;
    record.projectId = fields.optionalText("projectId");
    record.projectName = fields.text("projectName");
    record.clientName = fields.text("clientName");
    record.clientProfileId = fields.text("clientProfileId");
    record.clientPrincipal = fields.text("clientPrincipal");
    record.projectManagerId = fields.text("projectManagerId");
    record.projectManagerName = fields.text("projectManagerName");
    const auto establish = readDate(fields, "establishDate");
    record.establishDate = establish.value_or(erpEpochStart());
    record.establishDateReadable = establish.has_value();
    const auto entry = readDate(fields, "entryDate");
    record.entryDate = entry.value_or(erpEpochStart());
    record.entryDateReadable = entry.has_value();
    // The optional dates have no readable flag: an unreadable one becomes none, just like an
    // absent one, and toJson then leaves its key out.
    record.exitDate = readDate(fields, "exitDate");
    // A missing or null amount counts as a readable 0. Only a value that is present but no decimal
    // clears amountReadable, and the record then holds "0" as a placeholder.
    const QString amountText =
        map.contains("initialProjectAmount") && !map.at("initialProjectAmount").is_null()
            ? JsonText::textOf(map.at("initialProjectAmount"))
            : QStringLiteral("0");
    const auto amount = Decimal::parse(amountText);
    record.initialProjectAmount = amount ? amount->toString() : QStringLiteral("0");
    record.amountReadable = amount.has_value();
    record.attachmentUrl = fields.text("attachmentUrl");
    record.contractFinalPaymentTime = readDate(fields, "contractFinalPaymentTime");
    record.remark = fields.optionalText("remark");
    record.projectStatus = fields.optionalText("projectStatus");
    record.approveStatus = fields.optionalText("approveStatus");
    record.invoiceStatus = fields.optionalText("invoiceStatus");
    record.receiptStatus = fields.optionalText("receiptStatus");
    record.flowInstanceId = fields.optionalText("flowInstanceId");
    return record;
}

// Unset optional values leave their keys out instead of sending null. The readable flags are not
// consulted here, so a caller has to replace placeholder dates and amounts before sending.
Json ErpProjectBo::toJson() const
{
    Json json = Json::object();
    if (projectId) {
        json["projectId"] = JsonText::toStd(*projectId);
    }
    json["projectName"] = JsonText::toStd(projectName);
    json["clientName"] = JsonText::toStd(clientName);
    json["clientProfileId"] = JsonText::toStd(clientProfileId);
    json["clientPrincipal"] = JsonText::toStd(clientPrincipal);
    json["projectManagerId"] = JsonText::toStd(projectManagerId);
    json["projectManagerName"] = JsonText::toStd(projectManagerName);
    json["establishDate"] = JsonText::toStd(establishDate.toIsoText());
    json["entryDate"] = JsonText::toStd(entryDate.toIsoText());
    if (exitDate) {
        json["exitDate"] = JsonText::toStd(exitDate->toIsoText());
    }
    // The service's clients send the amount as a floating-point JSON number: only one whose digits a
    // double holds exactly goes out, so the service stores the amount the user typed.
    const std::optional<Decimal> amount = Decimal::parse(initialProjectAmount);
    const std::optional<Json> number = amount ? avExactAmountNumber(*amount) : std::nullopt;
    // Text that is no decimal and a decimal that a double cannot hold exactly both end here.
    if (!number) {
        throw ArgumentError(QStringLiteral("initialProjectAmount"), QStringLiteral("初始立项金额格式不正确"),
                            initialProjectAmount);
    }
    json["initialProjectAmount"] = *number;
    json["attachmentUrl"] = JsonText::toStd(attachmentUrl);
    if (contractFinalPaymentTime) {
        json["contractFinalPaymentTime"] = JsonText::toStd(contractFinalPaymentTime->toIsoText());
    }
    // An empty remark is left out like an absent one, whereas the status texts below are sent even
    // when empty.
    if (remark && !remark->isEmpty()) {
        json["remark"] = JsonText::toStd(*remark);
    }
    if (projectStatus) {
        json["projectStatus"] = JsonText::toStd(*projectStatus);
    }
    if (approveStatus) {
        json["approveStatus"] = JsonText::toStd(*approveStatus);
    }
    if (invoiceStatus) {
        json["invoiceStatus"] = JsonText::toStd(*invoiceStatus);
    }
    if (receiptStatus) {
        json["receiptStatus"] = JsonText::toStd(*receiptStatus);
    }
    if (flowInstanceId) {
        json["flowInstanceId"] = JsonText::toStd(*flowInstanceId);
    }
    return json;
}

InvoiceProfileVo InvoiceProfileVo::fromJson(const Json &map)
{
    const JsonFields profileFields(map, QStringLiteral("InvoiceProfileVo.%1 不是文本"),
                                   JsonFields::Failure::type);
    InvoiceProfileVo profile;
    profile.profileId = readStringId(map.contains("profileId") ? map.at("profileId") : Json());
    // An absent title becomes empty text, while the short name and tax number stay unset, so their
    // absence remains visible.
    profile.invoiceTitle = profileFields.strictText("invoiceTitle").value_or(QString());
    profile.customerShortName = profileFields.strictText("customerShortName");
    profile.taxNo = profileFields.strictText("taxNo");
    return profile;
}
