#pragma once

#include "core/async/desktop_latest_load.h"
#include "core/list/desktop_finance_detail_list_controller.h"
#include "features/finance_reports/desktop_financial_wage_api.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>

#include <functional>
#include <memory>

extern template class DesktopFinanceDetailListController<DesktopFinancialWageRow, DesktopFinancialWageQuery,
                                                         DesktopFinancialWageSummary>;

// The wage details ("工资明细"): the finance detail list of wage items with the four dictionaries their
// filters, tags and export labels read. Every applied query stops a running select-all walk, even
// one that keeps the selection (a page size change). The export writes "工资明细" with the labels as
// they stand when it starts.
class DesktopFinancialWageController final
    : public DesktopFinanceDetailListController<DesktopFinancialWageRow, DesktopFinancialWageQuery,
                                                DesktopFinancialWageSummary>
{
    Q_OBJECT

public:
    using Repository = std::shared_ptr<const DesktopFinancialWageRepository>;
    using Options = QList<DesktopWageDictionaryOption>;

    // Without a list repository, the default one over the management realm; without an export
    // repository, the export reads through the list repository. The query starts at the year of
    // `now`, latest report day first.
    explicit DesktopFinancialWageController(Repository exportRepository = {}, Repository repository = {},
                                            std::function<QDateTime()> now = &QDateTime::currentDateTime,
                                            QObject *parent = nullptr);
    ~DesktopFinancialWageController() override;

    const Repository &repository() const { return m_repository; }

    // The four dictionaries together, each under its own stamp: a failure keeps the options of an
    // earlier load and its text in `dictionaryErrors`. Refused once disposed.
    QCoro::Task<void> loadDictionaries();
    bool isDictionaryLoading() const;
    // The failure text of each dictionary that failed in the last load, by key.
    QHash<QString, QString> dictionaryErrors() const;
    // Whether every dictionary has loaded at least once.
    bool dictionariesLoaded() const;
    // The options of a key (the built-in employment types while none are loaded).
    Options options(const QString &key) const;
    // The label of a code, else the code.
    QString label(const QString &key, const QString &value) const;

    void dispose() override;
    // The workbook's name, headers and cells of a row (the dictionary labels as they stand now).
    DesktopFinanceDetailSheet<DesktopFinancialWageRow> exportSheet() const override;

protected:
    QCoro::Task<Result> fetchPage(DesktopFinancialWageQuery query) override;
    QCoro::Task<DesktopFinancialWageSummary> fetchSummary(DesktopFinancialWageQuery query) override;
    QCoro::Task<Result> fetchExportPage(DesktopFinancialWageQuery query) override;
    QString idOf(const DesktopFinancialWageRow &row) const override { return row.itemId; }
    DesktopFinancialWageQuery initialQuery() const override;
    bool canPay(const DesktopFinancialWageRow &row) const override { return row.canPay(); }
    bool applyAdvancesGeneration() const override { return true; }

private:
    QCoro::Task<void> loadDictionary(QString key);

    Repository m_repository;
    Repository m_exportRepository;
    std::function<QDateTime()> m_now;
    QHash<QString, std::shared_ptr<DesktopLatestLoad<Options>>> m_dictionaries;
};
