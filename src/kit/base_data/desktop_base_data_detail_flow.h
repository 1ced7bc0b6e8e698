#pragma once

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <functional>
#include <optional>

class ChangeNotifier;
class DesktopBaseDataControllerBase;
class DesktopListCore;
class DesktopModalRoute;
class DesktopWorkspaceContextController;
struct DesktopBaseDataPageDefinition;
class QWidget;

// The base-data page's detail dialog: the record's form read through the controller, its fields (the
// definition's content or detail fields) scrolled back to where the record was left, a forbidden
// state once the read right is gone (heard from `permissions`), and, when it closes, the form let go
// in the header layout (the list tool bar layout keeps the record selected).
class DesktopBaseDataDetailFlow final
{
    Q_DISABLE_COPY_MOVE(DesktopBaseDataDetailFlow)

public:
    struct Calls
    {
        // The read right as it stands.
        std::function<bool()> mayRead;
        // The page's one dialog opened (its route) or closed (none).
        std::function<void(DesktopModalRoute *route)> dialog;
        // The dialog has closed: the view shows again.
        std::function<void()> closed;
    };

    // The page, the definition, the controller, the core, the context and the notifier outlive the part.
    DesktopBaseDataDetailFlow(QWidget *page, const DesktopBaseDataPageDefinition &definition,
                              DesktopBaseDataControllerBase *controller, DesktopListCore &core,
                              DesktopWorkspaceContextController *context, ChangeNotifier *permissions,
                              Calls calls);

    // The record whose detail was opened last (kept in the page state of the header layout).
    const std::optional<QString> &lastId() const { return m_lastId; }
    void setLastId(std::optional<QString> id) { m_lastId = std::move(id); }

    void open(const QString &id);
    // Shows the state of the controller's form in the open dialog.
    void sync();

private:
    static QCoro::Task<void> run(QPointer<QWidget> page, DesktopBaseDataDetailFlow *self, QString id);
    bool listLayout() const;

    QPointer<QWidget> m_page;
    const DesktopBaseDataPageDefinition &m_definition;
    QPointer<DesktopBaseDataControllerBase> m_controller;
    DesktopListCore &m_core;
    QPointer<DesktopWorkspaceContextController> m_context;
    QPointer<ChangeNotifier> m_permissions;
    Calls m_calls;
    std::optional<QString> m_lastId;
};
