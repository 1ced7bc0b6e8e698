#pragma once

#include "core/export/desktop_list_export.h"
#include "core/export/desktop_list_export_runner.h"
#include "core/files/desktop_file_savers.h"
#include "features/labor/desktop_labor_accounting_list_repository.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>

#include <functional>
#include <memory>

class DesktopListExportRun;

// The labour accounting list's workbook: every page of the applied query read one after the other
// through the repository it was given (so an av workspace reads under its export right), one sheet
// "用工核算" of text cells, the scene by its label and the approval status by its label.
class DesktopLaborAccountingListExport final
{
public:
    // Scene code to label, as the scene options stood when the export started.
    using SceneLabels = QHash<QString, QString>;

    // Without a repository, the factory routes on the management client.
    explicit DesktopLaborAccountingListExport(
        SceneLabels sceneLabels, std::shared_ptr<DesktopLaborAccountingListRepository> repository = nullptr);

    // The worksheet's and the save dialog's name.
    static QString listName();
    static QStringList headers();
    QStringList cellsOf(const DesktopLaborAccountingListRow &row) const;
    // The trimmed code: "-" when empty, else its label, else the code itself.
    QString sceneLabelOf(const QString &code) const;

    const SceneLabels &sceneLabels() const { return m_sceneLabels; }
    const std::shared_ptr<DesktopLaborAccountingListRepository> &repository() const { return m_repository; }

    // Every page of the query from page 1 (its page number is not used) with its page size.
    DesktopListExportDefinition definition(DesktopLaborAccountingListQuery query) const;
    QCoro::Task<std::optional<QByteArray>> build(DesktopLaborAccountingListQuery query,
                                                 DesktopListExport::CancelQuery isCancelled,
                                                 DesktopListExport::Progress onProgress) const;

private:
    SceneLabels m_sceneLabels;
    std::shared_ptr<DesktopLaborAccountingListRepository> m_repository;
};

// The page's export of its applied query: the shared export with the run's cancel (which keeps the
// progress text), then the save dialog "保存用工核算".
QCoro::Task<DesktopListExportOutcome>
runDesktopLaborAccountingListExport(DesktopLaborAccountingListExport exporter,
                                    DesktopLaborAccountingListQuery query, QPointer<DesktopListExportRun> run,
                                    std::function<bool()> mayExport,
                                    DesktopSaveLocationChooser chooser = systemSaveLocationChooser());
