#pragma once

#include "core/async/desktop_latest_load.h"
#include "core/change_notifier.h"
#include "features/dashboards/desktop_customer_ranking_repository.h"

#include <QCoro/QCoroTask>

#include <QtCore/QPointer>

#include <memory>
#include <optional>

// The ranking workspace's query and rows in either domain. Loads are stamped: only the latest reply
// is applied, none after suspend or dispose. Failures become `error` as their text form and keep the
// rows held before. The service ranks; `rows` only leaves out the customers not ranked for the
// query's metric.
class DesktopCustomerRankingController final : public ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopCustomerRankingController)

public:
    // Without a repository the factory one over the management realm's client; the query starts as the
    // current year of the given moment (AppClock by default).
    explicit DesktopCustomerRankingController(
        std::shared_ptr<DesktopCustomerRankingRepository> repository = {},
        std::optional<QDateTime> now = std::nullopt, QObject *parent = nullptr);
    ~DesktopCustomerRankingController() override;

    const DesktopCustomerRankingQuery &query() const { return m_query; }
    QList<DesktopCustomerRankingRow> rows() const;
    const QList<DesktopCustomerRankingRow> &allRows() const;
    // Changes whenever the rows are replaced or emptied.
    quint64 rowsRevision() const { return m_rowsRevision; }
    bool isLoading() const { return m_rows.isLoading(); }
    const std::optional<QString> &error() const { return m_rows.error(); }

    // Never throws.
    QCoro::Task<void> load();
    // Throws the query's FormatError at once, changing nothing, when its period is not valid; otherwise
    // keeps the query, empties the rows and loads.
    QCoro::Task<void> apply(DesktopCustomerRankingQuery query);
    void suspend();

private:
    static QCoro::Task<void> run(QPointer<DesktopCustomerRankingController> self, quint64 stamp,
                                 std::shared_ptr<DesktopCustomerRankingRepository> repository,
                                 DesktopCustomerRankingQuery query);

    std::shared_ptr<DesktopCustomerRankingRepository> m_repository;
    DesktopCustomerRankingQuery m_query;
    // A failed load keeps the rows held before.
    DesktopLatestLoad<QList<DesktopCustomerRankingRow>> m_rows;
    quint64 m_rowsRevision = 0;
};
