#pragma once

#include "features/payments/desktop_project_payment_controller.h"
#include "features/payments/desktop_project_payment_list_repository.h"

#include "support/held_replies.h"

#include <QtCore/QList>
#include <QtCore/QStringList>

#include <memory>

// A project payment list repository whose replies the test hands over: each read and delete answers
// at once (its value or failure) or is held, and every call is recorded. Header-only because every
// test file builds into its own executable.
class ProjectPaymentListFake final : public DesktopProjectPaymentListRepository
{
public:
    struct Log
    {
        QList<DesktopProjectPaymentListQuery> pages;
        QList<DesktopProjectPaymentListQuery> summaries;
        QStringList details;
        QStringList attachments;
        // "remove:<id>" or "removeMany:<ids joined by ,>".
        QStringList deletes;
    };

    mutable HeldReplies<DesktopProjectPaymentListResult> page;
    mutable HeldReplies<QString> summary;
    mutable HeldReplies<Json> detail;
    mutable HeldReplies<QList<DesktopPaymentAttachment>> files;
    mutable HeldReplies<bool> removal;
    mutable Log log;

    QCoro::Task<DesktopProjectPaymentListResult> loadPage(DesktopProjectPaymentListQuery query) const override
    {
        log.pages.append(query);
        return awaitHeldReply(page.next());
    }
    QCoro::Task<QString> loadSummaryText(DesktopProjectPaymentListQuery query) const override
    {
        log.summaries.append(query);
        return awaitHeldReply(summary.next());
    }
    QCoro::Task<Json> loadDetail(QString paymentId) const override
    {
        log.details.append(paymentId);
        return awaitHeldReply(detail.next());
    }
    QCoro::Task<QList<DesktopPaymentAttachment>> loadAttachments(QString ids) const override
    {
        log.attachments.append(ids);
        return awaitHeldReply(files.next());
    }
    QCoro::Task<void> remove(QString paymentId) const override
    {
        log.deletes.append(QStringLiteral("remove:") + paymentId);
        return awaitRemoval(removal.next());
    }
    QCoro::Task<void> removeMany(QStringList paymentIds) const override
    {
        log.deletes.append(QStringLiteral("removeMany:") + paymentIds.join(QLatin1Char(',')));
        return awaitRemoval(removal.next());
    }

    // A page of rows with these ids, project "项目<id>".
    static DesktopProjectPaymentListResult pageOf(const QStringList &ids, qint64 total)
    {
        DesktopProjectPaymentListResult result;
        result.total = total;
        for (const QString &id : ids) {
            DesktopProjectPaymentListRow row;
            row.paymentId = id;
            row.projectNameSnapshot = QStringLiteral("项目") + id;
            row.payeeName = QStringLiteral("收款人") + id;
            row.paymentAmount = QStringLiteral("100.00");
            result.rows.append(row);
        }
        return result;
    }

private:
    static QCoro::Task<void> awaitRemoval(SharedResult<bool> reply) { co_await reply; }
};
