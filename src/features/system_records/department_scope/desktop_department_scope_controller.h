#pragma once

#include "core/async/desktop_latest_load.h"
#include "core/change_notifier.h"
#include "features/system_records/department_scope/desktop_department_scope_api.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>

#include <functional>
#include <memory>
#include <optional>

// One editing session of the department business isolation: load, edit, validate, preview,
// confirm, save or activate, read back. Loads and submits are stamped with `generation`, probes
// with their own counter; closing makes everything still running stale.
class DesktopDepartmentScopeController final : public ChangeNotifier
{
    Q_OBJECT

public:
    inline static const QString activationNeedsPreparing = QStringLiteral("只有已保存的准备配置可以正式启用");
    inline static const QString activationNeedsSave = QStringLiteral("请先保存当前修改，再正式启用");
    inline static const QString revisionChanged =
        QStringLiteral("配置版本已变化，请重新打开核对；当前草稿已保留");
    inline static const QString savedNotice = QStringLiteral("配置保存成功，已重新读取");
    inline static const QString activatedNotice = QStringLiteral("部门业务隔离已启用，配置已重新读取");
    inline static const QString readBackFailed = QStringLiteral("操作已成功，但配置回读失败，请仅重试读取。");

    // Shows the preview and answers whether the user confirmed.
    using Confirm = std::function<QCoro::Task<bool>(DepartmentScopePreview preview, bool activating)>;
    using Mutation = std::function<void(DepartmentScopeDraft &draft)>;

    explicit DesktopDepartmentScopeController(
        std::shared_ptr<const DesktopDepartmentScopeRepository> repository, QObject *parent = nullptr);

    const std::optional<DepartmentScopeDraft> &draft() const { return m_draft; }
    bool eligible() const { return m_probe.value().value_or(false); }
    bool loading() const { return m_loading; }
    bool submitting() const { return m_submitting; }
    bool reloadOnly() const { return m_reloadOnly; }
    const std::optional<QString> &error() const { return m_error; }
    const std::optional<QString> &notice() const { return m_notice; }
    const std::optional<QString> &tenantId() const { return m_tenantId; }
    bool opened() const { return m_opened; }
    bool dirty() const;
    // A session is open, nothing runs, the change was read back and a draft is there.
    bool editable() const;

    QCoro::Task<void> probe();
    QCoro::Task<void> open();
    void close();
    QCoro::Task<void> reload();
    // Refusals of the entry's check propagate and change nothing.
    void change(const Mutation &mutation);
    QCoro::Task<void> submit(Confirm confirm, bool activating = false);
    void suspend();
    void dispose() override;

private:
    static QCoro::Task<void> probeOn(QPointer<DesktopDepartmentScopeController> self);
    static QCoro::Task<void> openOn(QPointer<DesktopDepartmentScopeController> self);
    static QCoro::Task<void> reloadOn(QPointer<DesktopDepartmentScopeController> self);
    static QCoro::Task<void> submitOn(QPointer<DesktopDepartmentScopeController> self, Confirm confirm,
                                      bool activating);
    bool current(int stamp) const;
    void accept(DepartmentScopeConfig config);
    void notify();

    std::shared_ptr<const DesktopDepartmentScopeRepository> m_repository;
    std::optional<DepartmentScopeDraft> m_draft;
    // Whether the entry may show: false while asked, on a failure and after a suspension.
    DesktopLatestLoad<bool> m_probe;
    bool m_loading = false;
    bool m_submitting = false;
    bool m_reloadOnly = false;
    std::optional<QString> m_error;
    std::optional<QString> m_notice;
    std::optional<QString> m_tenantId;
    std::optional<QString> m_baseline;
    bool m_disposed = false;
    bool m_opened = false;
    int m_generation = 0;
};

// A closing page lets go of the department scope controller it made (when it made one): the page no
// longer hears it, and it is disposed.
void releaseDesktopDepartmentScope(DesktopDepartmentScopeController *scope, QObject *page);
