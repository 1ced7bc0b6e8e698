#pragma once

#include "core/files/desktop_file_savers.h"
#include "core/time/desktop_time_scope.h"
#include "kit/list/desktop_list_core.h"
#include "kit/list/desktop_list_filter_bar.h"
#include "kit/list/desktop_list_row_links.h"
#include "kit/list_page/desktop_list_action_slots.h"
#include "kit/list_page/desktop_list_detail_footer.h"
#include "kit/list_page/desktop_list_page_columns.h"
#include "kit/list_page/desktop_list_page_definition.h"
#include "kit/list_page/desktop_list_page_delete.h"
#include "kit/list_page/desktop_list_page_detail.h"
#include "kit/list_page/desktop_list_page_filters.h"
#include "kit/list_page/desktop_list_page_ticks.h"
#include "kit/list_page/desktop_list_page_toolbar.h"
#include "kit/list_page/desktop_list_page_tree.h"

#include <QCoro/QCoroTask>
#include <QtCore/QMap>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtWidgets/QWidget>

#include <memory>
#include <optional>

class ChangeNotifier;
class DesktopDataTable;
class DesktopDateRangeFilter;
class DesktopDetailDialog;
class DesktopListControllerBase;
class DesktopListAccessGate;
class DesktopListExportRun;
class DesktopListTableBody;
class DesktopListWorkspace;
class DesktopModalRoute;
class DesktopNumberRangeFilter;
class DesktopTableColumnState;
class DesktopTablePagination;
class DesktopTimeScopeFilter;
class DesktopWorkspaceContextController;
class DesktopWorkspaceHeader;

// The one list page: filters, tool bar, the sortable table of the current page with multi-selection
// and pagination, the detail dialog, the delete question and the export, over a list controller and
// configured by a feature's definition. It keeps only view state and mirrors it into its page context,
// so a reopened tab comes back with the same filters, page, sort, columns, scroll, row and focus.
class DesktopListPage : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopListPage)

public:
    ~DesktopListPage() override;

    // Where the export's save dialog asks for a place; the system dialog unless replaced.
    void setSaveLocationChooser(DesktopSaveLocationChooser chooser);

    using StoredFilters = QMap<QString, QString>;

    const DesktopTimeScope &timeScope() const { return m_filters->scope(); }
    // The days of the range box, none while it reads its empty text.
    const std::optional<DesktopDateRange> &rangeDraft() const { return m_filters->rangeDraft(); }
    // The side panel's choice as a draft, without a search (a filter it cannot stand with was chosen).
    void setSideDraft(const QString &id);
    // The unapplied choice of a select filter (empty: all).
    QString selectDraft(const QString &key) const { return m_filters->selectDraft(key); }
    void setSelectDraft(const QString &key, const QString &value) { m_filters->setSelectDraft(key, value); }
    // The label kept with the draft of a select that keeps one (`keptLabelKey`); empty otherwise.
    QString selectDraftLabel(const QString &key) const { return m_filters->selectDraftLabel(key); }
    // What a search would apply: the text filters as typed and the select drafts by their keys, and,
    // for a list with a range filter, "beginTime" and "endTime" of the chosen range (empty: none).
    StoredFilters draftFilters() const { return m_filters->drafts(); }
    const QStringList &visibleColumns() const;
    const std::optional<QString> &highlightedRow() const { return m_core.highlighted(); }
    const QSet<QString> &selectedIds() const;
    // The ticked ids in the order they were ticked.
    QStringList checkOrder() const;
    // What the tool-bar actions on ticked rows receive: every ticked id across the pages for a list
    // whose ticks span them (`ticksAcrossPages`), else the page's, in the order they were ticked.
    QStringList tickedIds() const { return m_ticks ? m_ticks->ticked() : QStringList(); }
    // The expanded rows of a tree list (`treeRows`); none otherwise.
    QSet<QString> expandedRows() const { return m_tree->expanded(); }
    // What a row's expander does: shows or hides the rows under it.
    void toggleExpanded(const QString &id) { m_tree->toggle(id); }
    // Every row of a tree list open, or every one closed; whether any row with rows under it is.
    void expandAllRows();
    void collapseAllRows();
    bool anyRowExpanded() const;
    // Rows of a tree list start the other way, every row with them; whether they start open.
    void flipTreeStart();
    bool treeStartsExpanded() const;
    bool anyRowCollapsed() const;
    bool filtersShown() const { return m_filtersShown; }
    bool isDetailOpen() const { return m_core.isDetailOpen(); }
    // How often the delete right went from the page's actions so far: a question asked before it went
    // may stay refused.
    int deleteRevocations() const { return m_deleteRevocations; }
    bool isExporting() const;
    // The export of the definition, as its button starts it (a page whose own action starts it).
    void startExport();
    // The page's export run: its changes tell when an export starts and ends.
    DesktopListExportRun *exportRun() const { return m_exportRun; }
    // True once the first load after the page was built has finished and its view state is back.
    bool isRestored() const { return m_core.isRestored(); }

    DesktopDataTable *table() const { return m_table; }
    DesktopTimeScopeFilter *timeScopeFilter() const { return m_filters->timeScopeFilter(); }
    DesktopDateRangeFilter *dateRangeFilter() const { return m_filters->dateRangeFilter(); }
    DesktopNumberRangeFilter *numberRangeFilter() const { return m_filters->numberRangeFilter(); }
    // The refusal of the number range's check shown under the filters; empty while there is none.
    QString rangeRefusal() const { return m_filters->rangeRefusal(); }
    DesktopWorkspaceHeader *header() const;
    DesktopDetailDialog *detailDialog() const;

    // The key of the detail link among a row's text links.
    static inline const QString detailLinkKey = QStringLiteral("detail");
    // The text links of a row's actions cell, for a list whose actions are text links (the detail
    // link, then the row actions the row shows, each keyed); none otherwise.
    QList<DesktopListRowLink> rowLinks(const QString &id) const
    {
        return m_actionSlots.rowLinks(id, detailLinkKey);
    }
    // Where the link of `key` stands on the row, in the table's coordinates; empty when not shown.
    QRect rowLinkRect(const QString &id, const QString &key) const
    {
        return m_actionSlots.rowLinkRect(*m_table, id, key, detailLinkKey);
    }

    // What a click on a row or its eye action does.
    void openDetail(const QString &id);
    // What a click on a row does, by the definition's row tap.
    void tapRow(const QString &id);
    // Closes the detail dialog when one is open.
    void closeDetailDialog() { closeDetail(); }
    // The marked row while it is a row of the current page; none otherwise.
    std::optional<QString> currentRow() const;
    void search();
    void reset();
    void deleteSelected();
    // Asks the definition's delete question over `ids`: the single one of the row called `name`, else
    // the batch one (a page that asks from its own actions).
    void askDelete(QStringList ids, bool single, QString name);
    // Whether a delete question is open; closes it (its right went).
    bool isDeleteAsked() const { return m_delete.isAsking(); }
    void dismissDelete() { m_delete.dismiss(); }
    // What Ctrl+F does on a page with a find shortcut: shows the filters, focuses the definition's
    // text filter and keeps the page state.
    void find();
    // What the page toggle does: ticks every row of the page that may be ticked, or unticks them all
    // when they all are.
    void togglePage();
    // What a row's box does: ticks or unticks the row when it may be ticked.
    void toggleRow(const QString &id);
    // The side panel's choice as it stands (empty: none, or no side panel).
    QString sideChoice() const;
    // What choosing in the side panel does: keeps the choice as its draft and searches.
    void chooseSide(const QString &id);

protected:
    // Builds the page; the first load starts after the frame. The controller and the context outlive
    // the page.
    DesktopListPage(DesktopListPageDefinition definition, DesktopListControllerBase *controller,
                    DesktopWorkspaceContextController *context, DesktopListPageActions actions,
                    QWidget *parent = nullptr);

    void setActions(DesktopListPageActions actions);
    const DesktopListPageActions &actions() const { return m_actions; }
    // Rebuilds the view whenever `source` changes (an approval section's controller, for example).
    void watch(ChangeNotifier *source);
    // Shows the state of the controller again.
    void rebuild();
    // Takes the keyboard focus from the select filter of `key` when it holds it.
    void clearSelectFocus(const QString &key);
    // Keeps the page state in the context now (after a query the feature applied itself).
    void savePageState() { save(); }
    // A select filter is offered again or no longer (an approval status while approvals show): one no
    // longer offered loses its draft and focus; the view shows again and, after the frame, the page
    // state is kept and `reload` runs when given (the query lost that filter or its sort).
    void followFilterOffer(const QString &key, bool offered, std::function<void()> reload);
    // Forgets the highlighted row, in the context too.
    void clearCurrentRow() { clearHighlight(); }

private:
    // The filters' drafts, the side choice's included, become the query.
    void applyDrafts();
    using Filters = StoredFilters;

    // Construction.
    void buildTable();
    void restoreView();

    // The view, from the controller.
    void onControllerChanged();
    void rebuildColumns();
    void syncColumnsEmpty();
    QList<DesktopTableColumn> columnDefinitions() const;
    QString columnsSignature() const;
    void rebuildToolbar();
    void rebuildFilters();
    bool selectionEnabled() const;
    bool busy() const;
    // The definition's own hold on the page's controls.
    bool definitionHolds() const;
    void runRowLink(const QString &id, const QString &key);
    QString partName(const char *part) const;

    // Saving to the context.
    void save();
    // The controller's applied filters by their page-context names, range ends included.
    Filters appliedFilters() const;
    Filters draftsKept(const Filters &stored) const;
    void clearHighlight();

    // Actions.
    // A chosen range searches with the other drafts or applies alone.
    void applyRange();
    // The controller's value of a filter's query field.
    QString currentValue(const QString &query) const;
    void changePage(int page, int pageSize);
    void sortBy(const QString &key);
    bool exportReady() const;
    bool mayExport() const;
    // An export's end told with the definition's own texts.
    static QCoro::Task<void> tellOwnExport(QPointer<QWidget> page,
                                           QCoro::Task<DesktopListExportOutcome> exported, QString savedText,
                                           QString failurePrefix);
    void toggleFilters();
    // The user's create and edit, each on its own copy of the callback (it may rebuild the page); an
    // edit from the detail closes the dialog first.
    void create();
    void edit(const QString &id, DesktopListEditSource source);
    // The edit of the one ticked row of the page.
    void editTicked();
    void closeDetail();
    // After a delete: no row highlighted or ticked.
    void deleted();
    QCoro::Task<void> firstLoad(QPointer<DesktopListControllerBase> controller) const;

    static QCoro::Task<bool> restoreList(QPointer<DesktopListPage> self, bool heldAnything, bool applies,
                                         Filters filters, int page, QString sortColumn,
                                         QString sortDirection);
    void restoreViewState();
    static QCoro::Task<void> runExport(QPointer<DesktopListPage> self);

    DesktopListPageDefinition m_definition;
    QPointer<DesktopListControllerBase> m_controller;
    QPointer<DesktopWorkspaceContextController> m_context;
    DesktopListCore m_core;
    DesktopListPageActions m_actions;
    int m_deleteRevocations = 0;
    DesktopListActionSlots m_actionSlots;
    std::shared_ptr<const DesktopListPageColumns::Calls> m_columnCalls;
    DesktopListDetailFooter m_detailFooter;
    DesktopListPageDelete m_delete;
    DesktopListPageDetail m_detail;
    DesktopSaveLocationChooser m_chooser;

    // View state.
    bool m_filtersShown = true;
    // The applied range when the page was built, for a reset that goes back to it.
    std::optional<QString> m_openingBegin;
    std::optional<QString> m_openingEnd;

    // Widgets.
    DesktopListWorkspace *m_workspace = nullptr;
    std::unique_ptr<DesktopListPageFilters> m_filters;
    DesktopListAccessGate *m_gate = nullptr;
    std::unique_ptr<DesktopListPageTicks> m_ticks;
    std::unique_ptr<DesktopListPageTree> m_tree;
    DesktopListExportRun *m_exportRun = nullptr;
    std::unique_ptr<DesktopListPageToolbar> m_bar;
    DesktopDataTable *m_table = nullptr;
    // What the table says when a load found no rows.
    QString m_emptyLabel;
    DesktopTableColumnState *m_columns = nullptr;
    DesktopTablePagination *m_pagination = nullptr;
    DesktopListTableBody *m_body = nullptr;
};
