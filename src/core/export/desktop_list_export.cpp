#include "core/export/desktop_list_export.h"

#include "core/errors.h"
#include "core/export/desktop_xlsx_sheet_writer.h"

#include <QtCore/QSet>

#include <memory>

namespace DesktopListExport {

QString progressText(qint64 rowsRead, qint64 total)
{
    return QStringLiteral("已读取 %1 / %2 条").arg(rowsRead).arg(total);
}

QString saveDialogTitle(const QString &listName)
{
    return QStringLiteral("保存") + listName;
}

QString proposedFileName(const QString &listName, qint64 epochMilliseconds)
{
    return listName + QLatin1Char('_') + QString::number(epochMilliseconds) + QStringLiteral(".xlsx");
}

QCoro::Task<std::optional<QByteArray>> build(DesktopListExportDefinition definition, CancelQuery isCancelled,
                                             Progress onProgress)
{
    const auto cancelled = [&isCancelled] { return isCancelled && isCancelled(); };
    if (cancelled()) {
        co_return std::nullopt;
    }
    auto writer = std::make_unique<DesktopXlsxSheetWriter>(definition.listName);
    writer->appendRow(definition.headers);

    std::optional<qint64> expectedTotal;
    qint64 rowsRead = 0;
    QSet<QString> seenIds;
    for (int pageNum = 1;; ++pageNum) {
        if (cancelled()) {
            co_return std::nullopt;
        }
        const DesktopListExportPage page = co_await definition.loadPage(pageNum);
        if (cancelled()) {
            co_return std::nullopt;
        }
        if (!expectedTotal) {
            expectedTotal = page.total;
        }
        if (page.total != *expectedTotal || page.total < 0) {
            throw StateError(changedWhileReading);
        }
        for (const DesktopListExportRow &row : page.rows) {
            if (row.id.isEmpty() || seenIds.contains(row.id)) {
                throw StateError(duplicateOrMissingId);
            }
            seenIds.insert(row.id);
            writer->appendRow(row.cells);
            ++rowsRead;
        }
        if (rowsRead > *expectedTotal || (page.rows.isEmpty() && rowsRead < *expectedTotal)) {
            throw StateError(incomplete);
        }
        if (onProgress) {
            onProgress(rowsRead, *expectedTotal);
        }
        if (rowsRead == *expectedTotal) {
            break;
        }
    }
    if (cancelled()) {
        co_return std::nullopt;
    }
    co_return writer->finish();
}

} // namespace DesktopListExport
