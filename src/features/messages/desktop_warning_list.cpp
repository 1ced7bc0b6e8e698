/*
 * Adapts the warning controller to the shared query list by filling a table of callbacks that read
 * its state and start its loads. The select choices go to the controller first, through choose(),
 * and a later search reads them back from there; only the title and the date range arrive with the
 * search itself. No query state is kept here.
 */
#include "features/messages/desktop_warning_list.h"

#include "core/async/ignoring_failure.h"
#include "kit/list/desktop_list_range_filter.h"

namespace {

QString readStateValue(WorkNoticeFilter filter)
{
    switch (filter) {
    case WorkNoticeFilter::unread:
        return DesktopWarningList::unreadValue;
    case WorkNoticeFilter::read:
        return DesktopWarningList::readValue;
    case WorkNoticeFilter::all:
    case WorkNoticeFilter::pending:
        break;
    }
    return QString();
}

// An empty or unknown value means all. The pending filter is shown as an empty value as well, so
// it comes back from a round trip as all.
WorkNoticeFilter readStateFilter(const QString &value)
{
    if (value == DesktopWarningList::unreadValue) {
        return WorkNoticeFilter::unread;
    }
    return value == DesktopWarningList::readValue ? WorkNoticeFilter::read : WorkNoticeFilter::all;
}

// The list calls these only while the controller lives.
DesktopQueryList::Source warningSource(DesktopWarningController *warnings)
{
    using Filters = DesktopQueryList::StoredFilters;
    QPointer<DesktopWarningController> controller(warnings);
    DesktopQueryList::Source source;
    source.controller = warnings;
    source.filterKeys = {DesktopWarningList::titleKey, DesktopWarningList::sourceTypeKey,
                         DesktopWarningList::readStateKey};
    source.filterValue = [controller](const QString &key) {
        if (key == DesktopWarningList::titleKey) {
            return controller->title();
        }
        if (key == DesktopWarningList::sourceTypeKey) {
            return controller->sourceType();
        }
        // The date range is not among these keys; rangeBegin and rangeEnd below supply it.
        return key == DesktopWarningList::readStateKey ? readStateValue(controller->filter()) : QString();
    };
    source.pageNum = [controller] { return controller->page(); };
    source.pageSize = [controller] { return controller->pageSize(); };
    source.state = [controller] {
        return DesktopQueryList::State{0, controller->isLoading(), controller->error(), controller->isBusy()};
    };
    // The list's retry: the last requested load again.
    source.load = [controller] { return controller->retry(); };
    // A search ignores the page and size passed in: applySearch() starts at page 1 with the
    // controller's own size.
    source.loadQuery = [controller](Filters filters, int page, int pageSize) {
        // Only a page change comes without filters.
        if (filters.isEmpty()) {
            return controller->changePage(page, pageSize);
        }
        // The selects handed their choices to the controller already.
        return controller->applySearch(
            DesktopListRangeFilter::rangeOf(filters.value(DesktopQueryList::rangeBeginKey),
                                            filters.value(DesktopQueryList::rangeEndKey)),
            controller->filter(), controller->fixedSourceType().value_or(controller->sourceType()),
            filters.value(DesktopWarningList::titleKey));
    };
    // A fixed source type survives the reset; only a free one returns to the default.
    source.reset = [controller] {
        return controller->applySearch(
            std::nullopt, WorkNoticeFilter::all,
            controller->fixedSourceType().value_or(DesktopWarningController::defaultSourceType), QString());
    };
    source.refusal = QStringLiteral("无法删除此预警通知");
    source.rangeBegin = [controller] { return DesktopListRangeFilter::beginOf(controller->dateRange()); };
    source.rangeEnd = [controller] { return DesktopListRangeFilter::endOf(controller->dateRange()); };
    source.detailId = [controller] {
        const std::optional<WorkNoticeItem> &selected = controller->selected();
        return selected ? std::optional<QString>(selected->noticeId) : std::nullopt;
    };
    // An id that is not on the current page changes nothing. The selection is read again after
    // select(), which refuses when read access is gone, so only a notice that was really chosen
    // gets marked.
    source.showDetail = [controller](const QString &id) {
        const std::optional<WorkNoticeItem> item = controller->itemWithId(id);
        if (!item) {
            return;
        }
        controller->select(*item);
        const std::optional<WorkNoticeItem> &selected = controller->selected();
        if (selected && selected->noticeId == item->noticeId && selected->isUnread()) {
            // The mark is not awaited here; when it fails, the controller puts the text into its
            // action error.
            ignoringFailure(controller->markSelectedRead());
        }
    };
    return source;
}

} // namespace

// The base class is built before m_warnings, so the callbacks use the constructor argument and not
// the member. Once the controller is gone, the page callback gives an empty page.
DesktopWarningList::DesktopWarningList(DesktopWarningController *warnings, QObject *parent)
    : DesktopQueryListOf(
          warningSource(warnings),
          {[held = QPointer<DesktopWarningController>(warnings)] { return held ? held->shown() : Page(); },
           [](const WorkNoticeItem &item) { return item.noticeId; }},
          parent)
    , m_warnings(warnings)
{}

DesktopWarningList::~DesktopWarningList() = default;

// Other keys, the title among them, are ignored here, as their values come with the search.
void DesktopWarningList::choose(const QString &key, const QString &value)
{
    if (!m_warnings) {
        return;
    }
    if (key == sourceTypeKey) {
        m_warnings->setSourceType(value);
    } else if (key == readStateKey) {
        m_warnings->setFilter(readStateFilter(value));
    }
}
