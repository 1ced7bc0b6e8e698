#pragma once

#include <QCoro/QCoroTask>
#include <QtCore/QList>
#include <QtCore/QString>

class QWidget;

// One line of what a form is about to send: the label left, the value right-aligned, the row named
// "<stem>-confirm-<name>".
struct DesktopFormConfirmationRow
{
    QString label;
    QString value;
    QString name;
};

// The question a form asks before it sends (dialog "<stem>-confirm", its rows "<stem>-confirm-rows"):
// true for the confirm button, false however else it closes.
QCoro::Task<bool> askDesktopFormConfirmation(QWidget *page, const QString &stem, const QString &title,
                                             QList<DesktopFormConfirmationRow> rows);
