/*
 * Turns the JSON reply of a captcha request into its id and image text, throwing on wrongly typed
 * data.
 */
#include "core/auth/captcha_model.h"

#include "core/auth/auth_json_fields.h"

CaptchaModel CaptchaModel::fromJson(const Json &data)
{
    const Json &object = AuthJson::requireObject(data);
    CaptchaModel model;
    model.uuid = AuthJson::text(object, "uuid");
    model.image = AuthJson::text(object, "img");
    AuthJson::optionalBoolean(object, "captchaEnabled");
    return model;
}
