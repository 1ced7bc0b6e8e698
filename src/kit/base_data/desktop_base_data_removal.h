#pragma once

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtCore/QStringList>

#include <functional>
#include <optional>

class ChangeNotifier;
class DesktopBaseDataControllerBase;
class DesktopModalRoute;
struct DesktopBaseDataPageDefinition;
class QWidget;

// The base-data page's delete: the question (the list question in the list tool bar layout, the
// form-style one in the header layout, which hears a lost right from `permissions`), the removal of
// the rows through the controller (a refusal keeps the question open with its reason) and, once they
// are gone, the question closed and the definition's "deleted" toast.
class DesktopBaseDataRemoval final
{
    Q_DISABLE_COPY_MOVE(DesktopBaseDataRemoval)

public:
    struct Calls
    {
        // The delete right as it stands.
        std::function<bool()> mayDelete;
        // The page's one dialog opened (its route) or closed (none); the view shows again after it.
        std::function<void(DesktopModalRoute *route)> dialog;
    };

    // The page, the definition, the controller and the notifier outlive the part.
    DesktopBaseDataRemoval(QWidget *page, const DesktopBaseDataPageDefinition &definition,
                           DesktopBaseDataControllerBase *controller, ChangeNotifier *permissions,
                           Calls calls);

    // Asks before deleting `ids`; a batch (the tool bar's ticked rows) asks with the count in the
    // list tool bar layout.
    void ask(QStringList ids, bool batch);

private:
    static QCoro::Task<void> run(QPointer<QWidget> page, DesktopBaseDataRemoval *self, QStringList ids,
                                 bool batch);
    // Removes the rows; when they are gone closes the question and tells so, else gives the reason.
    QCoro::Task<std::optional<QString>> remove(QPointer<QWidget> page, QStringList ids);

    QPointer<QWidget> m_page;
    const DesktopBaseDataPageDefinition &m_definition;
    QPointer<DesktopBaseDataControllerBase> m_controller;
    QPointer<ChangeNotifier> m_permissions;
    Calls m_calls;
    QPointer<DesktopModalRoute> m_route;
};
