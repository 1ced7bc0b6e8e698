/*
 * Translates one kind's filter table and controller into the keys and callbacks the shared list
 * base works with. The constructor passes the base the result of keysOf and a hook that runs
 * amend, which puts the controller's form state into the source as its detail. Rows selected by id
 * are turned back into record pointers before they reach the controller.
 */
#include "features/system_config/tools/desktop_system_tools_list.h"

#include "features/system_config/tools/system_tools_kind_table.h"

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

SystemAdminList<DesktopSystemToolsController>::Keys
DesktopSystemToolsList::keysOf(DesktopSystemToolsController *controller)
{
    QPointer<DesktopSystemToolsController> guarded(controller);
    Keys keys;
    keys.filters = listKeys(controller->kind());
    // The range travels apart from the filters and stays unset for a kind without date keys.
    if (const std::optional<SystemToolsKindTable::DateKeys> dates =
            SystemToolsKindTable::dateKeys(controller->kind())) {
        keys.range = std::pair(dates->begin, dates->end);
    }
    keys.refusal = DesktopSystemToolsController::reselectText;
    // An id with no row on the page becomes a null entry instead of being dropped: ids 7 and 9
    // with only 7 loaded give the record of 7 and a null. Skipping it would hide from remove that
    // the selection no longer matches the page.
    keys.removes = [guarded](const QStringList &ids) {
        QList<SystemToolsRecordPtr> records;
        for (const QString &id : ids) {
            const SystemToolsRecordPtr *row = guarded->rowWithId(id);
            records.append(row ? *row : nullptr);
        }
        return guarded->remove(records);
    };
    return keys;
}

void DesktopSystemToolsList::amend(Source &source, QPointer<DesktopSystemToolsController> controller,
                                   std::function<void(const QString &id)> showDetail)
{
    source.state = [controller] {
        State state{controller->total(), controller->isLoading(), controller->error(), controller->isBusy()};
        state.detailLoading = controller->isFormLoading();
        state.detailError = controller->formError();
        return state;
    };
    // Three answers: no value while no detail is ready to show (closed, loading or failed), an
    // empty string for an open form without a record, otherwise the record's id.
    source.detailId = [controller]() -> std::optional<QString> {
        if (!controller->isFormOpen() || controller->isFormLoading() || controller->formError()) {
            return std::nullopt;
        }
        return controller->form() ? controller->form()->id() : QString();
    };
    source.showDetail = std::move(showDetail);
}

// The controller must not be null: its kind is read here and in keysOf, which runs before m_kind
// is set and therefore asks the controller.
DesktopSystemToolsList::DesktopSystemToolsList(DesktopSystemToolsController *controller,
                                               std::function<bool()> mayRead,
                                               std::function<void(const QString &id)> showDetail,
                                               QObject *parent)
    : SystemAdminList(
          controller, std::move(mayRead), keysOf(controller),
          [controller, showDetail](Source &source) { amend(source, controller, showDetail); }, parent)
    , m_kind(controller->kind())
{}

DesktopSystemToolsList::~DesktopSystemToolsList() = default;

SystemToolsRecordPtr DesktopSystemToolsList::recordOf(const QString &id) const
{
    const SystemToolsRecordPtr *row = rowOf(id);
    return row ? *row : nullptr;
}
