#pragma once

#include "core/list/desktop_admin_list_controller.h"
#include "features/system_config/tools/desktop_system_tools_api.h"

// A page of a tools kind with the dictionary labels read after it.
struct SystemToolsLoaded : SystemToolsPage
{
    SystemToolsChoices choices;
};

struct DesktopSystemToolsListTraits
{
    using Row = SystemToolsRecordPtr;
    using Query = SystemAccessQuery;
    using Loaded = SystemToolsLoaded;
    // The record of the open detail or editor; none for a new client.
    using Editor = SystemToolsRecordPtr;
    static QString idOf(const Row &row) { return row->id(); }
};

extern template class DesktopAdminListController<DesktopSystemToolsListTraits>;

// The state of one system tools kind over the administration list controller: the rows of its page with
// the dictionary labels loaded with every page, and the one detail or editor dialog that may be open.
// A write that went through closes the dialog and reloads the page unless a suspension came meanwhile;
// a suspension also takes the query back to page 1 of 10 rows without filters.
class DesktopSystemToolsController final : public DesktopAdminListController<DesktopSystemToolsListTraits>
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopSystemToolsController)

public:
    inline static const QString reselectText = QStringLiteral("请刷新后重新选择记录");
    inline static const QString runningText = QStringLiteral("操作正在进行中");

    DesktopSystemToolsController(SystemToolsKind kind, DesktopSystemToolsRepository repository,
                                 QObject *parent = nullptr);
    ~DesktopSystemToolsController() override;

    SystemToolsKind kind() const { return m_kind; }
    const DesktopSystemToolsRepository &repository() const { return m_repository; }
    const QList<SystemToolsRecordPtr> &records() const { return rows(); }
    const SystemToolsChoices &choices() const { return m_choices; }
    // The record of the open detail or editor; none for a new client or while it is fetched.
    const SystemToolsRecordPtr &form() const;
    int mutationGeneration() const { return generation(); }
    // Rows, labels, a load, a fetch or a dialog record: what a lost read right takes away.
    bool holdsAnything() const;

    QCoro::Task<void> remove(QList<SystemToolsRecordPtr> records);
    // StateError "请先刷新列表" while the list loads, failed or a write runs.
    QCoro::Task<void> clean();
    // ArgumentError "此记录没有用户名称" for a log without one.
    QCoro::Task<void> unlock(SystemToolsRecordPtr record);
    // The client's status flipped; ArgumentError "客户端状态未知，请刷新" for one neither "0" nor "1".
    QCoro::Task<void> status(SystemToolsRecordPtr record);
    // The bytes of a stored file of the page.
    QCoro::Task<QByteArray> download(SystemToolsRecordPtr record);
    // The service's workbook of the applied query.
    QCoro::Task<QByteArray> exportList();
    // Opens the dialog's state for a record (a new client for none): an operation log shows its row,
    // clients and push records are fetched. Nothing while disposed or a write runs.
    QCoro::Task<void> prepare(SystemToolsRecordPtr record);
    // StateError "请重新打开客户端表单" unless the form is the prepared one and ready; ArgumentError
    // "客户端身份与密钥不可修改" for an existing client whose key, secret or client id changed.
    QCoro::Task<void> saveClient(SystemClientForm form);
    // The files uploaded one after the other; `onChanged` hears the whole list after each.
    QCoro::Task<void> upload(QList<UploadResult> entries, bool images, AttachmentsChanged onChanged);

protected:
    // The labels only for a page that still counts.
    QCoro::Task<Loaded> read(Query query, quint64 stamp) override;
    void took(Loaded &loaded) override { m_choices = loaded.choices; }
    void suspended() override;

private:
    static QCoro::Task<Loaded> fetch(QPointer<DesktopSystemToolsController> self, Query query, quint64 stamp);
    // StateError "请刷新后重新选择记录" unless the records are distinct rows of the loaded page.
    void selected(const QList<SystemToolsRecordPtr> &records) const;

    SystemToolsKind m_kind;
    DesktopSystemToolsRepository m_repository;
    SystemToolsChoices m_choices;
};
