/*
 * Loads, checks and saves labor accounting reports against the av routes. Everything read on the
 * way is recorded in one shared state: dictionary values, project options, the calculation rule
 * and, for an edit, the stored report. A save is then checked against that state, so the
 * dictionaries, the project and the rule must have been loaded through the same repository first.
 * An update also needs a completed loadForEdit and reads the stored record once more before it
 * writes. The coroutines are free functions that hold the state by shared pointer, so a running
 * one does not depend on the repository object staying alive.
 */
#include "features/labor/av_labor_accounting_form_repository.h"

#include "core/decimal.h"
#include "core/errors.h"
#include "core/json_fields.h"
#include "features/av/av_amount.h"
#include "features/labor/labor_accounting_calculation.h"
#include "features/labor/labor_accounting_controller.h"
#include "features/labor/labor_av_routes.h"

#include <QtCore/QDate>
#include <QtCore/QRegularExpression>
#include <QtCore/QTime>

#include <nlohmann/json.hpp>

// Shared by the repository and its running coroutines. What is recorded here decides what a save
// accepts.
struct AvLaborAccountingFormRepository::State
{
    std::shared_ptr<const AvFormTransport> options;
    // Create mode: the read right and the create right.
    std::shared_ptr<const AvFormTransport> createForm;
    // Edit mode: the read right and the edit right.
    std::shared_ptr<const AvFormTransport> editForm;
    // Values by dictionary type, as last read. A type that was never read has no entry, and each
    // value of it is refused.
    QHash<QString, QSet<QString>> dictValues;
    // Grows with each project search and is never emptied, so a project picked from an earlier
    // search stays valid after the keyword changes.
    QHash<QString, LaborProjectOptionVo> projects;
    // Either the current rule or, after loadForEdit, the snapshot stored in the report being
    // edited.
    std::optional<LaborCalculationRule> rule;
    // The report in form shape, after its lines were normalised.
    std::optional<LaborReportSubmitBo> loadedReport;
    // The same record exactly as it was read. The check for changes before an update compares this
    // one, because the normalised report may already differ from what is stored.
    std::optional<Json> loadedRecord;
};

namespace AvLaborChecks {

// Accepts a date alone or a date with a time, such as "2024-05-01", "2024-05-01 08:30:00" or the
// same with a "T" between them.
bool isReportDate(const QString &text)
{
    static const QRegularExpression shape(
        QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}(?:[ T][0-9]{2}:[0-9]{2}:[0-9]{2})?$"));
    if (!shape.match(text).hasMatch()) {
        return false;
    }
    // The pattern only proves the digits' places: "2024-02-30" matches it and is refused here.
    if (!QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd")).isValid()) {
        return false;
    }
    // The separator sits at index 10, so the time starts at 11.
    return text.size() == 10 || QTime::fromString(text.mid(11), QStringLiteral("HH:mm:ss")).isValid();
}

// Works on the text, so an id of any length passes without overflow. "0", "007", a sign and an
// empty text are refused.
bool isPositiveId(const QString &text)
{
    static const QRegularExpression id(QStringLiteral("^[1-9][0-9]*$"));
    return id.match(text).hasMatch();
}

// Gives two JSON values one text form to compare; used for the calculation rules and for the
// stored record.
QString canonicalJson(const Json &value)
{
    return QString::fromStdString(JsonText::canonicalText(value));
}

} // namespace AvLaborChecks

namespace {

using State = AvLaborAccountingFormRepository::State;
using namespace AvLaborChecks;

const QString reportPath = QStringLiteral("/av/production/report/");
const QString savePath = QStringLiteral("/av/production/report/save");
const QString invalidId = QStringLiteral("用工核算身份无效");
const QString invalidFigures = QStringLiteral("班数、工时及单价必须为有效非负数");
const QString invalidDate = QStringLiteral("用工日期无效，请重新加载");
const QString staleOption = QStringLiteral("分类选项已失效，请重新选择");

// A decimal of at least 0 read from the value's trimmed text.
std::optional<Decimal> nonNegativeOf(const QString &text)
{
    // Zero passes here. Where zero is not allowed, the caller tests for it, as savedItem does for
    // the price.
    std::optional<Decimal> value = Decimal::parse(text.trimmed());
    if (!value || value->isNegative()) {
        return std::nullopt;
    }
    return value;
}

// The data object of a registered form read, copied.
QCoro::Task<Json> formRead(std::shared_ptr<const AvFormTransport> transport, QString path)
{
    // The path and the transport are taken by value, so they live in the coroutine's frame while
    // the read is pending.
    Json data = co_await transport->get(std::move(path));
    if (!data.is_object()) {
        throw StateError(QStringLiteral("用工核算响应不完整"));
    }
    co_return data;
}

// A stored line brought into the form's shape: hours derived where missing, a price of 0 taken from
// the overtime price, the three entries checked.
Json normalisedItem(Json item, const LaborCalculationRule &rule)
{
    const Json &hours = JsonFields::member(item, "overtimeHours");
    if (hours.is_null()) {
        const std::optional<Decimal> shifts =
            nonNegativeOf(JsonText::textOrEmpty(JsonFields::member(item, "overtimeShiftCount")));
        if (!shifts) {
            throw StateError(QStringLiteral("原单加班数据异常"));
        }
        // With a rule of 360 overtime minutes to a shift, 1.5 shifts make 540 minutes, stored as
        // 9.00 hours.
        const Decimal minutes = *shifts * Decimal(rule.overtimeShiftMinutes);
        item["overtimeHours"] = JsonText::toStd(minutes.divide(Decimal(60), 2).toFixed2());
    }
    // A missing price counts like a price of 0. One that can't be parsed is left as it is and
    // fails the check of the three entries below.
    const Json &price = JsonFields::member(item, "normalUnitPrice");
    const std::optional<Decimal> priceValue =
        price.is_null() ? std::nullopt : Decimal::parse(JsonText::textOf(price).trimmed());
    if (price.is_null() || (priceValue && priceValue->isZero())) {
        item["normalUnitPrice"] = JsonFields::member(item, "overtimeUnitPrice");
    }
    // Runs after the two repairs, so derived hours and a price taken over from overtime are
    // checked too.
    for (const char *key : {"normalShiftCount", "normalUnitPrice", "overtimeHours"}) {
        if (!nonNegativeOf(JsonText::textOrEmpty(JsonFields::member(item, key)))) {
            throw StateError(invalidFigures);
        }
    }
    return item;
}

// The stored record's lines, checked one by one and normalised.
Json normalisedItems(const Json &record, const QString &reportId, const LaborCalculationRule &rule)
{
    const Json &items = JsonFields::member(record, "items");
    if (!items.is_array() || items.empty()) {
        throw StateError(QStringLiteral("原单明细不完整"));
    }
    Json normalised = Json::array();
    QSet<QString> seen;
    for (const Json &item : items) {
        if (!item.is_object()) {
            throw StateError(QStringLiteral("原单明细格式异常"));
        }
        const QString itemId = JsonText::textOrEmpty(JsonFields::member(item, "itemId"));
        if (!isPositiveId(itemId)) {
            throw StateError(invalidId);
        }
        const Json &owner = JsonFields::member(item, "reportId");
        // A line may leave out its report id, but one that names another report is refused, as is
        // an item id that occurs twice.
        if (seen.contains(itemId) || (!owner.is_null() && JsonText::textOf(owner) != reportId)) {
            throw StateError(QStringLiteral("原单明细身份不一致"));
        }
        seen.insert(itemId);
        normalised.push_back(normalisedItem(item, rule));
    }
    return normalised;
}

// Reads one stored report into form shape and records it as the base of a later update. The state
// is filled only after the last check, so a report that fails any of them is never recorded.
QCoro::Task<LaborReportSubmitBo> loadAvReportForEdit(std::shared_ptr<State> state, QString reportId)
{
    // Cleared before the first check, so a failed load leaves nothing to update: checkedPayload
    // then refuses an edit until a load succeeds.
    state->loadedReport.reset();
    state->loadedRecord.reset();
    state->rule.reset();
    if (!isPositiveId(reportId)) {
        throw StateError(invalidId);
    }
    const Json record = co_await formRead(state->editForm, reportPath + reportId);
    // The answer must carry the id that was asked for, or an update could be based on another
    // report.
    if (JsonText::textOrEmpty(JsonFields::member(record, "reportId")) != reportId) {
        throw StateError(QStringLiteral("用工核算原单身份不一致"));
    }
    // The rule comes from the record itself, so an old report is calculated with the figures it
    // was stored with and not with today's.
    const LaborCalculationRule snapshot = LaborCalculationRule::fromJson(record);
    Json normalised = record;
    normalised["items"] = normalisedItems(record, reportId, snapshot);
    LaborReportSubmitBo report = LaborReportSubmitBo::fromJson(normalised, true);
    if (!isReportDate(report.reportDate)) {
        throw StateError(invalidDate);
    }
    if (!isPositiveId(report.projectId)) {
        throw StateError(invalidId);
    }
    // From here on loadCurrentRule returns this snapshot without a request.
    state->rule = snapshot;
    state->loadedReport = report;
    state->loadedRecord = record;
    co_return report;
}

// Reads the current rule once and then answers from the state. Only a successful read is kept, so
// a call after a failure asks again.
QCoro::Task<LaborCalculationRule> loadAvCurrentRule(std::shared_ptr<State> state)
{
    if (state->rule) {
        const LaborCalculationRule held = *state->rule;
        co_return held;
    }
    const Json data =
        co_await formRead(state->createForm, QStringLiteral("/av/production/report/calculation-rule"));
    const LaborCalculationRule rule = LaborCalculationRule::fromJson(data, true);
    state->rule = rule;
    co_return rule;
}

// Runs the given read and records its values, which is what later lets savedItem and
// checkedPayload recognise a choice.
QCoro::Task<QList<DictItemVo>> recordedDict(std::shared_ptr<State> state,
                                            std::function<QCoro::Task<QList<DictItemVo>>()> read,
                                            QString dictType)
{
    // The reader is a parameter of the coroutine, so its captures last until the awaited read
    // ends. If it throws, the values of an earlier read stay in place.
    QList<DictItemVo> items = co_await read();
    QSet<QString> values;
    for (const DictItemVo &item : items) {
        values.insert(item.dictValue);
    }
    state->dictValues.insert(dictType, values);
    co_return items;
}

QCoro::Task<QList<LaborProjectOptionVo>>
recordedProjects(std::shared_ptr<State> state, std::function<QCoro::Task<QList<LaborProjectOptionVo>>()> read)
{
    QList<LaborProjectOptionVo> projects = co_await read();
    for (const LaborProjectOptionVo &project : projects) {
        // A project read again replaces its earlier entry, so the snapshots come from the latest
        // read.
        state->projects.insert(project.projectId, project);
    }
    co_return projects;
}

bool recordedValue(const State &state, const QString &dictType, const QString &value)
{
    const auto values = state.dictValues.constFind(dictType);
    return values != state.dictValues.cend() && values->contains(value);
}

// The JSON number of an entry's two-place text; refused when no double holds it exactly.
Json entryNumber(const QString &twoPlaces)
{
    const std::optional<Json> number = avExactAmountNumber(Decimal::fromText(twoPlaces));
    if (!number) {
        throw StateError(invalidFigures);
    }
    return *number;
}

// One line as the av save sends it, after its checks; `names` collects the trimmed names so far.
Json savedItem(const State &state, const LaborReportItemBo &item, bool edit, QSet<QString> &names,
               QSet<QString> &itemIds)
{
    // Names are compared trimmed: "A" and " A " in one report count as duplicates.
    const QString name = item.userName.trimmed();
    if (name.isEmpty() || names.contains(name)) {
        throw StateError(QStringLiteral("人员名称不能为空或重复"));
    }
    names.insert(name);
    if (!recordedValue(state, LaborAccountingController::workTypeDictType, item.workType) ||
        !recordedValue(state, LaborAccountingController::employmentTypeDictType, item.employmentType) ||
        !recordedValue(state, LaborAccountingController::skillLevelDictType, item.skillLevel)) {
        throw StateError(staleOption);
    }
    const std::optional<Decimal> shifts = nonNegativeOf(item.normalShiftCount);
    const std::optional<Decimal> hours = nonNegativeOf(item.overtimeHours);
    const std::optional<Decimal> price = nonNegativeOf(item.normalUnitPrice);
    if (!shifts || !hours || !price) {
        throw StateError(invalidFigures);
    }
    // One of the two amounts may be 0, but not both: 0 shifts with 2 hours at a price of 30
    // passes, 0 shifts with 0 hours does not. The price must be above 0.
    if ((shifts->isZero() && hours->isZero()) || price->signum() <= 0) {
        throw StateError(QStringLiteral("工时和单价必须大于 0"));
    }
    const QString itemId = item.itemId.value_or(QString());
    if (!itemId.isEmpty()) {
        // Counts the loaded lines with this item id. Exactly one must match, so `sameUser` speaks
        // for that single line.
        int stored = 0;
        bool sameUser = false;
        if (edit && state.loadedReport) {
            for (const LaborReportItemBo &loaded : state.loadedReport->items) {
                if (loaded.itemId.value_or(QString()) == itemId) {
                    ++stored;
                    sameUser = loaded.userId == item.userId;
                }
            }
        }
        // An item id is allowed in an edit only, once per report, and must belong to the same user
        // as the loaded line.
        if (!edit || itemIds.contains(itemId) || stored != 1 || !sameUser) {
            throw StateError(QStringLiteral("人员明细身份不一致"));
        }
        itemIds.insert(itemId);
    } else if (!item.userId.isEmpty()) {
        // A line without an item id is new, so it may not carry a user id either.
        throw StateError(QStringLiteral("新增人员明细不能冒用人员身份"));
    }
    // Holds a value here because checkedPayload refuses a save without a rule before it reaches
    // the lines.
    const LaborCalculationRule &rule = *state.rule;
    const LaborAccountingCalculation line = LaborAccountingCalculation::fromInput(
        item.normalShiftCount, rule.normalShiftMinutes, item.overtimeHours, rule.overtimeShiftMinutes,
        item.normalUnitPrice);
    Json json = item.toJson();
    // The line's own figures are replaced by the calculated ones. Its overtime shift count is not
    // an input to the calculation, so whatever the form held there is overwritten, and both unit
    // prices are sent as the same amount.
    json["normalShiftCount"] = entryNumber(line.normalShiftCountText());
    json["normalUnitPrice"] = entryNumber(line.unitPriceText());
    json["overtimeHours"] = entryNumber(line.overtimeHoursText());
    json["overtimeShiftCount"] = entryNumber(line.overtimeShiftCountText());
    json["overtimeUnitPrice"] = entryNumber(line.unitPriceText());
    return json;
}

// The six project snapshots from the loaded report when it is that report's project, else from the
// project option held.
void putProjectSnapshots(Json &payload, const State &state, const LaborReportSubmitBo &report)
{
    const std::optional<LaborReportSubmitBo> &loaded = state.loadedReport;
    QStringList values;
    // Keeping the report's project also keeps the names stored with it, even if the project was
    // renamed since. A create has no loaded report, so it takes the other branch.
    if (loaded && loaded->projectId == report.projectId) {
        values = {loaded->projectNo,          loaded->projectNameSnapshot,
                  loaded->clientNameSnapshot, loaded->clientPrincipalSnapshot,
                  loaded->projectManagerId,   loaded->projectManagerNameSnapshot};
    } else {
        // An unknown id would give an empty option here; checkedPayload has already made sure that
        // the project is held.
        const LaborProjectOptionVo option = state.projects.value(report.projectId);
        values = {option.projectNo,       option.projectName,      option.clientName,
                  option.clientPrincipal, option.projectManagerId, option.projectManagerName};
    }
    // The keys stand in the same order as both value lists above; a change to one must be made in
    // all three.
    const char *const keys[] = {"projectNo",          "projectNameSnapshot",
                                "clientNameSnapshot", "clientPrincipalSnapshot",
                                "projectManagerId",   "projectManagerNameSnapshot"};
    for (int i = 0; i < 6; ++i) {
        payload[keys[i]] = JsonText::toStd(values.at(i));
    }
    // Only the project's number and name are required; the other four may be sent empty.
    if (values.at(0).isEmpty() || values.at(1).isEmpty()) {
        throw StateError(QStringLiteral("项目快照不完整"));
    }
}

// Checks 2 to 10 of a save, in order, and the payload they leave.
Json checkedPayload(const State &state, const LaborReportSubmitBo &report, bool edit)
{
    // An edit must name the very report that was loaded. A create must have neither an id nor a
    // loaded report in the state.
    if (edit) {
        if (!state.loadedReport || state.loadedReport->reportId != report.reportId || !state.loadedRecord) {
            throw StateError(QStringLiteral("请先完整加载原单据"));
        }
    } else if (!report.reportId.isEmpty() || state.loadedReport) {
        throw StateError(QStringLiteral("新增不能携带原单身份"));
    }
    // The form calculated with the rule it carries, while the lines are recalculated with the held
    // one, so the two must be equal or the saved figures could differ from those shown.
    if (!state.rule || !report.calculationRule ||
        canonicalJson(state.rule->toJson()) != canonicalJson(report.calculationRule->toJson())) {
        throw StateError(QStringLiteral("计算规则尚未就绪或已被替换，请重新加载"));
    }
    if (!isReportDate(report.reportDate)) {
        throw StateError(invalidDate);
    }
    if (!isPositiveId(report.projectId)) {
        throw StateError(invalidId);
    }
    // The loaded report's own project is accepted even if no project search has returned it.
    const bool loadedProject = state.loadedReport && state.loadedReport->projectId == report.projectId;
    if (!loadedProject && !state.projects.contains(report.projectId)) {
        throw StateError(QStringLiteral("请选择有效项目"));
    }
    if (!recordedValue(state, LaborAccountingController::sceneDictType, report.sceneType)) {
        throw StateError(staleOption);
    }
    if (report.items.isEmpty()) {
        throw StateError(QStringLiteral("至少需要一条用工明细"));
    }
    Json items = Json::array();
    QSet<QString> names;
    QSet<QString> itemIds;
    for (const LaborReportItemBo &item : report.items) {
        items.push_back(savedItem(state, item, edit, names, itemIds));
    }
    Json payload = report.toJson();
    // These three are never taken from the form. For an edit, saveAvReport puts back the two
    // statuses as they were loaded.
    for (const char *key : {"billNo", "status", "approveStatus"}) {
        payload.erase(key);
    }
    payload["items"] = std::move(items);
    if (!edit) {
        payload.erase("reportId");
    }
    putProjectSnapshots(payload, state, report);
    return payload;
}

// Runs the rights check, the payload checks and, for an edit, a comparison with the stored record,
// and only then writes. A throw at any step before that means nothing is sent.
QCoro::Task<void> saveAvReport(std::shared_ptr<State> state, LaborReportSubmitBo report, bool edit)
{
    const std::shared_ptr<const AvFormTransport> transport = edit ? state->editForm : state->createForm;
    transport->authorize();
    Json payload = checkedPayload(*state, report, edit);
    if (edit) {
        // What was loaded, kept apart from a load that may start while the record is read again.
        const LaborReportSubmitBo loaded = *state->loadedReport;
        const Json loadedRecord = *state->loadedRecord;
        const Json stored = co_await formRead(transport, reportPath + loaded.reportId);
        // Compares the raw record with the raw one from loading, so a change made by someone else
        // in the meantime stops the update instead of being overwritten.
        if (canonicalJson(stored) != canonicalJson(loadedRecord)) {
            throw StateError(QStringLiteral("原单已变化，请重新加载后修改"));
        }
        if (loaded.status) {
            payload["status"] = JsonText::toStd(*loaded.status);
        }
        if (loaded.approveStatus) {
            payload["approveStatus"] = JsonText::toStd(*loaded.approveStatus);
        }
    }
    // Asked a second time because the read above suspends, and the rights may have changed while
    // it waited.
    transport->authorize();
    if (edit) {
        // If this throws, the resets below are skipped, so the form can be sent again on the same
        // loaded report.
        co_await transport->update(savePath, std::move(payload));
        // A further update needs the stored report read again.
        state->loadedReport.reset();
        state->loadedRecord.reset();
    } else {
        co_await transport->save(savePath, std::move(payload));
    }
}

std::shared_ptr<const AvFormTransport>
formTransport(const AvLaborFormSession &session, AvLaborAccountingFormRepository::Check canCreate,
              std::optional<AvLaborAccountingFormRepository::Check> canEdit)
{
    // Joins the read right with a second one. Both are asked at each call, and an empty function
    // counts as a refusal.
    const auto both = [canRead = session.canRead](AvLaborAccountingFormRepository::Check right) {
        return [canRead, right] { return canRead && canRead() && right && right(); };
    };
    std::optional<AvFormTransport::RightCheck> edit;
    if (canEdit) {
        edit = both(*canEdit);
    }
    return std::make_shared<const AvFormTransport>(
        registeredLaborAvArea(), AvLaborFilters::transportTexts(QStringLiteral("用工核算请求失败")),
        session.session, both(std::move(canCreate)), std::move(edit));
}

} // namespace

// `canCreate` goes into both form transports and is therefore copied, while `canEdit` is needed
// once and moved. Only the edit transport gets an edit check.
AvLaborAccountingFormRepository::AvLaborAccountingFormRepository(AvLaborFormSession session, Check canCreate,
                                                                 Check canEdit)
    : AvLaborFilters(session)
    , m_state(std::make_shared<State>())
{
    m_state->options = optionTransport();
    m_state->createForm = formTransport(session, canCreate, std::nullopt);
    m_state->editForm = formTransport(session, canCreate, std::move(canEdit));
}

AvLaborAccountingFormRepository::~AvLaborAccountingFormRepository() = default;

QCoro::Task<LaborCalculationRule> AvLaborAccountingFormRepository::loadCurrentRule()
{
    return loadAvCurrentRule(m_state);
}

QCoro::Task<QList<DictItemVo>> AvLaborAccountingFormRepository::loadDict(QString dictType)
{
    // The reader copies `dictType` here, before the return below moves it away.
    std::function<QCoro::Task<QList<DictItemVo>>()> read = [options = m_state->options, dictType] {
        return dictOver(options, dictType);
    };
    return recordedDict(m_state, std::move(read), std::move(dictType));
}

// The page number is ignored: the keyword and the page size alone make the read.
QCoro::Task<QList<LaborProjectOptionVo>>
AvLaborAccountingFormRepository::loadProjectOptions(QString keyword, int, int pageSize)
{
    std::function<QCoro::Task<QList<LaborProjectOptionVo>>()> read =
        [options = m_state->options, keyword = std::move(keyword), pageSize] {
            return projectsOver(options, keyword, pageSize);
        };
    return recordedProjects(m_state, std::move(read));
}

QCoro::Task<LaborReportSubmitBo> AvLaborAccountingFormRepository::loadForEdit(QString reportId)
{
    return loadAvReportForEdit(m_state, std::move(reportId));
}

QCoro::Task<void> AvLaborAccountingFormRepository::submit(LaborReportSubmitBo report)
{
    return saveAvReport(m_state, std::move(report), false);
}

QCoro::Task<void> AvLaborAccountingFormRepository::update(LaborReportSubmitBo report)
{
    return saveAvReport(m_state, std::move(report), true);
}

// Empty until a rule has been loaded, and again from the start of loadForEdit until it succeeds.
std::optional<LaborCalculationRule> AvLaborAccountingFormRepository::rule() const
{
    return m_state->rule;
}

// Empty before a load, after a failed one and after a successful update.
std::optional<LaborReportSubmitBo> AvLaborAccountingFormRepository::loadedReport() const
{
    return m_state->loadedReport;
}

std::optional<Json> AvLaborAccountingFormRepository::loadedRecord() const
{
    return m_state->loadedRecord;
}
