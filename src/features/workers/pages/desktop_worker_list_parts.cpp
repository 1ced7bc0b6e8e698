/*
 * Gives worker lists and dialogs their common behaviour: filters, status cells, change
 * subscriptions, dialog tracking and small rules for id lists. Most of it is stateless. The dialog
 * tracker is the exception: it keeps guarded pointers to the routes it showed and closes those
 * still open when it is destroyed.
 */
#include "features/workers/pages/desktop_worker_list_parts.h"

#include "core/async/ignoring_failure.h"
#include "features/workers/pages/desktop_worker_status_labels.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/dialogs/desktop_modal_stack.h"
#include "kit/table/desktop_tag_cell.h"

DesktopListFilterSpec::Text workerTextFilter(const QString &key, const QString &label,
                                             const QString &objectName)
{
    DesktopListFilterSpec::Text text;
    text.key = key;
    text.label = label;
    text.objectName = objectName;
    text.hint = QStringLiteral("请输入") + label;
    return text;
}

DesktopTableColumn::CellBuilder
workerStatusCell(std::function<std::optional<QString>(const QString &rowId)> codeOf)
{
    // The code is looked up each time a cell is built, so the tone follows the row's current
    // status. Without a look-up function the tone is the one for no code.
    return [codeOf = std::move(codeOf)](const DesktopTableRowData &row,
                                        int cellIndex) -> std::optional<DesktopTableCell> {
        const DesktopTagTone tone = auditStatusTone(codeOf ? codeOf(row.id) : std::nullopt);
        return desktopTagCell([tone](const QString &) { return tone; })(row, cellIndex);
    };
}

void followWorkerChanges(QObject *receiver, std::initializer_list<ChangeNotifier *> sources,
                         std::function<void()> changed)
{
    // Null sources are skipped, so a caller may pass controllers it does not have. Each source
    // gets its own connection with a copy of `changed`.
    for (ChangeNotifier *source : sources) {
        if (source) {
            // The connection ends with the receiver.
            QObject::connect(source, &ChangeNotifier::changed, receiver, changed);
        }
    }
}

DesktopWorkerOpenDialogs::~DesktopWorkerOpenDialogs()
{
    // A route may have been closed or deleted by other means, hence both checks.
    for (const QPointer<DesktopModalRoute> &route : std::as_const(m_routes)) {
        if (route && route->isOpen()) {
            route->close();
        }
    }
}

void DesktopWorkerOpenDialogs::track(DesktopModalRoute *route)
{
    // Dead and closed routes are dropped at each new one, so the list does not grow with every
    // dialog ever shown.
    m_routes.removeIf([](const QPointer<DesktopModalRoute> &known) { return !known || !known->isOpen(); });
    m_routes.append(route);
}

void DesktopWorkerOpenDialogs::show(QWidget *context, std::function<QWidget *(DesktopModalRoute *route)> make)
{
    QPointer<QWidget> owner(context);
    // The stack builds the dialog before the call returns, while this tracker still stands.
    const DesktopModalStack::Builder builder = [this, owner,
                                                make = std::move(make)](DesktopModalRoute *route) {
        // `owner` stands in for the life of this tracker, which the builder reaches through a bare
        // `this`; once the context is gone, nothing is tracked.
        if (owner) {
            track(route);
        }
        return make(route);
    };
    ignoringFailure(showDesktopModalDialog<bool>(context, builder));
}

QList<DesktopModalRoute *> DesktopWorkerOpenDialogs::open() const
{
    QList<DesktopModalRoute *> open;
    for (const QPointer<DesktopModalRoute> &route : m_routes) {
        if (route && route->isOpen()) {
            open.append(route);
        }
    }
    return open;
}

void chooseWorkerScope(QString &scope, QStringList &projectIds, const QString &chosen)
{
    // Any scope other than "all" keeps the project ids already chosen.
    scope = chosen;
    if (chosen == QLatin1String("all")) {
        projectIds.clear();
    }
}

QStringList distinctWorkerIds(const QStringList &ids)
{
    QStringList distinct;
    for (const QString &id : ids) {
        // Keeps the first occurrence: b, a, b becomes b, a. Each id is searched for in the result
        // so far, which suits short lists.
        if (!distinct.contains(id)) {
            distinct.append(id);
        }
    }
    return distinct;
}
