#pragma once

#include "core/base_data/desktop_base_data_controller.h"
#include "features/system_config/desktop_system_config_export.h"
#include "features/system_config/desktop_system_config_repository.h"

using DesktopSystemConfigControllerBase =
    DesktopBaseDataController<DesktopSystemConfig, DesktopSystemConfigQuery, DesktopSystemConfigForm>;

// The state behind the parameter settings page and its export for the life of the signed-in
// workspace: the applied query and its page of parameters, the open form, and one save, delete or
// cache refresh at a time. The list has no sort.
//
// Refusals by state: "当前无法删除，请重新选择记录", "当前无法保存，请重新加载表单", "当前无法刷新缓存";
// a form read of another parameter gives "参数设置详情与当前记录不一致" as the form's failure.
class DesktopSystemConfigController final : public DesktopSystemConfigControllerBase
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopSystemConfigController)

public:
    explicit DesktopSystemConfigController(DesktopSystemConfigRepository repository,
                                           QObject *parent = nullptr);
    ~DesktopSystemConfigController() override;

    const DesktopSystemConfigRepository &repository() const { return m_repository; }
    // A new export over the same repository.
    DesktopSystemConfigExport exporter() const;

    // Asks the service to refresh its parameter cache; then the form closes and the page reloads.
    QCoro::Task<void> refreshCache();

protected:
    QCoro::Task<Page> fetchPage(DesktopSystemConfigQuery query) override;
    QCoro::Task<DesktopSystemConfig> fetchRecord(QString id) override;
    QCoro::Task<void> fetchCreate(DesktopSystemConfigForm form) override;
    QCoro::Task<void> fetchUpdate(DesktopSystemConfigForm form) override;
    QCoro::Task<void> fetchRemoval(QStringList ids) override;
    QString idOf(const DesktopSystemConfig &record) const override;
    QString formIdOf(const DesktopSystemConfigForm &form) const override;
    DesktopSystemConfigForm formOf(const DesktopSystemConfig &record) const override;
    DesktopSystemConfigForm blankForm() const override;

private:
    DesktopSystemConfigRepository m_repository;
};
