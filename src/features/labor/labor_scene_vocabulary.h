#pragma once

#include <QtCore/QString>

#include <optional>

// The labour scenes the client names itself; every other scene takes its label from
// "erp_report_scene_type".
namespace LaborSceneVocabulary {

// "工人打卡" for "worker_clock" in any letter case and with blanks around it; none otherwise.
std::optional<QString> knownLabel(const QString &code);

} // namespace LaborSceneVocabulary
