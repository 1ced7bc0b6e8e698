/*
 * Fetches pages of users and the department tree and turns the responses into typed values. Each
 * response first passes the envelope check, then a check of its shape, and only then are its
 * entries parsed. A malformed user row or top-level department fails the whole load with an
 * ApiException, so callers do not get a partial list. The repository forwards its calls to the API
 * object it holds.
 */
#include "features/user_picker/user_selection_api.h"

#include "core/errors.h"

#include <QtCore/QSet>

namespace {

// Parses the value's text form, so a number sent as a string can be read too. Null and text that
// is not a whole 64-bit number, such as "12.5", give none.
std::optional<qint64> integerOf(const Json &value)
{
    if (value.is_null()) {
        return std::nullopt;
    }
    bool ok = false;
    const qint64 number = JsonText::textOf(value).toLongLong(&ok);
    return ok ? std::optional<qint64>(number) : std::nullopt;
}

// Returns quietly for code 0 or 200 and throws for anything else, including a code that is absent
// or unreadable; in that case the exception carries no code.
void checkEnvelope(const Json &body, const QString &fallback)
{
    const std::optional<qint64> code = body.contains("code") ? integerOf(body.at("code")) : std::nullopt;
    if (code && (*code == 0 || *code == 200)) {
        return;
    }
    // The server's message replaces the fallback whenever it is present and not null, even if it
    // is empty.
    const bool hasMessage = body.contains("msg") && !body.at("msg").is_null();
    throw ApiException(hasMessage ? JsonText::textOf(body.at("msg")) : fallback, std::nullopt,
                       code ? std::optional<int>(int(*code)) : std::nullopt);
}

} // namespace

UserSelectionApi::UserSelectionApi(ApiOperations operations)
    : m_operations(std::move(operations))
{}

// The strings are taken by value so that the coroutine owns them while it is suspended.
QCoro::Task<UserSelectionPage> UserSelectionApi::loadUsers(QString departmentId, int page, int pageSize,
                                                           QString phone, QString userName) const
{
    // Filters are sent even when empty; the set of parameters is the same for each request.
    QueryParameters query;
    query.append({QStringLiteral("pageNum"), QString::number(page)});
    query.append({QStringLiteral("pageSize"), QString::number(pageSize)});
    query.append({QStringLiteral("userName"), userName});
    query.append({QStringLiteral("phonenumber"), phone});
    query.append({QStringLiteral("deptId"), departmentId});
    const Json body =
        co_await m_operations.rawGet(QStringLiteral("/system/selector/user/list"), std::move(query));
    checkEnvelope(body, QStringLiteral("用户加载失败"));
    // The page is accepted either inside "data" or at the top level of the body. The reference
    // points into body, which must stay alive until the rows are read.
    const Json &pageObject = body.contains("data") && body.at("data").is_object() ? body.at("data") : body;
    const std::optional<qint64> total =
        pageObject.contains("total") ? integerOf(pageObject.at("total")) : std::nullopt;
    // A missing, unreadable or negative total is refused like missing rows, since paging depends
    // on it. Zero is valid.
    if (!pageObject.contains("rows") || !pageObject.at("rows").is_array() || !total || *total < 0) {
        throw ApiException(QStringLiteral("用户分页数据格式异常，请重试"));
    }
    UserSelectionPage result;
    result.total = *total;
    QSet<QString> seen;
    for (const Json &row : pageObject.at("rows")) {
        if (!row.is_object()) {
            throw ApiException(QStringLiteral("用户数据格式异常，请重试"));
        }
        SelectableUser user = SelectableUser::fromJson(row);
        const QString id = user.userId.trimmed();
        // One row with no usable id or name, or with an id already seen on this page, rejects the
        // page. Ids are compared untrimmed, and repeats across different pages are not detected
        // here.
        if (id.isEmpty() || user.displayName().trimmed().isEmpty() || seen.contains(user.userId)) {
            throw ApiException(QStringLiteral("用户身份数据异常，请重试"));
        }
        seen.insert(user.userId);
        result.users.append(std::move(user));
    }
    co_return result;
}

QCoro::Task<QList<UserSelectionDepartment>> UserSelectionApi::loadDepartments() const
{
    const Json body = co_await m_operations.rawGet(QStringLiteral("/system/selector/dept/tree"), {});
    checkEnvelope(body, QStringLiteral("部门加载失败"));
    if (!body.contains("data") || !body.at("data").is_array()) {
        throw ApiException(QStringLiteral("部门数据格式异常，请重试"));
    }
    QList<UserSelectionDepartment> departments;
    // Top-level entries must be objects, which is stricter than for nested children:
    // UserSelectionDepartment::fromJson skips those that are not.
    for (const Json &entry : body.at("data")) {
        if (!entry.is_object()) {
            throw ApiException(QStringLiteral("部门数据格式异常，请重试"));
        }
        departments.append(UserSelectionDepartment::fromJson(entry));
    }
    co_return departments;
}

UserSelectionRepository::UserSelectionRepository(UserSelectionApi api)
    : m_api(std::move(api))
{}

QCoro::Task<UserSelectionPage> UserSelectionRepository::loadUsers(QString departmentId, int page,
                                                                  int pageSize, QString phone,
                                                                  QString userName) const
{
    // Returns the API's task directly, so errors reach the caller unchanged when it awaits.
    return m_api.loadUsers(std::move(departmentId), page, pageSize, std::move(phone), std::move(userName));
}

QCoro::Task<QList<UserSelectionDepartment>> UserSelectionRepository::loadDepartments() const
{
    return m_api.loadDepartments();
}
