/*
 * Reads approval tasks, their details, history, comments, attachments and users from the service,
 * and sends decisions back to it. A task list goes from listPath through pageList, which turns
 * each row object into a card with toApprovalTask. Most reads take the raw body and test its code
 * with checkRaw or checkRawFixed, while writes and the user search get an ApiResponse tested by
 * checkEnvelope. Business details pass through businessDetailRaw, where m_domain selects the AV or
 * the factory route. The request methods are const and share just m_operations and m_domain, so no
 * call depends on an earlier one.
 */
#include "features/approvals/todo/apis/todo_api.h"

#include "core/api_response.h"
#include "core/errors.h"
#include "core/files/path_segments.h"
#include "core/json_fields.h"
#include "core/net/api_client.h"
#include "core/time/app_time_formatter.h"
#include "features/approvals/business/app_business_directory.h"
#include "features/approvals/shared/approval_status_vocabulary.h"
#include "features/approvals/todo/apis/approval_card_summary.h"

#include <QtCore/QDateTime>
#include <QtCore/QRegularExpression>
#include <QtCore/QUrl>

#include <algorithm>

namespace {

// These names steer the time order in displayTime, are handed to primaryStatus and end up in
// taskType. displayTime has no branch for mine: it takes the final else there.
const QString waitTab = QStringLiteral("wait");
const QString doneTab = QStringLiteral("done");
const QString copyTab = QStringLiteral("copy");
const QString mineTab = QStringLiteral("mine");

// Both values mean success. 0 is also what rawCode gives for a body without a code, so such a body
// passes.
bool isSuccessCode(int code)
{
    return code == 0 || code == 200;
}

// A raw body's "code": absent or null counts as 0; anything present but not an integer is malformed.
int rawCode(const Json &body)
{
    const Json &code = JsonFields::member(body, "code");
    if (code.is_null()) {
        return 0;
    }
    // A code sent as the string "200" or as 200.0 is not an integer here and ends in the
    // FormatError below.
    if (code.is_number_integer()) {
        return int(code.get<qint64>());
    }
    throw FormatError(QStringLiteral("响应 code 不是整数: ") + JsonText::textOf(code));
}

// Fails with the body's "msg" (or the fallback) unless the code is a success.
int checkRaw(const Json &body, const QString &failureText)
{
    // A malformed code leaves rawCode as a FormatError before the success test, so callers see an
    // ApiException only for a readable code that is not a success.
    const int code = rawCode(body);
    if (!isSuccessCode(code)) {
        throw ApiException(Envelope::message(JsonFields::member(body, "msg"), failureText), std::nullopt,
                           code);
    }
    return code;
}

// Fails with only the fixed text, whatever the body says.
int checkRawFixed(const Json &body, const QString &failureText)
{
    const int code = rawCode(body);
    if (!isSuccessCode(code)) {
        // The code still travels in the exception, so a caller can tell failures apart although
        // the text is the same for each.
        throw ApiException(failureText, std::nullopt, code);
    }
    return code;
}

// The envelope counterpart of checkRaw: it goes by the success flag and not by the code. A message
// of blanks only gives way to failureText; any other message is passed on untrimmed.
void checkEnvelope(const ApiResponse &response, const QString &failureText)
{
    if (!response.success) {
        throw ApiException(response.message.trimmed().isEmpty() ? failureText : response.message,
                           std::nullopt, response.code);
    }
}

// The strict reader of "data": absent, null or an array is an error. The result refers into body,
// so body must stay alive while it is used; the callers keep it in their coroutine frame.
const Json &dataObject(const Json &body)
{
    const Json &data = JsonFields::member(body, "data");
    if (!data.is_object()) {
        throw FormatError(QStringLiteral("响应 data 不是对象"));
    }
    return data;
}

// The lenient reader of "data": anything but an object becomes an empty object, so a caller cannot
// tell a missing detail from an empty one. It returns a copy, which may outlive body.
Json objectOrEmpty(const Json &body)
{
    const Json &data = JsonFields::member(body, "data");
    return data.is_object() ? data : Json::object();
}

// Encodes as HTML forms do. The space is replaced after percent encoding, when a literal plus is
// already %2B, so the two stay distinct: "a b+c" becomes "a%20b%2Bc" and then "a+b%2Bc".
QString queryComponent(const QString &text)
{
    return QString::fromUtf8(QUrl::toPercentEncoding(text).replace("%20", "+"));
}

// Gives the first of the two that is not blank, trimmed. With nullopt as the second argument it
// just trims a value and turns a blank one into none, so later code need not test for empty text.
std::optional<QString> pickNonEmpty(const std::optional<QString> &a, const std::optional<QString> &b)
{
    if (a && !a->trimmed().isEmpty()) {
        return a->trimmed();
    }
    if (b && !b->trimmed().isEmpty()) {
        return b->trimmed();
    }
    return std::nullopt;
}

// Prepares the card items for ApprovalCardSummary. Items with an empty label or value are dropped
// here, whereas cardFieldsOf keeps an item without a value and shows a dash.
QList<ApprovalCardField> approvalCardFields(const QList<ApprovalCardFieldVo> &items)
{
    QList<ApprovalCardField> fields;
    for (const ApprovalCardFieldVo &item : items) {
        if (!item.label.isEmpty() && !item.value.isEmpty()) {
            fields.append({item.label, item.value});
        }
    }
    return fields;
}

// Builds the full field list of a task, in the card's order, leaving out fields that only carry a
// number or an id.
QList<ApprovalTaskInfoItem> cardFieldsOf(const QList<ApprovalCardFieldVo> &items)
{
    // The pattern is not anchored, so a label that merely contains one of these words is hidden
    // too: "采购单号" goes because of "单号". Ignoring case also catches "BusinessID".
    static const QRegularExpression hidden(
        QStringLiteral(
            "(单号|单据号|单据编号|项目编号|业务编号|业务单据|业务ID|businessId|申请编号|付款编号|报销编号)"),
        QRegularExpression::CaseInsensitiveOption);
    // Fields with these labels hold a title, so their value gets the same cleaning as the card's
    // own title.
    static const QRegularExpression titled(QStringLiteral("(业务标题|业务信息|单据标题|审批标题)"));
    QList<ApprovalTaskInfoItem> fields;
    for (const ApprovalCardFieldVo &item : items) {
        const QString label = item.label.trimmed();
        if (label.isEmpty() || hidden.match(item.label).hasMatch()) {
            continue;
        }
        QString value;
        if (titled.match(item.label).hasMatch()) {
            value = TodoApi::cleanCardTitle(item.value);
        } else {
            // A blank value still takes its row, shown as a dash. The original value is kept
            // untrimmed otherwise.
            value = item.value.trimmed().isEmpty() ? QStringLiteral("-") : item.value;
        }
        fields.append({item.label, value});
    }
    return fields;
}

// Turns a comma list of ids into one path segment, keeping the first occurrence of each: " 7,8,,7"
// gives "7,8". The result is empty when no id is left, which listOssFiles tests before it asks.
QString encodedIdList(const QString &ids)
{
    QStringList unique;
    for (const QString &piece : ids.split(QLatin1Char(','))) {
        const QString id = piece.trimmed();
        if (!id.isEmpty() && !unique.contains(id)) {
            unique.append(id);
        }
    }
    QStringList encoded;
    for (const QString &id : unique) {
        // Each id is encoded by itself, so the commas that separate them stay literal in the path.
        encoded.append(encodePathSegment(id));
    }
    return encoded.join(QLatin1Char(','));
}

// An array holding the string "1", not the number. Completing, rejecting, resubmitting and
// reminding all send it.
Json messageType()
{
    return Json::array({"1"});
}

} // namespace

TodoApi::TodoApi(ApiOperations operations, std::optional<ManagementBusinessDomain> domain)
    : m_operations(std::move(operations))
    , m_domain(domain)
{}

TodoApi TodoApi::of(ApiClient &client, std::optional<ManagementDomainScope> managementScope)
{
    std::optional<ManagementBusinessDomain> domain;
    // The domain must be read before the scope is moved into ApiOperations::of below. Without a
    // scope the domain stays empty, and businessDetailRaw then takes the factory routes.
    if (managementScope) {
        domain = managementScope->businessDomain();
    }
    return TodoApi(ApiOperations::of(client, std::move(managementScope)), domain);
}

// Builds the route with its whole query string, so pageList passes no separate parameters. Page 2
// of 20 with the keyword "a b" gives "?pageNum=2&pageSize=20&keyword=a+b".
QString TodoApi::listPath(const QString &route, const TodoFilter &filter, int pageNum, int pageSize)
{
    QList<QPair<QString, QString>> items = {{QStringLiteral("pageNum"), QString::number(pageNum)},
                                            {QStringLiteral("pageSize"), QString::number(pageSize)}};
    // An unset filter is left out instead of being sent empty. The test is for empty and not for
    // blank, so a filter of spaces is still sent.
    const auto addIfGiven = [&items](const char *key, const QString &value) {
        if (!value.isEmpty()) {
            items.append({QString::fromLatin1(key), value});
        }
    };
    addIfGiven("nodeName", filter.nodeName);
    addIfGiven("flowName", filter.flowName);
    addIfGiven("keyword", filter.keyword);
    addIfGiven("params[beginTime]", filter.beginTime);
    addIfGiven("params[endTime]", filter.endTime);
    QStringList parts;
    for (const auto &[key, value] : items) {
        parts.append(queryComponent(key) + QLatin1Char('=') + queryComponent(value));
    }
    QString path = route + QLatin1Char('?') + parts.join(QLatin1Char('&'));
    // The ids are added by hand because this key keeps its brackets literal, while
    // "params[beginTime]" above goes out as "params%5BbeginTime%5D". Ids 3 and 5 add
    // "&createByIds[]=3&createByIds[]=5".
    if (!filter.createByIds.isEmpty()) {
        QStringList ids;
        for (const QString &id : filter.createByIds) {
            ids.append(QStringLiteral("createByIds[]=") + queryComponent(id));
        }
        path += QLatin1Char('&') + ids.join(QLatin1Char('&'));
    }
    return path;
}

// Strips placeholders, outer separators and a closing document number from a title.
// "{x}-采购申请-CG202401-ABC123" loses the braces, then the leading dash, then "-CG202401-ABC123", and
// leaves "采购申请".
QString TodoApi::cleanCardTitle(const QString &text)
{
    // Besides ASCII blanks and marks this lists the ideographic space and the full-width and long
    // dashes, colon and slash that Chinese titles use.
    static const QString separator =
        QStringLiteral("[\\s\\x{3000}\\-\\x{FF0D}\\x{2014}\\x{2013}_:\\x{FF1A}\\x{FF0F}/]");
    // Matches an innermost pair of braces with some text in it; an empty pair stays.
    static const QRegularExpression braces(QStringLiteral("\\{[^{}]+\\}"));
    static const QRegularExpression leading(QStringLiteral("^") + separator + QStringLiteral("+"));
    static const QRegularExpression trailing(separator + QStringLiteral("+$"));
    // One to four capitals, six digits, a dash or underscore, then at least six capitals or
    // digits. The anchor at the end leaves a number in the middle of a title alone.
    static const QRegularExpression documentNumber(
        separator + QStringLiteral("*[A-Z]{1,4}[0-9]{6}[-_\\x{FF0D}\\x{2014}\\x{2013}][A-Z0-9]{6,}") +
        separator + QStringLiteral("*$"));
    QString base = text;
    // The braces go first, since removing them can expose separators at either end for the next
    // two steps.
    base.remove(braces);
    base.remove(leading);
    base.remove(trailing);
    base = base.trimmed();
    QString cleaned = base;
    const QRegularExpressionMatch match = documentNumber.match(cleaned);
    if (match.hasMatch()) {
        cleaned.remove(match.capturedStart(), match.capturedLength());
    }
    cleaned.remove(trailing);
    cleaned = cleaned.trimmed();
    // A title that is nothing but a document number would end up empty, so the number is kept:
    // "CG202401-ABC123" comes back unchanged.
    return cleaned.isEmpty() ? base : cleaned;
}

// Chooses the time a card shows by trying candidates in an order set by the tab, skipping absent
// and blank ones.
QString TodoApi::displayTime(const std::optional<QString> &cardStartTime, const QString &tab,
                             const TodoApiRowVo &row)
{
    QList<std::optional<QString>> candidates;
    if (tab == doneTab) {
        // A finished task shows when it was last updated, and falls back to its creation and then
        // to the start of the flow.
        candidates = {row.updateTime, row.createTime, cardStartTime};
    } else if (tab == waitTab || tab == copyTab) {
        candidates = {row.createTime, cardStartTime};
    } else {
        // Here the start of the flow comes before the creation time of the row, the reverse of the
        // waiting and copied tabs.
        candidates = {cardStartTime, row.createTime};
    }
    for (const std::optional<QString> &candidate : candidates) {
        if (candidate && !candidate->trimmed().isEmpty()) {
            return AppTimeFormatter::businessDateTime(candidate->trimmed());
        }
    }
    // With no usable time the formatter gets an empty string, so the placeholder is its decision.
    return AppTimeFormatter::businessDateTime(QString());
}

// Maps one row to a card. The steps build on each other: the flow code helps to find the business
// type, the type and the fields give the operation, and type and operation give the name.
ApprovalTask TodoApi::toApprovalTask(const TodoApiRowVo &row, const QString &tab)
{
    const std::optional<ApprovalCardVo> &card = row.approvalCard;
    const QList<ApprovalCardFieldVo> cardItems = card ? card->fields : QList<ApprovalCardFieldVo>();

    const ApprovalStatusDescriptor primary = ApprovalStatusVocabulary::primaryStatus(
        row.flowStatus, row.flowStatusName, row.flowTaskStatus, row.flowTaskStatusName, tab);
    const std::optional<ApprovalStatusDescriptor> flow =
        ApprovalStatusVocabulary::maybeFlowStatus(row.flowStatus, row.flowStatusName);
    const std::optional<ApprovalStatusDescriptor> task =
        ApprovalStatusVocabulary::maybeTaskStatus(row.flowTaskStatus, row.flowTaskStatusName);

    // The row's own flow code wins, then the card's, then the business key. This value serves only
    // to classify the task; result.flowCode below takes the row's code alone and stays unset if
    // that is blank.
    const std::optional<QString> resolvedFlowCode =
        pickNonEmpty(row.flowCode, pickNonEmpty(card ? card->flowCode : std::nullopt, row.businessKey));
    const AppBusinessType type =
        AppBusinessTypeResolver::resolve({row.type, row.businessKey, resolvedFlowCode, row.formPath});
    // The same card items are used twice: this form feeds the summary and the operation type,
    // while cardFieldsOf works from the raw items.
    const QList<ApprovalCardField> fields = approvalCardFields(cardItems);
    const std::optional<QString> operationType = ApprovalCardSummary::resolveApprovalOperationType(
        type, fields, resolvedFlowCode, row.formPath, row.variable);
    const QString typeName = ApprovalCardSummary::resolveApprovalBusinessTypeName(
        type, pickNonEmpty(card ? card->businessTypeName : std::nullopt, row.flowName), operationType);

    ApprovalTask result;
    result.id = row.id;
    result.taskId = pickNonEmpty(row.taskId, std::nullopt);
    result.instanceId = pickNonEmpty(row.instanceId, std::nullopt);
    result.taskType = tab;
    result.flowName = row.flowName.value_or(QString());
    // The title is the name of the business type, the same text as businessTypeName. The card's
    // own title goes, cleaned, into cardTitle.
    result.title = typeName;
    result.statusLabel = primary.label;
    result.flowStatus = pickNonEmpty(row.flowStatus, std::nullopt);
    if (flow) {
        result.flowStatusLabel = flow->label;
    }
    result.flowTaskStatus = pickNonEmpty(row.flowTaskStatus, std::nullopt);
    if (task) {
        result.flowTaskStatusLabel = task->label;
    }
    result.businessTypeName = typeName;
    result.businessKey = pickNonEmpty(row.businessKey, std::nullopt);
    result.flowCode = pickNonEmpty(row.flowCode, std::nullopt);
    result.formPath = pickNonEmpty(row.formPath, std::nullopt);
    result.businessId = row.businessId;
    result.nodeName = pickNonEmpty(row.nodeName, std::nullopt);
    result.targetNodeName = pickNonEmpty(row.targetNodeName, std::nullopt);
    result.assigneeNames = pickNonEmpty(row.assigneeNames, std::nullopt);
    result.approverName = pickNonEmpty(row.approveName, row.approver);
    // An unknown type leaves businessTypeKey unset, so readers must handle a task without one.
    if (type != AppBusinessType::unknown) {
        result.businessTypeKey = appBusinessTypeName(type);
    }
    for (const ApprovalCardField &field :
         ApprovalCardSummary::buildSummaryFields(type, fields, resolvedFlowCode, row.variable)) {
        result.summaryFields.append({field.label, field.value});
    }
    result.cardFields = cardFieldsOf(cardItems);
    // The card's start time and initiator win over the row's creation time and creator.
    result.startTime = pickNonEmpty(card ? card->startTime : std::nullopt, row.createTime);
    result.initiatorName = pickNonEmpty(card ? card->initiatorName : std::nullopt, row.createByName);
    if (card && card->title) {
        result.cardTitle = cleanCardTitle(*card->title);
    }
    // The preference is the reverse of initiatorName: with creator A on the row and initiator B on
    // the card, applicantName is A and initiatorName is B. With neither, it is an empty string and
    // not none.
    result.applicantName =
        pickNonEmpty(row.createByName, card ? card->initiatorName : std::nullopt).value_or(QString());
    result.displayTime = displayTime(card ? card->startTime : std::nullopt, tab, row);
    return result;
}

// Fetches and maps one page for whichever tab calls it. The arguments are taken by value because
// they must live in the coroutine frame until the reply arrives; references could dangle by then.
QCoro::Task<ApprovalTaskPage> TodoApi::pageList(TodoFilter filter, int pageNum, int pageSize, QString route,
                                                QString tab) const
{
    const Json body = co_await m_operations.rawGet(listPath(route, filter, pageNum, pageSize), {});
    checkRaw(body, ErrorTexts::requestFailed);
    ApprovalTaskPage page;
    const Json &total = JsonFields::member(body, "total");
    // A total sent as 12.0 is accepted and cut to a whole number. Any other kind of value leaves
    // the page's default.
    if (total.is_number()) {
        page.total = total.is_number_float() ? qint64(total.get<double>()) : total.get<qint64>();
    }
    const Json &rows = JsonFields::member(body, "rows");
    if (rows.is_array()) {
        for (const Json &row : rows) {
            // Entries that are not objects are skipped without an error, so a page can hold fewer
            // items than rows, and total is not adjusted.
            if (row.is_object()) {
                page.items.append(toApprovalTask(TodoApiRowVo::fromJson(row), tab));
            }
        }
    }
    co_return page;
}

QCoro::Task<ApprovalTaskPage> TodoApi::pageByTaskWait(TodoFilter filter, int pageNum, int pageSize) const
{
    // The route and the tab belong together: the tab decides how the statuses are worded and which
    // time is shown, so changing one means checking the other.
    return pageList(std::move(filter), pageNum, pageSize, QStringLiteral("/workflow/task/pageByTaskWait"),
                    waitTab);
}

QCoro::Task<ApprovalTaskPage> TodoApi::pageByTaskFinish(TodoFilter filter, int pageNum, int pageSize) const
{
    return pageList(std::move(filter), pageNum, pageSize, QStringLiteral("/workflow/task/pageByTaskFinish"),
                    doneTab);
}

QCoro::Task<ApprovalTaskPage> TodoApi::pageByTaskCopy(TodoFilter filter, int pageNum, int pageSize) const
{
    return pageList(std::move(filter), pageNum, pageSize, QStringLiteral("/workflow/task/pageByTaskCopy"),
                    copyTab);
}

QCoro::Task<ApprovalTaskPage> TodoApi::pageByCurrent(TodoFilter filter, int pageNum, int pageSize) const
{
    // This list comes from the instance route, not from a task route like the other three.
    return pageList(std::move(filter), pageNum, pageSize, QStringLiteral("/workflow/instance/pageByCurrent"),
                    mineTab);
}

QCoro::Task<TaskDetailVo> TodoApi::getTaskDetail(QString taskId) const
{
    const Json body =
        co_await m_operations.rawGet(QStringLiteral("/mobile/task/detail/") + encodePathSegment(taskId), {});
    checkRaw(body, QStringLiteral("获取任务详情失败"));
    // A success without an object in "data" is a FormatError here, not an empty detail.
    co_return TaskDetailVo::fromJson(dataObject(body));
}

QCoro::Task<FlowHistoryListVo> TodoApi::getFlowHistory(QString businessId) const
{
    // The current time in milliseconds changes the URL from one request to the next, so a cache
    // keyed on the URL does not answer with an old history.
    const QueryParameters query = {
        {QStringLiteral("t"), QString::number(QDateTime::currentMSecsSinceEpoch())}};
    const Json body = co_await m_operations.rawGet(
        QStringLiteral("/workflow/instance/flowHisTaskList/") + encodePathSegment(businessId), query);
    checkRaw(body, QStringLiteral("获取审批历史失败"));
    co_return FlowHistoryListVo::fromJson(dataObject(body));
}

QCoro::Task<QList<ApprovalCopyUser>> TodoApi::getTaskCopyList(QString taskId) const
{
    const Json body = co_await m_operations.rawGet(
        QStringLiteral("/workflow/task/getTask/") + encodePathSegment(taskId), {});
    checkRaw(body, QStringLiteral("刷新审批任务失败"));
    QList<ApprovalCopyUser> users;
    const Json &copyList = JsonFields::member(JsonFields::member(body, "data"), "copyList");
    if (copyList.is_array()) {
        for (const Json &element : copyList) {
            if (!element.is_object()) {
                continue;
            }
            // Only these two members are taken over, both as text, and a missing one is left out.
            // The result has the type that completeApprovalTask accepts as its copy list.
            Json user = Json::object();
            for (const char *key : {"userId", "nickName"}) {
                if (element.contains(key)) {
                    user[key] = JsonText::toStd(JsonText::textOf(element.at(key)));
                }
            }
            users.append(std::move(user));
        }
    }
    co_return users;
}

QCoro::Task<QList<ApprovalCommentVo>> TodoApi::getCommentList(QString businessId) const
{
    const Json body = co_await m_operations.rawGet(
        QStringLiteral("/workflow/comment/list/") + encodePathSegment(businessId), {});
    checkRaw(body, QStringLiteral("获取评论列表失败"));
    QList<ApprovalCommentVo> comments;
    const Json &data = JsonFields::member(body, "data");
    // Data that is not an array gives an empty list, so a reply without comments is not a failure.
    if (data.is_array()) {
        for (const Json &element : data) {
            if (element.is_object()) {
                comments.append(ApprovalCommentVo::fromJson(element));
            }
        }
    }
    co_return comments;
}

QCoro::Task<QList<OssFileVo>> TodoApi::listOssFiles(QString ids) const
{
    const QString encoded = encodedIdList(ids);
    // No id means no request: the route would otherwise end without its last segment.
    if (encoded.isEmpty()) {
        co_return QList<OssFileVo>();
    }
    const Json body = co_await m_operations.rawGet(QStringLiteral("/resource/oss/listByIds/") + encoded, {});
    checkRawFixed(body, QStringLiteral("获取附件信息失败"));
    QList<OssFileVo> files;
    const Json &data = JsonFields::member(body, "data");
    if (data.is_array()) {
        for (const Json &element : data) {
            if (element.is_object()) {
                files.append(OssFileVo::fromJson(element));
            }
        }
    }
    co_return files;
}

QCoro::Task<QList<SystemUserVo>> TodoApi::listUsersByKeyword(QString keyword) const
{
    // The service matches every filter it is given, so a keyword sent as both names finds only users
    // whose login and nick names both hold it: the two names are asked apart and the users merged, the
    // nick name's first, each user once.
    QCoro::Task<QList<SystemUserVo>> byNickName = listUsersWhere(QStringLiteral("nickName"), keyword);
    // QCoro tasks start when they are created, so both searches are under way before the first is
    // awaited.
    QCoro::Task<QList<SystemUserVo>> byUserName = listUsersWhere(QStringLiteral("userName"), keyword);
    // Both are awaited before a failure of either goes on, so neither outlives the call.
    std::exception_ptr failure;
    QList<SystemUserVo> users;
    QList<SystemUserVo> named;
    try {
        users = co_await std::move(byNickName);
    } catch (...) {
        // The failure is stored and not thrown at once, so the second task is still awaited. If
        // both fail, the first one kept is the one the caller sees.
        failure = std::current_exception();
    }
    try {
        named = co_await std::move(byUserName);
    } catch (...) {
        if (!failure) {
            failure = std::current_exception();
        }
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
    for (const SystemUserVo &user : named) {
        // Users without an id are never taken as duplicates, since two empty ids do not prove the
        // same person. Nick name hits 1 and 2 with login name hits 2 and 3 give 1, 2, 3.
        const bool known = std::any_of(users.cbegin(), users.cend(), [&user](const SystemUserVo &kept) {
            return !user.userId.isEmpty() && kept.userId == user.userId;
        });
        if (!known) {
            users.append(user);
        }
    }
    co_return users;
}

// Searches by a single name field. It asks for the first page of 50 only, so a broad keyword may
// have matches that are not returned.
QCoro::Task<QList<SystemUserVo>> TodoApi::listUsersWhere(QString field, QString keyword) const
{
    const QueryParameters query = {{field, keyword},
                                   {QStringLiteral("pageNum"), QStringLiteral("1")},
                                   {QStringLiteral("pageSize"), QStringLiteral("50")}};
    const ApiResponse response = co_await m_operations.get(QStringLiteral("/system/user/list"), query);
    checkEnvelope(response, QStringLiteral("查询用户失败"));
    // The list may be the data itself or sit inside it under "rows" or, failing that, "data". The
    // pointer is moved to wherever it is and refers into response, which stays alive in the frame.
    const Json *list = &response.data;
    if (list->is_object()) {
        list = &JsonFields::member(*list, list->contains("rows") ? "rows" : "data");
    }
    QList<SystemUserVo> users;
    if (list->is_array()) {
        for (const Json &element : *list) {
            if (element.is_object()) {
                users.append(SystemUserVo::fromJson(element));
            }
        }
    }
    co_return users;
}

// Approves a task. The copy list, assignee map and variables are sent even when empty, while an
// absent or empty opinion or attachment list leaves its key out.
QCoro::Task<void> TodoApi::completeApprovalTask(QString taskId, QList<ApprovalCopyUser> copyList,
                                                std::optional<QString> opinion,
                                                std::optional<QString> attachmentIds) const
{
    Json body = Json::object();
    body["taskId"] = JsonText::toStd(taskId);
    body["messageType"] = messageType();
    Json copies = Json::array();
    // The loop takes non-const references because it moves the users out; copyList is this
    // coroutine's own copy, so the caller's list is untouched.
    for (ApprovalCopyUser &user : copyList) {
        copies.push_back(std::move(user));
    }
    body["flowCopyList"] = std::move(copies);
    body["assigneeMap"] = Json::object();
    body["variables"] = Json::object();
    if (opinion && !opinion->isEmpty()) {
        body["message"] = JsonText::toStd(*opinion);
    }
    if (attachmentIds && !attachmentIds->isEmpty()) {
        body["fileId"] = JsonText::toStd(*attachmentIds);
    }
    const ApiResponse response =
        co_await m_operations.post(QStringLiteral("/workflow/task/completeTask"), body);
    checkEnvelope(response, QStringLiteral("审批操作失败"));
}

QCoro::Task<void> TodoApi::rejectTask(QString taskId, QString opinion,
                                      std::optional<QString> attachmentIds) const
{
    Json body = Json::object();
    body["taskId"] = JsonText::toStd(taskId);
    // Unlike in completeApprovalTask, the opinion is sent even when it is empty, so a caller that
    // requires a reason must test it beforehand.
    body["message"] = JsonText::toStd(opinion);
    body["messageType"] = messageType();
    body["variables"] = Json::object();
    if (attachmentIds && !attachmentIds->isEmpty()) {
        body["fileId"] = JsonText::toStd(*attachmentIds);
    }
    const ApiResponse response =
        co_await m_operations.post(QStringLiteral("/workflow/task/backProcess"), body);
    checkEnvelope(response, QStringLiteral("驳回失败"));
}

// A resubmission completes the applicant's own task, through the same route as an approval, with a
// fixed message and no copies.
QCoro::Task<void> TodoApi::resubmitTask(QString taskId) const
{
    Json body = Json::object();
    body["taskId"] = JsonText::toStd(taskId);
    body["variables"] = Json::object();
    body["messageType"] = messageType();
    body["flowCopyList"] = Json::array();
    body["message"] = "申请人修改后重新提交";
    const ApiResponse response =
        co_await m_operations.post(QStringLiteral("/workflow/task/completeTask"), body);
    checkEnvelope(response, QStringLiteral("流程重新提交失败"));
}

// Reminds for several tasks in one request. The ids go out as given: nothing is trimmed, merged or
// refused, and an empty list is still posted.
QCoro::Task<void> TodoApi::remindTask(QString message, QStringList taskIds) const
{
    Json ids = Json::array();
    for (const QString &id : taskIds) {
        ids.push_back(JsonText::toStd(id));
    }
    Json body = Json::object();
    body["taskIdList"] = std::move(ids);
    body["messageType"] = messageType();
    body["message"] = JsonText::toStd(message);
    const ApiResponse response = co_await m_operations.post(QStringLiteral("/workflow/task/urgeTask"), body);
    checkEnvelope(response, QStringLiteral("催办失败"));
}

QCoro::Task<void> TodoApi::cancelProcessApply(QString businessId) const
{
    const QString id = businessId.trimmed();
    // A blank id fails before any request is made. As this is a coroutine, the ArgumentError
    // reaches the caller when the task is awaited, and it carries the untrimmed input.
    if (id.isEmpty()) {
        throw ArgumentError(QStringLiteral("businessId"), QStringLiteral("缺少业务 ID"), businessId);
    }
    Json body = Json::object();
    body["businessId"] = JsonText::toStd(id);
    body["message"] = "申请人撤销流程！";
    const ApiResponse response =
        co_await m_operations.put(QStringLiteral("/workflow/instance/cancelProcessApply"), body);
    checkEnvelope(response, QStringLiteral("撤销失败，请重试"));
}

QCoro::Task<void> TodoApi::deleteProcessInstance(QString instanceId) const
{
    const QString id = instanceId.trimmed();
    // The id is the last segment of the delete route, so a blank one must stop here instead of
    // sending a delete without an id.
    if (id.isEmpty()) {
        throw ArgumentError(QStringLiteral("instanceId"), QStringLiteral("缺少流程实例 ID"), instanceId);
    }
    const ApiResponse response = co_await m_operations.del(
        QStringLiteral("/workflow/instance/deleteByInstanceIds/") + encodePathSegment(id));
    checkEnvelope(response, QStringLiteral("删除失败，请重试"));
}

QCoro::Task<void> TodoApi::createComment(QString businessId, QString content, std::optional<QString> taskId,
                                         std::optional<QString> attachmentIds) const
{
    Json body = Json::object();
    body["businessId"] = JsonText::toStd(businessId);
    if (taskId && !taskId->isEmpty()) {
        body["taskId"] = JsonText::toStd(*taskId);
    }
    body["content"] = JsonText::toStd(content);
    // Comments name their files "attachmentIds", whereas the task actions send theirs as "fileId";
    // the keys are not interchangeable.
    if (attachmentIds && !attachmentIds->isEmpty()) {
        body["attachmentIds"] = JsonText::toStd(*attachmentIds);
    }
    const ApiResponse response = co_await m_operations.post(QStringLiteral("/workflow/comment"), body);
    checkEnvelope(response, QStringLiteral("评论发送失败"));
}

QCoro::Task<void> TodoApi::revokeComment(QString commentId) const
{
    // The revoke carries no data, so it goes without a body.
    const ApiResponse response = co_await m_operations.put(
        QStringLiteral("/workflow/comment/revoke/") + encodePathSegment(commentId), nullptr);
    checkEnvelope(response, QStringLiteral("评论撤回失败"));
}

// Fetches a business document and returns the whole body. For AV it checks the id, the code and
// the identity; for a factory it checks nothing, so callers must test the code themselves.
// identityMember is kept as a bare pointer across the await, so it has to be a string literal or
// live as long.
QCoro::Task<Json> TodoApi::businessDetailRaw(QString id, QString avPrefix, QString factoryPrefix,
                                             const char *identityMember) const
{
    const QString trimmed = id.trimmed();
    const bool av = m_domain == ManagementBusinessDomain::av;
    if (av) {
        static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
        // AV ids must be plain digits: "12a" or an empty id is refused before a request is made.
        if (!digits.match(trimmed).hasMatch()) {
            throw ApiException(QStringLiteral("业务单据身份无效"));
        }
    }
    const QString prefix = av ? avPrefix : factoryPrefix;
    Json body = co_await m_operations.rawGet(prefix + encodePathSegment(trimmed), {});
    if (!av) {
        co_return body;
    }
    const Json &code = JsonFields::member(body, "code");
    // The code is judged before the identity, so a refusal that comes without data reports the
    // service's own message and not the mismatch text below.
    if (!code.is_null()) {
        const int value = rawCode(body);
        if (!isSuccessCode(value)) {
            throw ApiException(
                Envelope::message(JsonFields::member(body, "msg"), QStringLiteral("获取业务详情失败")),
                std::nullopt, value);
        }
    }
    const Json &data = JsonFields::member(body, "data");
    const Json &identity = JsonFields::member(data, identityMember);
    // The document must name the id that was asked for. Both are compared as text, so id "42"
    // matches the number 42, while 43, a missing member or data that is not an object is refused.
    if (!data.is_object() || identity.is_null() || JsonText::textOf(identity).trimmed() != trimmed) {
        throw ApiException(QStringLiteral("业务详情缺失或与当前单据不一致"));
    }
    co_return body;
}

// The common path of most details: fetch, check, return "data" or an empty object. An AV failure
// has already been thrown with the service's message, so failureText in effect covers the factory
// side.
QCoro::Task<Json> TodoApi::businessDataMap(QString id, QString avPrefix, QString factoryPrefix,
                                           const char *identityMember, QString failureText) const
{
    const Json body = co_await businessDetailRaw(std::move(id), std::move(avPrefix), std::move(factoryPrefix),
                                                 identityMember);
    checkRawFixed(body, failureText);
    co_return objectOrEmpty(body);
}

QCoro::Task<Json> TodoApi::getBatchPaymentDetail(QString id) const
{
    const Json body =
        co_await businessDetailRaw(std::move(id), QStringLiteral("/av/finance/batch-payment/"),
                                   QStringLiteral("/erp/finance/batch-payment/"), "paymentApplyId");
    // Uses checkRaw, so a factory failure shows the service's message here; the details that go
    // through businessDataMap show their fixed text.
    checkRaw(body, QStringLiteral("获取批量付款详情失败"));
    co_return objectOrEmpty(body);
}

// The member name must be the one that holds the id in this kind of document, because the AV
// identity check reads it. A wrong name would make each AV request fail while factory requests
// still worked.
QCoro::Task<Json> TodoApi::getAdminPaymentDetail(QString id) const
{
    return businessDataMap(std::move(id), QStringLiteral("/av/admin/payment/"),
                           QStringLiteral("/erp/admin/payment/"), "paymentId",
                           QStringLiteral("获取综合付款详情失败"));
}

QCoro::Task<Json> TodoApi::getMaterialFlowDetail(QString id) const
{
    return businessDataMap(std::move(id), QStringLiteral("/av/purchase/inventory/"),
                           QStringLiteral("/erp/purchase/inventory/"), "ledgerId",
                           QStringLiteral("获取物料出入库详情失败"));
}

QCoro::Task<Json> TodoApi::getInvoiceDetail(QString id) const
{
    return businessDataMap(std::move(id), QStringLiteral("/av/finance/invoice/"),
                           QStringLiteral("/erp/finance/invoice/"), "invoiceApplyId",
                           QStringLiteral("获取发票详情失败"));
}

QCoro::Task<Json> TodoApi::getMaterialApplicationDetail(QString id) const
{
    return businessDataMap(std::move(id), QStringLiteral("/av/production/material-issue/"),
                           QStringLiteral("/erp/production/material-issue/"), "issueId",
                           QStringLiteral("获取物料申请详情失败"));
}

QCoro::Task<Json> TodoApi::getProjectDetail(QString id) const
{
    // With id 42 this asks for "/av/project/42" in the AV domain and "/erp/project/42" otherwise,
    // including when no domain is set.
    return businessDataMap(std::move(id), QStringLiteral("/av/project/"), QStringLiteral("/erp/project/"),
                           "projectId", QStringLiteral("获取项目详情失败"));
}

QCoro::Task<Json> TodoApi::getProductionReport(QString id) const
{
    const Json body = co_await businessDetailRaw(std::move(id), QStringLiteral("/av/production/report/"),
                                                 QStringLiteral("/erp/production/report/"), "reportId");
    checkRaw(body, QStringLiteral("获取报工详情失败"));
    // A report without a data object raises a FormatError, where businessDataMap would hand back
    // an empty object.
    co_return dataObject(body);
}

QCoro::Task<Json> TodoApi::getProjectCostEntryDetail(QString id) const
{
    return businessDataMap(std::move(id), QStringLiteral("/av/project/cost-entry/"),
                           QStringLiteral("/erp/project/cost-entry/"), "costEntryId",
                           QStringLiteral("获取成本录入详情失败"));
}

// The identity member has the same name as in getAdminPaymentDetail, but the routes differ, so the
// caller has to know which kind of payment an id belongs to.
QCoro::Task<Json> TodoApi::getProjectPaymentDetail(QString id) const
{
    return businessDataMap(std::move(id), QStringLiteral("/av/project/payment/"),
                           QStringLiteral("/erp/project/payment/"), "paymentId",
                           QStringLiteral("获取项目付款详情失败"));
}

QCoro::Task<Json> TodoApi::getProjectSettlementDetail(QString id) const
{
    return businessDataMap(std::move(id), QStringLiteral("/av/project/settlement/"),
                           QStringLiteral("/erp/project/settlement/"), "settlementId",
                           QStringLiteral("获取项目结算详情失败"));
}

QCoro::Task<Json> TodoApi::getReceivableReceiptMarkDetail(QString id) const
{
    // There is no AV route for this detail, so the call ends before a request. That is why the AV
    // prefix below can be empty: it is never used.
    if (m_domain == ManagementBusinessDomain::av) {
        throw ApiException(QStringLiteral("AV 标记回款详情待后端确认"));
    }
    const Json body = co_await businessDetailRaw(
        std::move(id), QString(), QStringLiteral("/erp/finance/query/receivable/receipt-mark/"), "markId");
    checkRaw(body, QStringLiteral("获取标记回款详情失败"));
    const Json &data = JsonFields::member(body, "data");
    // Missing data and data of the wrong kind are told apart, each with its own message, and
    // neither becomes an empty object as in businessDataMap.
    if (data.is_null()) {
        throw ApiException(QStringLiteral("标记回款详情为空"));
    }
    if (!data.is_object()) {
        throw ApiException(QStringLiteral("标记回款详情数据格式错误"));
    }
    // data refers into body, which dies with the coroutine, so the caller gets a copy.
    co_return data;
}

// For id 7 the AV domain asks "/av/reimbursement/7" and insists on a reimbursementId of 7. The
// factory route makes no such comparison and gives an empty object when data is missing.
QCoro::Task<Json> TodoApi::getReimbursementDetail(QString id) const
{
    return businessDataMap(std::move(id), QStringLiteral("/av/reimbursement/"),
                           QStringLiteral("/erp/reimbursement/"), "reimbursementId",
                           QStringLiteral("获取报销详情失败"));
}
