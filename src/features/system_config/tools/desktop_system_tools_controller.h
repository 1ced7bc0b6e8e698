#pragma once

#include "core/async/desktop_latest_load.h"
#include "core/change_notifier.h"
#include "features/system_config/tools/desktop_system_tools_api.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>

#include <functional>
#include <optional>

// The state of one system tools kind: the applied query, the rows of its page with their total, the
// dictionary labels loaded with every page, the load and write state, and the one detail or editor
// dialog that may be open. Loads are stamped (a reply of an earlier load, or one that comes after a
// write, a suspension or the disposal, changes nothing); one write runs at a time, and a write that went
// through closes the dialog and reloads the page unless a suspension came meanwhile.
class DesktopSystemToolsController final : public ChangeNotifier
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
    const SystemAccessQuery &query() const { return m_query; }
    const QList<SystemToolsRecordPtr> &records() const { return m_records; }
    const SystemToolsChoices &choices() const { return m_choices; }
    qint64 total() const { return m_total; }
    bool isLoading() const { return m_list.isLoading(); }
    bool isBusy() const { return m_busy; }
    bool isFormLoading() const { return m_form.isLoading(); }
    bool isFormOpen() const { return m_formOpen; }
    const std::optional<QString> &error() const { return m_list.error(); }
    const std::optional<QString> &formError() const { return m_form.error(); }
    // The record of the open detail or editor; none for a new client or while it is fetched.
    const SystemToolsRecordPtr &form() const
    {
        static const SystemToolsRecordPtr none;
        return m_form.value() ? *m_form.value() : none;
    }
    quint64 loadGeneration() const { return m_list.latest(); }
    quint64 formGeneration() const { return m_form.latest(); }
    // Moves on with every suspension and the disposal: what a write or a transfer started before no
    // longer counts.
    int mutationGeneration() const { return m_mutationGeneration; }
    // Rows, labels, a load, a fetch or a dialog record: what a lost read right takes away.
    bool holdsAnything() const;

    // The applied query again; nothing while a write runs.
    QCoro::Task<void> load();
    // A new query, loaded; nothing while a write runs.
    QCoro::Task<void> apply(SystemAccessQuery query);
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
    // Closes the dialog's state (a fetch in flight is dropped) without telling anyone.
    void closeForm();
    // StateError "请重新打开客户端表单" unless the form is the prepared one and ready; ArgumentError
    // "客户端身份与密钥不可修改" for an existing client whose key, secret or client id changed.
    QCoro::Task<void> saveClient(SystemClientForm form);
    // The files uploaded one after the other; `onChanged` hears the whole list after each.
    QCoro::Task<void> upload(QList<UploadResult> entries, bool images, AttachmentsChanged onChanged);
    // Everything loaded goes and the query is back to page 1 of 10 rows without filters; a write still
    // running ends without its reload.
    void suspend();
    void dispose() override;

private:
    using Write = std::function<QCoro::Task<void>()>;

    // A page with the dictionary labels read after it.
    struct Loaded
    {
        SystemToolsPage page;
        SystemToolsChoices choices;
    };

    static QCoro::Task<void> runLoad(QPointer<DesktopSystemToolsController> self);
    static QCoro::Task<Loaded> fetch(QPointer<DesktopSystemToolsController> self, quint64 stamp);
    static QCoro::Task<void> runMutate(QPointer<DesktopSystemToolsController> self, Write write);
    static QCoro::Task<void> runPrepare(QPointer<DesktopSystemToolsController> self,
                                        SystemToolsRecordPtr record);
    // StateError "请刷新后重新选择记录" unless the records are distinct rows of the loaded page.
    void selected(const QList<SystemToolsRecordPtr> &records) const;
    void notifyUnlessDisposed();

    SystemToolsKind m_kind;
    DesktopSystemToolsRepository m_repository;
    SystemAccessQuery m_query;
    QList<SystemToolsRecordPtr> m_records;
    SystemToolsChoices m_choices;
    qint64 m_total = 0;
    bool m_busy = false;
    // The page's load (its rows and labels kept above) and the record of the open dialog.
    DesktopLatestLoad<Loaded> m_list;
    DesktopLatestLoad<SystemToolsRecordPtr> m_form;
    bool m_formOpen = false;
    // Not a load: what a write or a transfer started before a suspension or the disposal may still do.
    int m_mutationGeneration = 0;
};
