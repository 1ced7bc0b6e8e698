/*
 * Runs the wage details by giving the generic list controller its reads, sort rule and texts, and
 * by looking after the dictionaries beside it. Each dictionary key has a holder, made in the
 * constructor, that keeps the running load, the last value and the error. `loadDictionaries`
 * starts the holders and waits for them; `options` reads whatever has arrived, and labels and the
 * export go through `options`. Disposing drops the dictionary loads first and then the list.
 */
#include "features/finance_reports/desktop_financial_wage_controller.h"

#include "core/list/desktop_finance_detail_list_controller_bodies.h"
#include "features/finance_reports/desktop_finance_detail_columns.h"

#include <vector>

// The header declares this instantiation extern, so the template's bodies for the wage types are
// compiled here, from the bodies header above. Without this line, users of the controller would
// fail to link.
template class DesktopFinanceDetailListController<DesktopFinancialWageRow, DesktopFinancialWageQuery,
                                                  DesktopFinancialWageSummary>;

namespace {

// The default column has to stay in step with the one `DesktopFinancialWageQuery::currentYear`
// starts from, or the first sort and the default sort would differ.
DesktopListSortRule wageSortRule()
{
    DesktopListSortRule rule;
    rule.columns = DesktopFinancialWageQuery::sortableColumns();
    rule.defaultColumn = QStringLiteral("reportDate");
    rule.defaultDirection = DesktopListPaging::descending;
    return rule;
}

DesktopFinanceDetailTexts wageTexts()
{
    DesktopFinanceDetailTexts texts;
    texts.noneEligible = QStringLiteral("当前筛选条件下没有可付款的工资明细");
    return texts;
}

} // namespace

// The order of initialization matters. The base comes first and calls `now` while it still holds
// the function; only later is it moved into `m_now`. `m_repository` is declared before
// `m_exportRepository`, so it is already filled when the export falls back to it. An empty `now`
// throws here.
DesktopFinancialWageController::DesktopFinancialWageController(Repository exportRepository,
                                                               Repository repository,
                                                               std::function<QDateTime()> now,
                                                               QObject *parent)
    : DesktopFinanceDetailListController(DesktopFinancialWageQuery::currentYear(now()), wageSortRule(),
                                         wageTexts(), parent)
    , m_repository(repository ? std::move(repository)
                              : std::make_shared<const DesktopFinancialWageRepository>())
    , m_exportRepository(exportRepository ? std::move(exportRepository) : m_repository)
    , m_now(std::move(now))
{
    // Each known key gets its holder here and none is removed later, so the loading code may use a
    // holder without a null test. They are shared so that a running load can keep its own.
    for (const QString &key : DesktopWageDictionaries::keys()) {
        m_dictionaries.insert(key, std::make_shared<DesktopLatestLoad<Options>>());
    }
}

DesktopFinancialWageController::~DesktopFinancialWageController() = default;

QCoro::Task<DesktopFinancialWageController::Result>
DesktopFinancialWageController::fetchPage(DesktopFinancialWageQuery query)
{
    return m_repository->loadPage(std::move(query));
}

QCoro::Task<DesktopFinancialWageSummary>
DesktopFinancialWageController::fetchSummary(DesktopFinancialWageQuery query)
{
    return m_repository->loadSummary(std::move(query));
}

QCoro::Task<DesktopFinancialWageController::Result>
DesktopFinancialWageController::fetchExportPage(DesktopFinancialWageQuery query)
{
    // The one read that uses the export repository; pages and the summary go through the list's.
    return m_exportRepository->loadPage(std::move(query));
}

DesktopFinancialWageQuery DesktopFinancialWageController::initialQuery() const
{
    // The clock is read again on each call: a window opened on 31 December gives the new year's
    // range when asked on 1 January. The page size is the only part of the current query that is
    // kept.
    DesktopFinancialWageQuery initial = DesktopFinancialWageQuery::currentYear(m_now());
    initial.pageSize = query().pageSize;
    return initial;
}

DesktopFinanceDetailSheet<DesktopFinancialWageRow> DesktopFinancialWageController::exportSheet() const
{
    // The labels as they stand now: a dictionary that loads while the export runs changes nothing.
    QHash<QString, Options> snapshot;
    for (const QString &key : DesktopWageDictionaries::keys()) {
        snapshot.insert(key, options(key));
    }
    // The lookup and the returned cell function capture copies, not `this`, so the sheet stays
    // usable whatever happens to the controller meanwhile.
    const DesktopListColumns<DesktopFinancialWageRow> columns =
        DesktopFinanceDetailColumns::wageTable([snapshot](const QString &key) {
            return snapshot.value(key);
        }).columns();
    return {QStringLiteral("工资明细"), columns.exportHeaders(),
            [columns](const DesktopFinancialWageRow &row) { return columns.exportCellsOf(row); }};
}

QCoro::Task<void> DesktopFinancialWageController::loadDictionaries()
{
    if (isDisposed()) {
        co_return;
    }
    // All holders start before the listeners are told, so a single notification shows them all as
    // loading. `loadDictionary` then picks up the stamp of this start.
    for (const QString &key : DesktopWageDictionaries::keys()) {
        m_dictionaries.value(key)->start(true);
    }
    notifyListeners();
    // A QCoro task begins to run when it is created, so the requests are under way together and
    // the loop below only collects them. Four answers of 200 ms each take about 200 ms, not 800.
    std::vector<QCoro::Task<void>> loads;
    for (const QString &key : DesktopWageDictionaries::keys()) {
        loads.push_back(loadDictionary(key));
    }
    // The controller may be deleted during a wait. The loop touches only locals of the coroutine,
    // and the guard is tested before the last notification.
    QPointer<DesktopFinancialWageController> self(this);
    for (QCoro::Task<void> &load : loads) {
        co_await std::move(load);
    }
    if (self && !self->isDisposed()) {
        self->notifyListeners();
    }
}

QCoro::Task<void> DesktopFinancialWageController::loadDictionary(QString key)
{
    // Holder, stamp and repository are copied into locals, so nothing is read through `this` once
    // the load is suspended. The stamp ties the answer to this start.
    const std::shared_ptr<DesktopLatestLoad<Options>> holder = m_dictionaries.value(key);
    const quint64 stamp = holder->latest();
    const Repository repository = m_repository;
    // Named first: GCC 12 destroys a capturing lambda written inside a co_await expression twice.
    const std::function<QCoro::Task<Options>()> fetch = [repository, key] {
        return repository->loadDictionary(key);
    };
    QCoro::Task<bool> loading = holder->await(QPointer<QObject>(this), stamp, fetch);
    // The result is dropped because the holder keeps the outcome; `dictionaryErrors` and `options`
    // read it from there.
    co_await std::move(loading);
}

bool DesktopFinancialWageController::isDictionaryLoading() const
{
    for (const auto &holder : m_dictionaries) {
        if (holder->isLoading()) {
            return true;
        }
    }
    return false;
}

QHash<QString, QString> DesktopFinancialWageController::dictionaryErrors() const
{
    QHash<QString, QString> errors;
    for (auto it = m_dictionaries.cbegin(); it != m_dictionaries.cend(); ++it) {
        if ((*it)->error()) {
            errors.insert(it.key(), *(*it)->error());
        }
    }
    return errors;
}

// Looks at values and not at errors, so a failed reload does not turn it false again. A dictionary
// that loaded as an empty list counts as loaded.
bool DesktopFinancialWageController::dictionariesLoaded() const
{
    for (const auto &holder : m_dictionaries) {
        if (!holder->value()) {
            return false;
        }
    }
    return true;
}

DesktopFinancialWageController::Options DesktopFinancialWageController::options(const QString &key) const
{
    // A map with at most the one key, so that the built-in fallback stays in `optionsOf`. An
    // unknown key has no holder and ends up with an empty list.
    QHash<QString, Options> loaded;
    if (const auto holder = m_dictionaries.value(key); holder && holder->value()) {
        loaded.insert(key, *holder->value());
    }
    return DesktopWageDictionaries::optionsOf(loaded, key);
}

QString DesktopFinancialWageController::label(const QString &key, const QString &value) const
{
    // Before any load, "temporary" under the employment type already gives "散工" from the built-in
    // options, while a scene type code comes back as it is.
    return DesktopWageDictionaries::labelOf(options(key), value);
}

void DesktopFinancialWageController::dispose()
{
    // Dropped before the base is disposed, so that no dictionary answer is still expected by a
    // controller that is shutting down.
    for (const auto &holder : m_dictionaries) {
        holder->drop();
    }
    DesktopFinanceDetailListController::dispose();
}
