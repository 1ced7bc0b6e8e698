/*
 * Loads the choices for an invoice application, decides which stages a project can still be
 * invoiced for, and turns a filled-in request into the JSON body that is sent. The public calls
 * hand the shared state to static coroutines, which write what they list into it; validateAndBuild
 * later reads the same state to accept or refuse a request. The dictionaries, profiles, issuers,
 * invoice items and, for a project application, the projects therefore have to be loaded before a
 * submit or update can pass. stagesOf answers both which stages to offer and whether a chosen one
 * is valid, so both follow one rule.
 */
#include "features/invoices/av_invoice_apply_repository.h"

#include "core/api_response.h"
#include "core/decimal.h"
#include "core/errors.h"
#include "core/json_fields.h"
#include "core/setting_holds.h"
#include "features/av/av_amount.h"
#include "features/project_management/av_project_form_transport.h"

#include <optional>

using namespace invoiceform;

namespace {

const QString savePath = QStringLiteral("/av/finance/invoice/save");
const QString dictPath = QStringLiteral("/system/dict/data/type/");
const QString applyTypeDict = QStringLiteral("erp_invoice_apply_type");
const QString invoiceTypeDict = QStringLiteral("erp_invoice_type");
const QString stageDict = QStringLiteral("erp_invoice_stage");
const QString statusDict = QStringLiteral("erp_invoice_status");
const QString taxRateDict = QStringLiteral("erp_tax_rate");
const QString unissued = QStringLiteral("unissued");
const QString optionRefused = QStringLiteral("请选择有效的发票选项");
const QString amountRefused = QStringLiteral("请选择有效类目并填写大于 0 的金额");
// Added to the cached project rows by runLoadProjects and read back by validateAndBuild; it ties a
// row to the profile it was listed for.
constexpr const char *referenceProfileKey = "_referenceProfileId";

// Project invoice statuses and invoice stages share one ladder.
std::optional<int> stageRank(const QString &code)
{
    // The order matters: stagesOf compares positions in this list to keep a project from moving
    // back to an earlier stage.
    static const QStringList ladder{unissued, QStringLiteral("advance"), QStringLiteral("middle"),
                                    QStringLiteral("final"), QStringLiteral("all_issued")};
    // The position is the rank: "unissued" is 0 and "middle" is 2, while an unknown code gives -1
    // and so no rank.
    const qsizetype rank = ladder.indexOf(code);
    return rank < 0 ? std::nullopt : std::optional<int>(int(rank));
}

// The two closing codes. A project whose status is one of them gets no further stage, and a
// project with nothing to receive is not offered them.
bool isFinalStage(const QString &code)
{
    return code == QStringLiteral("final") || code == QStringLiteral("all_issued");
}

bool holdsValue(const QHash<QString, QList<DictOption>> &dictionaries, const QString &type,
                const QString &value)
{
    const auto found = dictionaries.constFind(type);
    // A dictionary that was not loaded counts as holding nothing, so a check against it refuses
    // every value.
    if (found == dictionaries.cend()) {
        return false;
    }
    for (const DictOption &option : *found) {
        // The match is exact, with no trimming or case folding.
        if (option.value == value) {
            return true;
        }
    }
    return false;
}

void requireValue(const QHash<QString, QList<DictOption>> &dictionaries, const QString &type,
                  const QString &value, const QString &message)
{
    if (!holdsValue(dictionaries, type, value)) {
        throw StateError(message);
    }
}

// An amount the user typed, as an exact decimal above zero.
std::optional<Decimal> positiveAmount(const QString &text)
{
    const std::optional<Decimal> amount = Decimal::parse(text);
    // Text that does not parse, zero and negative amounts all give nullopt, so callers need only
    // one test.
    return amount && amount->signum() > 0 ? amount : std::nullopt;
}

// The amount as the JSON number of exactly its digits; refused rather than sent as another amount.
Json amountNumber(const QString &text)
{
    const std::optional<Decimal> amount = positiveAmount(text);
    if (!amount) {
        throw StateError(amountRefused);
    }
    // No number comes back when the conversion cannot keep the amount exact; the user is then told
    // of the limit of 15 significant digits.
    const std::optional<Json> number = avExactAmountNumber(*amount);
    if (!number) {
        throw StateError(QStringLiteral("开票金额最多 15 位有效数字"));
    }
    return *number;
}

// A project's receivable; unreadable counts as nothing to receive.
Decimal receivableOf(const Json &row)
{
    // The project's own receivable wins whenever it is not null, even at zero: with 0 here and 500
    // in finalReceivableAmount the result is 0.
    const Json &projected = JsonFields::member(row, "projectReceivableAmount");
    const Json &value = projected.is_null() ? JsonFields::member(row, "finalReceivableAmount") : projected;
    return Decimal::fromJson(value).value_or(Decimal());
}

QList<DictOption> optionsOf(const QList<Json> &rows)
{
    QList<DictOption> options;
    for (const Json &row : rows) {
        options.append(DictOption::fromJson(row));
    }
    return options;
}

// The listed records, their ids remembered.
template <typename Record>
QList<Record> recordsOf(const QList<Json> &rows, QString Record::*id, QSet<QString> &ids)
{
    QList<Record> records;
    for (const Json &row : rows) {
        records.append(Record::fromJson(row));
        // The id is taken from the parsed record through the member pointer, so the set holds the
        // same text a request built from that record carries. Ids are added to those of earlier
        // loads, and reloading a list leaves no duplicates.
        ids.insert(records.last().*id);
    }
    return records;
}

// No further page is asked for by the callers, so a profile or item beyond the 200th is not
// remembered and validateAndBuild refuses a request that names it.
QueryParameters enabledFirstPage()
{
    return {{QStringLiteral("status"), QStringLiteral("enabled")},
            {QStringLiteral("pageNum"), QStringLiteral("1")},
            {QStringLiteral("pageSize"), QStringLiteral("200")}};
}

} // namespace

AvInvoiceApplyRepository::AvInvoiceApplyRepository(std::shared_ptr<AvProjectFormTransport> transport,
                                                   Setting remarkOptional)
    : m_state(std::make_shared<State>())
{
    m_state->transport = std::move(transport);
    m_state->remarkOptional = std::move(remarkOptional);
}

QCoro::Task<QList<DictOption>> AvInvoiceApplyRepository::loadDict(QString dictType)
{
    // The coroutine gets its own reference to the state and its own copy of the argument, so
    // nothing it needs after a wait belongs to this object. The other public calls work the same
    // way.
    return runLoadDict(m_state, std::move(dictType));
}

QCoro::Task<QList<InvoiceProfileVo>> AvInvoiceApplyRepository::loadProfiles()
{
    return runLoadProfiles(m_state);
}

QCoro::Task<QList<InvoiceItemVo>> AvInvoiceApplyRepository::loadInvoiceItems()
{
    return runLoadInvoiceItems(m_state);
}

QCoro::Task<QList<InvoiceIssuerVo>> AvInvoiceApplyRepository::loadIssuers()
{
    return runLoadIssuers(m_state);
}

QCoro::Task<QList<InvoiceProjectVo>> AvInvoiceApplyRepository::loadProjects(QString profileId,
                                                                            QString keyword)
{
    return runLoadProjects(m_state, std::move(profileId), std::move(keyword));
}

QCoro::Task<InvoiceApplyRequest> AvInvoiceApplyRepository::loadForEdit(QString invoiceApplyId)
{
    return runLoadForEdit(m_state, std::move(invoiceApplyId));
}

QCoro::Task<void> AvInvoiceApplyRepository::submit(InvoiceApplyRequest request)
{
    return save(m_state, std::move(request), false);
}

QCoro::Task<void> AvInvoiceApplyRepository::update(InvoiceApplyRequest request)
{
    return save(m_state, std::move(request), true);
}

QStringList AvInvoiceApplyRepository::stagesFor(const QString &projectId) const
{
    return stagesOf(*m_state, projectId);
}

QCoro::Task<QList<DictOption>> AvInvoiceApplyRepository::runLoadDict(std::shared_ptr<State> state,
                                                                     QString dictType)
{
    const std::shared_ptr<AvProjectFormTransport> transport = state->transport;
    // stagesOf needs both dictionaries, and the form asks only for the stages, so the statuses are
    // fetched along with them. They are stored first: once the stages are there, the statuses are
    // too.
    if (dictType == stageDict) {
        const QList<Json> statusRows = co_await transport->rows(dictPath + statusDict);
        state->dictionaries.insert(statusDict, optionsOf(statusRows));
    }
    const QList<Json> rows = co_await transport->rows(dictPath + dictType);
    const QList<DictOption> options = optionsOf(rows);
    // Stored only after the read has succeeded, so a failed reload leaves the previous options in
    // place.
    state->dictionaries.insert(dictType, options);
    co_return options;
}

QCoro::Task<QList<InvoiceProfileVo>> AvInvoiceApplyRepository::runLoadProfiles(std::shared_ptr<State> state)
{
    const std::shared_ptr<AvProjectFormTransport> transport = state->transport;
    const QList<Json> rows = co_await transport->rows(
        QStringLiteral("/av/selector/all-invoice-profile/options"), enabledFirstPage());
    co_return recordsOf(rows, &InvoiceProfileVo::profileId, state->profileIds);
}

QCoro::Task<QList<InvoiceItemVo>> AvInvoiceApplyRepository::runLoadInvoiceItems(std::shared_ptr<State> state)
{
    const std::shared_ptr<AvProjectFormTransport> transport = state->transport;
    const QList<Json> rows =
        co_await transport->rows(QStringLiteral("/av/selector/invoice-item/options"), enabledFirstPage());
    co_return recordsOf(rows, &InvoiceItemVo::itemId, state->invoiceItemIds);
}

QCoro::Task<QList<InvoiceIssuerVo>> AvInvoiceApplyRepository::runLoadIssuers(std::shared_ptr<State> state)
{
    const std::shared_ptr<AvProjectFormTransport> transport = state->transport;
    const QueryParameters query{{QStringLiteral("includeDisabled"), QStringLiteral("false")}};
    const QList<Json> rows = co_await transport->rows(QStringLiteral("/av/selector/invoiceIssuers"), query);
    co_return recordsOf(rows, &InvoiceIssuerVo::issuerId, state->issuerIds);
}

QCoro::Task<QList<InvoiceProjectVo>>
AvInvoiceApplyRepository::runLoadProjects(std::shared_ptr<State> state, QString profileId, QString keyword)
{
    QueryParameters query{{QStringLiteral("pageNum"), QStringLiteral("1")},
                          {QStringLiteral("pageSize"), QStringLiteral("50")},
                          {QStringLiteral("selectable"), QStringLiteral("true")},
                          {QStringLiteral("allowSettled"), QStringLiteral("true")},
                          {QStringLiteral("includeSummary"), QStringLiteral("true")},
                          {QStringLiteral("referenceProfileId"), profileId}};
    // A blank keyword is left out of the query rather than sent as an empty filter.
    if (!keyword.trimmed().isEmpty()) {
        query.append({QStringLiteral("projectName"), keyword.trimmed()});
    }
    const std::shared_ptr<AvProjectFormTransport> transport = state->transport;
    const QList<Json> rows = co_await transport->rows(QStringLiteral("/av/selector/project/options"), query);
    QList<InvoiceProjectVo> projects;
    for (const Json &row : rows) {
        // This copy goes into the state with the profile attached. A later listing of the same
        // project replaces it: if project 7 is listed for profile A and then for B, an application
        // for A with project 7 is refused until it is listed for A again.
        Json listed = row;
        listed[referenceProfileKey] = JsonText::toStd(profileId);
        // Keyed as the listed project's id reads, so that a relation to it finds its row.
        state->projectRows.insert(readStringId(JsonFields::member(row, "projectId")), std::move(listed));

        // A second copy is made for the form. The project's own receivable overwrites
        // finalReceivableAmount in it, so the amount shown follows the same preference as
        // receivableOf, while the cached row keeps both values as received.
        Json shown = row;
        const Json &receivable = JsonFields::member(row, "projectReceivableAmount");
        if (!receivable.is_null()) {
            shown["finalReceivableAmount"] = receivable;
        }
        projects.append(InvoiceProjectVo::fromJson(shown));
    }
    co_return projects;
}

QCoro::Task<InvoiceApplyRequest> AvInvoiceApplyRepository::runLoadForEdit(std::shared_ptr<State> state,
                                                                          QString invoiceApplyId)
{
    const std::shared_ptr<AvProjectFormTransport> transport = state->transport;
    // The loaded record adds nothing to the state. Before it can be saved again, its profile,
    // issuer, item, projects and dictionaries must have been listed like those of a new
    // application.
    const Json data = co_await transport->get(QStringLiteral("/av/finance/invoice/") + invoiceApplyId);
    if (!data.is_object()) {
        throw StateError(QStringLiteral("发票申请详情响应格式异常"));
    }
    InvoiceApplyRequest request = InvoiceApplyRequest::fromJson(data);
    // Compared without surrounding blanks; a record that carries no id counts as blank and so does
    // not match a real one.
    if (request.invoiceApplyId.value_or(QString()).trimmed() != invoiceApplyId.trimmed()) {
        throw StateError(QStringLiteral("发票申请详情与当前单据不一致"));
    }
    co_return request;
}

QCoro::Task<void> AvInvoiceApplyRepository::save(std::shared_ptr<State> state, InvoiceApplyRequest request,
                                                 bool isUpdate)
{
    // Built before the first wait, so a refused request sends nothing, and later listings cannot
    // change a body that has already been checked.
    Json body = validateAndBuild(*state, request, isUpdate);
    const std::shared_ptr<AvProjectFormTransport> transport = state->transport;
    if (isUpdate) {
        co_await transport->update(savePath, std::move(body));
    } else {
        co_await transport->save(savePath, std::move(body));
    }
}

QStringList AvInvoiceApplyRepository::stagesOf(const State &state, const QString &projectId)
{
    const auto found = state.projectRows.constFind(projectId);
    if (found == state.projectRows.cend()) {
        return {};
    }
    const Json &statusValue = JsonFields::member(*found, "invoiceStatus");
    if (statusValue.is_null()) {
        return {};
    }
    const QString status = JsonText::textOf(statusValue);
    const std::optional<int> statusRank = stageRank(status);
    // The status has to be in the loaded dictionary and on the ladder; either alone is not enough.
    // A project at a closing stage has nothing left to offer.
    if (!holdsValue(state.dictionaries, statusDict, status) || isFinalStage(status) || !statusRank) {
        return {};
    }
    const bool receivable = receivableOf(*found).signum() > 0;
    // A project part-invoiced at a stage may be invoiced at that stage again; nothing goes back to
    // "not invoiced".
    const int lowest = status == unissued ? 1 : *statusRank;
    QStringList stages;
    // With status "middle" the lowest rank is 2. If all ladder codes are in the dictionary and the
    // receivable is 100, this gives "middle", "final" and "all_issued"; with a receivable of 0
    // only "middle" remains. With status "unissued" the lowest rank is 1, which keeps "unissued"
    // itself out. Dictionary codes outside the ladder are skipped.
    for (const DictOption &option : state.dictionaries.value(stageDict)) {
        const std::optional<int> rank = stageRank(option.value);
        if (rank && *rank >= lowest && (receivable || !isFinalStage(option.value))) {
            stages.append(option.value);
        }
    }
    return stages;
}

Json AvInvoiceApplyRepository::validateAndBuild(const State &state, const InvoiceApplyRequest &request,
                                                bool isUpdate)
{
    // Comes before the form checks, so a refusal by the transport reaches the user ahead of any
    // message about the fields.
    state.transport->authorize();

    // The id must fit the kind of save: a submit that carries one is refused, and so is an update
    // with a blank one. Both show the same text as an unknown profile or issuer.
    const bool hasId = !request.invoiceApplyId.value_or(QString()).trimmed().isEmpty();
    if (hasId != isUpdate || !state.profileIds.contains(request.profileId) || !request.invoiceIssuerId ||
        !state.issuerIds.contains(*request.invoiceIssuerId)) {
        throw StateError(QStringLiteral("请选择有效的开票抬头和主体"));
    }

    requireValue(state.dictionaries, applyTypeDict, request.applyType, optionRefused);

    const bool withProjects = request.applyType == QStringLiteral("project");
    // The setting is asked only for an application without projects, and the remark matters only
    // if the setting does not hold. A remark of blanks counts as missing.
    if (request.applyType == QStringLiteral("no_project") && !settingHolds(state.remarkOptional) &&
        request.remark.value_or(QString()).trimmed().isEmpty()) {
        throw StateError(QStringLiteral("无项目开票请填写备注"));
    }

    // Exactly one item is accepted, although items is a list; the checks below look at the first
    // one only and rely on this.
    if (request.items.size() != 1) {
        throw StateError(QStringLiteral("请填写开票类目"));
    }

    const InvoiceItemRequest &line = request.items.constFirst();
    if (!state.invoiceItemIds.contains(line.invoiceItemMasterId) || !positiveAmount(line.invoiceAmount)) {
        throw StateError(amountRefused);
    }
    requireValue(state.dictionaries, invoiceTypeDict, line.invoiceType, optionRefused);
    requireValue(state.dictionaries, stageDict, line.invoiceStage, optionRefused);
    requireValue(state.dictionaries, taxRateDict, line.taxRate, optionRefused);

    if (withProjects) {
        // Duplicates are looked for across all relations before any project is checked, so a
        // repeated project gets its own message even if its row is invalid too.
        QSet<QString> seen;
        for (const ProjectRelationRequest &relation : request.projectRelations) {
            if (seen.contains(relation.projectId)) {
                throw StateError(QStringLiteral("关联项目不能为空或重复"));
            }
            seen.insert(relation.projectId);
        }
        // The set stays empty only when there are no relations, and a project application needs at
        // least one.
        if (seen.isEmpty()) {
            throw StateError(QStringLiteral("关联项目不能为空或重复"));
        }
        for (const ProjectRelationRequest &relation : request.projectRelations) {
            const auto row = state.projectRows.constFind(relation.projectId);
            // The row must have been listed, and last for the very profile on the request. It also
            // needs a number and a name, and the chosen stage must be one that stagesOf offers
            // now; a missing row stops the test before it is dereferenced.
            const bool valid =
                row != state.projectRows.cend() &&
                JsonText::textOrEmpty(JsonFields::member(*row, referenceProfileKey)) == request.profileId &&
                !JsonText::textOrEmpty(JsonFields::member(*row, "projectNo")).isEmpty() &&
                !JsonText::textOrEmpty(JsonFields::member(*row, "projectName")).isEmpty() &&
                stagesOf(state, relation.projectId).contains(relation.invoiceStatus);
            if (!valid) {
                throw StateError(QStringLiteral("项目资料或开票阶段无效，请重新选择关联项目"));
            }
        }
    } else if (!request.projectRelations.isEmpty()) {
        // Reached for every apply type other than "project", not just "no_project".
        throw StateError(QStringLiteral("无项目开票不能携带关联项目"));
    }

    Json body = request.toJson();
    // Neither status field is sent, whatever the request carries in them.
    body.erase("status");
    body.erase("approveStatus");
    // The total is checked here for the first time, so an unusable one is refused only after all
    // other fields have passed.
    body["invoiceAmount"] = amountNumber(request.invoiceAmount);
    Json items = Json::array();
    for (const InvoiceItemRequest &item : request.items) {
        Json written = item.toJson();
        // Replaces the amount written by toJson with the exact number, as for the total above.
        written["invoiceAmount"] = amountNumber(item.invoiceAmount);
        items.push_back(std::move(written));
    }
    body["items"] = std::move(items);
    return body;
}
