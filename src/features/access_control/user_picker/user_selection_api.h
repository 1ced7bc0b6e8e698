#pragma once

#include "core/net/http_types.h"
#include "features/access_control/user_picker/selectable_user.h"

#include <QCoro/QCoroTask>

#include <functional>

// The user picker's routes: one page of users and the department tree.
class UserSelectionApi final
{
public:
    // A GET of a path with query parameters answering the body as a JSON object.
    using RawGet = std::function<QCoro::Task<Json>(QString path, QueryParameters query)>;

    // Without a function: the management client's raw get, with no bound scope.
    explicit UserSelectionApi(RawGet get = {});

    QCoro::Task<UserSelectionPage> loadUsers(QString departmentId, int page, int pageSize, QString phone,
                                             QString userName) const;
    QCoro::Task<QList<UserSelectionDepartment>> loadDepartments() const;

private:
    RawGet m_get;
};

// Passes the picker's loads through to its API.
class UserSelectionRepository final
{
public:
    explicit UserSelectionRepository(UserSelectionApi api = UserSelectionApi());

    QCoro::Task<UserSelectionPage> loadUsers(QString departmentId, int page, int pageSize, QString phone,
                                             QString userName) const;
    QCoro::Task<QList<UserSelectionDepartment>> loadDepartments() const;

private:
    UserSelectionApi m_api;
};
