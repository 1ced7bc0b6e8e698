#pragma once

#include "core/async/shared_result.h"
#include "core/errors.h"
#include "features/payments/project_payment_gateway.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QStringList>

// Test doubles of the project payment form, header-only because every test file builds into its own
// executable.

// The replies of one gateway operation: a value or a failure at once, or held for the test to hand over.
template <typename T>
struct PaymentFakeReplies
{
    T value{};
    std::exception_ptr failure;
    bool hold = false;
    QList<SharedResult<T>> held;

    SharedResult<T> next()
    {
        SharedResult<T> reply;
        if (hold) {
            held.append(reply);
        } else if (failure) {
            reply.setException(failure);
        } else {
            reply.setValue(value);
        }
        return reply;
    }
};

template <typename T>
QCoro::Task<T> paymentFakeAwait(SharedResult<T> reply)
{
    co_return co_await reply;
}

inline QCoro::Task<void> paymentFakeAwaitDone(SharedResult<void> reply)
{
    co_await reply;
}

// The gateway over canned data; `log` names every call in order.
class FakeProjectPaymentGateway final : public ProjectPaymentGateway
{
public:
    QCoro::Task<QList<ProjectVo>> loadProjects(QString keyword, int pageNum, int pageSize) override
    {
        log.append(QStringLiteral("loadProjects:%1:%2:%3").arg(keyword).arg(pageNum).arg(pageSize));
        return paymentFakeAwait(projects.next());
    }
    QCoro::Task<QList<SupplierVo>> loadSuppliers(QString keyword, int pageNum, int pageSize) override
    {
        log.append(QStringLiteral("loadSuppliers:%1:%2:%3").arg(keyword).arg(pageNum).arg(pageSize));
        return paymentFakeAwait(suppliers.next());
    }
    QCoro::Task<QList<DictOptionVo>> loadDict(QString dictType) override
    {
        log.append(QStringLiteral("loadDict:") + dictType);
        return paymentFakeAwait(dicts[dictType].next());
    }
    QCoro::Task<QList<DictOptionVo>> loadDepartments() override
    {
        log.append(QStringLiteral("loadDepartments"));
        return paymentFakeAwait(departments.next());
    }
    QCoro::Task<void> submit(ErpProjectPaymentBo payment) override
    {
        log.append(QStringLiteral("submit"));
        submitted.append(payment);
        return paymentFakeAwaitDone(write());
    }
    QCoro::Task<void> update(ErpProjectPaymentBo payment) override
    {
        log.append(QStringLiteral("update"));
        updated.append(payment);
        return paymentFakeAwaitDone(write());
    }
    QCoro::Task<ErpProjectPaymentBo> loadForEdit(QString paymentId) override
    {
        log.append(QStringLiteral("loadForEdit:") + paymentId);
        return paymentFakeAwait(stored.next());
    }
    QCoro::Task<QList<UploadResult>> loadAttachments(QString ids) override
    {
        log.append(QStringLiteral("loadAttachments:") + ids);
        return paymentFakeAwait(storedAttachments.next());
    }
    QCoro::Task<OssUploadResult> uploadAttachment(QString localPath, QString fileName) override
    {
        log.append(QStringLiteral("upload:") + localPath + QLatin1Char(':') + fileName);
        SharedResult<OssUploadResult> reply;
        if (failingUploads.contains(localPath)) {
            reply.setException(std::make_exception_ptr(ApiException(QStringLiteral("附件上传失败"))));
        } else {
            reply.setValue(OssUploadResult{QStringLiteral("oss-") + fileName, QString(), fileName});
        }
        return paymentFakeAwait(reply);
    }

    SharedResult<void> write()
    {
        SharedResult<void> reply;
        if (holdWrites) {
            heldWrites.append(reply);
        } else if (writeFailure) {
            reply.setException(writeFailure);
        } else {
            reply.setDone();
        }
        return reply;
    }

    int count(const QString &call) const { return static_cast<int>(log.count(call)); }

    QStringList log;
    PaymentFakeReplies<QList<ProjectVo>> projects;
    PaymentFakeReplies<QList<SupplierVo>> suppliers;
    QMap<QString, PaymentFakeReplies<QList<DictOptionVo>>> dicts;
    PaymentFakeReplies<QList<DictOptionVo>> departments;
    PaymentFakeReplies<ErpProjectPaymentBo> stored;
    PaymentFakeReplies<QList<UploadResult>> storedAttachments;
    QStringList failingUploads;
    bool holdWrites = false;
    QList<SharedResult<void>> heldWrites;
    std::exception_ptr writeFailure;
    QList<ErpProjectPaymentBo> submitted;
    QList<ErpProjectPaymentBo> updated;
};
