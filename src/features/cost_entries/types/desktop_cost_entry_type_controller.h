#pragma once

#include "core/base_data/desktop_base_data_controller.h"
#include "features/cost_entries/types/desktop_cost_entry_type_repository.h"

using DesktopCostEntryTypeControllerBase =
    DesktopBaseDataController<DesktopCostEntryType, DesktopCostEntryTypeQuery, DesktopCostEntryTypeForm>;

// The state behind the cost entry types page for the life of the signed-in workspace: the applied
// query and its page of types, the open form or detail, and one save or delete at a time.
class DesktopCostEntryTypeController final : public DesktopCostEntryTypeControllerBase
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopCostEntryTypeController)

public:
    // Without a repository, the default operations of the management realm's client.
    explicit DesktopCostEntryTypeController(
        DesktopCostEntryTypeRepository repository = DesktopCostEntryTypeRepository(),
        QObject *parent = nullptr);
    ~DesktopCostEntryTypeController() override;

    const DesktopCostEntryTypeRepository &repository() const { return m_repository; }

protected:
    QCoro::Task<Page> fetchPage(DesktopCostEntryTypeQuery query) override;
    QCoro::Task<DesktopCostEntryType> fetchRecord(QString id) override;
    QCoro::Task<void> fetchCreate(DesktopCostEntryTypeForm form) override;
    QCoro::Task<void> fetchUpdate(DesktopCostEntryTypeForm form) override;
    QCoro::Task<void> fetchRemoval(QStringList ids) override;
    QString idOf(const DesktopCostEntryType &record) const override;
    QString formIdOf(const DesktopCostEntryTypeForm &form) const override;
    DesktopCostEntryTypeForm formOf(const DesktopCostEntryType &record) const override;
    DesktopCostEntryTypeForm blankForm() const override;

private:
    DesktopCostEntryTypeRepository m_repository;
};
