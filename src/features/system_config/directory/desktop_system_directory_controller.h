#pragma once

#include "core/list/desktop_admin_list_controller.h"
#include "features/system_config/directory/desktop_system_directory_api.h"

struct DesktopSystemDirectoryListTraits
{
    using Row = SystemDirectoryRecord;
    using Query = SystemAccessQuery;
    using Loaded = SystemDirectoryPage;
    using Editor = SystemDirectoryEditor;
    static QString idOf(const Row &row) { return row.id(); }
};

extern template class DesktopAdminListController<DesktopSystemDirectoryListTraits>;

// The list state of one directory kind over the administration list controller: the current page
// (every department), the one form with its editor, and one save, delete or cache refresh at a time
// (one page back when the last rows of a later page went, except for departments).
//
// Refusals by state: "请重新选择当前记录", "当前有操作正在进行", "请等待当前操作完成",
// "当前页面不支持刷新缓存", "请重新加载表单", "字典类型已变化"; the form's own: "请选择有效公告类型和状态",
// "请选择有效上级部门", "请选择有效归属部门".
class DesktopSystemDirectoryController final
    : public DesktopAdminListController<DesktopSystemDirectoryListTraits>
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopSystemDirectoryController)

public:
    explicit DesktopSystemDirectoryController(DesktopSystemDirectoryRepository repository,
                                              QObject *parent = nullptr);
    ~DesktopSystemDirectoryController() override;

    const DesktopSystemDirectoryRepository &repository() const { return m_repository; }
    SystemDirectoryKind kind() const { return m_repository.kind(); }
    bool isEditorLoading() const { return isFormLoading(); }
    const QString &openRecordId() const { return formId(); }
    // The query's "dictType" filter.
    QString dictionaryType() const;
    // False only for dictionary data without a chosen type: it then loads nothing.
    bool isAvailable() const;
    bool mayLoad() const override { return isAvailable(); }
    int epoch() const { return generation(); }

    QCoro::Task<void> remove(QStringList ids);
    QCoro::Task<void> selectDictionary(QString dictType);
    QCoro::Task<void> refreshCache();
    QCoro::Task<void> prepare(QString id, QString parent);
    QCoro::Task<void> save(SystemDirectoryForm form);

protected:
    QCoro::Task<Loaded> read(Query query, quint64 stamp) override;
    // The query's own refusal.
    void check(const Query &query) const override;

private:
    DesktopSystemDirectoryRepository m_repository;
};
