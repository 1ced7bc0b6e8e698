#pragma once

#include "kit/dialogs/desktop_modal_dialog.h"

#include <QCoro/QCoroTask>

#include <QtCore/QString>

#include <functional>

class QWidget;

// A yes-or-no question in the window's modal stack.
struct DesktopConfirmation
{
    // The dialog's object name.
    QString name;
    QString title;
    QString message;
    QString confirmLabel = QStringLiteral("确定");
    DesktopModalActionTone tone = DesktopModalActionTone::Primary;
    int width = 480;
    // Made as the dialog opens, in place of the message (rows of what is about to be sent); the
    // dialog owns it.
    std::function<QWidget *()> content = {};
};

// True for the confirm button; false for cancel and for any other way the dialog closes.
QCoro::Task<bool> askDesktopConfirmation(QWidget *context, DesktopConfirmation question);
