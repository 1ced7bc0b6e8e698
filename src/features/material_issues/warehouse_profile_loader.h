#pragma once

#include "core/change_notifier.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtCore/QString>

class ApiClient;
class UserController;

// Where the material issue forms take the applicant from: the signed-in user's profile, loaded on
// request. It notifies whenever the profile or its load changes; a failed load keeps what it had and
// never throws.
class WarehouseProfileLoader : public ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WarehouseProfileLoader)

public:
    explicit WarehouseProfileLoader(QObject *parent = nullptr);
    ~WarehouseProfileLoader() override;

    virtual QCoro::Task<void> loadUserProfile() = 0;
    // Empty while no profile is loaded.
    virtual QString applicantName() const = 0;
    // Empty while no profile is loaded or the user has no department.
    virtual QString departmentName() const = 0;
};

// The factory forms' applicant: the profile of a UserController, its nickname as the name.
class UserWarehouseProfileLoader final : public WarehouseProfileLoader
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UserWarehouseProfileLoader)

public:
    // Over `user`, which stays its owner's; without one over a UserController of its own, on `client`
    // (the management realm's when null), disposed with the loader.
    explicit UserWarehouseProfileLoader(UserController *user = nullptr, ApiClient *client = nullptr,
                                        QObject *parent = nullptr);
    ~UserWarehouseProfileLoader() override;

    QCoro::Task<void> loadUserProfile() override;
    QString applicantName() const override;
    QString departmentName() const override;

    void dispose() override;

private:
    QPointer<UserController> m_user;
    bool m_ownsUser = false;
};
