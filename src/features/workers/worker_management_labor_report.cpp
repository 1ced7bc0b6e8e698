/*
 * Turns the service's labour report JSON into typed values and back, and builds the bodies of the
 * preview and submit requests. fromJson fills the typed fields through the shared value readers
 * and puts the remaining keys into extraFields; toJson starts from extraFields and writes the
 * typed fields over it, so unknown keys survive the round trip. A caller edits through copyWith
 * and then asks validate, since toJson checks nothing itself. A malformed reply ends in an
 * exception, while an incomplete report gives a message from validate.
 */
#include "features/workers/worker_management_labor_report.h"

#include "core/errors.h"
#include "features/workers/worker_management_requests.h"
#include "features/workers/worker_management_value_reader.h"

#include <initializer_list>

namespace {

// The entries of the object whose keys are not among the known ones, in arrival order.
Json withoutKeys(const Json &map, std::initializer_list<const char *> known)
{
    // With "itemId" known, {"a": 1, "itemId": 5, "b": 2} gives {"a": 1, "b": 2}. When all keys are
    // known the result is an empty object, not null, so toJson can still start from it.
    Json extra = Json::object();
    for (auto it = map.begin(); it != map.end(); ++it) {
        bool isKnown = false;
        for (const char *key : known) {
            if (it.key() == key) {
                isKnown = true;
                break;
            }
        }
        if (!isKnown) {
            extra[it.key()] = it.value();
        }
    }
    return extra;
}

// Writes the key even for an empty text, which goes out as "". The plain QString fields take this
// way; the optional ones go through putReportValue.
void putReportText(Json &body, const char *key, const QString &value)
{
    body[key] = JsonText::toStd(value);
}

// None writes nothing and removes nothing either: a key of the same name that the body already got
// from extraFields would stay.
void putReportValue(Json &body, const char *key, const std::optional<QString> &value)
{
    if (value) {
        putReportText(body, key, *value);
    }
}

// Goes out as a JSON number, unlike the decimal amounts, which are strings: a shift of 480 minutes
// is sent as 480, a count held as "1.50" as "1.50".
void putReportValue(Json &body, const char *key, const std::optional<qint64> &value)
{
    if (value) {
        body[key] = *value;
    }
}

// Joins the path that the readers get as the field's name: "report.items." and "remark" give
// "report.items.remark", which tells a row's remark from the report's own "report.remark". The id
// readers take no such label.
QString reportLabel(const char *prefix, const char *key)
{
    return QLatin1String(prefix) + QLatin1String(key);
}

} // namespace

WorkerManagementLaborReportItem WorkerManagementLaborReportItem::fromJson(const Json &map)
{
    // The return type is spelled out to hand on the reference; a deduced one would copy the JSON
    // value at each lookup.
    const auto field = [&map](const char *key) -> const Json & { return workerManagementField(map, key); };
    // A text the reader finds absent becomes an empty string here, so toJson later sends it as ""
    // instead of leaving the key out.
    const auto text = [&field](const char *key) {
        return readWorkerManagementOptionalText(field(key), reportLabel("report.items.", key))
            .value_or(QString());
    };
    const auto decimal = [&field](const char *key) {
        return readWorkerManagementDecimalText(field(key), reportLabel("report.items.", key));
    };
    WorkerManagementLaborReportItem item;
    item.itemId = readWorkerManagementOptionalId(field("itemId"));
    item.attendanceId = readWorkerManagementOptionalId(field("attendanceId"));
    item.userId = readWorkerManagementOptionalId(field("userId")).value_or(QString());
    item.userName = text("userName");
    item.workType = text("workType");
    item.employmentType = text("employmentType");
    item.skillLevel = text("skillLevel");
    item.normalShiftCount = decimal("normalShiftCount");
    item.normalUnitPrice = decimal("normalUnitPrice");
    item.overtimeShiftCount = decimal("overtimeShiftCount");
    item.overtimeHours = decimal("overtimeHours");
    item.overtimeUnitPrice = decimal("overtimeUnitPrice");
    item.salaryAmount = decimal("salaryAmount");
    item.remark = text("remark");
    // This list must name each key read above. One that is missing here would also land in
    // extraFields, and toJson would then send its old value even after the typed optional was
    // cleared.
    item.extraFields =
        withoutKeys(map, {"itemId", "attendanceId", "userId", "userName", "workType", "employmentType",
                          "skillLevel", "normalShiftCount", "normalUnitPrice", "overtimeShiftCount",
                          "overtimeHours", "overtimeUnitPrice", "salaryAmount", "remark"});
    return item;
}

Json WorkerManagementLaborReportItem::toJson() const
{
    // Works on a copy, so the row itself stays unchanged. extraFields is public and may have been
    // set to something else than an object; an empty object then takes its place, because the
    // writes below need one.
    Json body = extraFields.is_object() ? extraFields : Json::object();
    putReportValue(body, "itemId", itemId);
    putReportValue(body, "attendanceId", attendanceId);
    putReportText(body, "userId", userId);
    putReportText(body, "userName", userName);
    putReportText(body, "workType", workType);
    putReportText(body, "employmentType", employmentType);
    putReportText(body, "skillLevel", skillLevel);
    putReportValue(body, "normalShiftCount", normalShiftCount);
    putReportValue(body, "normalUnitPrice", normalUnitPrice);
    putReportValue(body, "overtimeShiftCount", overtimeShiftCount);
    putReportValue(body, "overtimeHours", overtimeHours);
    putReportValue(body, "overtimeUnitPrice", overtimeUnitPrice);
    putReportValue(body, "salaryAmount", salaryAmount);
    putReportText(body, "remark", remark);
    return body;
}

WorkerManagementLaborReport WorkerManagementLaborReport::fromJson(const Json &map)
{
    const auto field = [&map](const char *key) -> const Json & { return workerManagementField(map, key); };
    const auto optionalText = [&field](const char *key) {
        return readWorkerManagementOptionalText(field(key), reportLabel("report.", key));
    };
    const auto count = [&field](const char *key) {
        return readWorkerManagementOptionalNonNegativeInt(field(key), reportLabel("report.", key));
    };
    WorkerManagementLaborReport report;
    report.projectId = readWorkerManagementId(field("projectId"));
    report.projectNo = optionalText("projectNo");
    report.projectNameSnapshot = optionalText("projectNameSnapshot");
    report.clientNameSnapshot = optionalText("clientNameSnapshot");
    report.clientPrincipalSnapshot = optionalText("clientPrincipalSnapshot");
    report.projectManagerId = readWorkerManagementOptionalId(field("projectManagerId"));
    report.projectManagerNameSnapshot = optionalText("projectManagerNameSnapshot");
    report.reportDate =
        readWorkerManagementRequiredText(field("reportDate"), QStringLiteral("report.reportDate"));
    // An absent scene type is accepted here but refused by validate, so the report can be shown
    // first and get its scene through copyWith before the submit.
    report.sceneType = optionalText("sceneType").value_or(QString());
    report.calculationRuleId = readWorkerManagementOptionalId(field("calculationRuleId"));
    report.calculationRuleVersion = count("calculationRuleVersion");
    report.normalShiftMinutes = count("normalShiftMinutes");
    report.overtimeShiftMinutes = count("overtimeShiftMinutes");
    report.totalWorkHours =
        readWorkerManagementDecimalText(field("totalWorkHours"), QStringLiteral("report.totalWorkHours"));
    report.totalSalaryAmount = readWorkerManagementDecimalText(field("totalSalaryAmount"),
                                                               QStringLiteral("report.totalSalaryAmount"));
    report.remark = optionalText("remark").value_or(QString());
    const Json &items = field("items");
    // A missing or null list is an error, while an empty one parses and is only refused later by
    // validate.
    if (!items.is_array()) {
        throw FormatError(QStringLiteral("report.items must be a list."));
    }
    // The first bad row throws out of the whole parse, so a report with some rows silently dropped
    // cannot come back.
    for (const Json &element : items) {
        report.items.append(WorkerManagementLaborReportItem::fromJson(
            readWorkerManagementMap(element, QStringLiteral("report item"))));
    }
    // The two totals are listed although toJson does not write them. Without them here they would
    // pass into extraFields and be sent back after all.
    report.extraFields = withoutKeys(
        map, {"projectId", "projectNo", "projectNameSnapshot", "clientNameSnapshot",
              "clientPrincipalSnapshot", "projectManagerId", "projectManagerNameSnapshot", "reportDate",
              "sceneType", "calculationRuleId", "calculationRuleVersion", "normalShiftMinutes",
              "overtimeShiftMinutes", "totalWorkHours", "totalSalaryAmount", "remark", "items"});
    return report;
}

Json WorkerManagementLaborReport::toJson() const
{
    Json body = extraFields.is_object() ? extraFields : Json::object();
    putReportText(body, "projectId", projectId);
    putReportValue(body, "projectNo", projectNo);
    putReportValue(body, "projectNameSnapshot", projectNameSnapshot);
    putReportValue(body, "clientNameSnapshot", clientNameSnapshot);
    putReportValue(body, "clientPrincipalSnapshot", clientPrincipalSnapshot);
    putReportValue(body, "projectManagerId", projectManagerId);
    putReportValue(body, "projectManagerNameSnapshot", projectManagerNameSnapshot);
    putReportText(body, "reportDate", reportDate);
    putReportText(body, "sceneType", sceneType);
    putReportValue(body, "calculationRuleId", calculationRuleId);
    putReportValue(body, "calculationRuleVersion", calculationRuleVersion);
    putReportValue(body, "normalShiftMinutes", normalShiftMinutes);
    putReportValue(body, "overtimeShiftMinutes", overtimeShiftMinutes);
    putReportText(body, "remark", remark);
    Json rows = Json::array();
    for (const WorkerManagementLaborReportItem &item : items) {
        rows.push_back(item.toJson());
    }
    // Replaces the whole list with the current rows, so rows dropped through copyWith are gone
    // from the body too.
    body["items"] = std::move(rows);
    return body;
}

// Gives the first problem only, in the order of the checks: a report with a blank project id and
// no rows reports the project id. Trimming serves the test alone; the stored texts are sent
// untrimmed. The rows' own values are not checked.
std::optional<QString> WorkerManagementLaborReport::validate() const
{
    if (projectId.trimmed().isEmpty()) {
        return QStringLiteral("项目ID不能为空");
    }
    if (reportDate.trimmed().isEmpty()) {
        return QStringLiteral("用工日期不能为空");
    }
    if (sceneType.trimmed().isEmpty()) {
        return QStringLiteral("用工场景不能为空");
    }
    if (items.isEmpty()) {
        return QStringLiteral("用工核算明细不能为空");
    }
    return std::nullopt;
}

// No scene type keeps the present one, whereas a given empty text replaces it and makes validate
// fail. The totals are copied as they were and not worked out again, so they may no longer match
// the new rows.
WorkerManagementLaborReport
WorkerManagementLaborReport::copyWith(QList<WorkerManagementLaborReportItem> newItems, QString newRemark,
                                      std::optional<QString> newSceneType) const
{
    WorkerManagementLaborReport copy = *this;
    copy.items = std::move(newItems);
    copy.remark = std::move(newRemark);
    if (newSceneType) {
        copy.sceneType = std::move(*newSceneType);
    }
    return copy;
}

// Stores the result of workerManagementAttendanceIds, not the raw list, so validate, toJson and
// attendanceIds() all see the same ids.
WorkerManagementLaborReportPreviewRequest::WorkerManagementLaborReportPreviewRequest(
    const QStringList &attendanceIds)
    : m_attendanceIds(workerManagementAttendanceIds(attendanceIds))
{}

std::optional<QString> WorkerManagementLaborReportPreviewRequest::validate() const
{
    return validateWorkerManagementAttendanceIds(m_attendanceIds);
}

Json WorkerManagementLaborReportPreviewRequest::toJson() const
{
    Json ids = Json::array();
    for (const QString &id : m_attendanceIds) {
        ids.push_back(JsonText::toStd(id));
    }
    // The inner pair of a string and a value makes this an object: the ids "7" and "9" give
    // {"attendanceIds": ["7", "9"]}.
    return Json{{"attendanceIds", std::move(ids)}};
}

WorkerManagementLaborReportSubmitRequest::WorkerManagementLaborReportSubmitRequest(
    const QStringList &attendanceIds, WorkerManagementLaborReport report)
    : m_attendanceIds(workerManagementAttendanceIds(attendanceIds))
    , m_report(std::move(report))
{}

std::optional<QString> WorkerManagementLaborReportSubmitRequest::validate() const
{
    // An id problem hides a report problem until it is solved, as only one message is returned.
    if (std::optional<QString> message = validateWorkerManagementAttendanceIds(m_attendanceIds)) {
        return message;
    }
    return m_report.validate();
}

Json WorkerManagementLaborReportSubmitRequest::toJson() const
{
    // Reuses the preview body so that both requests name the ids alike. The stored ids pass
    // through workerManagementAttendanceIds a second time here, so that function must leave its
    // own result unchanged, or the ids sent would differ from those validated.
    Json body = WorkerManagementLaborReportPreviewRequest(m_attendanceIds).toJson();
    body["report"] = m_report.toJson();
    return body;
}

WorkerManagementLaborReportSubmitResult WorkerManagementLaborReportSubmitResult::fromJson(const Json &map)
{
    const Json &reportIds = workerManagementField(map, "reportIds");
    if (!reportIds.is_array()) {
        throw FormatError(QStringLiteral("reportIds must be a list."));
    }
    // The ids are read only for the exception a bad one raises, and the values are dropped. An
    // empty list passes, since the loop then has nothing to check.
    for (const Json &id : reportIds) {
        readWorkerManagementId(id);
    }
    readWorkerManagementNonNegativeInt(workerManagementField(map, "attendanceCount"),
                                       QStringLiteral("attendanceCount"));
    return {};
}
