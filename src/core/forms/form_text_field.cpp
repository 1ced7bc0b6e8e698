#include "core/forms/form_text_field.h"

FormTextField::FormTextField(QObject *parent)
    : ChangeNotifier(parent)
{}

FormTextField::~FormTextField() = default;

void FormTextField::setText(const QString &text)
{
    if (text == m_text) {
        return;
    }
    m_text = text;
    notifyListeners();
}

void FormTextField::clear()
{
    setText(QString());
}
