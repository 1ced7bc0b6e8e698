#pragma once

#include "kit/list_page/desktop_list_page_definition.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <functional>
#include <optional>

class DesktopDetailDialog;
class DesktopListControllerBase;
class DesktopListCore;
class DesktopWorkspaceContextController;
class QWidget;

// The list page's detail dialog: the record's detail read through the controller (a late reply of an
// earlier read changes nothing), the dialog scrolled back to where the record was left, its content
// made again only for another record or content key, and the dialog held while a change of the list
// runs (`holdsWhileChanging`).
class DesktopListPageDetail final
{
    Q_DISABLE_COPY_MOVE(DesktopListPageDetail)

public:
    struct Calls
    {
        // The shown record's content (the definition's, over the page).
        std::function<QWidget *()> content;
        // The dialog's footer (edit, delete, own actions) as the page's actions stand.
        std::function<void(DesktopDetailDialog *dialog)> footer;
        // Keeps the page state in the context.
        std::function<void()> save;
    };

    // The page, the definition, the controller, the core and the context outlive the part.
    DesktopListPageDetail(QWidget *page, const DesktopListPageDefinition::Detail &spec,
                          DesktopListControllerBase *controller, DesktopListCore &core,
                          DesktopWorkspaceContextController *context, Calls calls);

    // A change of the list runs while the detail holds.
    bool held() const;
    // Opens the dialog of `id` and reads its detail.
    void open(const QString &id);
    // Shows the state of the controller's detail in the open dialog.
    void sync();

private:
    static QCoro::Task<void> run(QPointer<QWidget> page, DesktopListPageDetail *self, QString id);
    void startLoad(const QString &id);
    static QCoro::Task<void> runLoad(QPointer<QWidget> page, DesktopListPageDetail *self, QString id,
                                     quint64 generation);

    QPointer<QWidget> m_page;
    const DesktopListPageDefinition::Detail &m_spec;
    QPointer<DesktopListControllerBase> m_controller;
    DesktopListCore &m_core;
    QPointer<DesktopWorkspaceContextController> m_context;
    Calls m_calls;
    std::optional<QString> m_contentId;
    QString m_contentKey;
};
