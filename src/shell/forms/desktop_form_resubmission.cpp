#include "shell/forms/desktop_form_resubmission.h"

DesktopFormResubmission::DesktopFormResubmission(QObject *parent)
    : ChangeNotifier(parent)
{}

DesktopFormResubmission::~DesktopFormResubmission() = default;
