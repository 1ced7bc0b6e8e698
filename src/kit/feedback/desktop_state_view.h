#pragma once

#include <QtWidgets/QWidget>

#include <functional>

class DesktopErrorNotice;
class DesktopIconView;
class QLabel;
class QScrollArea;

enum class DesktopStateTone
{
    Neutral,
    Error
};

// What a region shows while it waits or has nothing to show: a loading surface, an icon with a message,
// or an error notice with a retry.
class DesktopStateView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopStateView)

public:
    explicit DesktopStateView(QWidget *parent = nullptr);

    void setMessage(const QString &message);
    const QString &message() const { return m_message; }
    void setTone(DesktopStateTone tone);
    void setIconName(const QString &name);
    void setOnRetry(std::function<void()> retry);
    // The retry button's text in place of "重试"; empty keeps "重试".
    void setRetryLabel(const QString &label);
    // While loading only the loading surface is shown, whatever the tone.
    void setLoading(bool loading);
    bool isLoading() const { return m_loading; }

private:
    void rebuild();

    QString m_message;
    DesktopStateTone m_tone = DesktopStateTone::Neutral;
    QString m_iconName;
    std::function<void()> m_retry;
    QString m_retryLabel;
    bool m_loading = false;
    QWidget *m_current = nullptr;
};

// A white veil at 90 % with the spinner in its centre.
class DesktopLoadingSurface final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopLoadingSurface)

public:
    DesktopLoadingSurface(const QString &objectName, const QString &label, QWidget *parent = nullptr);

    void setLabel(const QString &label);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    class DesktopLoadingSpinner *m_spinner;
};
