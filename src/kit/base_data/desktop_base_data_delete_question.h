#pragma once

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <functional>
#include <optional>

class ChangeNotifier;
class DesktopModalDialog;
class DesktopModalRoute;

// The delete question of a base-data page in its header layout: a form with the question, the line
// of a refusal and the line of a lost right (heard from `permissions`), whose confirmation asks the
// right again and runs the delete with the dialog busy; a refusal shows on its line and leaves the
// dialog open for a retry.
struct DesktopBaseDataDeleteQuestion
{
    QString title;
    // The page's name: the parts are named after it ("-delete-dialog", "-delete-message", …).
    QString name;
    QString message;
    std::function<bool()> mayDelete;
    QPointer<ChangeNotifier> permissions;
    // The delete: its failure's text, or none once it is done.
    std::function<QCoro::Task<std::optional<QString>>()> remove;

    DesktopModalDialog *build(DesktopModalRoute *route) const;
};
