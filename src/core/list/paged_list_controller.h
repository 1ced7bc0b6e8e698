#pragma once

#include "core/list/desktop_repository_list_controller.h"
#include "core/list/paged_list.h"

#include <functional>
#include <memory>
#include <utility>

// The shared list controller of a paged list over its repository: rows and details identified by the
// list's traits, sorted by its rule, from the query its `initial` makes. A list's controller derives
// from it and gives whatever it does besides.
template <typename Repository>
class PagedListController
    : public DesktopRepositoryListController<Repository, typename Repository::Traits::Row,
                                             typename Repository::Traits::Query,
                                             typename Repository::Traits::Detail>
{
public:
    using Traits = typename Repository::Traits;
    using Row = typename Traits::Row;
    using Query = typename Traits::Query;
    using Detail = typename Traits::Detail;

    // The columns the list may be sorted by.
    static QStringList sortableColumns() { return Traits::sortRule().columns; }

protected:
    // Without a repository, the factory routes on the management client. `initial` makes the first
    // query now and the one a reset goes back to later (the current year then, say).
    PagedListController(std::shared_ptr<Repository> repository, std::function<Query()> initial,
                        QObject *parent = nullptr)
        : DesktopRepositoryListController<Repository, Row, Query, Detail>(std::move(repository), initial(),
                                                                          Traits::sortRule(), parent)
        , m_initial(std::move(initial))
    {}

    Query initialQuery() const override { return m_initial(); }
    QString idOf(const Row &row) const override { return row.*Traits::rowId; }
    QString detailIdOf(const Detail &detail) const override { return Traits::detailIdOf(detail); }

private:
    std::function<Query()> m_initial;
};
