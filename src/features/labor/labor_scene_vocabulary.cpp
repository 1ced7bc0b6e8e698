/*
 * Compares a trimmed, lower-cased copy, so " Worker_Clock " matches while other codes give none.
 */
#include "features/labor/labor_scene_vocabulary.h"

namespace LaborSceneVocabulary {

std::optional<QString> knownLabel(const QString &code)
{
    if (code.trimmed().toLower() == QLatin1String("worker_clock")) {
        return QStringLiteral("工人打卡");
    }
    return std::nullopt;
}

} // namespace LaborSceneVocabulary
