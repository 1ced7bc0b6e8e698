#pragma once

#include <QtCore/QString>

// How a form controller's save ended, as its page shows it: success, else the refusal or failure.
struct FormSubmitResult
{
    bool success = false;
    // Empty on success.
    QString message;

    friend bool operator==(const FormSubmitResult &, const FormSubmitResult &) = default;
};
