#pragma once

#include "core/export/desktop_list_export.h"
#include "features/finance_reports/desktop_personal_performance_repository.h"

#include <memory>
#include <optional>

// The workbook "个人绩效" of the user's whole filter: every page read one after the other with the
// query's page size, checked by the shared export, six text columns (the settlement date as its day,
// the amount as read).
class DesktopPersonalPerformanceExport final
{
public:
    static inline const QString listName = QStringLiteral("个人绩效");

    explicit DesktopPersonalPerformanceExport(
        std::shared_ptr<const DesktopPersonalPerformanceRepository> repository);

    static QStringList headers();
    static QStringList cellsOf(const DesktopPersonalPerformanceRow &row);

    DesktopListExportDefinition definition(DesktopPersonalPerformanceQuery query, QString userId) const;
    // The workbook's bytes, or none when cancelled.
    QCoro::Task<std::optional<QByteArray>> build(DesktopPersonalPerformanceQuery query, QString userId,
                                                 DesktopListExport::CancelQuery isCancelled,
                                                 DesktopListExport::Progress onProgress) const;

private:
    std::shared_ptr<const DesktopPersonalPerformanceRepository> m_repository;
};
