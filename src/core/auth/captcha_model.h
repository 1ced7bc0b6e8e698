#pragma once

#include "core/json.h"

#include <QtCore/QString>

// The data of "/auth/code". The image is plain Base64 or a data URI; the page decodes it.
struct CaptchaModel
{
    QString uuid;
    QString image;

    // Throws TypeError when the data is not an object or a key holds a value of the wrong type
    // ("captchaEnabled" is checked and not kept).
    static CaptchaModel fromJson(const Json &data);

    friend bool operator==(const CaptchaModel &, const CaptchaModel &) = default;
};
