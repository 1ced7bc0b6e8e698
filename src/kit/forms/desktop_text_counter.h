#pragma once

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class DesktopTextInput;
class QLabel;

// An input with the count of what it holds against its limit at its lower right ("12 / 255"), the
// limit also set on the input. Lengths are the text's UTF-16 units, as the service counts them.
class DesktopTextCounter final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopTextCounter)

public:
    // Takes the input into itself.
    DesktopTextCounter(DesktopTextInput *input, int limit, QWidget *parent = nullptr);

    DesktopTextInput *input() const { return m_input; }
    QLabel *counter() const { return m_counter; }
    // After the program set the input's text.
    void refresh();

private:
    QPointer<DesktopTextInput> m_input;
    QLabel *m_counter;
    int m_limit;
};
