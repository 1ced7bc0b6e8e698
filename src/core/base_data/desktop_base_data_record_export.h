#pragma once

#include "core/base_data/desktop_base_data_export_definition.h"
#include "core/export/desktop_list_export.h"

#include <QCoro/QCoroTask>
#include <QtCore/QByteArray>

#include <optional>
#include <utility>

// The workbook of every record of a base-data list matching a query, read through its own repository
// in the query's sort order. `Export` derives from it and names the sheet (`listName`), its
// `headers()`, the record's `idField` and the `cellsOf` a record, and, where it has them, its
// `numberColumns()` written as number cells.
template <typename Export, typename Repository, typename Query>
class DesktopBaseDataRecordExport
{
public:
    // Without a repository, a new one over the default operations.
    explicit DesktopBaseDataRecordExport(Repository repository = Repository())
        : m_repository(std::move(repository))
    {}

    // Reads the pages one after another with the query's page size, filters and sort; none when
    // isCancelled said yes (asked before and after each page and before the workbook is made).
    // A changed total, a repeated or missing id and missing rows fail with the export's texts.
    QCoro::Task<std::optional<QByteArray>> build(Query query, DesktopListExport::CancelQuery isCancelled,
                                                 DesktopListExport::Progress onProgress) const
    {
        DesktopListExportDefinition definition =
            desktopBaseDataExportDefinition(Export::listName, Export::headers(), m_repository,
                                            std::move(query), Export::idField, &Export::cellsOf);
        if constexpr (requires { Export::numberColumns(); }) {
            definition.numberColumns = Export::numberColumns();
        }
        return DesktopListExport::build(std::move(definition), std::move(isCancelled), std::move(onProgress));
    }

private:
    Repository m_repository;
};
