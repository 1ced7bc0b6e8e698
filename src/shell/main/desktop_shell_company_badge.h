#pragma once

#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class DesktopIconButton;
class QLabel;

// The company box of the top bar: the name, "公司信息加载中…" while loading, or "公司信息加载失败" with
// a retry when the load failed.
class DesktopShellCompanyBadge final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopShellCompanyBadge)

public:
    explicit DesktopShellCompanyBadge(QWidget *parent = nullptr);

    static QString loadingText();
    static QString failedText();
    // Whether the badge is shown at all.
    static bool isPresent(const std::optional<QString> &name, bool loading,
                          const std::optional<QString> &error);
    // The badge's width in a top bar of the given width.
    static int widthFor(int barWidth);
    static int heightForTextScale(qreal textScale);

    void setState(const std::optional<QString> &name, bool loading, const std::optional<QString> &error,
                  std::function<void()> retry);
    void setMaximumBadgeWidth(int width);
    // The full text shown (the label may hold it elided).
    QString text() const;
    QString toolTipText() const { return m_toolTip; }
    DesktopIconButton *retryButton() const { return m_retry; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_text;
    DesktopIconButton *m_retry;
    QString m_shown;
    QString m_toolTip;
    std::function<void()> m_onRetry;
};
