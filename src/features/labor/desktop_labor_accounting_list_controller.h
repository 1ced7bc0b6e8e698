#pragma once

#include "core/list/desktop_repository_list_controller.h"
#include "features/labor/desktop_labor_accounting_list_repository.h"

#include <QCoro/QCoroTask>

#include <QtCore/QDateTime>
#include <QtCore/QStringList>

#include <functional>
#include <memory>

using DesktopLaborAccountingListControllerBase =
    DesktopRepositoryListController<DesktopLaborAccountingListRepository, DesktopLaborAccountingListRow,
                                    DesktopLaborAccountingListQuery, ProductionReportVo>;

// The state behind the labour accounting list page for the life of the signed-in workspace: the
// shared list state over the labour report routes of the domain. A delete that failed once its
// request may have been sent still reads the page again, since its rows may be gone.
class DesktopLaborAccountingListController final : public DesktopLaborAccountingListControllerBase
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopLaborAccountingListController)

public:
    using Clock = std::function<QDateTime()>;

    // Without a repository, the factory routes on the management client. The first query is the
    // current year of `now` at construction, the latest report date first; nothing loads until asked.
    explicit DesktopLaborAccountingListController(
        std::shared_ptr<DesktopLaborAccountingListRepository> repository = nullptr,
        Clock now = &QDateTime::currentDateTime, QObject *parent = nullptr);
    ~DesktopLaborAccountingListController() override;

    // The wire names the list may be sorted by.
    static const QStringList &sortableColumns();

    // Ascending, descending, then unsorted on one column, from page 1; the loaded detail is dropped.
    // ArgumentError "不支持的用工核算排序字段" for a column outside sortableColumns().
    QCoro::Task<void> toggleSort(QString column);

protected:
    QString idOf(const DesktopLaborAccountingListRow &row) const override;
    QString detailIdOf(const ProductionReportVo &detail) const override;
    DesktopLaborAccountingListQuery initialQuery() const override;
    bool reloadsAfterFailedRemoval(const std::exception_ptr &failure) const override;

private:
    Clock m_now;
};
