#pragma once

#include "core/async/desktop_latest_load.h"
#include "core/change_notifier.h"
#include "features/user_picker/user_selection_api.h"

#include <memory>
#include <optional>

// The state of one showing of the user picker: the filters, the current page of users, the
// department tree and, in single mode, the chosen user.
class DesktopUserSelectionController final : public ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopUserSelectionController)

public:
    explicit DesktopUserSelectionController(std::shared_ptr<UserSelectionRepository> repository = nullptr,
                                            std::optional<SelectableUser> initialSelection = std::nullopt,
                                            QObject *parent = nullptr);
    ~DesktopUserSelectionController() override;

    const std::optional<SelectableUser> &initialSelection() const { return m_initialSelection; }
    const QList<SelectableUser> &users() const;
    const QList<UserSelectionDepartment> &departments() const;
    int page() const { return m_page; }
    int pageSize() const { return m_pageSize; }
    qint64 total() const { return m_total; }
    const QString &userNameKeyword() const { return m_userNameKeyword; }
    const QString &phoneKeyword() const { return m_phoneKeyword; }
    const QString &departmentId() const { return m_departmentId; }
    bool usersLoading() const { return m_users.isLoading(); }
    bool departmentsLoading() const { return m_departments.isLoading(); }
    const std::optional<QString> &usersError() const { return m_users.error(); }
    const std::optional<QString> &departmentsError() const { return m_departments.error(); }

    QCoro::Task<void> initialize();
    QCoro::Task<void> loadUsers();
    QCoro::Task<void> loadDepartments();
    QCoro::Task<void> changeDepartment(QString id);
    QCoro::Task<void> changePage(int page, int pageSize);
    QCoro::Task<void> search(QString userName, QString phone);
    QCoro::Task<void> reset();
    // A second click on the chosen user clears the choice.
    void select(const SelectableUser &user);

private:
    std::shared_ptr<UserSelectionRepository> m_repository;
    std::optional<SelectableUser> m_initialSelection;
    // A service failure reads as its message, any other as the load's own text.
    DesktopLatestLoad<UserSelectionPage> m_users;
    // A failed reload keeps the tree held before.
    DesktopLatestLoad<QList<UserSelectionDepartment>> m_departments;
    int m_page = 1;
    int m_pageSize = 10;
    qint64 m_total = 0;
    QString m_userNameKeyword;
    QString m_phoneKeyword;
    QString m_departmentId;
};
