/*
 * Converts a project payment between the form's object and the service's JSON map. The submit date
 * is the one value that needs real conversion: readDate and isoText both reduce it to local time
 * or UTC, so a date that is read and written again keeps its kind. When no date can be read,
 * fromJson fills in the current time, and submitDateMissing is then the only sign that the date
 * was not stored.
 */
#include "features/payments/erp_project_payment_bo.h"

#include "core/json_fields.h"
#include "core/time/app_clock.h"
#include "core/time/service_date_time.h"

namespace {

QString isoText(const QDateTime &date)
{
    // Qt's ISO format adds an offset for zones other than local time and UTC, so those are
    // converted first. 08:00 at +08:00 is written as "00:00:00.000Z" of the same day, while 08:00
    // local time is written as "08:00:00.000" with no suffix.
    const QDateTime written = date.timeSpec() == Qt::LocalTime ? date : date.toUTC();
    return written.toString(Qt::ISODateWithMs);
}

} // namespace

Json ErpProjectPaymentBo::toJson() const
{
    Json map = Json::object();
    putTrimmedText(map, "paymentId", paymentId);
    map["projectId"] = JsonText::toStd(projectId.trimmed());
    map["paymentAmount"] = JsonText::toStd(paymentAmount.trimmed());
    map["paymentMethod"] = JsonText::toStd(paymentMethod.trimmed());
    map["centralSupplierFlag"] = JsonText::toStd(centralSupplierFlag.trimmed());
    map["payeeName"] = JsonText::toStd(payeeName.trimmed());
    // The key is written whatever the date holds; an invalid QDateTime formats to empty text.
    map["submitDate"] = JsonText::toStd(isoText(submitDate));
    putTrimmedText(map, "projectNo", projectNo);
    putTrimmedText(map, "projectNameSnapshot", projectNameSnapshot);
    putTrimmedText(map, "clientNameSnapshot", clientNameSnapshot);
    putTrimmedText(map, "clientPrincipalSnapshot", clientPrincipalSnapshot);
    putTrimmedText(map, "projectManagerId", projectManagerId);
    putTrimmedText(map, "projectManagerNameSnapshot", projectManagerNameSnapshot);
    putTrimmedText(map, "deptName", deptName);
    putTrimmedText(map, "supplierId", supplierId);
    putTrimmedText(map, "supplierName", supplierName);
    // Unlike in a general payment, the bank and invoice texts are optional here, so blank ones
    // drop their keys instead of being sent as "".
    putTrimmedText(map, "bankName", bankName);
    putTrimmedText(map, "bankAccount", bankAccount);
    putTrimmedText(map, "invoiceStatus", invoiceStatus);
    putTrimmedText(map, "invoiceType", invoiceType);
    putTrimmedText(map, "taxRate", taxRate);
    putTrimmedText(map, "paymentStage", paymentStage);
    putTrimmedText(map, "attachmentUrl", attachmentUrl);
    putTrimmedText(map, "remark", remark);
    putTrimmedText(map, "status", status);
    putTrimmedText(map, "approveStatus", approveStatus);
    return map;
}

ErpProjectPaymentBo ErpProjectPaymentBo::fromJson(const Json &map)
{
    const JsonFields fields(map);
    ErpProjectPaymentBo payment;
    payment.paymentId = fields.optionalText("paymentId");
    payment.projectId = fields.text("projectId");
    payment.paymentAmount = fields.text("paymentAmount");
    payment.paymentMethod = fields.text("paymentMethod");
    // "N" steps in only when no flag is read; a flag that is present is kept as it stands, without
    // a check that it is "Y" or "N".
    payment.centralSupplierFlag = fields.optionalText("centralSupplierFlag").value_or(QStringLiteral("N"));
    payment.payeeName = fields.text("payeeName");
    // The optional is kept in a local because both the date and the missing flag derive from it:
    // null gives the current time and true, "2024-05-01" gives that day's local midnight and
    // false.
    const std::optional<QDateTime> submitDate = readDate(fields.value("submitDate"));
    payment.submitDate = submitDate.value_or(AppClock::now());
    payment.submitDateMissing = !submitDate;
    payment.projectNo = fields.optionalText("projectNo");
    payment.projectNameSnapshot = fields.optionalText("projectNameSnapshot");
    payment.clientNameSnapshot = fields.optionalText("clientNameSnapshot");
    payment.clientPrincipalSnapshot = fields.optionalText("clientPrincipalSnapshot");
    payment.projectManagerId = fields.optionalText("projectManagerId");
    payment.projectManagerNameSnapshot = fields.optionalText("projectManagerNameSnapshot");
    payment.deptName = fields.optionalText("deptName");
    payment.supplierId = fields.optionalText("supplierId");
    payment.supplierName = fields.optionalText("supplierName");
    payment.bankName = fields.optionalText("bankName");
    payment.bankAccount = fields.optionalText("bankAccount");
    payment.invoiceStatus = fields.optionalText("invoiceStatus");
    payment.invoiceType = fields.optionalText("invoiceType");
    payment.taxRate = fields.optionalText("taxRate");
    payment.paymentStage = fields.optionalText("paymentStage");
    payment.attachmentUrl = fields.optionalText("attachmentUrl");
    payment.remark = fields.optionalText("remark");
    payment.status = fields.optionalText("status");
    payment.approveStatus = fields.optionalText("approveStatus");
    return payment;
}

std::optional<QDateTime> ErpProjectPaymentBo::readDate(const Json &value)
{
    // Null is settled here, before any text is made of the value.
    if (value.is_null()) {
        return std::nullopt;
    }
    // Unlike the date reader, the date-time reader refuses text after the date.
    const QDateTime date = readServiceDateTime(JsonText::textOf(value).trimmed());
    // The reader reports failure as an invalid QDateTime; turning that into an empty optional lets
    // callers fall back with value_or and spares them the isValid test.
    if (!date.isValid()) {
        return std::nullopt;
    }
    // Follows the same rule as isoText, so "2024-05-01 08:00:00+08:00" is held as midnight UTC of
    // that day, the same instant with its offset gone.
    return date.timeSpec() == Qt::LocalTime ? date : date.toUTC();
}
