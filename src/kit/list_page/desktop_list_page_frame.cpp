#include "kit/list_page/desktop_list_page_frame.h"

#include "kit/dialogs/desktop_shortcut_scope.h"
#include "kit/list/desktop_list_access_gate.h"
#include "kit/list/desktop_list_page_scroll.h"
#include "kit/list/desktop_list_side_layout.h"
#include "kit/list/desktop_list_workspace.h"
#include "kit/list_page/desktop_list_page.h"

#include <QtWidgets/QHBoxLayout>

DesktopListPageFrame DesktopListPageFrame::build(DesktopListPage &page,
                                                 const DesktopListPageDefinition &definition,
                                                 QWidget *filters, QWidget *header, QWidget *body,
                                                 bool filtersShown, std::function<void()> find)
{
    DesktopListPageFrame frame;
    frame.workspace = new DesktopListWorkspace(body, QMargins(15, 15, 15, 15), 15, &page);
    // A list without filters has no filter panel.
    const DesktopListFilterSpec &filterSpec = definition.filters;
    if (filterSpec.timeScope || filterSpec.dateRange || filterSpec.numberRange ||
        !filterSpec.texts.isEmpty() || !filterSpec.selects.isEmpty() || !filterSpec.notes.isEmpty()) {
        frame.workspace->setFilters(filters);
    } else {
        filters->setParent(&page);
        filters->hide();
    }
    if (header) {
        frame.workspace->setHeader(header);
    } else if (definition.overview) {
        frame.workspace->setHeader(definition.overview(page));
    }
    if (definition.summary) {
        QWidget *summary = definition.summary(page);
        frame.workspace->setSummary(summary);
        frame.workspace->setSummaryBeforeFilters(definition.summaryBeforeFilters);
    }
    if (!filtersShown) {
        frame.workspace->setFiltersShown(false);
    }
    if (definition.upperAreaCap) {
        frame.workspace->capUpperArea(*definition.upperAreaCap,
                                      definition.name + QStringLiteral("-upper-area"));
    }
    const int leastBodyHeight =
        definition.minimumBodyHeight.value_or(definition.bodyHeightShowing(definition.leastRowsInView));
    // A list that states its least height was laid out around it: its page scrolls to the table with
    // the cards and filters whole. The rows every list keeps otherwise come first from a capped area,
    // which scrolls on its own as its cap means, and only then from the page.
    auto *scroll = new DesktopListPageScroll(frame.workspace, body, leastBodyHeight,
                                             !definition.minimumBodyHeight.has_value());
    scroll->setObjectName(definition.name + QStringLiteral("-page-scroll"));
    QWidget *outer = scroll;
    if (!definition.findTextKey.isEmpty()) {
        outer = new DesktopFindShortcut(outer, find);
    }
    if (const std::optional<DesktopListPageDefinition::SidePanel> &side = definition.sidePanel) {
        // The panel stands in the page's padding, as high as the regions beside it (or as wide, above).
        DesktopListSideLayout::Options options;
        options.besideFrom = side->besideFrom;
        options.heightAbove = side->heightAbove;
        options.gap = side->gap;
        auto *layout = new DesktopListSideLayout(side->make(page), outer, options);
        layout->setObjectName(definition.name + QStringLiteral("-side-layout"));
        outer = layout;
    }
    if (const std::optional<DesktopListPageDefinition::NoAccess> &withheld = definition.noAccess) {
        frame.gate = new DesktopListAccessGate(outer, withheld->objectName, withheld->message);
        outer = frame.gate;
    }
    frame.outer = outer;
    return frame;
}
