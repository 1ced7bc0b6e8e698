#pragma once

#include "core/list/desktop_list_controller.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <utility>

// A list feature's repository as the shared list controller reads it: a page of the query (rows and
// total), a detail by id, and deletes of one id or of several.
template <typename Repository, typename Query, typename Detail>
concept DesktopListRepository = requires(const Repository &repository, Query query, QString id,
                                         QStringList ids)
{
    repository.loadPage(query);
    {
        repository.loadDetail(id)
        } -> std::same_as<QCoro::Task<Detail>>;
    {
        repository.remove(id)
        } -> std::same_as<QCoro::Task<void>>;
    {
        repository.removeMany(ids)
        } -> std::same_as<QCoro::Task<void>>;
};

// A shared list controller whose requests all go to one repository of the domain (a default-built one,
// the factory routes, when none is handed over): a feature then only says how rows and details are
// identified and what its first query is.
template <typename Repository, typename Row, typename Query, typename Detail>
requires DesktopListRepository<Repository, Query, Detail>
class DesktopRepositoryListController : public DesktopListController<Row, Query, Detail>
{
public:
    using Result = typename DesktopListController<Row, Query, Detail>::Result;

    const std::shared_ptr<Repository> &repository() const { return m_repository; }

protected:
    DesktopRepositoryListController(std::shared_ptr<Repository> repository, Query initial,
                                    DesktopListSortRule sort, QObject *parent = nullptr)
        : DesktopListController<Row, Query, Detail>(std::move(initial), std::move(sort), parent)
        , m_repository(repository ? std::move(repository) : std::make_shared<Repository>())
    {}

    QCoro::Task<Result> fetchPage(Query query) override
    {
        // The load keeps its repository alive should the controller go first.
        const std::shared_ptr<Repository> repository = m_repository;
        auto page = co_await repository->loadPage(std::move(query));
        co_return Result{std::move(page.rows), page.total};
    }

    QCoro::Task<Detail> fetchDetail(QString id) override { return m_repository->loadDetail(std::move(id)); }

    QCoro::Task<void> fetchRemoval(QStringList ids, bool single) override
    {
        return single ? m_repository->remove(ids.front()) : m_repository->removeMany(std::move(ids));
    }

private:
    std::shared_ptr<Repository> m_repository;
};
