#pragma once

#include <QtCore/QString>

#include <exception>

class QObject;

// A write that went out and got no whole answer (a cut connection, a lost reply): the service may have
// done it. Every write says so in its own place with the same words, and the next send of the same
// write asks first. Where a write stands is marked either on the object it is sent from (a form page,
// a question, a payment dialog) or, for a write that outlives its dialog, by the key of what it changes.
namespace WriteOutcome {

// `failure` and after it that the record may be stored and is to be looked for before sending again.
QString maybeSavedText(const QString &failure);
// What the place shows for a failed write: `shown`, with the words of `maybeSavedText` when its outcome
// is unknown.
QString failureText(const std::exception_ptr &failure, const QString &shown);

// The question before such a write goes again.
inline const QString resendTitle = QStringLiteral("确认再次提交");
inline const QString resendMessage =
    QStringLiteral("上次提交的结果未能确认，记录可能已经保存。请先在列表中核对，确定仍要再次提交吗？");
inline const QString resendConfirm = QStringLiteral("再次提交");

// After a send from `place`: an unknown outcome marks it, success clears the mark, a failure that
// surely did nothing keeps what was there.
void settle(QObject *place, const std::exception_ptr &failure, bool succeeded = false);
void markUnknown(QObject *place);
bool isUnknown(const QObject *place);
void forget(QObject *place);

// The same by key, for writes whose place closes before they may be sent again (an approval's task).
void settleKey(const QString &key, const std::exception_ptr &failure, bool succeeded = false);
bool isUnknownKey(const QString &key);
void forgetKey(const QString &key);

} // namespace WriteOutcome
