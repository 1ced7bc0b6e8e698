#pragma once

#include <QtWidgets/QWidget>

#include <optional>

class DesktopReadonlyInput;
class DesktopTextInput;
class QAbstractButton;

struct DesktopNumberStepperOptions
{
    QString subject;
    int decimals = 0;
    std::optional<qint64> max;
    QString step = QStringLiteral("1");
    bool sideButtons = true;
    // Fixed width of the control; absent fills the cell.
    std::optional<int> width;
};

// A number in a text input with step buttons. Steps work on exact decimals: the text (0 when it does not
// parse) plus or minus the step, kept between 0 and max, written with exactly the given digits after
// the point (a longer typed value is rounded half away from zero). Typed text is not clamped.
class DesktopNumberStepper final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopNumberStepper)

public:
    using Options = DesktopNumberStepperOptions;

    explicit DesktopNumberStepper(const Options &options, QWidget *parent = nullptr);

    QString text() const;
    // Sets the text as the program (no change report, no mark).
    void setText(const QString &text);
    void setStepperEnabled(bool enabled);
    // When present, shown read-only in place of the input; the buttons are then inactive.
    void setReadonlyValue(const std::optional<QString> &value);
    const std::optional<QString> &readonlyValue() const { return m_readonlyValue; }
    void setInputKey(const QString &key);
    DesktopTextInput *input() const { return m_input; }
    QAbstractButton *increaseButton() const { return m_increase; }
    QAbstractButton *decreaseButton() const { return m_decrease; }

    // One step in the direction (+1 or -1), as the buttons do it.
    void step(int direction);

signals:
    void changed(const QString &text);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void refreshButtons();
    void placeButtons();

    Options m_options;
    bool m_enabled = true;
    std::optional<QString> m_readonlyValue;
    DesktopTextInput *m_input;
    DesktopReadonlyInput *m_readonly;
    QAbstractButton *m_increase;
    QAbstractButton *m_decrease;
};
