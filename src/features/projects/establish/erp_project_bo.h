#pragma once

#include "core/files/upload_result.h"
#include "core/json.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

// A date-time as the factory project routes carry it: local unless the service named a zone, and
// with the microseconds the service sent (QDateTime keeps only milliseconds).
struct ErpDateTime
{
    QDateTime value;
    // The digits after the milliseconds (0 to 999), present only when the service sent them.
    std::optional<int> microseconds;

    bool isUtc() const { return value.timeSpec() == Qt::UTC; }

    // A day picked in the form: midnight local time.
    static ErpDateTime localMidnight(QDate day);
    // The text trimmed, the first blank turned into "T", read as an ISO-8601 date or date-time;
    // none for empty or unreadable text.
    static std::optional<ErpDateTime> parse(const QString &text);
    // "2024-05-01T00:00:00.000", three more digits with microseconds, a trailing "Z" for UTC values.
    QString toIsoText() const;

    friend bool operator==(const ErpDateTime &, const ErpDateTime &) = default;
};

// One factory-domain project as the service stores it under "/erp/project".
struct ErpProjectBo
{
    std::optional<QString> projectId;
    QString projectName;
    QString clientName;
    QString clientProfileId;
    QString clientPrincipal;
    QString projectManagerId;
    QString projectManagerName;
    ErpDateTime establishDate;
    ErpDateTime entryDate;
    std::optional<ErpDateTime> exitDate;
    // Written as a JSON number; the record keeps the decimal as read or typed.
    QString initialProjectAmount = QStringLiteral("0");
    QString attachmentUrl;
    std::optional<ErpDateTime> contractFinalPaymentTime;
    std::optional<QString> remark;
    std::optional<QString> projectStatus;
    std::optional<QString> approveStatus;
    std::optional<QString> invoiceStatus;
    std::optional<QString> receiptStatus;
    std::optional<QString> flowInstanceId;
    // False when the stored amount or a required date could not be read: the edit form then starts
    // those fields empty instead of showing a made-up 0 or 1970-01-01.
    bool amountReadable = true;
    bool establishDateReadable = true;
    bool entryDateReadable = true;

    // The amount as the edit form shows it: in cents ("10004.00") when the stored amount has at most
    // two decimals, as stored when it has more (the form then refuses it until corrected), and empty
    // when it was unreadable.
    QString amountInputText() const;

    static ErpProjectBo fromJson(const Json &map);
    Json toJson() const;

    friend bool operator==(const ErpProjectBo &, const ErpProjectBo &) = default;
};

// The start of the epoch in local time: what an unreadable required date becomes.
ErpDateTime erpEpochStart();

// One invoice profile offered as a client of a factory project.
struct InvoiceProfileVo
{
    QString profileId;
    QString invoiceTitle;
    std::optional<QString> customerShortName;
    std::optional<QString> taxNo;

    // TypeError when "invoiceTitle", "customerShortName" or "taxNo" is present and not a text.
    static InvoiceProfileVo fromJson(const Json &map);

    friend bool operator==(const InvoiceProfileVo &, const InvoiceProfileVo &) = default;
};

// A project loaded for editing with its stored attachments.
struct ProjectEstablishEditData
{
    ErpProjectBo project;
    QList<UploadResult> attachments;
};
