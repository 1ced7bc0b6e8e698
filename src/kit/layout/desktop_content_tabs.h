#pragma once

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtWidgets/QWidget>

#include <functional>

class QHBoxLayout;
class QScrollArea;

// An underlined strip of text tabs above a 2-pixel rule; the page switches the content below.
class DesktopContentTabs final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopContentTabs)

public:
    using Tab = QPair<QString, QString>;

    explicit DesktopContentTabs(QWidget *parent = nullptr);

    // Tabs as value and label, in display order; each tab is named "desktop-content-tab-" + value.
    void setTabs(const QList<Tab> &tabs);
    void setSelected(const QString &value);
    const QString &selected() const { return m_selected; }
    // Without an action the tabs do not react.
    void setOnSelected(std::function<void(const QString &)> action);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuild();

    QList<Tab> m_tabs;
    QString m_selected;
    std::function<void(const QString &)> m_onSelected;
    QScrollArea *m_scroll;
    QWidget *m_strip;
    QHBoxLayout *m_stripLayout;
};
