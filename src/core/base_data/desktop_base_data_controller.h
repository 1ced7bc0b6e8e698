#pragma once

#include "core/base_data/desktop_base_data_controller_base.h"
#include "core/errors.h"
#include "core/list/desktop_list_controller.h"
#include "core/list/desktop_list_paging.h"

#include <QtCore/QPointer>

#include <algorithm>
#include <exception>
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
// deletes reach the caller.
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
    // empties the page and loads it.
    QCoro::Task<void> apply(Query query)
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

    QCoro::Task<void> load() override
    {
        if (m_isMutating) {
            co_return;
        }
        co_await loadPage();
    }

    QCoro::Task<void> toggleSort(QString column) override
    {
        if (!m_texts.sortColumns.contains(column)) {
            throw ArgumentError(QStringLiteral("column"), m_texts.unknownSortColumn, column);
        }
        const DesktopListPaging::Sort sort =
            DesktopListPaging::sortAfterClick(m_query.orderByColumn, m_query.isAsc, column, true);
        Query query = m_query;
        query.orderByColumn = sort.column;
        query.isAsc = sort.direction;
        co_await apply(std::move(query));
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
        if (isDisposed() || m_isMutating) {
            co_return;
        }
        const quint64 stamp = m_formStamp.next();
        m_isFormOpen = true;
        m_isFormLoading = true;
        m_form.reset();
        m_formError.reset();
        notifyListeners();
        QPointer<DesktopBaseDataControllerBase> self(this);
        std::optional<Record> record;
        std::exception_ptr failure;
        if (!id.isEmpty()) {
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
            m_formError = failureListText(failure);
        } else {
            m_form = record ? formOf(*record) : blankForm();
        }
        m_isFormLoading = false;
        notifyListeners();
    }

    // Saves the form of the open, prepared form: an update when it has an id, else a create.
    QCoro::Task<void> save(Form form)
    {
        if (isDisposed() || m_isMutating || !m_isFormOpen || m_isFormLoading || !m_form ||
            formIdOf(*m_form) != formIdOf(form)) {
            throw StateError(m_texts.saveRefused);
        }
        form.toJson();
        co_await mutate(std::move(form), {});
    }

    QCoro::Task<void> removeMany(QStringList ids) override
    {
        const QStringList copy = ids;
        if (isDisposed() || !isReady() || !DesktopListPaging::namesPageRows(copy, rowIds())) {
            throw StateError(m_texts.deleteRefused);
        }
        co_await mutate(std::nullopt, copy);
    }

protected:
    DesktopBaseDataController(Query initial, DesktopBaseDataTexts texts, QObject *parent = nullptr)
        : DesktopBaseDataControllerBase(std::move(texts), parent)
        , m_initial(initial)
        , m_query(std::move(initial))
    {}

    // The feature's requests; they throw on failure.
    virtual QCoro::Task<Page> fetchPage(Query query) = 0;
    virtual QCoro::Task<Record> fetchRecord(QString id) = 0;
    virtual QCoro::Task<void> fetchCreate(Form form) = 0;
    virtual QCoro::Task<void> fetchUpdate(Form form) = 0;
    virtual QCoro::Task<void> fetchRemoval(QStringList ids) = 0;
    virtual QString idOf(const Record &record) const = 0;
    // Empty for the form of a new record.
    virtual QString formIdOf(const Form &form) const = 0;
    virtual Form formOf(const Record &record) const = 0;
    virtual Form blankForm() const = 0;

    void clearRows() override { m_rows.clear(); }
    void clearFormValue() override { m_form.reset(); }

private:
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
        DesktopListPaging::keepPage(std::move(*reply), m_rows, m_total, m_error);
        m_isLoading = false;
        notifyListeners();
    }

    // A save (with its form) or a delete (of these ids).
    QCoro::Task<void> mutate(std::optional<Form> saved, QStringList deleted)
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
            } else {
                QCoro::Task<void> removal = fetchRemoval(deleted);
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
        m_query = DesktopListPaging::afterRemoval(m_query, rowIds(), deleted);
        m_rows.clear();
        m_total = 0;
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
    QList<Record> m_rows;
    std::optional<Form> m_form;
};
