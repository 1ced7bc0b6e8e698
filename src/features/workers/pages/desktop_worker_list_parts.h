#pragma once

#include "core/list/desktop_query_list_of.h"
#include "kit/list/desktop_list_column_table.h"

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

// The entry status cell: the label as a tag in the tone of the row's status code.
DesktopTableColumn::CellBuilder
workerStatusCell(std::function<std::optional<QString>(const QString &rowId)> codeOf);
// A column of a worker list: not sortable, aligned as given.
template <typename Row>
DesktopListColumnOf<Row> workerListColumn(const QString &key, const QString &title, qreal width,
                                          typename DesktopListColumnOf<Row>::Cell cell,
                                          Qt::Alignment align = Qt::AlignCenter)
{
    return DesktopListColumnOf<Row>::text(key, title, width, std::move(cell)).unsorted().aligned(align);
}
// The entry status column of a worker list's rows: the cell's label as a tag in the tone of the row's
// status code.
template <typename Row>
DesktopListColumnOf<Row> workerStatusColumn(const QString &key, const QString &title,
                                            typename DesktopListColumnOf<Row>::Cell cell,
                                            std::function<std::optional<Row>(const QString &rowId)> rowOf)
{
    DesktopListColumnOf<Row> column = workerListColumn<Row>(key, title, 110, std::move(cell));
    column.spec.cellBuilder = workerStatusCell([rowOf = std::move(rowOf)](const QString &id) {
        const std::optional<Row> row = rowOf(id);
        return row ? std::optional<QString>(row->auditStatus) : std::nullopt;
    });
    return column;
}

// A text filter of a worker list, its hint "请输入" and the label.
DesktopListFilterSpec::Text workerTextFilter(const QString &key, const QString &label,
                                             const QString &objectName);

// A project scope chosen in a worker dialog: "all" also empties the chosen projects.
void chooseWorkerScope(QString &scope, QStringList &projectIds, const QString &chosen);

// The source of a worker list over a controller of the console: its page and page size, the state (a
// failure without a message reads `failure`, a write in progress holds the page) and a refresh as the
// list's load. The caller adds its filters and its `loadQuery`.
template <typename Controller>
DesktopQueryList::Source workerListSource(Controller *controller, std::function<bool()> changing,
                                          QString failure)
{
    QPointer<Controller> guarded(controller);
    DesktopQueryList::Source source;
    source.controller = controller;
    source.pageNum = [guarded] { return guarded ? guarded->page() : 1; };
    source.pageSize = [guarded] { return guarded ? guarded->pageSize() : 10; };
    source.state = [guarded, changing = std::move(changing), failure = std::move(failure)] {
        DesktopQueryList::State state;
        if (guarded) {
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

// The rows of a worker list: the controller's page of members (`rowsOf`) with its total, each row
// known by its member id.
template <typename Row, typename Controller, typename RowsOf>
typename DesktopQueryListOf<Row>::Rows workerListRows(Controller *controller, RowsOf rowsOf)
{
    using Page = typename DesktopQueryListOf<Row>::Page;
    QPointer<Controller> guarded(controller);
    return {[guarded, rowsOf] {
                return guarded ? Page{rowsOf(*guarded), guarded->total()} : Page();
            },
            [](const Row &row) { return row.memberId; }};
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
