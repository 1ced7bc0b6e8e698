#pragma once

#include "core/net/api_operations.h"
#include "features/user_picker/selectable_user.h"

#include <QCoro/QCoroTask>

// The user picker's routes: one page of users and the department tree.
class UserSelectionApi final
{
public:
    // Uses the raw get; by default the management client's, with no bound scope.
    explicit UserSelectionApi(ApiOperations operations = ApiOperations::management());

    QCoro::Task<UserSelectionPage> loadUsers(QString departmentId, int page, int pageSize, QString phone,
                                             QString userName) const;
    QCoro::Task<QList<UserSelectionDepartment>> loadDepartments() const;

private:
    ApiOperations m_operations;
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
