#pragma once

#include "core/export/desktop_list_export.h"
#include "core/export/desktop_list_export_runner.h"
#include "core/files/desktop_file_savers.h"
#include "features/payments/desktop_project_payment_list_repository.h"

#include <QtCore/QPointer>

#include <memory>

class DesktopListExportRun;

// The project payment list's workbook: every page of the filtered list read through the repository
// it was given (so an av workspace reads the av routes, under its export right), one page after the
// other with the query's own page size. The codes are written as labels.
class DesktopProjectPaymentExport final
{
public:
    // Without a repository, the factory routes on the management client.
    explicit DesktopProjectPaymentExport(
        std::shared_ptr<DesktopProjectPaymentListRepository> repository = nullptr);

    // The worksheet's and the save dialog's name.
    static QString listName();
    static QStringList headers();
    // The approval status is written also where the list hides it.
    static QStringList cellsOf(const DesktopProjectPaymentListRow &row);

    const std::shared_ptr<DesktopProjectPaymentListRepository> &repository() const { return m_repository; }

    // Every page of the query from page 1 (its page number is not used).
    DesktopListExportDefinition definition(DesktopProjectPaymentListQuery query) const;
    QCoro::Task<std::optional<QByteArray>> build(DesktopProjectPaymentListQuery query,
                                                 DesktopListExport::CancelQuery shouldCancel,
                                                 DesktopListExport::Progress onProgress) const;

private:
    std::shared_ptr<DesktopProjectPaymentListRepository> m_repository;
};

// The page's export of the list controller's query: progress and cancel through the run, then the
// save dialog "保存项目付款". Thrown failures are for the page's error toast.
QCoro::Task<DesktopListExportOutcome>
runDesktopProjectPaymentExport(DesktopProjectPaymentExport exporter, DesktopProjectPaymentListQuery query,
                               QPointer<DesktopListExportRun> run, std::function<bool()> mayExport,
                               DesktopSaveLocationChooser chooser = systemSaveLocationChooser());
