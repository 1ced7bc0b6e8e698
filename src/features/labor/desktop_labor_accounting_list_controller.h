#pragma once

#include "core/list/paged_list_controller.h"
#include "features/labor/desktop_labor_accounting_list_repository.h"

#include <QtCore/QDateTime>

#include <functional>
#include <memory>

// The state behind the labour accounting list page for the life of the signed-in workspace: the
// shared list state over the labour report routes of the domain, sorted ascending, descending, then
// unsorted on one column (the loaded detail dropped). A delete that failed once its request may have
// been sent still reads the page again, since its rows may be gone.
class DesktopLaborAccountingListController final
    : public PagedListController<DesktopLaborAccountingListRepository>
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

protected:
    bool reloadsAfterFailedRemoval(const std::exception_ptr &failure) const override;
};
