/*
 * Runs a paged list whose payable rows can be ticked across pages and paid, with a summary beside
 * it, single-row removal and workbook export. A query change goes through applyQuery(), which
 * stores the query, empties the page and reloads; pageLoaded() then prunes ticks the new rows no
 * longer allow. The ticks live twice, as an ordered list and as a set, and the two must change
 * together. Long reads are kept honest by counters: a new selection generation stops a running
 * select-all, and a new summary stamp discards an older reply. Coroutines that resume after an
 * await test a QPointer before they touch members, since the controller may have been destroyed
 * meanwhile.
 */
#pragma once

// The member bodies of DesktopFinanceDetailListController: included only by the source that
// instantiates the template for one list.

#include "core/list/desktop_finance_detail_list_controller.h"

#include <QtCore/QHash>

#include <memory>

template <typename Row, typename Query, typename Summary>
DesktopFinanceDetailListController<Row, Query, Summary>::DesktopFinanceDetailListController(
    Query initial, DesktopListSortRule sort, DesktopFinanceDetailTexts texts, QObject *parent)
    : Base(std::move(initial), std::move(sort), parent)
    , m_texts(std::move(texts))
{}

// A full reload drops the ticks first, and with them any select-all still walking the pages,
// because clearSelection() moves the generation on.
template <typename Row, typename Query, typename Summary>
QCoro::Task<void> DesktopFinanceDetailListController<Row, Query, Summary>::load()
{
    if (this->isDisposed() || isChanging()) {
        co_return;
    }
    clearSelection();
    QCoro::Task<void> both = this->loadListAndAlongside();
    co_await std::move(both);
}

// Reads the list alone: the ticks stay, apart from those pageLoaded() prunes, and nothing beside
// the list is read.
template <typename Row, typename Query, typename Summary>
QCoro::Task<void> DesktopFinanceDetailListController<Row, Query, Summary>::loadPage()
{
    if (this->isDisposed() || isChanging()) {
        co_return;
    }
    QCoro::Task<void> page = this->loadList();
    co_await std::move(page);
}

template <typename Row, typename Query, typename Summary>
QCoro::Task<void> DesktopFinanceDetailListController<Row, Query, Summary>::loadSummary()
{
    if (this->isDisposed() || isChanging()) {
        co_return;
    }
    QCoro::Task<void> summary = readSummary();
    co_await std::move(summary);
}

// Stores the query and reloads, with one announcement between: emptyPage() and forgetDetail() are
// silent, so listeners see the new query, the empty page and the missing detail together.
template <typename Row, typename Query, typename Summary>
QCoro::Task<void> DesktopFinanceDetailListController<Row, Query, Summary>::applyQuery(Query query,
                                                                                      bool preserveSelection)
{
    if (this->isDisposed() || isChanging()) {
        co_return;
    }
    // admitQuery() must run before the reload, because it drops the summary that belongs to the
    // previous query.
    this->replaceQuery(admitQuery(std::move(query)));
    if (!preserveSelection) {
        clearSelection();
    }
    this->emptyPage();
    this->forgetDetail();
    this->notifyListeners();
    // Calling load() here would clear the selection again and defeat preserveSelection.
    QCoro::Task<void> both = this->loadListAndAlongside();
    co_await std::move(both);
}

// Keeps the selection, so ticks gathered on page 1 are still there on page 2 and can be paid
// together.
template <typename Row, typename Query, typename Summary>
QCoro::Task<void> DesktopFinanceDetailListController<Row, Query, Summary>::changePage(int page, int pageSize)
{
    return applyQuery(DesktopListPaging::atPage(this->query(), page, pageSize), true);
}

template <typename Row, typename Query, typename Summary>
QCoro::Task<void> DesktopFinanceDetailListController<Row, Query, Summary>::setOrderBy(QString column)
{
    if (this->isDisposed() || isChanging()) {
        co_return;
    }
    column = column.trimmed();
    const DesktopListSortRule &rule = this->sortRule();
    // An unknown column is ignored here, where the base's setOrderBy() throws an ArgumentError. An
    // empty name gets no default sort either: it is ignored unless the rule lists it.
    if (!rule.columns.contains(column)) {
        co_return;
    }
    const Query &applied = this->query();
    // The final true asks for the cycle that includes the unsorted state, whatever the rule's own
    // cyclesThroughUnsorted says.
    const DesktopListPaging::Sort sort =
        DesktopListPaging::sortAfterClick(applied.orderByColumn, applied.isAsc, column, true);
    Query sorted = applied.withOrderBy(sort.column, sort.direction);
    // A new order changes which rows a page holds, so reading restarts at page 1.
    sorted.pageNum = 1;
    QCoro::Task<void> apply = applyQuery(std::move(sorted));
    co_await std::move(apply);
}

// Exists only for queries that have a paymentStatus. Choosing the applied status again removes the
// filter: with "A" applied, "A" gives an empty status and "B" gives "B". The state checks are left
// to applyQuery().
template <typename Row, typename Query, typename Summary>
QCoro::Task<void>
DesktopFinanceDetailListController<Row, Query, Summary>::filterPayment(QString status) requires
    requires(Query query)
{
    query.paymentStatus = QString();
}
{
    Query query = this->query();
    query.paymentStatus = query.paymentStatus == status ? QString() : status;
    query.pageNum = 1;
    return applyQuery(std::move(query));
}

// Ticks or unticks one row of the shown page. The id must match exactly one row and that row must
// be payable; an id found twice, or not at all, changes nothing.
template <typename Row, typename Query, typename Summary>
void DesktopFinanceDetailListController<Row, Query, Summary>::toggleSelection(const QString &id)
{
    if (this->isDisposed() || isChanging() || this->isLoading() || m_isSelectingAll) {
        return;
    }
    int matching = 0;
    bool payable = false;
    for (const Row &row : this->rows()) {
        if (this->idOf(row) == id) {
            ++matching;
            payable = canPay(row);
        }
    }
    if (matching != 1 || !payable) {
        return;
    }
    // QSet::remove() reports whether the id was there, so this one call both tests and unticks.
    // The list keeps the order of ticking, the set answers membership.
    if (m_selected.remove(id)) {
        m_selection.removeOne(id);
    } else {
        m_selected.insert(id);
        m_selection.append(id);
    }
    this->notifyListeners();
}

template <typename Row, typename Query, typename Summary>
void DesktopFinanceDetailListController<Row, Query, Summary>::clearSelection()
{
    if (isChanging()) {
        return;
    }
    // A running selectAllEligible() compares this number with the one it started with, so raising
    // it keeps the walk from filling the selection that is being cleared.
    ++m_selectionGeneration;
    m_selection.clear();
    m_selected.clear();
    this->m_selectedIds.clear();
    this->notifyListeners();
}

template <typename Row, typename Query, typename Summary>
void DesktopFinanceDetailListController<Row, Query, Summary>::replaceSelection(QStringList ids)
{
    // The set has to be built before the move, which leaves ids without its contents.
    m_selected = QSet<QString>(ids.cbegin(), ids.cend());
    m_selection = std::move(ids);
}

// Reads one page for the select-all walk and files its payable ids in the shared hash under the
// page number. It works through self rather than this, because the controller can go while the
// read is pending.
template <typename Row, typename Query, typename Summary>
QCoro::Task<DesktopListExportPage> DesktopFinanceDetailListController<Row, Query, Summary>::walkPage(
    QPointer<DesktopFinanceDetailListController> self, Query query,
    std::shared_ptr<QHash<int, QStringList>> payable, int pageNum)
{
    DesktopListExportPage page;
    if (!self) {
        co_return page;
    }
    QCoro::Task<Result> read = self->fetchPage(std::move(query));
    Result result = co_await std::move(read);
    // Gone meanwhile: the walk stops at its cancel test before it reads this page.
    if (!self) {
        co_return page;
    }
    page.total = result.total;
    QStringList eligible;
    page.rows.reserve(result.rows.size());
    for (const Row &row : std::as_const(result.rows)) {
        const QString id = self->idOf(row);
        // The walk needs only ids, so the cells stay empty.
        page.rows.append({id, {}});
        if (self->canPay(row)) {
            eligible.append(id);
        }
    }
    payable->insert(pageNum, eligible);
    co_return page;
}

// Walks the pages of the query as it stood at the start and replaces the selection with the
// payable ids found. Returns true only when the walk ran to its end; a cancelled or failed walk
// leaves the earlier selection alone.
template <typename Row, typename Query, typename Summary>
QCoro::Task<bool> DesktopFinanceDetailListController<Row, Query, Summary>::selectAllEligible()
{
    if (this->isDisposed() || isChanging() || this->isLoading() || m_isSelectingAll) {
        co_return false;
    }
    const quint64 generation = ++m_selectionGeneration;
    const Query query = this->query();
    m_isSelectingAll = true;
    this->notifyListeners();

    QPointer<DesktopFinanceDetailListController> self(this);
    const auto payable = std::make_shared<QHash<int, QStringList>>();
    // The walk ends once the controller is gone or disposed, or another action has moved the
    // generation on.
    const DesktopListExport::CancelQuery stopped = [self, generation] {
        return !self || self->isDisposed() || self->m_selectionGeneration != generation;
    };
    DesktopListExport::PageReader reader(
        [self, query, payable](int pageNum) {
            return walkPage(self, query.withPage(pageNum), payable, pageNum);
        },
        1, stopped, m_texts.selectAll);
    QStringList eligible;
    std::exception_ptr failure;
    try {
        for (;;) {
            QCoro::Task<std::optional<DesktopListExportPage>> next = reader.next();
            const std::optional<DesktopListExportPage> page = co_await std::move(next);
            if (!page) {
                break;
            }
            // Relies on pagesTaken() being the number of the page just returned, the key
            // walkPage() filed it under. take() also removes the entry, so the hash does not grow
            // with the walk.
            eligible.append(payable->take(reader.pagesTaken()));
        }
        if (!reader.wasCancelled() && eligible.isEmpty()) {
            // Thrown inside the try so that the busy flag is reset and listeners are told before
            // the caller receives it.
            throw StateError(m_texts.noneEligible);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        if (failure) {
            std::rethrow_exception(failure);
        }
        co_return false;
    }
    // Reset before the disposal test, and for success, failure and cancellation alike; left set,
    // it would block ticking, paying and removal.
    m_isSelectingAll = false;
    if (this->isDisposed()) {
        if (failure) {
            std::rethrow_exception(failure);
        }
        co_return false;
    }
    if (!failure && !reader.wasCancelled()) {
        replaceSelection(std::move(eligible));
    }
    this->notifyListeners();
    if (failure) {
        std::rethrow_exception(failure);
    }
    co_return !reader.wasCancelled();
}

// Hands the ticked ids to the caller's pay function and, once it reports success, reloads the
// list. A refusal or an exception keeps the ticks, so the same rows can be tried again.
template <typename Row, typename Query, typename Summary>
QCoro::Task<bool> DesktopFinanceDetailListController<Row, Query, Summary>::paySelected(Pay pay)
{
    if (this->isDisposed() || isChanging() || this->isLoading() || m_isSelectingAll ||
        m_selection.isEmpty() || !pay) {
        co_return false;
    }
    ++m_selectionGeneration;
    // The base's delete flag also marks a payment, so its guards refuse removals and detail loads
    // until the payment and its reload are over.
    this->m_isDeleting = true;
    this->notifyListeners();
    QPointer<DesktopFinanceDetailListController> self(this);
    // A copy, so the ids handed to pay stay the same even if the selection changes during the
    // await.
    const QStringList ids = m_selection;
    bool paid = false;
    std::exception_ptr failure;
    try {
        QCoro::Task<bool> payment = pay(ids);
        paid = co_await std::move(payment);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        if (failure) {
            std::rethrow_exception(failure);
        }
        co_return paid;
    }
    if (failure || !paid || this->isDisposed()) {
        this->m_isDeleting = false;
        if (!this->isDisposed()) {
            this->notifyListeners();
        }
        if (failure) {
            std::rethrow_exception(failure);
        }
        co_return paid;
    }
    // Cleared directly, because clearSelection() does nothing while isChanging() holds.
    m_selection.clear();
    m_selected.clear();
    // The rows go until the reload brings them back; the total stays meanwhile.
    const qint64 total = this->m_total;
    this->emptyPage();
    // emptyPage() has just set the total to 0. With 57 records, the list shows no rows but still a
    // total of 57 until the reply comes.
    this->m_total = total;
    m_summary.reset();
    QCoro::Task<void> reload = this->loadListAndAlongside();
    co_await std::move(reload);
    if (!self) {
        // The payment has succeeded by now, so the answer is true whatever became of the reload or
        // the controller.
        co_return true;
    }
    this->m_isDeleting = false;
    if (!this->isDisposed()) {
        this->notifyListeners();
    }
    co_return true;
}

// Refuses with an exception instead of returning quietly, so the caller can show why. The id must
// match exactly one removable row; the base's remove() then sets the busy flag, calls
// fetchRemoval() and reloads.
template <typename Row, typename Query, typename Summary>
QCoro::Task<void> DesktopFinanceDetailListController<Row, Query, Summary>::removeRow(QString id)
{
    if (this->isDisposed() || isChanging() || this->isLoading() || m_isSelectingAll) {
        throw StateError(m_texts.removalRefused);
    }
    int matching = 0;
    bool removable = false;
    for (const Row &row : this->rows()) {
        if (this->idOf(row) == id) {
            ++matching;
            removable = isRemovable(row);
        }
    }
    if (matching != 1 || !removable) {
        throw StateError(m_texts.removalNotAllowed);
    }
    QCoro::Task<void> removal = this->remove(id);
    co_await std::move(removal);
}

template <typename Row, typename Query, typename Summary>
QCoro::Task<void> DesktopFinanceDetailListController<Row, Query, Summary>::sendRemoval(QString)
{
    throw StateError(m_texts.removalRefused);
    // Never reached, but it makes this a coroutine, so the refusal arrives through the awaited
    // task and is not thrown by the call itself.
    co_return;
}

template <typename Row, typename Query, typename Summary>
QCoro::Task<void> DesktopFinanceDetailListController<Row, Query, Summary>::fetchRemoval(QStringList ids, bool)
{
    QPointer<DesktopFinanceDetailListController> self(this);
    QCoro::Task<void> removal = sendRemoval(ids.value(0));
    co_await std::move(removal);
    if (!self || this->isDisposed()) {
        co_return;
    }
    // The service removed the row: the selection and the summary go before the lists are read again.
    m_selection.clear();
    m_selected.clear();
    m_summary.reset();
}

// Sends no request: the detail is a copy of the row on the current page. If the row has left the
// page, the exception becomes the detail's failure text in loadDetail().
template <typename Row, typename Query, typename Summary>
QCoro::Task<Row> DesktopFinanceDetailListController<Row, Query, Summary>::fetchDetail(QString id)
{
    std::optional<Row> row = this->rowWithId(id);
    if (!row) {
        throw StateError(m_texts.detailGone);
    }
    co_return *row;
}

// Returns the query unchanged; its work is to forget what was derived from the previous one. The
// base's reset and its apply without reload pass through here too.
template <typename Row, typename Query, typename Summary>
Query DesktopFinanceDetailListController<Row, Query, Summary>::admitQuery(Query query)
{
    m_summary.reset();
    if (applyAdvancesGeneration()) {
        ++m_selectionGeneration;
    }
    return query;
}

// Called by loadList() before it announces the page, so listeners do not see a tick on a row that
// can no longer be paid. After a failed load nothing is pruned.
template <typename Row, typename Query, typename Summary>
void DesktopFinanceDetailListController<Row, Query, Summary>::pageLoaded()
{
    if (this->error()) {
        return;
    }
    // Rows of this page that may no longer be paid leave the selection; other pages' ids stay.
    for (const Row &row : this->rows()) {
        if (!canPay(row)) {
            const QString id = this->idOf(row);
            if (m_selected.remove(id)) {
                m_selection.removeOne(id);
            }
        }
    }
}

// Tests only for disposal; the isChanging() test sits in loadSummary(). The previous summary stays
// while the new one is read, and also when that read fails.
template <typename Row, typename Query, typename Summary>
QCoro::Task<void> DesktopFinanceDetailListController<Row, Query, Summary>::readSummary()
{
    if (this->isDisposed()) {
        co_return;
    }
    const quint64 stamp = m_summaryStamp.next();
    const Query query = this->query();
    m_isSummaryLoading = true;
    m_summaryError.reset();
    this->notifyListeners();
    QCoro::Task<std::optional<DesktopListPaging::Reply<Summary>>> read =
        DesktopListPaging::Stamped<Summary>::await(this, m_summaryStamp, stamp,
                                                   [this, query] { return fetchSummary(query); });
    std::optional<DesktopListPaging::Reply<Summary>> reply = co_await std::move(read);
    // A newer read or dispose() has moved the stamp on, so the loading flag is no longer this
    // call's to reset.
    if (!reply) {
        co_return;
    }
    if (reply->value) {
        m_summary = std::move(reply->value);
    } else {
        m_summaryError = this->failureText(reply->error);
    }
    m_isSummaryLoading = false;
    this->notifyListeners();
}

template <typename Row, typename Query, typename Summary>
QCoro::Task<DesktopListExportPage> DesktopFinanceDetailListController<Row, Query, Summary>::exportPage(
    QPointer<DesktopFinanceDetailListController> self, Query query,
    std::function<QStringList(const Row &row)> cellsOf)
{
    DesktopListExportPage page;
    if (!self) {
        co_return page;
    }
    QCoro::Task<Result> read = self->fetchExportPage(std::move(query));
    Result result = co_await std::move(read);
    if (!self) {
        co_return page;
    }
    page.total = result.total;
    page.rows.reserve(result.rows.size());
    for (const Row &row : std::as_const(result.rows)) {
        page.rows.append({self->idOf(row).trimmed(), cellsOf(row)});
    }
    co_return page;
}

// Fixes the query at the moment of the call, so later filter or page changes do not alter a
// running export. The page loader may outlive the controller and then yields empty pages.
template <typename Row, typename Query, typename Summary>
DesktopListExportDefinition DesktopFinanceDetailListController<Row, Query, Summary>::exportDefinition() const
{
    DesktopFinanceDetailSheet<Row> sheet = exportSheet();
    DesktopListExportDefinition definition;
    definition.listName = sheet.name;
    definition.headers = sheet.headers;
    definition.pagesInFlight = 1;
    // The const_cast is needed because this method is const while the page loader calls
    // exportPage() with a pointer to a non-const controller.
    QPointer<DesktopFinanceDetailListController> self(const_cast<DesktopFinanceDetailListController *>(this));
    definition.loadPage = [self, query = this->query(), cellsOf = std::move(sheet.cellsOf)](int pageNum) {
        return exportPage(self, query.withPage(pageNum), cellsOf);
    };
    return definition;
}

// Builds the workbook and passes its bytes to save. An empty isCancelled means the caller never
// cancels; an empty save gives false after the build. After the first await only locals are used,
// since the controller may be gone.
template <typename Row, typename Query, typename Summary>
QCoro::Task<bool> DesktopFinanceDetailListController<Row, Query, Summary>::exportWorkbook(
    DesktopListExport::CancelQuery isCancelled, DesktopListExport::Progress onProgress, Save save)
{
    if (this->isDisposed() || (isCancelled && isCancelled()) || isChanging()) {
        co_return false;
    }
    QPointer<DesktopFinanceDetailListController> self(this);
    const DesktopListExport::CancelQuery cancelled = [self, isCancelled] {
        return !self || self->isDisposed() || (isCancelled && isCancelled());
    };
    QCoro::Task<std::optional<QByteArray>> build =
        DesktopListExport::build(exportDefinition(), cancelled, std::move(onProgress));
    const std::optional<QByteArray> bytes = co_await std::move(build);
    if (!bytes || cancelled() || !save) {
        co_return false;
    }
    QCoro::Task<bool> saving = save(*bytes, cancelled);
    const bool saved = co_await std::move(saving);
    // A cancel that arrives during saving turns the result to false even if save reported success.
    co_return saved && !cancelled();
}

template <typename Row, typename Query, typename Summary>
QCoro::Task<DesktopListExportOutcome> DesktopFinanceDetailListController<Row, Query, Summary>::runExport(
    QPointer<DesktopListExportRun> run, std::function<bool()> mayExport, DesktopSaveLocationChooser chooser)
{
    if (this->isDisposed() || isChanging()) {
        co_return DesktopListExportOutcome::stopped;
    }
    QPointer<DesktopFinanceDetailListController> self(this);
    // Permission is asked afresh at each call and also fails once the controller is gone or
    // disposed; an empty mayExport adds no condition.
    const std::function<bool()> allowed = [self, mayExport] {
        return self && !self->isDisposed() && (!mayExport || mayExport());
    };
    QCoro::Task<DesktopListExportOutcome> exporting =
        runDesktopListExport(std::move(run), allowed, exportDefinition(), std::move(chooser));
    co_return co_await std::move(exporting);
}

template <typename Row, typename Query, typename Summary>
void DesktopFinanceDetailListController<Row, Query, Summary>::dispose()
{
    if (this->isDisposed()) {
        return;
    }
    // Pending summary replies and a running select-all are made void before the base voids the
    // list and detail stamps and marks the controller disposed.
    m_summaryStamp.invalidate();
    ++m_selectionGeneration;
    Base::dispose();
}
