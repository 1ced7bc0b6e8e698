#pragma once

#include "core/list/desktop_list_columns.h"
#include "core/list/paged_list_export.h"
#include "features/labor/desktop_labor_accounting_list_repository.h"
#include "features/labor/desktop_labor_accounting_records.h"

#include <QtCore/QHash>

#include <memory>

// The labour accounting list's workbook: one sheet "用工核算" of the list's columns as text cells, the
// scene and the approval status by their labels; the save dialog "保存用工核算".
class DesktopLaborAccountingListExport final
    : public PagedListExport<DesktopLaborAccountingListExport, DesktopLaborAccountingListRepository>
{
public:
    // Scene code to label, as the scene options stood when the export started.
    using SceneLabels = QHash<QString, QString>;

    // Without a repository, the factory routes on the management client.
    explicit DesktopLaborAccountingListExport(
        SceneLabels sceneLabels, std::shared_ptr<DesktopLaborAccountingListRepository> repository = nullptr);

    // The first label of each scene code.
    static SceneLabels sceneLabelsOf(const QList<DesktopLaborOption> &scenes);
    // The worksheet's and the save dialog's name.
    static QString listName();
    static QStringList headers();
    QStringList cellsOf(const DesktopLaborAccountingListRow &row) const;
    // The trimmed code: "-" when empty, else its label, else the code itself.
    QString sceneLabelOf(const QString &code) const;

private:
    SceneLabels m_sceneLabels;
    DesktopListColumns<DesktopLaborAccountingListRow> m_columns;
};

extern template class PagedListExport<DesktopLaborAccountingListExport, DesktopLaborAccountingListRepository>;
