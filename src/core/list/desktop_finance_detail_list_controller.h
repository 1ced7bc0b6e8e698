#pragma once

#include "core/export/desktop_list_export.h"
#include "core/export/desktop_list_export_runner.h"
#include "core/list/desktop_list_controller.h"

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QPointer>

#include <functional>
#include <memory>
#include <optional>

class DesktopListExportRun;

// The texts of a finance detail list: the select-all walk's refusals (the same for every such list
// unless one words its own), its failure when nothing of the filter may be paid, and the refusals of
// a removal of one row.
struct DesktopFinanceDetailTexts
{
    // "当前筛选条件下没有可付款的…明细".
    QString noneEligible;
    DesktopListExport::ReadTexts selectAll = {QStringLiteral("全选期间数据已变化，请重试"),
                                              QStringLiteral("全选数据身份异常，请刷新重试"),
                                              QStringLiteral("全选数据不完整，请重试")};
    // A removal while the list loads, pays, removes or selects all.
    QString removalRefused = QStringLiteral("当前无法删除");
    // A removal of a row the list's rule keeps (or of no row of the page).
    QString removalNotAllowed = QStringLiteral("当前无法删除");
    // A detail asked for a row no longer on the page.
    QString detailGone = QStringLiteral("明细已不在当前页，请刷新后重试");
};

// The workbook an export writes: its sheet's name (the save dialog's too), the column titles and
// each row's text cells; made when an export starts, so cells may read what stands then (labels).
template <typename Row>
struct DesktopFinanceDetailSheet
{
    QString name;
    QStringList headers;
    std::function<QStringList(const Row &row)> cellsOf;
};

// The list behind a finance detail page (reimbursements under review, wage items, performance
// bonuses): the shared list controller, plus a summary of the filter under its own stamp and a
// selection of payable rows that spans the pages.
//
// The selection keeps the ids in the order they were ticked. A page load that counts drops from it
// the ids of that page's rows that may no longer be paid (ids of other pages stay); paging and a page
// size change keep it, every other change of the query clears it. `selectionGeneration` moves on with
// every clearing (and, where the list says so, with every applied query), which stops a running
// select-all walk at its next answer. The walk and the export read every page of the filter at the
// page size in force, one page in flight, through the export engine's checks
// (`DesktopListExport::PageReader`).
//
// One flag guards the writes: `isChanging` spans a payment hand-off or a removal with their reloads
// (it is the shared controller's delete flag, so loads, query changes and sort clicks wait too). The
// page holds its controls while `isBusy()` (loading or changing) or `isSelectingAll()`.
//
// A feature derives from it with its row, query and summary types and gives its requests
// (`fetchPage`, `fetchSummary`, and `fetchExportPage` where the export reads through another
// repository), `idOf`, `canPay`, `exportSheet` and `initialQuery`; a list with removals gives
// `isRemovable` and `sendRemoval`. The member bodies live in
// `desktop_finance_detail_list_controller_bodies.h`, which only the feature's controller source
// includes, instantiating the template once (`template class DesktopFinanceDetailListController<…>;`,
// with `extern template` beside the feature's controller declaration).
template <typename Row, typename Query, typename Summary>
class DesktopFinanceDetailListController : public DesktopListController<Row, Query, Row>
{
    using Base = DesktopListController<Row, Query, Row>;

public:
    using Result = typename Base::Result;
    // Opens the payment of these ids and answers whether a payment was made.
    using Pay = std::function<QCoro::Task<bool>(QStringList ids)>;
    // Writes the workbook and answers whether it was saved.
    using Save =
        std::function<QCoro::Task<bool>(QByteArray workbook, DesktopListExport::CancelQuery cancelled)>;

    const std::optional<Summary> &summary() const { return m_summary; }
    bool isSummaryLoading() const { return m_isSummaryLoading; }
    const std::optional<QString> &summaryError() const { return m_summaryError; }
    // A payment hand-off or a removal runs, its reloads included.
    bool isChanging() const { return this->m_isDeleting; }
    bool isSelectingAll() const { return m_isSelectingAll; }
    quint64 selectionGeneration() const { return m_selectionGeneration; }
    // The selected ids across the pages, in the order they were ticked (a select-all: in reading
    // order).
    const QStringList &selection() const { return m_selection; }
    bool isSelected(const QString &id) const { return m_selected.contains(id); }
    // The list page's ticks across the pages are this selection.
    bool keepsCrossPageTicks() const override { return true; }
    QStringList crossPageTicks() const override { return m_selection; }
    void toggleCrossPageTick(const QString &id) override { toggleSelection(id); }

    // Refused when disposed or changing: clears the selection, then reads page and summary together.
    QCoro::Task<void> load() override;
    // The page again, or the summary again (the retries of their failures); refused while changing.
    QCoro::Task<void> loadPage();
    QCoro::Task<void> loadSummary();
    // Refused when disposed or changing: stores the query, clears the selection unless
    // `preserveSelection` (paging and a page size change pass true), empties rows, total and summary
    // and reads page and summary together.
    QCoro::Task<void> applyQuery(Query query, bool preserveSelection = false);
    // Paging keeps the selection.
    QCoro::Task<void> changePage(int page, int pageSize) override;
    // The list's first query, applied as any other.
    QCoro::Task<void> resetQuery() override { return applyQuery(this->initialQuery()); }
    // A header click: on the sorted column ascending, descending, then unsorted (no column, no
    // direction); another column starts ascending; page 1, the selection cleared. A column outside
    // the rule is ignored.
    QCoro::Task<void> setOrderBy(QString column) override;
    // The payment filter: `status` on, or off when it is on already; page 1, the selection cleared.
    QCoro::Task<void> filterPayment(QString status) requires requires(Query query)
    {
        query.paymentStatus = QString();
    };

    // Ticks or unticks a payable row of the page; refused when disposed, changing, loading or
    // selecting all, and for an id that is not exactly one payable row of the page.
    void toggleSelection(const QString &id);
    // Refused while changing: moves the generation on and empties the selection (notifies always).
    void clearSelection() override;
    // Reads every page of the filter and replaces the selection with the payable ids, in reading
    // order. False when refused (disposed, changing, loading, selecting all) or stopped by a clearing
    // or dispose meanwhile, the selection as that left it; true only when it replaced the selection.
    // Throws the walk's refusals (`DesktopFinanceDetailTexts::selectAll`, `noneEligible`) as
    // StateErrors and a failed read as it came, the selection as it was.
    QCoro::Task<bool> selectAllEligible();
    // Hands the selection (in its order) to `pay`. False at once when disposed, changing, loading,
    // selecting all or nothing is selected. `pay` answering false keeps everything; true empties the
    // selection, the rows and the summary, reads page and summary again, then answers true. A
    // failure of `pay` passes on with everything kept.
    QCoro::Task<bool> paySelected(Pay pay);
    // Removes one row of the page: refused (StateError `removalRefused`) when disposed, changing,
    // loading or selecting all, and (`removalNotAllowed`) unless exactly one row of the page has the
    // id and `isRemovable` holds for it. After the service removed it the selection is emptied, and
    // page and summary are read again (one page back when it was the last row of a later page); a
    // failed request keeps rows, total and selection.
    QCoro::Task<void> removeRow(QString id);

    // The export of the applied query: every page at the page size in force, one in flight, through
    // the export repository, into `exportSheet()`.
    DesktopListExportDefinition exportDefinition() const;
    // Builds and saves the workbook: false when disposed, cancelled already or changing, when
    // cancelled meanwhile, or when `save` answers false. Failures pass on.
    QCoro::Task<bool> exportWorkbook(DesktopListExport::CancelQuery isCancelled,
                                     DesktopListExport::Progress onProgress, Save save);
    // The list page's export (`DesktopListPageDefinition::runExport` through `exportWith`): stopped
    // when disposed or changing, else the shared run with the save dialog; stopped once disposed.
    QCoro::Task<DesktopListExportOutcome> runExport(QPointer<DesktopListExportRun> run,
                                                    std::function<bool()> mayExport,
                                                    DesktopSaveLocationChooser chooser);

    void dispose() override;

protected:
    DesktopFinanceDetailListController(Query initial, DesktopListSortRule sort,
                                       DesktopFinanceDetailTexts texts, QObject *parent = nullptr);

    // Whether a row may be selected and paid.
    virtual bool canPay(const Row &row) const = 0;
    virtual QCoro::Task<Summary> fetchSummary(Query query) = 0;
    // A page read for the export, through the export repository where there is one.
    virtual QCoro::Task<Result> fetchExportPage(Query query) { return this->fetchPage(std::move(query)); }
    virtual DesktopFinanceDetailSheet<Row> exportSheet() const = 0;
    // True: every applied query moves the generation on, so a page size change stops a running walk
    // although the selection stays; false: only clearing does.
    virtual bool applyAdvancesGeneration() const { return false; }
    // The removal of one row on the service; only lists with removals give it.
    virtual QCoro::Task<void> sendRemoval(QString id);

    const DesktopFinanceDetailTexts &texts() const { return m_texts; }

    // The shared controller's hooks, answered once for every finance list.
    QCoro::Task<Row> fetchDetail(QString id) override;
    QCoro::Task<void> fetchRemoval(QStringList ids, bool single) override;
    QString detailIdOf(const Row &row) const override { return this->idOf(row); }
    QCoro::Task<void> loadAlongside() override { return readSummary(); }
    // An applied query forgets the summary of the one before (and moves the generation on where the
    // list says so).
    Query admitQuery(Query query) override;
    QString deleteRefusedText() const override { return m_texts.removalNotAllowed; }
    bool isRemovable(const Row &) const override { return false; }
    bool reloadsAlongsideAfterRemoval() const override { return true; }
    bool emptiesPageOnApply() const override { return true; }
    void pageLoaded() override;
    QCoro::Task<void> sortAfterClick(QString column) override { return setOrderBy(std::move(column)); }

private:
    QCoro::Task<void> readSummary();
    void replaceSelection(QStringList ids);
    static QCoro::Task<DesktopListExportPage> walkPage(QPointer<DesktopFinanceDetailListController> self,
                                                       Query query,
                                                       std::shared_ptr<QHash<int, QStringList>> payable,
                                                       int pageNum);
    static QCoro::Task<DesktopListExportPage> exportPage(QPointer<DesktopFinanceDetailListController> self,
                                                         Query query,
                                                         std::function<QStringList(const Row &row)> cellsOf);

    DesktopFinanceDetailTexts m_texts;
    std::optional<Summary> m_summary;
    bool m_isSummaryLoading = false;
    std::optional<QString> m_summaryError;
    DesktopRequestStamp m_summaryStamp;
    bool m_isSelectingAll = false;
    quint64 m_selectionGeneration = 0;
    QStringList m_selection;
    QSet<QString> m_selected;
};
