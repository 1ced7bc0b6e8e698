#pragma once

#include "core/json.h"

#include <QtCore/QString>

// One stored file as listed by its object-storage id.
struct OssFileVo
{
    QString ossId;
    QString fileName;
    QString url;
    QString fileSuffix;

    // The name from "originalName", else "fileName".
    static OssFileVo fromJson(const Json &map);
};
