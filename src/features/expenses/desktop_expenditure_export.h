#pragma once

#include "core/export/desktop_list_export.h"
#include "core/list/desktop_list_columns.h"
#include "features/expenses/desktop_expenditure_models.h"
#include "features/expenses/desktop_expenditure_policy.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class DesktopExpenditureRepository;

// The workbook's header row and the row of an outgoing payment: those of the board's column table under
// the policy and the labels.
class DesktopExpenditureSheet final
{
public:
    DesktopExpenditureSheet(const DesktopExpenditurePolicy &policy, DesktopExpenditureOptions methodLabels,
                            DesktopExpenditureOptions costTypeLabels);

    QStringList headers() const;
    QStringList cellsOf(const DesktopExpenditureRow &row) const;

private:
    DesktopListColumns<DesktopExpenditureRow> m_columns;
};

// The board's workbook: every row of the normalised query read page by page with the board's page
// size, refused when the total changes, a row key repeats or is missing, or the rows come back
// incomplete; one sheet "支出看板" with the policy's columns, every cell a text, amounts as received.
class DesktopExpenditureExport final
{
public:
    explicit DesktopExpenditureExport(std::shared_ptr<DesktopExpenditureRepository> repository);

    static QString listName();

    DesktopListExportDefinition definition(DesktopExpenditureQuery query,
                                           DesktopExpenditureOptions costTypeLabels,
                                           DesktopExpenditureOptions methodLabels,
                                           DesktopExpenditurePolicy policy) const;
    // None when cancelled.
    QCoro::Task<std::optional<QByteArray>>
    build(DesktopExpenditureQuery query, DesktopExpenditureOptions costTypeLabels,
          DesktopListExport::CancelQuery isCancelled, DesktopExpenditureOptions methodLabels,
          DesktopListExport::Progress onProgress, DesktopExpenditurePolicy policy) const;

private:
    std::shared_ptr<DesktopExpenditureRepository> m_repository;
};
