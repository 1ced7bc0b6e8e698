#pragma once

#include "core/list/paged_list_routes.h"
#include "core/net/api_operations.h"

#include <QCoro/QCoroTask>

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <concepts>
#include <optional>

struct DesktopListSortRule;

// What makes one paged business list its own, as a small traits value:
//   using Row, Query, Detail and Page (the rows and the total of one page);
//   static PagedListRouteTexts routeTexts()       its route prefix, id key and failure texts;
//   static constexpr QString Row::*rowId           the row's identity;
//   static QString detailIdOf(const Detail &)      the detail's;
//   static DesktopListSortRule sortRule()          the columns it sorts by and its default;
//   static QString summaryTextOf(const Decimal &)  where the list has an amount total, its text;
//   static constexpr qsizetype readRowsOnPoolFrom  where long pages are read on the thread pool, the
//                                                  row count from which they are.
// Row and Detail are read with `fromJson` (a Detail that is `Json` is the service's map as sent); a Row that
// also reads itself from streamed texts (`static Row fromTexts(const JsonRowTexts &)` over the keys of
// `static std::vector<std::string_view> textKeys()`) is read so, straight from the answer's parse, where
// the GET is a reading one (the client's own, or the av route adapter's). The query
// sends itself (`toQueryParameters`). The API, repository, controller and export of the list are templates
// over it; a list's named types are thin final subclasses of them, instantiated once in the list's own source
// (paged_list_bodies.h).
template <typename Traits>
concept PagedListTraits = requires(const typename Traits::Row &row, const typename Traits::Detail &detail,
                                   const typename Traits::Query &query)
{
    {
        Traits::routeTexts()
        } -> std::same_as<PagedListRouteTexts>;
    {
        row.*Traits::rowId
        } -> std::convertible_to<QString>;
    {
        Traits::detailIdOf(detail)
        } -> std::convertible_to<QString>;
    {
        query.toQueryParameters()
        } -> std::same_as<QueryParameters>;
};

// A list whose traits word an amount total (`static QString summaryTextOf(const Decimal &)`: the
// total's text as the list shows it) reads that total beside its pages.
template <typename Traits>
concept PagedListSummary = requires(const Decimal &total)
{
    {
        Traits::summaryTextOf(total)
        } -> std::convertible_to<QString>;
};

// The list's reads and deletes over its factory routes (`PagedListRoutes`): the page of a query, the
// detail with its identity check, and deletes of one id or several. Every failure is thrown with the
// list's own texts.
template <typename ListTraits>
requires PagedListTraits<ListTraits>
class PagedListApi
{
public:
    using Traits = ListTraits;
    using Row = typename Traits::Row;
    using Query = typename Traits::Query;
    using Detail = typename Traits::Detail;
    using Page = typename Traits::Page;

    // Uses the raw get and the delete; by default the management realm's client, read at each call.
    explicit PagedListApi(ApiOperations operations = ApiOperations::management());

    QCoro::Task<Page> list(Query query) const;
    // Whether pages' rows are read straight from the parser: the Row reads itself from streamed texts
    // and the GET is a ReadingRawGet.
    bool readsRowsAsParsed() const;
    // The amount total of the query's filters (no paging or sort is sent).
    QCoro::Task<Decimal> summary(Query query) const requires PagedListSummary<ListTraits>
    {
        return m_routes.summary(query.toQueryParameters());
    }
    // The id travels as one path segment. ArgumentError named by the id key on a blank id before
    // anything is sent; the mismatch text for another record's detail.
    QCoro::Task<Detail> detail(QString id) const;
    // ArgumentError "id" on a blank id or one holding ",", and nothing is sent.
    QCoro::Task<void> remove(QString id) const;
    // One request for the distinct trimmed ids, each as a path segment; ArgumentError "ids" with the
    // invalid-ids text when there is none, or one is blank or holds ",", and nothing is sent.
    QCoro::Task<void> removeMany(QStringList ids) const;

private:
    PagedListRoutes m_routes;
};

// The list's operations over the API of the active domain: the factory routes by default, the av
// adapter's mapped operations when the shell hands over an API made of them. It only forwards.
template <typename Api>
class PagedListRepository
{
public:
    using Traits = typename Api::Traits;
    using Query = typename Traits::Query;
    using Detail = typename Traits::Detail;
    using Page = typename Traits::Page;

    // Without an API, the factory routes on the management client.
    explicit PagedListRepository(std::optional<Api> api = std::nullopt);
    virtual ~PagedListRepository();
    PagedListRepository(const PagedListRepository &) = delete;
    PagedListRepository &operator=(const PagedListRepository &) = delete;

    const Api &api() const { return m_api; }

    QCoro::Task<Page> loadPage(Query query) const;
    // The amount total of the query, where the list has one.
    QCoro::Task<Decimal> loadSummary(Query query) const requires PagedListSummary<Traits>
    {
        return m_api.summary(std::move(query));
    }
    QCoro::Task<Detail> loadDetail(QString id) const;
    QCoro::Task<void> remove(QString id) const;
    QCoro::Task<void> removeMany(QStringList ids) const;

private:
    Api m_api;
};
