#pragma once

#include <QtWidgets/QAbstractButton>

#include <functional>

class QVariantAnimation;

// An on/off switch that shows the value its owner passes; a click reports the opposite value and
// changes nothing by itself. Without an action it is drawn at 60 % opacity and ignores input. It may
// carry an off word before the track and an on word after it, the word of the current side in the
// accent colour. For assistive tools it is a check box named by its label.
class DesktopSwitch final : public QAbstractButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopSwitch)

public:
    DesktopSwitch(const QString &label, bool value, QWidget *parent = nullptr);

    void setValue(bool value);
    bool value() const { return m_value; }
    void setOnChanged(std::function<void(bool)> action);
    // The words beside the track ("关闭" and "开启", say); empty words show the track alone.
    void setWords(const QString &off, const QString &on);
    const QString &offWord() const { return m_offWord; }
    const QString &onWord() const { return m_onWord; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    // A click reports; the owner sets the value.
    void nextCheckState() override {}

private:
    bool hasWords() const { return !m_offWord.isEmpty() || !m_onWord.isEmpty(); }
    // Where the track stands: after the off word and its gap.
    qreal trackLeft() const;

    QString m_offWord;
    QString m_onWord;
    bool m_value;
    qreal m_position;
    std::function<void(bool)> m_action;
    QVariantAnimation *m_animation;
};
