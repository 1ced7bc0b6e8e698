#pragma once

#include "kit/forms/desktop_choice_input.h"

// The form control that shows a chosen date (formatted by its owner) with a calendar icon; its owner's
// tap action opens showDesktopDatePicker anchored on the input.
class DesktopDateInput final : public DesktopChoiceInput
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopDateInput)

public:
    explicit DesktopDateInput(const QString &placeholder = QStringLiteral("请选择日期"),
                              QWidget *parent = nullptr);
};
