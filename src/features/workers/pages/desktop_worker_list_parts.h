#pragma once

#include "core/list/desktop_query_list.h"
#include "kit/list_page/desktop_list_page_definition.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QStringList>

class DesktopModalRoute;
class QWidget;

#include <functional>
#include <initializer_list>
#include <optional>

// What the worker console's lists and dialogs share, so each workspace states only its own columns,
// filters and texts.

// A column of a worker list: not sortable, aligned as given.
DesktopListColumnSpec workerListColumn(const QString &key, const QString &title, qreal width,
                                       Qt::Alignment align = Qt::AlignCenter);
// The entry status column: the cell's label as a tag in the tone of the row's status code.
DesktopListColumnSpec workerStatusColumn(const QString &key, const QString &title,
                                         std::function<std::optional<QString>(const QString &rowId)> codeOf);

// A text filter of a worker list, its hint "请输入" and the label.
DesktopListFilterSpec::Text workerTextFilter(const QString &key, const QString &label,
                                             const QString &objectName);

// The member ids of rows (profiles or entry applications) in page order, and the status of one of them.
template <typename Row>
QStringList workerMemberIds(const QList<Row> &rows)
{
    QStringList ids;
    for (const Row &row : rows) {
        ids.append(row.memberId);
    }
    return ids;
}
template <typename Row>
std::optional<Row> workerMemberOn(const QList<Row> &rows, const QString &memberId)
{
    for (const Row &row : rows) {
        if (row.memberId == memberId) {
            return row;
        }
    }
    return std::nullopt;
}
template <typename Row>
std::optional<QString> workerMemberStatus(const QList<Row> &rows, const QString &memberId)
{
    const std::optional<Row> row = workerMemberOn(rows, memberId);
    return row ? std::optional<QString>(row->auditStatus) : std::nullopt;
}

// A project scope chosen in a worker dialog: "all" also empties the chosen projects.
void chooseWorkerScope(QString &scope, QStringList &projectIds, const QString &chosen);

// The source of a worker list over a controller of the console: the rows' ids, page and page size,
// the state (a failure without a message reads `failure`, a write in progress holds the page) and a
// refresh as the list's load. The caller adds its filters and its `loadQuery`.
template <typename Controller>
DesktopQueryList::Source workerListSource(Controller *controller, std::function<QStringList()> rowIds,
                                          std::function<bool()> changing, QString failure)
{
    QPointer<Controller> guarded(controller);
    DesktopQueryList::Source source;
    source.controller = controller;
    source.rowIds = std::move(rowIds);
    source.pageNum = [guarded] { return guarded ? guarded->page() : 1; };
    source.pageSize = [guarded] { return guarded ? guarded->pageSize() : 10; };
    source.state = [guarded, changing = std::move(changing), failure = std::move(failure)] {
        DesktopQueryList::State state;
        if (guarded) {
            state.total = guarded->total();
            state.loading = guarded->isLoading();
            if (guarded->hasError()) {
                const QString message = guarded->errorMessage().value_or(QString());
                state.error = message.isEmpty() ? failure : message;
            }
            state.changing = changing && changing();
        }
        return state;
    };
    source.load = [guarded]() -> QCoro::Task<void> {
        if (!guarded) {
            co_return;
        }
        co_await guarded->refresh();
    };
    return source;
}

// Runs `changed` on every change of the sources while `receiver` lives.
void followWorkerChanges(QObject *receiver, std::initializer_list<ChangeNotifier *> sources,
                         std::function<void()> changed);

// The dialogs a workspace opened, closed with it: they stand in the window's overlay, not in the page.
class DesktopWorkerOpenDialogs final
{
public:
    ~DesktopWorkerOpenDialogs();
    void track(DesktopModalRoute *route);
    QList<DesktopModalRoute *> open() const;
    // Shows what `make` builds as a modal dialog over `context` (the workspace that owns this) and
    // tracks it.
    void show(QWidget *context, std::function<QWidget *(DesktopModalRoute *route)> make);

private:
    QList<QPointer<DesktopModalRoute>> m_routes;
};

// The ids in their first order, each once.
QStringList distinctWorkerIds(const QStringList &ids);
