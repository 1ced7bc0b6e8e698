#pragma once

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QStringList>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

#include <functional>

class DesktopListToolButton;
class DesktopSelectMenu;

// One ticked or unticked column of the column settings menu; activating it leaves the menu open.
class DesktopColumnSettingsEntry final : public QAbstractButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopColumnSettingsEntry)

public:
    DesktopColumnSettingsEntry(const QString &key, const QString &label, QWidget *parent = nullptr);

    const QString &columnKey() const { return m_key; }
    void setTicked(bool ticked);
    bool isTicked() const { return m_ticked; }
    // True when the label is cut with an ellipsis at the current width; its tooltip then holds it whole.
    bool isLabelElided() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QRect labelRect() const;

    QString m_key;
    bool m_ticked = false;
};

// The "列设置" button of a list tool bar and its menu of optional columns. It keeps no choice of its
// own: the page hands it the visible keys and receives the new set after each tick or untick (a fresh
// list: the key removed, or appended at the end).
class DesktopColumnSettings final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopColumnSettings)

public:
    using Column = QPair<QString, QString>;
    using ChangeCallback = std::function<void(const QStringList &visibleKeys)>;

    explicit DesktopColumnSettings(QWidget *parent = nullptr);

    // The columns the user may show or hide (key and label), in menu order.
    void setColumns(const QList<Column> &columns);
    const QList<Column> &columns() const { return m_columns; }
    void setVisibleColumns(const QStringList &keys);
    const QStringList &visibleColumns() const { return m_visible; }
    void setOnChanged(ChangeCallback onChanged);

    DesktopSelectMenu *menu() const { return m_menu; }
    DesktopListToolButton *button() const { return m_button; }
    QList<DesktopColumnSettingsEntry *> entries() const;

private:
    void toggle(const QString &key);
    void refreshTicks();

    QList<Column> m_columns;
    QStringList m_visible;
    ChangeCallback m_onChanged;
    DesktopSelectMenu *m_menu;
    DesktopListToolButton *m_button;
};
