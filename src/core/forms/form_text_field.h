#pragma once

#include "core/change_notifier.h"

#include <QtCore/QString>

// The text of one form input, held by the form controller so that validation and the payload read
// what the user typed; the page binds its input to it both ways. Notifies when the text changes.
class FormTextField final : public ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FormTextField)

public:
    explicit FormTextField(QObject *parent = nullptr);
    ~FormTextField() override;

    const QString &text() const { return m_text; }
    // Keeps the text; notifies only when it differs from the held one.
    void setText(const QString &text);
    void clear();

private:
    QString m_text;
};
