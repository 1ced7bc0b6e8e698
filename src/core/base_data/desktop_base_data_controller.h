#pragma once

#include "core/base_data/desktop_base_data_controller_base.h"
#include "core/errors.h"
#include "core/list/desktop_list_controller.h"
#include "core/list/desktop_list_paging.h"

#include <QtCore/QPointer>

#include <algorithm>
#include <concepts>
#include <exception>
#include <functional>
#include <utility>

// A base-data query: a list query whose request parameters check it (throwing on a broken rule).
template <typename Query>
concept DesktopBaseDataQueryValue = DesktopListQueryValue<Query> && requires(const Query &query)
{
    query.toQueryParameters();
};

// A base-data form: its request body checks it (throwing the first broken rule).
template <typename Form>
concept DesktopBaseDataFormValue = requires(const Form &form)
{
    form.toJson();
};

// The controller of one base-data page for the life of the signed-in workspace: the applied query
// and its page of records, the open form, and one save or delete at a time, which closes the form
// and reloads the page (a page emptied by a delete steps back one). A feature derives from it and
// supplies the requests; failures of loads are kept as their list text form, failures of saves and
// deletes reach the caller. Its rules say how a list that selects rows differs (see
// DesktopBaseDataRules); such a list takes the record itself as its form.
template <typename Record, typename Query, typename Form>
requires DesktopBaseDataQueryValue<Query> && DesktopBaseDataFormValue<Form>
class DesktopBaseDataController : public DesktopBaseDataControllerBase
{
public:
    using Page = DesktopListPaging::Page<Record>;

    static inline const QString ascending = DesktopListPaging::ascending;
    static inline const QString descending = DesktopListPaging::descending;

    const Query &query() const { return m_query; }
    const QList<Record> &rows() const { return m_rows; }
    // The prepared form of the open form or detail dialog.
    const std::optional<Form> &form() const { return m_form; }
    // The selected record: its row at once, then its fresh detail.
    const std::optional<Record> &selected() const requires std::same_as<Form, Record> { return m_form; }

    bool hasForm() const override { return m_form.has_value(); }
    QStringList rowIds() const override
    {
        return DesktopListPaging::idsOf(m_rows, [this](const Record &row) { return idOf(row); });
    }
    int pageNum() const override { return m_query.pageNum; }
    int pageSize() const override { return m_query.pageSize; }
    QString sortColumn() const override { return m_query.orderByColumn; }
    QString sortDirection() const override { return m_query.isAsc; }
    QString filterValue(const QString &key) const override { return m_query.filterValue(key); }

    // Checks the query's parameters (a broken rule reaches the caller and changes nothing), stores it,
    // empties the page and loads it; a list that keeps its rows until reloaded applies as applyQuery.
    QCoro::Task<void> apply(Query query)
    {
        if (m_rules.keepsRowsUntilReloaded) {
            return applyQuery(std::move(query));
        }
        return applyEmptied(std::move(query));
    }

    // Stores the query, clears the selection without notifying and loads; the rows stay until the
    // reply replaces them.
    QCoro::Task<void> applyQuery(Query query)
    {
        if (isDisposed()) {
            co_return;
        }
        m_query = std::move(query);
        closeForm();
        co_await loadPage();
    }

    QCoro::Task<void> load() override
    {
        if (m_isMutating && !m_rules.keepsRowsUntilReloaded) {
            co_return;
        }
        co_await loadPage();
    }

    QCoro::Task<void> changePage(int page, int pageSize) override
    {
        return apply(DesktopListPaging::atPage(m_query, page, pageSize));
    }

    QCoro::Task<void> search(StoredFilters values) override
    {
        return apply(DesktopListPaging::searched(m_query, values));
    }

    QCoro::Task<void> reset() override
    {
        Query query = m_initial;
        query.pageNum = 1;
        query.pageSize = m_query.pageSize;
        return apply(std::move(query));
    }

    QCoro::Task<void> restore(int page, int pageSize, StoredFilters filters, QString sortColumn,
                              QString sortDirection) override
    {
        Query query = DesktopListPaging::withFilters(
            DesktopListPaging::atPage(m_query, page, pageSize > 0 ? pageSize : m_query.pageSize), filters);
        query.orderByColumn = sortColumn;
        query.isAsc = sortDirection;
        return apply(std::move(query));
    }

    QCoro::Task<void> prepareForm(QString id) override
    {
        const bool reads = !id.isEmpty();
        std::optional<Record> row;
        if (m_rules.showsRowWhileReading && reads) {
            row = rowWithId(id);
        }
        return openRecord(std::move(id), std::move(row), reads);
    }

    // Opens this record: its row at once, then the detail read by its id, taken only while this is
    // still the latest opening and the open record still has that id.
    QCoro::Task<void> select(Record record)
    {
        QString id = idOf(record);
        return openRecord(std::move(id), std::move(record), true);
    }

    // Saves the form of the open, prepared form (any form, when writes need no open form): an update
    // when it has an id, else a create.
    QCoro::Task<void> save(Form form)
    {
        const bool refused = m_rules.writesWithoutOpenForm
                                 ? isDisposed() || m_isMutating
                                 : isDisposed() || m_isMutating || !m_isFormOpen || m_isFormLoading ||
                                       !m_form || formIdOf(*m_form) != formIdOf(form);
        if (refused) {
            throw StateError(m_texts.saveRefused);
        }
        checkForm(form);
        co_await mutate(std::move(form), {}, false);
    }

    QCoro::Task<void> removeMany(QStringList ids) override
    {
        const QStringList copy = ids;
        checkRemoval(copy);
        co_await mutate(std::nullopt, copy, false);
    }

    // Deletes one record with its own request.
    QCoro::Task<void> remove(QString id)
    {
        const QStringList ids{id};
        checkRemoval(ids);
        co_await mutate(std::nullopt, ids, true);
    }

protected:
    using Write = std::function<QCoro::Task<void>()>;

    // A write of the subject's own besides save and delete (a cache refresh, say) through the same
    // one-write path: StateError `refusedText` while disposed, writing or loading, before anything is
    // sent; once it succeeded the form closes and the page reloads, unless a suspend came meanwhile.
    QCoro::Task<void> runWrite(Write write, QString refusedText)
    {
        if (isDisposed() || m_isMutating || m_isLoading) {
            throw StateError(refusedText);
        }
        co_await mutate(std::nullopt, {}, false, std::move(write));
    }

    DesktopBaseDataController(Query initial, DesktopBaseDataTexts texts, QObject *parent = nullptr)
        : DesktopBaseDataController(std::move(initial), std::move(texts), DesktopBaseDataRules(), parent)
    {}

    DesktopBaseDataController(Query initial, DesktopBaseDataTexts texts, DesktopBaseDataRules rules,
                              QObject *parent = nullptr)
        : DesktopBaseDataControllerBase(std::move(texts), rules, parent)
        , m_initial(initial)
        , m_query(std::move(initial))
    {}

    // The feature's requests; they throw on failure.
    virtual QCoro::Task<Page> fetchPage(Query query) = 0;
    virtual QCoro::Task<Record> fetchRecord(QString id) = 0;
    virtual QCoro::Task<void> fetchCreate(Form form) = 0;
    virtual QCoro::Task<void> fetchUpdate(Form form) = 0;
    virtual QCoro::Task<void> fetchRemoval(QStringList ids) = 0;
    // The delete of one record; by default the delete of a list of one.
    virtual QCoro::Task<void> fetchRemovalOf(QString id) { return fetchRemoval(QStringList{std::move(id)}); }
    virtual QString idOf(const Record &record) const = 0;
    // Empty for the form of a new record.
    virtual QString formIdOf(const Form &form) const = 0;
    virtual Form formOf(const Record &record) const = 0;
    virtual Form blankForm() const = 0;
    // Throws the first rule the form breaks, before anything is sent; by default its request body
    // checks it.
    virtual void checkForm(const Form &form) const { form.toJson(); }

    // Ascending, descending, then no sort on the same column; ascending on another; the page stays
    // unless the rules restart a sort from page 1.
    QCoro::Task<void> sortAfterClick(QString column) override
    {
        const DesktopListPaging::Sort sort = DesktopListPaging::sortAfterClick(
            m_query.orderByColumn, m_query.isAsc, column, headerSortRule().cyclesThroughUnsorted);
        Query query = m_rules.sortRestartsAtFirstPage ? m_query.withPage(1) : m_query;
        query.orderByColumn = sort.column;
        query.isAsc = sort.direction;
        co_await apply(std::move(query));
    }

    void clearRows() override { m_rows.clear(); }
    void clearFormValue() override { m_form.reset(); }

private:
    QCoro::Task<void> applyEmptied(Query query)
    {
        if (isDisposed() || m_isMutating) {
            co_return;
        }
        query.toQueryParameters();
        m_query = std::move(query);
        m_rows.clear();
        m_total = 0;
        co_await loadPage();
    }

    std::optional<Record> rowWithId(const QString &id) const
    {
        const auto found = std::find_if(m_rows.cbegin(), m_rows.cend(),
                                        [this, &id](const Record &row) { return idOf(row) == id; });
        return found == m_rows.cend() ? std::nullopt : std::optional<Record>(*found);
    }

    // The open form or record: shown at once when given, then read when asked (else the blank form).
    QCoro::Task<void> openRecord(QString id, std::optional<Record> shown, bool reads)
    {
        if (isDisposed() || (m_isMutating && !m_rules.showsRowWhileReading)) {
            co_return;
        }
        const quint64 stamp = m_formStamp.next();
        m_isFormOpen = true;
        m_isFormLoading = true;
        m_form.reset();
        if (shown) {
            m_form = formOf(*shown);
        }
        m_formError.reset();
        notifyListeners();
        QPointer<DesktopBaseDataControllerBase> self(this);
        std::optional<Record> record;
        std::exception_ptr failure;
        if (reads) {
            try {
                QCoro::Task<Record> read = fetchRecord(id);
                record = co_await std::move(read);
            } catch (...) {
                failure = std::current_exception();
            }
        }
        if (!self || isDisposed() || !m_formStamp.isCurrent(stamp)) {
            co_return;
        }
        if (!failure && record && idOf(*record) != id) {
            failure = std::make_exception_ptr(StateError(m_texts.otherRecord));
        }
        if (failure) {
            // A shown row stays.
            m_formError = failureListText(failure);
        } else if (!record) {
            m_form = blankForm();
        } else if (!m_form || formIdOf(*m_form) == id) {
            m_form = formOf(*record);
        }
        m_isFormLoading = false;
        notifyListeners();
    }

    void checkRemoval(const QStringList &ids) const
    {
        if (!m_rules.writesWithoutOpenForm) {
            if (isDisposed() || !isReady() || !DesktopListPaging::namesPageRows(ids, rowIds())) {
                throw StateError(m_texts.deleteRefused);
            }
            return;
        }
        if (isDisposed() || m_isMutating) {
            throw StateError(m_texts.deleteRefused);
        }
        const bool blank =
            std::any_of(ids.cbegin(), ids.cend(), [](const QString &id) { return id.trimmed().isEmpty(); });
        if (ids.isEmpty() || blank) {
            throw ArgumentError(QStringLiteral("ids"), m_texts.missingIds);
        }
    }

    QCoro::Task<void> loadPage()
    {
        if (isDisposed()) {
            co_return;
        }
        const quint64 stamp = m_loadStamp.next();
        m_isLoading = true;
        m_error.reset();
        notifyListeners();
        QCoro::Task<std::optional<DesktopListPaging::Reply<Page>>> read =
            DesktopListPaging::Stamped<Page>::await(this, m_loadStamp, stamp,
                                                    [this] { return fetchPage(m_query); });
        std::optional<DesktopListPaging::Reply<Page>> reply = co_await std::move(read);
        // A newer load, a mutation, a suspend or dispose owns the flags now.
        if (!reply) {
            co_return;
        }
        const bool loaded = reply->value.has_value();
        DesktopListPaging::keepPage(std::move(*reply), m_rows, m_total, m_error);
        DesktopListPaging::keepShownPage(m_query, m_shownPage, loaded, !m_rows.isEmpty());
        m_isLoading = false;
        notifyListeners();
    }

    // A save (with its form), a write of the subject's own or a delete (of these ids; of the one id with
    // its own request when single).
    QCoro::Task<void> mutate(std::optional<Form> saved, QStringList deleted, bool single, Write other = {})
    {
        const quint64 stamp = m_mutationStamp.next();
        m_isMutating = true;
        m_loadStamp.invalidate();
        m_isLoading = false;
        notifyListeners();
        QPointer<DesktopBaseDataControllerBase> self(this);
        std::exception_ptr failure;
        try {
            if (saved) {
                QCoro::Task<void> write =
                    formIdOf(*saved).isEmpty() ? fetchCreate(*saved) : fetchUpdate(*saved);
                co_await std::move(write);
            } else if (other) {
                QCoro::Task<void> write = other();
                co_await std::move(write);
            } else {
                QCoro::Task<void> removal = single ? fetchRemovalOf(deleted.front()) : fetchRemoval(deleted);
                co_await std::move(removal);
            }
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self) {
            if (failure) {
                std::rethrow_exception(failure);
            }
            co_return;
        }
        if (failure || isDisposed() || !m_mutationStamp.isCurrent(stamp)) {
            m_isMutating = false;
            if (!isDisposed()) {
                notifyListeners();
            }
            if (failure) {
                std::rethrow_exception(failure);
            }
            co_return;
        }
        closeForm();
        QStringList removed;
        for (const QString &id : deleted) {
            removed.append(id.trimmed());
        }
        m_query = DesktopListPaging::afterRemoval(m_query, rowIds(), removed);
        if (m_rules.keepsRowsUntilReloaded) {
            m_rows.removeIf([this, &removed](const Record &row) { return removed.contains(idOf(row)); });
        } else {
            m_rows.clear();
            m_total = 0;
        }
        co_await loadPage();
        if (!self) {
            co_return;
        }
        // Done even when the reload failed: the list then shows its error.
        m_isMutating = false;
        if (!isDisposed()) {
            notifyListeners();
        }
    }

    Query m_initial;
    Query m_query;
    // The page the shown rows belong to.
    std::optional<DesktopListPaging::ShownPage> m_shownPage;
    QList<Record> m_rows;
    std::optional<Form> m_form;
};
