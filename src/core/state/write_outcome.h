#pragma once

#include <QtCore/QString>

#include <exception>

class QObject;

// A write that went out and got no whole answer (a cut connection, a lost reply): the service may have
// done it. Every write says so in its own place with the same words, and the next send of the same
// write asks first. Where a write stands is marked either on the object it is sent from (a form page,
// a question, a payment dialog) or, for a write that outlives its dialog, by the key of what it changes.
namespace WriteOutcome {

// What a write does, for the words that tell of it: one sentence for all, naming the act and what it
// may already have done (a form's save, a list's delete, an approval's 通过 or 驳回, a payment, a
// receipt).
enum class Act
{
    save,
    remove,
    review,
    pay,
    receive,
};

struct Words
{
    // After a failure's own text: the result could not be confirmed, what it may already have done, and
    // to check the list before trying again.
    QString maybeDone;
    // The question before such a write goes again.
    QString resendTitle;
    QString resendMessage;
    QString resendConfirm;
};
const Words &wordsOf(Act act);

// `failure` and after it that the write may be done and is to be looked for before sending again.
QString maybeDoneText(const QString &failure, Act act);
// The same for a save: the record may be stored.
QString maybeSavedText(const QString &failure);
// What the place shows for a failed write: `shown`, with the words of `maybeDoneText` when its outcome
// is unknown.
QString failureText(const std::exception_ptr &failure, const QString &shown, Act act = Act::save);

// The question before a save goes again.
inline const QString resendTitle = QStringLiteral("确认再次提交");
inline const QString resendMessage =
    QStringLiteral("上次提交的结果未能确认，记录可能已经保存。请先在列表中核对，确定仍要再次提交吗？");
inline const QString resendConfirm = QStringLiteral("再次提交");

// After a send from `place`: an unknown outcome marks it with its act, success clears the mark, a
// failure that surely did nothing keeps what was there.
void settle(QObject *place, const std::exception_ptr &failure, bool succeeded = false, Act act = Act::save);
void markUnknown(QObject *place, Act act = Act::save);
bool isUnknown(const QObject *place);
// The act of the write marked on `place` (a save when none is).
Act actOf(const QObject *place);
void forget(QObject *place);

// The same by key, for writes whose place closes before they may be sent again (an approval's task).
void settleKey(const QString &key, const std::exception_ptr &failure, bool succeeded = false);
bool isUnknownKey(const QString &key);
void forgetKey(const QString &key);

} // namespace WriteOutcome
