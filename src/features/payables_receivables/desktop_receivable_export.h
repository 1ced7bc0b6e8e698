#pragma once

#include "core/export/desktop_list_export.h"
#include "core/export/desktop_list_export_runner.h"
#include "core/files/desktop_file_choosers.h"
#include "features/payables_receivables/desktop_receivable_models.h"

#include <QCoro/QCoroTask>

#include <QtCore/QPointer>

#include <functional>
#include <memory>

class DesktopListExportRun;
class DesktopReceivableRepository;

// The receivable board's workbook: every receivable of the applied query read
// page by page with its page size, at most 5000 ("当前筛选结果超过 5000
// 条，请缩小筛选范围后再导出"), one sheet "应收看板" of fifteen text cells per
// receivable, and the save dialog "保存应收看板".
class DesktopReceivableExport final
{
public:
    static constexpr qint64 rowCap = 5000;

    explicit DesktopReceivableExport(std::shared_ptr<DesktopReceivableRepository> repository);

    static QString listName();
    static QStringList headers();
    static QStringList cellsOf(const DesktopReceivableRow &row);

    DesktopListExportDefinition definition(DesktopReceivableQuery query) const;
    QCoro::Task<std::optional<QByteArray>> build(DesktopReceivableQuery query,
                                                 DesktopListExport::CancelQuery isCancelled,
                                                 DesktopListExport::Progress onProgress) const;
    // The page's export: its cancel turns the button to "正在取消".
    QCoro::Task<DesktopListExportOutcome>
    run(DesktopReceivableQuery query, QPointer<DesktopListExportRun> run, std::function<bool()> mayExport,
        DesktopSaveLocationChooser chooser = systemSaveLocationChooser()) const;

private:
    std::shared_ptr<DesktopReceivableRepository> m_repository;
};
