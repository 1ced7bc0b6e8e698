#pragma once

#include <QtWidgets/QWidget>

class DesktopLoadingSurface;

// Keeps its content in place (scroll position, selection and focus survive) while a white veil with
// a spinner covers it and absorbs every click and wheel turn.
class DesktopLoadingMask final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopLoadingMask)

public:
    explicit DesktopLoadingMask(QWidget *content, const QString &label, QWidget *parent = nullptr);

    QWidget *content() const { return m_content; }
    void setLoading(bool loading);
    bool isLoading() const { return m_loading; }
    void setLabel(const QString &label);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *m_content;
    QString m_label;
    bool m_loading = false;
    DesktopLoadingSurface *m_surface = nullptr;
};
