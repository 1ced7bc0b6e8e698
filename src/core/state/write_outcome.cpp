/*
 * Remembers which writes ended with an unknown outcome and supplies the words shown for them.
 * isOutcomeUnknown judges the exception; settle then records the act as a property on the sending
 * object, while settleKey puts a key, without its act, into a process-wide set. Before a later
 * send, isUnknown or isUnknownKey tells whether to ask, and actOf leads to the wording of the
 * question. Both marks live in memory only.
 */
#include "core/state/write_outcome.h"

#include "core/errors.h"

#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QVariant>

namespace {

constexpr const char *markName = "writeOutcomeUnknown";

// Plain strings only: nothing here needs the application object when the process ends.
QSet<QString> &unknownKeys()
{
    // A key stays until a settled success or forgetKey takes it out, or the process ends.
    static QSet<QString> keys;
    return keys;
}

} // namespace

const WriteOutcome::Words &WriteOutcome::wordsOf(Act act)
{
    // One shape of sentence for every act: which result is unconfirmed, what may already be done, where
    // to look, and what not to do twice.
    static const Words save{
        QStringLiteral("（提交结果未能确认，记录可能已经保存，请先在列表中核对，避免重复提交）"), resendTitle,
        resendMessage, resendConfirm};
    static const Words remove{
        QStringLiteral("（删除结果未能确认，记录可能已经删除，请先在列表中核对，避免重复删除）"),
        QStringLiteral("确认再次删除"),
        QStringLiteral("上次删除的结果未能确认，记录可能已经删除。请先在列表中核对，确定仍要再次删除吗？"),
        QStringLiteral("再次删除")};
    static const Words review{
        QStringLiteral("（审批结果未能确认，任务可能已经处理，请先在列表中核对，避免重复审批）"),
        QStringLiteral("确认再次审批"),
        QStringLiteral("上次审批的结果未能确认，任务可能已经处理。请先在列表中核对，确定仍要再次审批吗？"),
        QStringLiteral("再次审批")};
    static const Words pay{
        QStringLiteral("（付款结果未能确认，付款可能已经发起，请先在列表中核对，避免重复付款）"),
        QStringLiteral("确认再次付款"),
        QStringLiteral("上次付款的结果未能确认，付款可能已经发起。请先在列表中核对，确定仍要再次付款吗？"),
        QStringLiteral("再次付款")};
    static const Words receive{
        QStringLiteral("（回款结果未能确认，回款可能已经登记，请先在列表中核对，避免重复登记）"),
        QStringLiteral("确认再次登记"),
        QStringLiteral("上次回款的结果未能确认，回款可能已经登记。请先在列表中核对，确定仍要再次登记吗？"),
        QStringLiteral("再次登记")};
    // In the order of Act.
    static const Words *const byAct[] = {&save, &remove, &review, &pay, &receive};
    // The act's number is the index, so pay (3) picks the fourth entry; a new act needs its Words
    // at the matching position in byAct.
    return *byAct[int(act)];
}

QString WriteOutcome::maybeDoneText(const QString &failure, Act act)
{
    return failure + wordsOf(act).maybeDone;
}

QString WriteOutcome::maybeSavedText(const QString &failure)
{
    return maybeDoneText(failure, Act::save);
}

QString WriteOutcome::failureText(const std::exception_ptr &failure, const QString &shown, Act act)
{
    return isOutcomeUnknown(failure) ? maybeDoneText(shown, act) : shown;
}

void WriteOutcome::settle(QObject *place, const std::exception_ptr &failure, bool succeeded, Act act)
{
    if (!place) {
        return;
    }
    // Tested before success, so an unknown outcome marks the place even if succeeded is true.
    if (isOutcomeUnknown(failure)) {
        markUnknown(place, act);
    } else if (succeeded) {
        forget(place);
    }
}

void WriteOutcome::markUnknown(QObject *place, Act act)
{
    if (place) {
        // save is stored as 0, still a valid QVariant, which is why isUnknown tests validity and
        // not the number.
        place->setProperty(markName, int(act));
    }
}

bool WriteOutcome::isUnknown(const QObject *place)
{
    return place && place->property(markName).isValid();
}

WriteOutcome::Act WriteOutcome::actOf(const QObject *place)
{
    return isUnknown(place) ? Act(place->property(markName).toInt()) : Act::save;
}

void WriteOutcome::forget(QObject *place)
{
    if (place) {
        // Setting an invalid QVariant removes a dynamic property, so isUnknown answers false
        // again.
        place->setProperty(markName, QVariant());
    }
}

void WriteOutcome::settleKey(const QString &key, const std::exception_ptr &failure, bool succeeded)
{
    // A failure with a known outcome matches neither branch: if the first send lost its reply and
    // the second was refused, the key stays marked, because the first may still have taken effect.
    if (isOutcomeUnknown(failure)) {
        unknownKeys().insert(key);
    } else if (succeeded) {
        forgetKey(key);
    }
}

bool WriteOutcome::isUnknownKey(const QString &key)
{
    return unknownKeys().contains(key);
}

void WriteOutcome::forgetKey(const QString &key)
{
    unknownKeys().remove(key);
}
