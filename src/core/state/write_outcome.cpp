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
    static QSet<QString> keys;
    return keys;
}

} // namespace

QString WriteOutcome::maybeSavedText(const QString &failure)
{
    return failure + QStringLiteral("（提交结果未能确认，记录可能已经保存，请先在列表中核对，避免重复提交）");
}

QString WriteOutcome::failureText(const std::exception_ptr &failure, const QString &shown)
{
    return isOutcomeUnknown(failure) ? maybeSavedText(shown) : shown;
}

void WriteOutcome::settle(QObject *place, const std::exception_ptr &failure, bool succeeded)
{
    if (!place) {
        return;
    }
    if (isOutcomeUnknown(failure)) {
        markUnknown(place);
    } else if (succeeded) {
        forget(place);
    }
}

void WriteOutcome::markUnknown(QObject *place)
{
    if (place) {
        place->setProperty(markName, true);
    }
}

bool WriteOutcome::isUnknown(const QObject *place)
{
    return place && place->property(markName).toBool();
}

void WriteOutcome::forget(QObject *place)
{
    if (place) {
        place->setProperty(markName, QVariant());
    }
}

void WriteOutcome::settleKey(const QString &key, const std::exception_ptr &failure, bool succeeded)
{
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
