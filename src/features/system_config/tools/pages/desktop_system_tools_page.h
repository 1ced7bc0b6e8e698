#pragma once

#include "core/files/desktop_file_choosers.h"
#include "features/system_config/tools/desktop_system_tools_list.h"
#include "kit/list/desktop_list_busy_report.h"
#include "kit/list_page/desktop_rights_list_page_of.h"

#include <functional>

class DesktopListOneDialog;
class OwnedNotifier;

// What the shell gives a system tools page on every build.
struct DesktopSystemToolsPageInputs
{
    // Never null when the page is made.
    QPointer<DesktopSystemToolsController> controller;
    // The shell's check bound to the kind.
    std::function<bool(SystemToolsAction action)> allowed;
    // The ten answers of `allowed` joined: it changes whenever a right changes.
    QString signature;
    QPointer<DesktopWorkspaceContextController> context;
    std::function<void(bool busy)> onBusyChanged;
    // Where exports and downloads are saved; the system save dialog when empty.
    DesktopSaveLocationChooser saveLocation;
    // How the upload picks its files; the system open dialog when empty.
    DesktopFileChooser fileChooser;
};

struct DesktopSystemToolsPageState
{
    QPointer<DesktopListOneDialog> dialogs;
    // Told whenever the page's rights change; open dialogs look at their checks again.
    QPointer<OwnedNotifier> revision;
    bool transferring = false;
    DesktopListBusyReport busy;
};

// The page of one system tools kind (operation logs, login logs, stored files, API clients, push
// records) over its controller's query list: the kind's filters (drafts kept as "draft:<key>", the
// applied query as "applied:<key>" and "size"), the sort selects, the time filter with "全部时间" and
// "自定义范围", tool-bar and row actions by the rights, each question asked in the page's one dialog, the
// detail of operation logs and push records, the client editor, the upload dialog, and the service's
// workbook or a stored file saved with "重试保存" after a failed write. Without the read right it is
// "当前没有访问权限".
class DesktopSystemToolsPage final
    : public DesktopRightsListPageOf<DesktopSystemToolsPageInputs, SystemToolsRecordPtr,
                                     DesktopSystemToolsPageState, DesktopSystemToolsList>
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopSystemToolsPage)

public:
    inline static const QString noAccess = QStringLiteral("当前没有访问权限");

    explicit DesktopSystemToolsPage(DesktopSystemToolsPageInputs inputs, QWidget *parent = nullptr);
    ~DesktopSystemToolsPage() override;

    // The page's object name for a kind ("system-operlog-page", …).
    static QString nameOf(SystemToolsKind kind);

    // A rebuild of the shell: a changed signature is looked at after the frame.
    void setInputs(DesktopSystemToolsPageInputs inputs);

    SystemToolsKind kind() const { return list()->kind(); }
    bool can(SystemToolsAction action) const;
    // Readable, loaded without a failure, no write and no transfer running.
    bool isReady() const;
    // No write and no transfer running.
    bool isIdle() const;
    bool isTransferring() const { return state().transferring; }
    bool isDialogOpen() const;
    OwnedNotifier *revision() const { return state().revision; }

    // The page's actions, as their buttons run them.
    void edit(SystemToolsRecordPtr record);
    void upload(bool images);
    void detail(SystemToolsRecordPtr record);
    void confirm(SystemToolsAction action, QString title, QString message,
                 std::function<QCoro::Task<void>()> run);
    // The delete question of one row or of the ticked ones, through the list.
    void remove(const QStringList &ids, bool single);
    void exportList();
    void download(SystemToolsRecordPtr record);

    static const Unit &unit();

private:
    static DesktopListPageDefinition definitionOf(const Bound &bound);
    static QCoro::Task<void> runTransfer(QPointer<DesktopSystemToolsPage> self, SystemToolsAction action,
                                         SystemToolsRecordPtr record);
    static QCoro::Task<void> runUpload(QPointer<DesktopSystemToolsPage> self, bool images);
    DesktopSaveLocationChooser chooser() const;
    void reportBusy();
    void changed();
    void rightsChanged() override;
};
