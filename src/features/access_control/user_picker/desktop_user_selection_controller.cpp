/*
 * Holds the state of a user picker: the filters, one page of users, the departments and the chosen
 * user. Changing the department, page or keywords only alters the query and then runs loadUsers()
 * again. Each load takes a number from its counter and writes its answer only if no later load has
 * started. Users and departments have separate counters, loading flags and errors, so either can
 * fail or reload without touching the other.
 */
#include "features/access_control/user_picker/desktop_user_selection_controller.h"

#include "core/errors.h"

#include <QtCore/QPointer>

// A null repository is replaced by a default one, so the loads can use m_repository without a
// check.
DesktopUserSelectionController::DesktopUserSelectionController(
    std::shared_ptr<UserSelectionRepository> repository, std::optional<SelectableUser> initialSelection,
    QObject *parent)
    : ChangeNotifier(parent)
    , m_repository(repository ? std::move(repository) : std::make_shared<UserSelectionRepository>())
    , m_initialSelection(std::move(initialSelection))
{}

DesktopUserSelectionController::~DesktopUserSelectionController() = default;

QCoro::Task<void> DesktopUserSelectionController::initialize()
{
    // A QCoro task starts running when it is called, so both requests are under way before the
    // first await; awaiting each call directly would run them one after the other.
    QCoro::Task<void> users = loadUsers();
    QCoro::Task<void> departments = loadDepartments();
    co_await std::move(users);
    co_await std::move(departments);
}

QCoro::Task<void> DesktopUserSelectionController::loadUsers()
{
    QPointer<DesktopUserSelectionController> self(this);
    // If page 2 is requested with stamp 1 and page 3 with stamp 2, a late answer for page 2 finds
    // the counter at 2 and is dropped.
    const int stamp = ++m_usersCounter;
    m_usersLoading = true;
    m_usersError.reset();
    m_users.clear();
    notifyListeners();
    // The local copy keeps the repository alive across the await even if the controller is
    // destroyed meanwhile.
    const std::shared_ptr<UserSelectionRepository> repository = m_repository;
    try {
        UserSelectionPage page = co_await repository->loadUsers(m_departmentId, m_page, m_pageSize,
                                                                m_phoneKeyword, m_userNameKeyword);
        // self is tested first because the other two conditions read members. An overtaken load
        // leaves the loading flag alone, since it now belongs to the newer load.
        if (!self || isDisposed() || stamp != m_usersCounter) {
            co_return;
        }
        m_users = std::move(page.users);
        m_total = page.total;
    } catch (const ApiException &error) {
        if (!self || isDisposed() || stamp != m_usersCounter) {
            co_return;
        }
        m_usersError = error.message();
    } catch (...) {
        if (!self || isDisposed() || stamp != m_usersCounter) {
            co_return;
        }
        m_usersError = QStringLiteral("用户加载失败，请重试");
    }
    m_usersLoading = false;
    notifyListeners();
}

QCoro::Task<void> DesktopUserSelectionController::loadDepartments()
{
    QPointer<DesktopUserSelectionController> self(this);
    const int stamp = ++m_departmentsCounter;
    m_departmentsLoading = true;
    m_departmentsError.reset();
    notifyListeners();
    const std::shared_ptr<UserSelectionRepository> repository = m_repository;
    try {
        QList<UserSelectionDepartment> departments = co_await repository->loadDepartments();
        if (!self || isDisposed() || stamp != m_departmentsCounter) {
            co_return;
        }
        m_departments = std::move(departments);
    } catch (const ApiException &error) {
        if (!self || isDisposed() || stamp != m_departmentsCounter) {
            co_return;
        }
        m_departmentsError = error.message();
    } catch (...) {
        if (!self || isDisposed() || stamp != m_departmentsCounter) {
            co_return;
        }
        m_departmentsError = QStringLiteral("部门加载失败，请重试");
    }
    m_departmentsLoading = false;
    notifyListeners();
}

QCoro::Task<void> DesktopUserSelectionController::changeDepartment(QString id)
{
    m_departmentId = std::move(id);
    // The current page number belongs to the old filter, whose result may have had more pages, so
    // a new filter starts at page 1.
    m_page = 1;
    return loadUsers();
}

QCoro::Task<void> DesktopUserSelectionController::changePage(int page, int pageSize)
{
    m_page = page;
    m_pageSize = pageSize;
    return loadUsers();
}

QCoro::Task<void> DesktopUserSelectionController::search(QString userName, QString phone)
{
    m_userNameKeyword = userName.trimmed();
    m_phoneKeyword = phone.trimmed();
    m_page = 1;
    return loadUsers();
}

QCoro::Task<void> DesktopUserSelectionController::reset()
{
    // The page size and the chosen user survive a reset.
    m_departmentId.clear();
    m_phoneKeyword.clear();
    m_userNameKeyword.clear();
    m_page = 1;
    return loadUsers();
}

// m_initialSelection also holds the current choice. Selecting the user with the same userId again
// clears it, and another user replaces it. Nothing can be chosen while users load or after their
// load failed.
void DesktopUserSelectionController::select(const SelectableUser &user)
{
    if (m_usersLoading || m_usersError || !user.hasIdentity()) {
        return;
    }
    if (m_initialSelection && m_initialSelection->userId == user.userId) {
        m_initialSelection.reset();
    } else {
        m_initialSelection = user;
    }
    notifyListeners();
}
