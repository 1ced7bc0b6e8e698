#pragma once

#include "core/errors.h"
#include "core/list/desktop_list_controller.h"
#include "core/state/app_load_state.h"
#include "core/state/form_submit_state.h"
#include "features/workers/worker_management_page.h"

#include <QCoro/QCoroTask>

#include <QtCore/QPointer>

#include <exception>
#include <functional>
#include <optional>

// What the member and the attendance lists share over the shared list controller (stamped loads,
// the move to the last page of a smaller total, disposal): the page state as the worker screens read
// it, `loadPage`, `loadInitial`, `refresh`, and the one action at a time that reloads the list. The
// detail of a row is the row of the current page: the lists read no record of their own.
template <typename Row, typename Query>
class WorkerManagementListController : public DesktopListController<Row, Query, Row>,
                                       public BusinessFormStateMixin
{
    using Base = DesktopListController<Row, Query, Row>;

public:
    using Page = WorkerManagementPage<Row>;

    // Loading keeps the page shown before, a failure keeps it with its error; after `loadInitial`
    // a page without rows is empty, after `loadPage` never.
    AppLoadState<Page> pageState() const
    {
        std::optional<Page> data;
        if (m_hasPage) {
            data = Page{this->rows(), this->total()};
        }
        if (this->isLoading()) {
            return AppLoadState<Page>::loading(std::move(data));
        }
        if (this->error()) {
            return AppLoadState<Page>::failure(AppError::from(this->failure()), std::move(data));
        }
        if (!m_hasPage) {
            return AppLoadState<Page>::initial();
        }
        if (m_initialRead && this->rows().isEmpty()) {
            AppLoadState<Page> empty = AppLoadState<Page>::empty();
            empty.data = std::move(data);
            return empty;
        }
        return AppLoadState<Page>::content(std::move(*data));
    }
    // The list was read page by page at least once.
    bool hasLoadedPage() const { return m_pageLoaded; }

    const FormSubmitState &actionState() const { return formSubmitState(); }
    bool isActionRunning() const { return isFormSubmitting(); }
    // The message of a failed action, none in any other state.
    std::optional<QString> actionErrorMessage() const { return formSubmitError(); }

    QCoro::Task<void> loadPage(Query query)
    {
        if (this->isDisposed()) {
            co_return;
        }
        m_pageLoaded = true;
        m_initialRead = false;
        beforePageLoad();
        this->replaceQuery(std::move(query));
        co_await this->load();
    }

    // Page 1 of the current query; the list does not count as read page by page.
    QCoro::Task<void> loadInitial()
    {
        if (this->isDisposed()) {
            co_return;
        }
        m_initialRead = true;
        this->replaceQuery(this->query().withPage(1));
        co_await this->load();
    }

    // The current query's page once the list was read page by page, else `loadInitial`.
    QCoro::Task<void> refresh() override
    {
        if (m_pageLoaded) {
            return loadPage(this->query());
        }
        return loadInitial();
    }

    void resetActionState()
    {
        if (this->isDisposed()) {
            return;
        }
        resetFormSubmit();
    }

protected:
    WorkerManagementListController(Query initial, QObject *parent)
        : Base(initial, DesktopListSortRule{}, parent)
        , m_initial(std::move(initial))
    {}

    // One page of the query from the gateway.
    virtual QCoro::Task<Page> readPage(Query query) = 0;
    // Runs before a `loadPage` reads, whatever it reads.
    virtual void beforePageLoad() {}
    // Runs when a page reply that counts brought rows, before the change is announced.
    virtual void rowsLoaded() {}

    // One action at a time: refused (false) while one runs; a validation message fails it as a
    // business error without sending anything; a success reloads the list, and so does a business or
    // forbidden failure, since the service may have changed the record meanwhile.
    static QCoro::Task<bool> runAction(QPointer<WorkerManagementListController> self,
                                       std::function<QCoro::Task<void>()> call,
                                       std::optional<QString> validation)
    {
        if (!self || self->isDisposed() || self->isFormSubmitting()) {
            co_return false;
        }
        if (validation) {
            self->failFormSubmit(std::make_exception_ptr(
                AppError{AppErrorType::business, *validation, std::nullopt, std::nullopt, nullptr}));
            co_return false;
        }
        self->beginFormSubmit(FormSubmitPhase::saving);
        std::exception_ptr failure;
        try {
            co_await call();
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self || self->isDisposed()) {
            co_return !failure;
        }
        if (!failure) {
            self->completeFormSubmit();
            co_await self->refresh();
            co_return true;
        }
        self->failFormSubmit(failure);
        const AppErrorType type = AppError::from(failure).type;
        if (type == AppErrorType::business || type == AppErrorType::forbidden) {
            co_await self->refresh();
        }
        co_return false;
    }

    QCoro::Task<typename Base::Result> fetchPage(Query query) override
    {
        QCoro::Task<Page> read = readPage(std::move(query));
        Page page = co_await std::move(read);
        co_return typename Base::Result{std::move(page.rows), page.total};
    }

    QCoro::Task<Row> fetchDetail(QString id) override
    {
        for (const Row &row : this->rows()) {
            if (this->idOf(row) == id) {
                co_return row;
            }
        }
        throw StateError(QStringLiteral("记录已不在当前页，请刷新后重试"));
    }

    QCoro::Task<void> fetchRemoval(QStringList, bool) override
    {
        throw StateError(this->deleteRefusedText());
        co_return;
    }

    // A page beyond the last of a smaller total reads that page instead; a total of 0 only moves to
    // page 1.
    bool movesToLastPage() const override { return true; }
    bool rereadsAnEmptyLastPage() const override { return false; }
    // The kept text is the message the worker screens show.
    QString failureText(const std::exception_ptr &failure) const override
    {
        return AppError::messageOf(failure);
    }

    QString detailIdOf(const Row &row) const override { return this->idOf(row); }
    Query initialQuery() const override { return m_initial; }
    bool isRemovable(const Row &) const override { return false; }

    void pageLoaded() override
    {
        if (!this->error()) {
            m_hasPage = true;
            rowsLoaded();
        }
    }

    void notifyFormStateListeners() override { this->notifyListeners(); }

private:
    Query m_initial;
    bool m_pageLoaded = false;
    bool m_initialRead = false;
    bool m_hasPage = false;
};
