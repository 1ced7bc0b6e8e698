#pragma once

#include "features/system_config/menus/desktop_system_menu_controller.h"
#include "kit/list/desktop_list_one_dialog.h"

#include <QtCore/QPointer>

#include <functional>
#include <optional>

class OwnedNotifier;
class QWidget;

// The menu form's option lists: every node's id with its label, each level one ideographic space
// further in, depth first, walked without recursion.
QList<QPair<QString, QString>> systemMenuParentOptions(const QList<SystemTreeNode> &nodes);

// The dialogs of the menu management page, one open at a time under the right it was opened with: the
// form of a new or an existing menu, and the deletion of one menu or (cascade) of a ticked set in two
// steps. Both redraw when the page's rights change (`rightsChanged`), which also closes a dialog whose
// right went. The controller's form or deletion closes with its dialog.
class DesktopSystemMenuDialogs final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopSystemMenuDialogs)

public:
    struct Context
    {
        QPointer<DesktopSystemMenuController> controller;
        // The page's live check (false once the page closes).
        std::function<bool(SystemMenuAction action)> can;
        // Runs once a dialog has closed.
        std::function<void()> changed;
    };

    // Dialogs stand over `page`, which owns this.
    DesktopSystemMenuDialogs(QWidget *page, Context context);
    ~DesktopSystemMenuDialogs() override;

    bool isOpen() const { return m_dialog->isOpen(); }
    DesktopModalRoute *openDialog() const { return m_dialog->route(); }
    std::optional<SystemMenuAction> openAction() const;

    // A new menu under `parentId` for an empty id, else the menu `id`.
    void openForm(const QString &id, const QString &parentId);
    // One menu's question, or (none) the cascade deletion.
    void openDeletion(std::optional<SystemMenuRecord> row);
    // The rights changed: the open dialog asks them again, and closes when its own is gone.
    void rightsChanged();
    void dismiss();

private:
    std::function<bool()> liveCheck(SystemMenuAction action) const;
    static QCoro::Task<void> run(QPointer<DesktopSystemMenuDialogs> self, SystemMenuAction action,
                                 DesktopListOneDialog::Show show);

    QPointer<QWidget> m_page;
    Context m_context;
    DesktopListOneDialog *m_dialog;
    OwnedNotifier *m_revision;
};
