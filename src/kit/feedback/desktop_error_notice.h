#pragma once

#include <QtWidgets/QWidget>

#include <functional>

class DesktopButton;
class QLabel;

// A full-width red notice with a message and, when a retry is given, the text button "重试".
class DesktopErrorNotice final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopErrorNotice)

public:
    explicit DesktopErrorNotice(const QString &message = {}, QWidget *parent = nullptr);

    void setMessage(const QString &message);
    QString message() const;
    void setOnRetry(std::function<void()> retry);
    // The retry button's text in place of "重试".
    void setRetryLabel(const QString &label);
    // Names the retry button in place of "desktop-error-notice-retry".
    void setRetryName(const QString &objectName);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_message;
    DesktopButton *m_retry;
};
