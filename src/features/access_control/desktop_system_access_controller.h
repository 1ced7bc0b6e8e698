#pragma once

#include "core/list/desktop_admin_list_controller.h"
#include "features/access_control/desktop_system_access_repository.h"

struct DesktopSystemAccessListTraits
{
    using Row = SystemAccessRecordPtr;
    using Query = SystemAccessQuery;
    using Loaded = SystemAccessPage<SystemAccessRecordPtr>;
    using Editor = SystemAccessEditor;
    static QString idOf(const Row &row) { return row->id(); }
};

extern template class DesktopAdminListController<DesktopSystemAccessListTraits>;

// The state of one users or roles page over the administration list controller: the editor of the one
// form that may be open (with or without the role's data scope), the deletes and status changes of
// rows other than the super administrator's, each a guarded change that steps back a page after
// deleting its last rows.
class DesktopSystemAccessController final : public DesktopAdminListController<DesktopSystemAccessListTraits>
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopSystemAccessController)

public:
    inline static const QString cannotSave = QStringLiteral("当前无法保存");
    inline static const QString reselect = QStringLiteral("请重新选择记录");
    inline static const QString reloadForm = QStringLiteral("请重新加载表单");

    explicit DesktopSystemAccessController(DesktopSystemAccessRepository repository,
                                           QObject *parent = nullptr);
    ~DesktopSystemAccessController() override;

    const DesktopSystemAccessRepository &repository() const { return m_repository; }
    SystemAccessKind kind() const { return m_repository.kind(); }
    bool editsDataScope() const { return m_dataScope; }
    quint64 listTicket() const { return loadGeneration(); }

    QCoro::Task<void> prepare(QString id, bool dataScope);
    QCoro::Task<void> save(SystemAccessForm form);
    QCoro::Task<void> remove(QStringList ids);
    QCoro::Task<void> status(SystemAccessRecordPtr record);

protected:
    QCoro::Task<Loaded> read(Query query, quint64 stamp) override;
    // ArgumentError "分页参数无效" for an invalid query.
    void check(const Query &query) const override;

private:
    DesktopSystemAccessRepository m_repository;
    bool m_dataScope = false;
};
