#pragma once

#include "core/export/desktop_list_export.h"
#include "core/export/desktop_list_export_runner.h"
#include "core/files/desktop_file_savers.h"
#include "features/material_issues/desktop_material_issue_list_repository.h"

#include <QtCore/QPointer>

#include <functional>
#include <memory>

class DesktopListExportRun;

// The material issue list's workbook: every page of the applied query at the list's page size, read
// one after the other through the repository it was given (so an av workspace reads under its export
// right), one sheet "出入库申请" of text cells: project, applicant, direction by its label, the amount
// as sent, the time as sent and, with the approval column, the approval status by its label.
class DesktopMaterialIssueListExport final
{
public:
    // Without a repository, the factory routes on the management client.
    explicit DesktopMaterialIssueListExport(
        std::shared_ptr<DesktopMaterialIssueListRepository> repository = nullptr);

    // The worksheet's and the save dialog's name.
    static QString listName();
    static QStringList headers(bool includeApproval);
    static QStringList cellsOf(const DesktopMaterialIssueListRow &row, bool includeApproval);

    const std::shared_ptr<DesktopMaterialIssueListRepository> &repository() const { return m_repository; }

    // Every page of the query from page 1 (its page number is not used) with its page size; without
    // the approval column the query loses its approval filter and an approval sort, as the list does
    // while approvals are hidden.
    DesktopListExportDefinition definition(DesktopMaterialIssueListQuery query, bool includeApproval) const;
    QCoro::Task<std::optional<QByteArray>> build(DesktopMaterialIssueListQuery query,
                                                 DesktopListExport::CancelQuery isCancelled,
                                                 DesktopListExport::Progress onProgress,
                                                 bool includeApproval) const;

private:
    std::shared_ptr<DesktopMaterialIssueListRepository> m_repository;
};

// The page's export of its applied query: the shared export with the run's cancel (which keeps the
// progress text), then the save dialog "保存出入库申请". `mayExport` answers false once the export
// right is gone or the approval visibility is no longer the one the export started with: the export
// then stops without a message.
QCoro::Task<DesktopListExportOutcome>
runDesktopMaterialIssueListExport(DesktopMaterialIssueListExport exporter,
                                  DesktopMaterialIssueListQuery query, bool includeApproval,
                                  QPointer<DesktopListExportRun> run, std::function<bool()> mayExport,
                                  DesktopSaveLocationChooser chooser = systemSaveLocationChooser());
