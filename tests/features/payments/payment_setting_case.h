#pragma once

#include "core/errors.h"
#include "features/payments/desktop_payment_form.h"

#include <QtCore/QMetaType>

// How a form test sets one of the form's settings: not given, held, not held, or failing when read.
enum class Setting
{
    none,
    yes,
    no,
    failing
};

Q_DECLARE_METATYPE(Setting)

inline DesktopPaymentSetting settingOf(Setting setting)
{
    switch (setting) {
    case Setting::none:
        return {};
    case Setting::yes:
        return [] { return true; };
    case Setting::no:
        return [] { return false; };
    case Setting::failing:
        return []() -> bool { throw StateError(QStringLiteral("能力未加载")); };
    }
    return {};
}
