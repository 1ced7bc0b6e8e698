#pragma once

#include <QCoro/QCoroTask>

#include <QtCore/QList>
#include <QtCore/QString>

#include <functional>
#include <optional>

class ChangeNotifier;
class DesktopModalRoute;
class QWidget;

// A read-only dialog of a record's history (its payments, its status changes) over a load its owner
// keeps (a DesktopLatestLoad): a DesktopStatefulDialog that shows, as its sources change, the loading
// view, the failure with its retry, a message in place of the records (no right to see them), or the
// records the body builds. It never loads itself; its owner loads and disposes.
struct DesktopRecordsDialogSpec
{
    QString objectName;
    QString title;
    int width = 760;
    // The height of the loading, failure and message views; the body's own height otherwise.
    int stateHeight = 280;
    // Asked on every change of a source, in this order.
    std::function<std::optional<QString>()> withheld = {};
    std::function<bool()> loading;
    std::function<std::optional<QString>()> failure;
    std::function<void()> retry;
    // The retry button's text in place of "重试".
    QString retryLabel;
    // The records; built again on every change shown with the body.
    std::function<QWidget *()> body;
    // Whose changes are shown; each outlives the dialog or goes first.
    QList<ChangeNotifier *> sources;
    // A footer button that closes the dialog ("关闭"); none without a label (the close icon and Escape
    // close it).
    QString closeLabel;
    // Told the route once the dialog shows.
    std::function<void(DesktopModalRoute *route)> opened = {};
};

// Shows the dialog over `context` and completes once it has closed.
QCoro::Task<void> showDesktopRecordsDialog(QWidget *context, DesktopRecordsDialogSpec spec);
