/*
 * Translates between the dashboard's JSON and its value types, in both directions. Each fromJson
 * is put together from small readers that fetch one member as text, id, amount, flag or count.
 * They differ in strictness: a malformed amount or item list throws FormatError and so fails the
 * whole object, while an unreadable count is left unset and a flag that is no boolean reads as
 * false. On the way out, empty filter values and blank optional texts are omitted rather than sent
 * empty.
 */
#include "features/dashboards/offset/av_offset_records.h"

#include "core/api_response.h"
#include "core/decimal.h"
#include "core/errors.h"

namespace {

QString textOf(const Json &json, const char *key)
{
    return JsonText::textOrEmpty(Envelope::member(json, key));
}

QString idOf(const Json &json, const char *key)
{
    return readStringId(Envelope::member(json, key));
}

std::optional<QString> amountOf(const Json &json, const char *key)
{
    return readOffsetAmount(Envelope::member(json, key));
}

bool flagOf(const Json &json, const char *key)
{
    const Json &value = Envelope::member(json, key);
    // Only a JSON true counts; the text "true" or the number 1 reads as false, which leaves a row
    // unselectable.
    return value.is_boolean() && value.get<bool>();
}

// The text of a whole number; a number written with a point, or no number, gives none.
std::optional<qint64> offsetCountOf(const Json &json, const char *key)
{
    const Json &value = Envelope::member(json, key);
    if (value.is_null()) {
        return std::nullopt;
    }
    bool ok = false;
    const qint64 count = JsonText::textOf(value).toLongLong(&ok, 10);
    // A number beyond the 64-bit range also leaves `ok` false and gives none, so a caller can tell
    // an unknown count from a real zero.
    return ok ? std::optional<qint64>(count) : std::nullopt;
}

void appendWhenGiven(QueryParameters &parameters, const char *name, const QString &value)
{
    if (!value.isEmpty()) {
        parameters.append({QString::fromLatin1(name), value});
    }
}

Json textsOf(const QStringList &texts)
{
    // Starts as an explicit array so that an empty list is sent as [] and not as null.
    Json list = Json::array();
    for (const QString &text : texts) {
        list.push_back(JsonText::toStd(text));
    }
    return list;
}

} // namespace

std::optional<QString> readOffsetAmount(const Json &value)
{
    if (value.is_null()) {
        return std::nullopt;
    }
    const QString text = JsonText::textOf(value);
    // The exact reader refuses "NaN", infinities and anything else that is no finite number.
    if (!Decimal::parse(text)) {
        throw FormatError(QStringLiteral("金额格式异常"));
    }
    // The text itself is returned, not the parsed value, so the amount keeps the digits and scale
    // it came with; the parse above serves only as a check.
    return text;
}

QString offsetStatusLabel(const QString &code)
{
    if (code == QLatin1String("unoffset")) {
        return QStringLiteral("未冲账");
    }
    if (code == QLatin1String("offset")) {
        return QStringLiteral("已冲账");
    }
    // A code unknown here is shown as it is, so a new status stays visible instead of being hidden
    // behind a dash.
    return code.isEmpty() ? QStringLiteral("—") : code;
}

QueryParameters AvOffsetQuery::toQueryParameters() const
{
    QueryParameters parameters;
    // Trimming happens before the emptiness test, so a name of blanks alone sets no filter. The
    // other three values are passed on untrimmed.
    appendWhenGiven(parameters, "peerName", peerName.trimmed());
    appendWhenGiven(parameters, "offsetStatus", offsetStatus);
    appendWhenGiven(parameters, "beginDate", beginDate);
    appendWhenGiven(parameters, "endDate", endDate);
    return parameters;
}

AvOffsetProject AvOffsetProject::fromJson(const Json &json)
{
    AvOffsetProject project;
    project.projectId = idOf(json, "projectId");
    project.peerProfileId = idOf(json, "peerProfileId");
    project.projectName = textOf(json, "projectName");
    project.peerName = textOf(json, "peerName");
    project.projectManagerName = textOf(json, "projectManagerName");
    project.settlementDate = textOf(json, "settlementDate");
    project.offsetStatus = textOf(json, "offsetStatus");
    project.projectAmount = amountOf(json, "projectAmount");
    project.selectable = flagOf(json, "selectable");
    return project;
}

AvOffsetPayable AvOffsetPayable::fromJson(const Json &json)
{
    AvOffsetPayable payable;
    payable.projectId = idOf(json, "projectId");
    payable.peerProfileId = idOf(json, "peerProfileId");
    // This key, not the project id, identifies a payable: the paged read checks it for duplicates,
    // and the selection is keyed by it.
    payable.recordKey = textOf(json, "recordKey");
    payable.projectName = textOf(json, "projectName");
    payable.peerName = textOf(json, "peerName");
    payable.businessDate = textOf(json, "businessDate");
    payable.createByName = textOf(json, "createByName");
    payable.offsetStatus = textOf(json, "offsetStatus");
    payable.payableAmount = amountOf(json, "payableAmount");
    payable.selectable = flagOf(json, "selectable");
    return payable;
}

AvOffsetSummary AvOffsetSummary::fromJson(const Json &json)
{
    AvOffsetSummary summary;
    summary.projectCount = offsetCountOf(json, "projectCount");
    summary.payableCount = offsetCountOf(json, "payableCount");
    summary.projectTotalAmount = amountOf(json, "projectTotalAmount");
    summary.payableTotalAmount = amountOf(json, "payableTotalAmount");
    summary.diffAmount = amountOf(json, "diffAmount");
    return summary;
}

AvOffsetRecordItem AvOffsetRecordItem::fromJson(const Json &json)
{
    AvOffsetRecordItem item;
    item.sourceId = idOf(json, "sourceId");
    item.sideType = textOf(json, "sideType");
    item.recordKey = textOf(json, "recordKey");
    item.projectNameSnapshot = textOf(json, "projectNameSnapshot");
    item.peerName = textOf(json, "peerName");
    item.sourceAmount = amountOf(json, "sourceAmount");
    // The value is not kept, but the call still matters: it throws on a malformed amount, so an
    // item with a bad offsetAmount fails the record.
    amountOf(json, "offsetAmount");
    return item;
}

AvOffsetRecord AvOffsetRecord::fromJson(const Json &json)
{
    AvOffsetRecord record;
    record.offsetId = idOf(json, "offsetId");
    record.peerProfileId = idOf(json, "peerProfileId");
    record.peerName = textOf(json, "peerName");
    record.offsetDate = textOf(json, "offsetDate");
    record.approveStatus = textOf(json, "approveStatus");
    record.attachmentUrl = textOf(json, "attachmentUrl");
    record.remark = textOf(json, "remark");
    record.projectTotalAmount = amountOf(json, "projectTotalAmount");
    record.payableTotalAmount = amountOf(json, "payableTotalAmount");
    record.offsetAmount = amountOf(json, "offsetAmount");
    record.diffAmount = amountOf(json, "diffAmount");
    const Json &items = Envelope::member(json, "items");
    // A null list leaves the record without items. Anything else must be an array of objects, and
    // one entry of another kind fails the whole record instead of being skipped.
    if (!items.is_null()) {
        if (!items.is_array()) {
            throw FormatError(QStringLiteral("同行看板响应格式异常"));
        }
        for (const Json &item : items) {
            if (!item.is_object()) {
                throw FormatError(QStringLiteral("同行看板响应格式异常"));
            }
            record.items.append(AvOffsetRecordItem::fromJson(item));
        }
    }
    return record;
}

Json AvOffsetSubmitCommand::toJson() const
{
    Json json = Json::object();
    // The peer profile and both lists are written even when empty, whereas the remark and the
    // attachment below appear only if something is left after trimming.
    json["peerProfileId"] = JsonText::toStd(peerProfileId);
    json["projectIds"] = textsOf(projectIds);
    json["payableRecordKeys"] = textsOf(payableRecordKeys);
    if (!remark.trimmed().isEmpty()) {
        json["remark"] = JsonText::toStd(remark.trimmed());
    }
    if (!attachmentUrl.trimmed().isEmpty()) {
        json["attachmentUrl"] = JsonText::toStd(attachmentUrl.trimmed());
    }
    return json;
}

Json AvOffsetUpdateCommand::toJson() const
{
    Json json = Json::object();
    json["offsetId"] = JsonText::toStd(offsetId);
    // The base class name is required here, since a plain toJson() would call this same function
    // again without end. The result also needs a name of its own: items() only refers to the
    // object it is called on, so that object must outlive the loop.
    const Json submitted = AvOffsetSubmitCommand::toJson();
    for (const auto &[key, value] : submitted.items()) {
        json[key] = value;
    }
    return json;
}
