#pragma once

#include "core/json.h"
#include "core/net/http_types.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

// The values the av offset dashboard ("同行看板") exchanges with the service: settled projects carried
// out for peer companies, payables recorded with them, and the offsets recorded between the two.

// An amount as the service sent it: absent for a missing or null value, else its text, which must be
// a finite number (FormatError "金额格式异常"); the text is kept exactly as it arrived.
std::optional<QString> readOffsetAmount(const Json &value);

// "未冲账", "已冲账", another code as it is, "—" for none.
QString offsetStatusLabel(const QString &code);

// The dashboard's filter: peer name, offset status ("unoffset", "offset" or empty) and a range of
// days ("yyyy-MM-dd" or empty).
struct AvOffsetQuery
{
    QString peerName;
    QString offsetStatus;
    QString beginDate;
    QString endDate;

    // "peerName" (trimmed, unless blank), then "offsetStatus", "beginDate", "endDate" when not empty.
    QueryParameters toQueryParameters() const;
    bool operator==(const AvOffsetQuery &) const = default;
};

// One page of a list: its rows and the total the service reported for the whole list.
template <typename Row>
struct AvOffsetPage
{
    QList<Row> rows;
    qint64 total = 0;
};

struct AvOffsetProject
{
    QString projectId;
    // The peer company's profile; may be empty.
    QString peerProfileId;
    QString projectName;
    QString peerName;
    QString projectManagerName;
    QString settlementDate;
    QString offsetStatus;
    std::optional<QString> projectAmount;
    // Only a JSON true.
    bool selectable = false;

    static AvOffsetProject fromJson(const Json &json);
};

struct AvOffsetPayable
{
    QString projectId;
    QString peerProfileId;
    // The payable's identity on the dashboard.
    QString recordKey;
    QString projectName;
    QString peerName;
    // The cost date.
    QString businessDate;
    QString createByName;
    QString offsetStatus;
    std::optional<QString> payableAmount;
    bool selectable = false;

    static AvOffsetPayable fromJson(const Json &json);
};

struct AvOffsetSummary
{
    // None for a missing value or one that is no whole number ("3.0" included).
    std::optional<qint64> projectCount;
    std::optional<qint64> payableCount;
    std::optional<QString> projectTotalAmount;
    std::optional<QString> payableTotalAmount;
    std::optional<QString> diffAmount;

    static AvOffsetSummary fromJson(const Json &json);
};

// One source of a recorded offset: a project ("sideType" "project", its id as "sourceId") or a
// payable ("payable", its "recordKey").
struct AvOffsetRecordItem
{
    QString sourceId;
    QString sideType;
    QString recordKey;
    QString projectNameSnapshot;
    QString peerName;
    std::optional<QString> sourceAmount;

    // "offsetAmount" is checked like every amount and not kept.
    static AvOffsetRecordItem fromJson(const Json &json);
};

struct AvOffsetRecord
{
    QString offsetId;
    QString peerProfileId;
    QString peerName;
    QString offsetDate;
    QString approveStatus;
    QString attachmentUrl;
    QString remark;
    std::optional<QString> projectTotalAmount;
    std::optional<QString> payableTotalAmount;
    std::optional<QString> offsetAmount;
    std::optional<QString> diffAmount;
    // In the service's order; a missing or null "items" is none, anything but a list of objects fails
    // the record (FormatError "同行看板响应格式异常").
    QList<AvOffsetRecordItem> items;

    static AvOffsetRecord fromJson(const Json &json);
};

// What a new offset sends.
struct AvOffsetSubmitCommand
{
    QString peerProfileId;
    QStringList projectIds;
    QStringList payableRecordKeys;
    QString remark;
    QString attachmentUrl;
    // Empty for a new offset; the id a save reply without one falls back to.
    QString offsetId;

    // "peerProfileId", "projectIds", "payableRecordKeys", then the trimmed "remark" and
    // "attachmentUrl" unless blank.
    Json toJson() const;
};

// A returned offset sent again: "offsetId" first, then the submit's keys.
struct AvOffsetUpdateCommand : AvOffsetSubmitCommand
{
    Json toJson() const;
};
