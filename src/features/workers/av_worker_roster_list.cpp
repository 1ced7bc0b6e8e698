/*
 * Adapts the roster controller to the shared query list by filling a source with callbacks that
 * read its state and start its loads. A plain load and one with a query both end in loadRoster.
 * The callbacks hold a QPointer, which turns null once the controller is destroyed, where a bare
 * pointer would dangle.
 */
#include "features/workers/av_worker_roster_list.h"

#include "features/workers/av_worker_roster_controller.h"

namespace {

QCoro::Task<void> loadRoster(QPointer<AvWorkerRosterController> roster,
                             std::optional<AvWorkerRosterQuery> query)
{
    if (!roster) {
        co_return;
    }
    if (query) {
        co_await roster->load(std::move(*query));
    } else {
        co_await roster->load();
    }
}

DesktopQueryList::Source rosterSource(AvWorkerRosterController *controller)
{
    QPointer<AvWorkerRosterController> roster(controller);
    DesktopQueryList::Source source;
    source.controller = controller;
    source.filterKeys = AvWorkerRosterQuery::filterKeys();
    source.filterValue = [roster](const QString &key) { return roster->filterValue(key); };
    source.pageNum = [roster] { return roster->pageNum(); };
    source.pageSize = [roster] { return roster->pageSize(); };
    source.state = [roster] {
        return DesktopQueryList::State{0, roster->isLoading(), roster->error(), roster->isWriting()};
    };
    source.load = [roster] { return loadRoster(roster, std::nullopt); };
    source.loadQuery = [roster](DesktopListControllerBase::StoredFilters filters, int page, int pageSize) {
        // Starts from the applied query, so a key missing from the filters keeps its current
        // value; atPage sets the page and size asked for.
        AvWorkerRosterQuery query = roster->query().atPage(page, pageSize);
        for (auto it = filters.cbegin(); it != filters.cend(); ++it) {
            query.setFilterValue(it.key(), it.value());
        }
        return loadRoster(roster, std::move(query));
    };
    source.refusal = QStringLiteral("当前无法删除，请刷新后重试");
    return source;
}

} // namespace

AvWorkerRosterList::AvWorkerRosterList(AvWorkerRosterController *roster, QObject *parent)
    : DesktopQueryListOf(rosterSource(roster),
                         {[held = QPointer<AvWorkerRosterController>(roster)] {
                              // Rows and total are read together at each call; a destroyed
                              // controller gives an empty page.
                              return held ? Page{held->rows(), held->total()} : Page();
                          },
                          [](const AvWorkerRoster &row) { return row.memberId(); }},
                         parent)
    , m_roster(roster)
{}

AvWorkerRosterList::~AvWorkerRosterList() = default;
