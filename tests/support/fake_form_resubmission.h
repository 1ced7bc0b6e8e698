/*
 * Plays the resubmission side of a form without a service behind it. A submit goes busy, records
 * the form's snapshot, awaits the form's own save step, and then publishes either success or the
 * failure's text. Listeners are notified at both ends, so a form can follow the busy state and the
 * message.
 */
#pragma once

#include "core/errors.h"
#include "shell/forms/desktop_form_resubmission.h"
#include "support/test_support.h"

#include <QCoro/QCoroTask>
#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <exception>
#include <optional>

// A returned record's resubmission that saves through the form's step and then answers success; it
// keeps every snapshot the form handed in.
class FakeFormResubmission final : public DesktopFormResubmission
{
public:
    explicit FakeFormResubmission(QString businessId)
        : m_businessId(std::move(businessId))
    {}

    QString businessId() const override { return m_businessId; }
    bool isBusy() const override { return m_busy; }
    std::optional<QString> failureMessage() const override { return m_failure; }

    QCoro::Task<bool> submit(Snapshot snapshot, RightCheck canSubmit, SaveStep save) override
    {
        return run(this, std::move(snapshot), std::move(canSubmit), std::move(save));
    }

    QList<Json> snapshots;

private:
    // Static with a QPointer because the object may be destroyed while the save is suspended.
    static QCoro::Task<bool> run(QPointer<FakeFormResubmission> self, Snapshot snapshot, RightCheck canSubmit,
                                 SaveStep save)
    {
        Q_UNUSED(canSubmit);
        self->m_busy = true;
        self->notifyListeners();
        std::exception_ptr failure;
        try {
            // If taking the snapshot throws, nothing is recorded and the save never starts.
            self->snapshots.append(snapshot());
            co_await save();
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self) {
            co_return false;
        }
        self->m_busy = false;
        // A success clears the message an earlier failed submit left.
        self->m_failure = failure ? std::optional<QString>(::failureMessage(failure)) : std::nullopt;
        self->notifyListeners();
        co_return !failure;
    }

    QString m_businessId;
    bool m_busy = false;
    std::optional<QString> m_failure;
};
