#include "features/workers/av_worker_roster_list.h"

#include "features/workers/av_worker_roster_controller.h"

namespace {

QString filterOf(const AvWorkerRosterQuery &query, const QString &key)
{
    if (key == AvWorkerRosterList::nameKey) {
        return query.workerName;
    }
    if (key == AvWorkerRosterList::phoneKey) {
        return query.phone;
    }
    if (key == AvWorkerRosterList::statusKey) {
        return query.auditStatus;
    }
    return {};
}

QCoro::Task<void> loadRoster(QPointer<AvWorkerRosterController> roster,
                             std::optional<AvWorkerRosterQuery> query)
{
    if (roster) {
        co_await roster->load(std::move(query));
    }
}

DesktopQueryList::Source rosterSource(AvWorkerRosterController *controller)
{
    QPointer<AvWorkerRosterController> roster(controller);
    DesktopQueryList::Source source;
    source.controller = controller;
    source.filterKeys = {AvWorkerRosterList::nameKey, AvWorkerRosterList::phoneKey,
                         AvWorkerRosterList::statusKey};
    source.filterValue = [roster](const QString &key) { return filterOf(roster->query(), key); };
    source.pageNum = [roster] { return roster->query().pageNum; };
    source.pageSize = [roster] { return roster->query().pageSize; };
    source.state = [roster] {
        return DesktopQueryList::State{0, roster->isLoading(), roster->listError(), roster->isBusy()};
    };
    source.load = [roster] { return loadRoster(roster, std::nullopt); };
    source.loadQuery = [roster](DesktopListControllerBase::StoredFilters filters, int page, int pageSize) {
        AvWorkerRosterQuery query = roster->query().atPage(page, pageSize);
        for (auto it = filters.cbegin(); it != filters.cend(); ++it) {
            if (it.key() == AvWorkerRosterList::nameKey) {
                query.workerName = it.value();
            } else if (it.key() == AvWorkerRosterList::phoneKey) {
                query.phone = it.value();
            } else if (it.key() == AvWorkerRosterList::statusKey) {
                query.auditStatus = it.value();
            }
        }
        return loadRoster(roster, std::move(query));
    };
    source.refusal = QStringLiteral("当前无法删除，请刷新后重试");
    return source;
}

} // namespace

AvWorkerRosterList::AvWorkerRosterList(AvWorkerRosterController *roster, QObject *parent)
    : DesktopQueryListOf(
          rosterSource(roster),
          {[held = QPointer<AvWorkerRosterController>(roster)] { return held ? held->page() : Page(); },
           [](const AvWorkerRoster &row) { return row.memberId(); }},
          parent)
    , m_roster(roster)
{}

AvWorkerRosterList::~AvWorkerRosterList() = default;
