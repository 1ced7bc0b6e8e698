/*
 * Answers the project payment gateway's calls from replies a test sets up beforehand. Reads take
 * the next reply from the queue for their kind, uploads settle at once from `failingUploads`, and
 * both kinds of save draw their result from one shared write path. The overrides are plain
 * functions, not coroutines, so a call is logged when it is made, even while its reply is still
 * held.
 */
#pragma once

#include "core/errors.h"
#include "features/payments/project_payment_gateway.h"

#include "support/held_replies.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QStringList>

// Test doubles of the project payment form, header-only because every test file builds into its own
// executable.

// The gateway over canned data; `log` names every call in order.
class FakeProjectPaymentGateway final : public ProjectPaymentGateway
{
public:
    QCoro::Task<QList<ProjectVo>> loadProjects(QString keyword, int pageNum, int pageSize) override
    {
        // A search for "abc" on page 1 with 20 rows is logged as "loadProjects:abc:1:20".
        log.append(QStringLiteral("loadProjects:%1:%2:%3").arg(keyword).arg(pageNum).arg(pageSize));
        return awaitHeldReply(projects.next());
    }
    QCoro::Task<QList<SupplierVo>> loadSuppliers(QString keyword, int pageNum, int pageSize) override
    {
        log.append(QStringLiteral("loadSuppliers:%1:%2:%3").arg(keyword).arg(pageNum).arg(pageSize));
        return awaitHeldReply(suppliers.next());
    }
    QCoro::Task<QList<DictOptionVo>> loadDict(QString dictType) override
    {
        log.append(QStringLiteral("loadDict:") + dictType);
        // Each dictionary type has its own queue; the map's operator[] creates an empty one for a
        // type the test did not set up.
        return awaitHeldReply(dicts[dictType].next());
    }
    QCoro::Task<QList<DictOptionVo>> loadDepartments() override
    {
        log.append(QStringLiteral("loadDepartments"));
        return awaitHeldReply(departments.next());
    }
    QCoro::Task<void> submit(ErpProjectPaymentBo payment) override
    {
        log.append(QStringLiteral("submit"));
        // The payment is recorded before the write's result is drawn, so a held or failing save
        // still shows what was sent.
        submitted.append(payment);
        return awaitHeldWrite(write());
    }
    QCoro::Task<void> update(ErpProjectPaymentBo payment) override
    {
        log.append(QStringLiteral("update"));
        updated.append(payment);
        return awaitHeldWrite(write());
    }
    QCoro::Task<ErpProjectPaymentBo> loadForEdit(QString paymentId) override
    {
        log.append(QStringLiteral("loadForEdit:") + paymentId);
        return awaitHeldReply(stored.next());
    }
    QCoro::Task<QList<UploadResult>> loadAttachments(QString ids) override
    {
        log.append(QStringLiteral("loadAttachments:") + ids);
        return awaitHeldReply(storedAttachments.next());
    }
    QCoro::Task<OssUploadResult> uploadAttachment(QString localPath, QString fileName) override
    {
        log.append(QStringLiteral("upload:") + localPath + QLatin1Char(':') + fileName);
        SharedResult<OssUploadResult> reply;
        // Failures are chosen by local path, not by file name. A successful upload of "a.pdf" gets
        // the id "oss-a.pdf", which a test can predict.
        if (failingUploads.contains(localPath)) {
            reply.setException(std::make_exception_ptr(ApiException(QStringLiteral("附件上传失败"))));
        } else {
            reply.setValue(OssUploadResult{QStringLiteral("oss-") + fileName, QString(), fileName});
        }
        return awaitHeldReply(reply);
    }

    // Shared by submit and update, so `writeFailure` and `holdWrites` do not tell the two apart;
    // `log` does.
    SharedResult<void> write() { return nextHeldWrite(holdWrites, heldWrites, writeFailure); }

    // Compares whole entries: "submit" finds its calls, while "loadDict" finds none because those
    // entries carry the type after a colon.
    int count(const QString &call) const { return static_cast<int>(log.count(call)); }

    QStringList log;
    HeldReplies<QList<ProjectVo>> projects;
    HeldReplies<QList<SupplierVo>> suppliers;
    QMap<QString, HeldReplies<QList<DictOptionVo>>> dicts;
    HeldReplies<QList<DictOptionVo>> departments;
    HeldReplies<ErpProjectPaymentBo> stored;
    HeldReplies<QList<UploadResult>> storedAttachments;
    QStringList failingUploads;
    bool holdWrites = false;
    QList<SharedResult<void>> heldWrites;
    std::exception_ptr writeFailure;
    QList<ErpProjectPaymentBo> submitted;
    QList<ErpProjectPaymentBo> updated;
};
