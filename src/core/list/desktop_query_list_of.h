#pragma once

#include "core/list/desktop_list_paging.h"
#include "core/list/desktop_query_list.h"

#include <functional>
#include <optional>
#include <utility>

// A query list whose controller keeps its page of typed rows as `DesktopListPaging::Page`: the rows'
// ids and the total the page shows come from that page, so a feature names only how to read it and
// a row's id, and its page's callbacks find rows by id, ticked or shown through the list.
template <typename Row>
class DesktopQueryListOf : public DesktopQueryList
{
public:
    using Page = DesktopListPaging::Page<Row>;

    struct Rows
    {
        // The controller's page as its last load that counted left it.
        std::function<Page()> page;
        std::function<QString(const Row &row)> idOf;
    };

    // `source` names no row ids: they and the state's total are the page's.
    DesktopQueryListOf(Source source, Rows rows, QObject *parent = nullptr)
        : DesktopQueryList(withRows(std::move(source), rows), parent)
        , m_rows(std::move(rows))
    {}

    // The page's rows; none once the controller is gone.
    QList<Row> rows() const { return isFollowing() ? m_rows.page().rows : QList<Row>(); }
    // The row of the page with the id.
    std::optional<Row> rowWithId(const QString &id) const
    {
        for (const Row &row : rows()) {
            if (m_rows.idOf(row) == id) {
                return row;
            }
        }
        return std::nullopt;
    }
    // The ticked rows, in page order.
    QList<Row> selectedRows() const
    {
        QList<Row> ticked;
        for (const Row &row : rows()) {
            if (selectedIds().contains(m_rows.idOf(row))) {
                ticked.append(row);
            }
        }
        return ticked;
    }
    // The row the controller shows as its detail.
    std::optional<Row> shownRow() const
    {
        const std::optional<QString> id = detailId();
        return id ? rowWithId(*id) : std::nullopt;
    }

private:
    static Source withRows(Source source, const Rows &rows)
    {
        source.rowIds = [page = rows.page, idOf = rows.idOf] {
            return DesktopListPaging::idsOf(page().rows, idOf);
        };
        source.state = [page = rows.page, state = std::move(source.state)] {
            State shown = state ? state() : State{};
            shown.total = page().total;
            return shown;
        };
        return source;
    }

    Rows m_rows;
};
