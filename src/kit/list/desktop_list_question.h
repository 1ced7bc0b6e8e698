#pragma once

#include "kit/dialogs/desktop_modal_dialog.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <functional>
#include <optional>

class DesktopModalRoute;

// The question a list asks before a delete or another change of records: a confirmation whose button
// asks the right again, runs the change with the dialog busy and shows a refusal's reason in place of
// the question (confirming again retries). The question owns the change's run: once it went through the
// dialog closes, and whatever else it did (refused, threw) the dialog is usable again.
struct DesktopListQuestion
{
    QString objectName;
    QString title;
    QString question;
    // The message once the right is gone.
    QString noRight;
    std::function<bool()> mayConfirm;
    // The change: its failure's text, or none once it is done (it need not close the dialog).
    std::function<QCoro::Task<std::optional<QString>>()> run;
    // True: a retry shows the question again while it runs.
    bool asksAgainOnRetry;
    QString confirmLabel;
    DesktopModalActionTone tone;

    // A delete's question: "删除" in the danger tone.
    static DesktopListQuestion ofDelete(QString objectName, QString title, QString question, QString noRight,
                                        std::function<bool()> mayDelete,
                                        std::function<QCoro::Task<std::optional<QString>>()> remove,
                                        bool asksAgainOnRetry);

    // The question's dialog on `route`.
    DesktopModalDialog *build(DesktopModalRoute *route) const;

    // Runs a change of the busy `dialog` on `route` to its end: once it went through the route closes;
    // a refusal or a throw makes the dialog usable again and hands `showFailure` the failure's text.
    static QCoro::Task<void> runChange(QPointer<DesktopModalRoute> route, QPointer<DesktopModalDialog> dialog,
                                       std::function<QCoro::Task<std::optional<QString>>()> run,
                                       std::function<void(const QString &failure)> showFailure);

    // A dialog of `tone` with `confirmLabel`, 480 wide, whose cancel closes `route` unless a change
    // runs; the message or content and the confirmation are the caller's.
    static DesktopModalDialog *dialog(const QString &title, DesktopModalPresentation presentation,
                                      const QString &objectName, DesktopModalRoute *route,
                                      const QString &confirmLabel = QStringLiteral("删除"),
                                      DesktopModalActionTone tone = DesktopModalActionTone::Danger);
};
