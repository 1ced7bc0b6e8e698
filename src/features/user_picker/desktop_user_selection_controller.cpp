/*
 * Holds the picker's filters and page and turns each change of them into a fresh read of the
 * users. The filter methods set their fields first and hand over to loadUsers(), which copies them
 * into its request; the departments load on their own. Listeners are told when a load starts and
 * again when its result is accepted.
 */
#include "features/user_picker/desktop_user_selection_controller.h"

#include "core/errors.h"

#include <QtCore/QPointer>

namespace {

// A service failure as its message, any other as `otherwise`.
std::function<QString(const std::exception_ptr &)> describedAs(QString otherwise)
{
    return [otherwise](const std::exception_ptr &failure) {
        // An exception_ptr gives up its type only when rethrown, hence the throw and catch on the
        // spot.
        try {
            std::rethrow_exception(failure);
        } catch (const ApiException &error) {
            return error.message();
        } catch (...) {
            return otherwise;
        }
    };
}

} // namespace

// A null repository is replaced by a default one, so the loads use m_repository without checking
// it.
DesktopUserSelectionController::DesktopUserSelectionController(
    std::shared_ptr<UserSelectionRepository> repository, std::optional<SelectableUser> initialSelection,
    QObject *parent)
    : ChangeNotifier(parent)
    , m_repository(repository ? std::move(repository) : std::make_shared<UserSelectionRepository>())
    , m_initialSelection(std::move(initialSelection))
    , m_users(describedAs(QStringLiteral("用户加载失败，请重试")))
    , m_departments(describedAs(QStringLiteral("部门加载失败，请重试")))
{}

DesktopUserSelectionController::~DesktopUserSelectionController() = default;

const QList<SelectableUser> &DesktopUserSelectionController::users() const
{
    // The getter returns a reference, so the empty list has to outlive the call.
    static const QList<SelectableUser> none;
    return m_users.value() ? m_users.value()->users : none;
}

const QList<UserSelectionDepartment> &DesktopUserSelectionController::departments() const
{
    static const QList<UserSelectionDepartment> none;
    return m_departments.value() ? *m_departments.value() : none;
}

QCoro::Task<void> DesktopUserSelectionController::initialize()
{
    // Both loads are started before either is awaited, so the departments do not wait for the
    // users.
    QCoro::Task<void> users = loadUsers();
    QCoro::Task<void> departments = loadDepartments();
    co_await std::move(users);
    co_await std::move(departments);
}

QCoro::Task<void> DesktopUserSelectionController::loadUsers()
{
    const quint64 stamp = m_users.start();
    notifyListeners();
    const std::shared_ptr<UserSelectionRepository> repository = m_repository;
    // The request takes copies of the filters and its own share of the repository, so a filter
    // changed during the wait does not alter a read under way.
    QCoro::Task<bool> read = m_users.await(
        this, stamp,
        [repository, department = m_departmentId, page = m_page, size = m_pageSize, phone = m_phoneKeyword,
         name = m_userNameKeyword] { return repository->loadUsers(department, page, size, phone, name); });
    // A read that answers false ends here, with the total untouched and no second notification.
    if (!co_await std::move(read)) {
        co_return;
    }
    if (m_users.value()) {
        m_total = m_users.value()->total;
    }
    notifyListeners();
}

QCoro::Task<void> DesktopUserSelectionController::loadDepartments()
{
    const quint64 stamp = m_departments.start(true);
    notifyListeners();
    const std::shared_ptr<UserSelectionRepository> repository = m_repository;
    QCoro::Task<bool> read =
        m_departments.await(this, stamp, [repository] { return repository->loadDepartments(); });
    if (co_await std::move(read)) {
        notifyListeners();
    }
}

QCoro::Task<void> DesktopUserSelectionController::changeDepartment(QString id)
{
    m_departmentId = std::move(id);
    // The old page number counted through another list: page 7 of all users may not exist within
    // one department.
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
    m_departmentId.clear();
    m_phoneKeyword.clear();
    m_userNameKeyword.clear();
    m_page = 1;
    return loadUsers();
}

void DesktopUserSelectionController::select(const SelectableUser &user)
{
    // Nothing can be chosen from a list that is loading or has failed; such a click is dropped
    // without a notification.
    if (m_users.isLoading() || m_users.error() || !user.hasIdentity()) {
        return;
    }
    if (m_initialSelection && m_initialSelection->userId == user.userId) {
        m_initialSelection.reset();
    } else {
        m_initialSelection = user;
    }
    notifyListeners();
}
