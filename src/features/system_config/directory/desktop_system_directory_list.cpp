/*
 * Fits one kind's controller to the shared administration list and runs two loads beside it, the
 * post departments and the notice choices. Both loads take the same path: start yields a stamp,
 * listeners are told, await fetches under that stamp, and listeners are told again only if await
 * reports true and the list still exists. The read right is asked before a load starts and is also
 * passed to await as a callback.
 */
#include "features/system_config/directory/desktop_system_directory_list.h"

#include "core/async/completed_task.h"
#include "features/system_config/directory/system_directory_kind_table.h"

namespace {

using K = SystemDirectoryKind;

const QString directoryRangeBegin = QStringLiteral("params[beginTime]");
const QString directoryRangeEnd = QStringLiteral("params[endTime]");

// The kind's filters the page sets by name (the range ends travel as the list's range).
QStringList directoryListKeys(K kind)
{
    QStringList keys = SystemDirectoryKindTable::filterKeys(kind);
    keys.removeAll(directoryRangeBegin);
    keys.removeAll(directoryRangeEnd);
    return keys;
}

} // namespace

// Static because the constructor calls it for a base class argument, when no member of the list
// exists yet.
SystemAdminList<DesktopSystemDirectoryController>::Keys
DesktopSystemDirectoryList::keysOf(DesktopSystemDirectoryController *controller)
{
    QPointer<DesktopSystemDirectoryController> guarded(controller);
    const K kind = controller->kind();
    Keys keys;
    keys.filters = directoryListKeys(kind);
    if (kind == K::dictionaryTypes) {
        keys.range = std::pair(directoryRangeBegin, directoryRangeEnd);
    }
    // Dictionary data stay with their type.
    if (kind == K::dictionaryData) {
        // The type is asked for at each call, so the pin follows a later selection. With no type
        // chosen it still answers for "dictType", with an empty string inside the optional; other
        // keys get nullopt and stay free.
        keys.pinned = [guarded](const QString &key) {
            return key == QLatin1String("dictType") ? std::optional<QString>(guarded->dictionaryType())
                                                    : std::nullopt;
        };
    }
    keys.refusal = QStringLiteral("请重新选择当前记录");
    keys.removes = [guarded](QStringList ids) { return guarded->remove(std::move(ids)); };
    return keys;
}

// The base receives a copy of mayRead and is initialised first, so moving the parameter into
// m_mayRead afterwards is harmless to it.
DesktopSystemDirectoryList::DesktopSystemDirectoryList(DesktopSystemDirectoryController *controller,
                                                       std::function<bool()> mayRead, QObject *parent)
    : SystemAdminList(controller, mayRead, keysOf(controller), {}, parent)
    , m_kind(controller->kind())
    , m_mayRead(std::move(mayRead))
{}

DesktopSystemDirectoryList::~DesktopSystemDirectoryList() = default;

void DesktopSystemDirectoryList::loadDepartments()
{
    if (m_kind == K::posts && m_mayRead()) {
        runDepartments(this);
    }
}

// Static with a guarded pointer because the coroutine can outlive the list; after the wait, self
// is null if the list was destroyed.
QCoro::Task<void> DesktopSystemDirectoryList::runDepartments(QPointer<DesktopSystemDirectoryList> self)
{
    const quint64 stamp = self->m_departments.start(true);
    self->notifyListeners();
    // The fetch closure holds its own API copy and needs neither the list nor its controller.
    const DesktopSystemDirectoryApi api = self->controller()->repository().api();
    std::function<QCoro::Task<QList<SystemTreeNode>>()> fetch = [api] { return api.departments(K::posts); };
    const std::function<bool()> readable = [self] { return self->m_mayRead(); };
    if (co_await self->m_departments.await(self.data(), stamp, std::move(fetch), readable) && self) {
        self->notifyListeners();
    }
}

void DesktopSystemDirectoryList::loadChoices()
{
    if (m_kind == K::notices && m_mayRead()) {
        runChoices(this);
    }
}

QCoro::Task<void> DesktopSystemDirectoryList::runChoices(QPointer<DesktopSystemDirectoryList> self)
{
    const quint64 stamp = self->m_choices.start(true);
    self->notifyListeners();
    const DesktopSystemDirectoryApi api = self->controller()->repository().api();
    std::function<QCoro::Task<Choices>()> fetch = [api] { return api.noticeChoices(); };
    const std::function<bool()> readable = [self] { return self->m_mayRead(); };
    // The result of await is taken first and self tested second, since the list may vanish during
    // the wait.
    if (co_await self->m_choices.await(self.data(), stamp, std::move(fetch), readable) && self) {
        self->notifyListeners();
    }
}

// Listeners are not told here, unlike at the start and end of a load.
void DesktopSystemDirectoryList::forgetBeside()
{
    m_departments.clear();
    m_choices.clear();
}
