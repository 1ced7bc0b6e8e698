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

std::optional<QString> directoryRangeValue(const DesktopSystemDirectoryController *controller,
                                           const QString &key)
{
    const QString value =
        controller ? SystemAccessFilterMap::valueOf(controller->query().filters(), key) : QString();
    return value.isEmpty() ? std::nullopt : std::optional<QString>(value);
}

} // namespace

DesktopQueryList::Source DesktopSystemDirectoryList::sourceOf(DesktopSystemDirectoryController *controller,
                                                              std::function<bool()> mayRead)
{
    QPointer<DesktopSystemDirectoryController> guarded(controller);
    const K kind = controller->kind();
    Source source;
    source.controller = controller;
    source.filterKeys = directoryListKeys(kind);
    source.rowIds = [guarded] {
        QStringList ids;
        for (const SystemDirectoryRecord &row : guarded->rows()) {
            ids.append(row.id());
        }
        return ids;
    };
    source.filterValue = [guarded](const QString &key) {
        return SystemAccessFilterMap::valueOf(guarded->query().filters(), key);
    };
    source.pageNum = [guarded] { return guarded->query().pageNum(); };
    source.pageSize = [guarded] { return guarded->query().size(); };
    source.state = [guarded] {
        return State{guarded->total(), guarded->isLoading(), guarded->error(), guarded->isBusy()};
    };
    source.load = [guarded, mayRead] {
        return mayRead() && guarded->isAvailable() ? guarded->load() : completedTask();
    };
    source.loadQuery = [guarded, mayRead, kind](StoredFilters filters, int page,
                                                int pageSize) -> QCoro::Task<void> {
        if (!mayRead() || !guarded->isAvailable()) {
            return completedTask();
        }
        const SystemAccessFilters &current = guarded->query().filters();
        SystemAccessFilters next;
        for (const QString &key : directoryListKeys(kind)) {
            // Dictionary data stay with their type.
            const bool kept = kind == K::dictionaryData && key == QLatin1String("dictType");
            next.append({key, kept ? guarded->dictionaryType()
                                   : filters.value(key, SystemAccessFilterMap::valueOf(current, key))});
        }
        if (kind == K::dictionaryTypes) {
            next.append(
                {directoryRangeBegin,
                 filters.value(rangeBeginKey, SystemAccessFilterMap::valueOf(current, directoryRangeBegin))});
            next.append({directoryRangeEnd, filters.value(rangeEndKey, SystemAccessFilterMap::valueOf(
                                                                           current, directoryRangeEnd))});
        }
        return guarded->apply(guarded->query().copyWith(page, pageSize, std::move(next)));
    };
    source.refusal = QStringLiteral("请重新选择当前记录");
    if (kind == K::dictionaryTypes) {
        source.rangeBegin = [guarded] { return directoryRangeValue(guarded, directoryRangeBegin); };
        source.rangeEnd = [guarded] { return directoryRangeValue(guarded, directoryRangeEnd); };
    }
    return source;
}

DesktopSystemDirectoryList::DesktopSystemDirectoryList(DesktopSystemDirectoryController *controller,
                                                       std::function<bool()> mayRead, QObject *parent)
    : DesktopQueryList(sourceOf(controller, mayRead), parent)
    , m_directory(controller)
    , m_kind(controller->kind())
    , m_mayRead(std::move(mayRead))
{}

DesktopSystemDirectoryList::~DesktopSystemDirectoryList() = default;

const SystemDirectoryRecord *DesktopSystemDirectoryList::recordOf(const QString &id) const
{
    return m_directory ? m_directory->rowWithId(id) : nullptr;
}

void DesktopSystemDirectoryList::loadDepartments()
{
    if (m_kind == K::posts && m_mayRead()) {
        runDepartments(this);
    }
}

QCoro::Task<void> DesktopSystemDirectoryList::runDepartments(QPointer<DesktopSystemDirectoryList> self)
{
    const quint64 stamp = self->m_departments.start(true);
    self->notifyListeners();
    const DesktopSystemDirectoryApi api = self->m_directory->repository().api();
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
    const DesktopSystemDirectoryApi api = self->m_directory->repository().api();
    std::function<QCoro::Task<Choices>()> fetch = [api] { return api.noticeChoices(); };
    const std::function<bool()> readable = [self] { return self->m_mayRead(); };
    if (co_await self->m_choices.await(self.data(), stamp, std::move(fetch), readable) && self) {
        self->notifyListeners();
    }
}

void DesktopSystemDirectoryList::forgetBeside()
{
    m_departments.clear();
    m_choices.clear();
}
