#include "features/system_config/tools/desktop_system_tools_list.h"

#include "core/async/completed_task.h"
#include "features/system_config/tools/system_tools_kind_table.h"

namespace {

std::optional<QString> toolsRangeValue(const DesktopSystemToolsController *controller, const QString &key)
{
    const QString value = controller && !key.isEmpty()
                              ? SystemAccessFilterMap::valueOf(controller->query().filters(), key)
                              : QString();
    return value.isEmpty() ? std::nullopt : std::optional<QString>(value);
}

} // namespace

QStringList DesktopSystemToolsList::listKeys(SystemToolsKind kind)
{
    QStringList keys;
    for (const auto &entry : SystemToolsKindTable::textFilters(kind)) {
        keys.append(entry.first);
    }
    for (const auto &entry : SystemToolsKindTable::selectFilters(kind)) {
        keys.append(entry.first);
    }
    if (!SystemToolsKindTable::sortFields(kind).isEmpty()) {
        keys << SystemToolsKindTable::orderByColumn << SystemToolsKindTable::isAsc;
    }
    return keys;
}

DesktopQueryList::Source DesktopSystemToolsList::sourceOf(DesktopSystemToolsController *controller,
                                                          std::function<bool()> mayRead,
                                                          std::function<void(const QString &id)> showDetail)
{
    QPointer<DesktopSystemToolsController> guarded(controller);
    const SystemToolsKind kind = controller->kind();
    const std::optional<SystemToolsKindTable::DateKeys> dates = SystemToolsKindTable::dateKeys(kind);
    Source source;
    source.controller = controller;
    source.filterKeys = listKeys(kind);
    source.rowIds = [guarded] {
        QStringList ids;
        for (const SystemToolsRecordPtr &row : guarded->records()) {
            ids.append(row->id());
        }
        return ids;
    };
    source.filterValue = [guarded](const QString &key) {
        return SystemAccessFilterMap::valueOf(guarded->query().filters(), key);
    };
    source.pageNum = [guarded] { return guarded->query().pageNum(); };
    source.pageSize = [guarded] { return guarded->query().size(); };
    source.state = [guarded] {
        State state{guarded->total(), guarded->isLoading(), guarded->error(), guarded->isBusy()};
        state.detailLoading = guarded->isFormLoading();
        state.detailError = guarded->formError();
        return state;
    };
    source.load = [guarded, mayRead] { return mayRead() ? guarded->load() : completedTask(); };
    source.loadQuery = [guarded, mayRead, kind, dates](StoredFilters filters, int page,
                                                       int pageSize) -> QCoro::Task<void> {
        if (!mayRead()) {
            return completedTask();
        }
        const SystemAccessFilters &current = guarded->query().filters();
        SystemAccessFilters next;
        for (const QString &key : listKeys(kind)) {
            next.append({key, filters.value(key, SystemAccessFilterMap::valueOf(current, key))});
        }
        if (dates) {
            next.append({dates->begin, filters.value(rangeBeginKey,
                                                     SystemAccessFilterMap::valueOf(current, dates->begin))});
            next.append({dates->end,
                         filters.value(rangeEndKey, SystemAccessFilterMap::valueOf(current, dates->end))});
        }
        return guarded->apply(guarded->query().copyWith(page, pageSize, std::move(next)));
    };
    source.refusal = DesktopSystemToolsController::reselectText;
    if (dates) {
        source.rangeBegin = [guarded, key = dates->begin] { return toolsRangeValue(guarded, key); };
        source.rangeEnd = [guarded, key = dates->end] { return toolsRangeValue(guarded, key); };
    }
    source.detailId = [guarded]() -> std::optional<QString> {
        if (!guarded->isFormOpen() || guarded->isFormLoading() || guarded->formError()) {
            return std::nullopt;
        }
        return guarded->form() ? guarded->form()->id() : QString();
    };
    source.showDetail = std::move(showDetail);
    return source;
}

DesktopSystemToolsList::DesktopSystemToolsList(DesktopSystemToolsController *controller,
                                               std::function<bool()> mayRead,
                                               std::function<void(const QString &id)> showDetail,
                                               QObject *parent)
    : DesktopQueryList(sourceOf(controller, std::move(mayRead), std::move(showDetail)), parent)
    , m_tools(controller)
    , m_kind(controller->kind())
{}

DesktopSystemToolsList::~DesktopSystemToolsList() = default;

QList<SystemToolsRecordPtr> DesktopSystemToolsList::records() const
{
    return m_tools ? m_tools->records() : QList<SystemToolsRecordPtr>();
}

SystemToolsRecordPtr DesktopSystemToolsList::recordOf(const QString &id) const
{
    for (const SystemToolsRecordPtr &row : records()) {
        if (row->id() == id) {
            return row;
        }
    }
    return nullptr;
}

QList<SystemToolsRecordPtr> DesktopSystemToolsList::selectedRecords() const
{
    QList<SystemToolsRecordPtr> chosen;
    for (const SystemToolsRecordPtr &row : records()) {
        if (selectedIds().contains(row->id())) {
            chosen.append(row);
        }
    }
    return chosen;
}
