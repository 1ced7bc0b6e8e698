#pragma once

#include "kit/forms/desktop_form_grid.h"

#include <QtCore/QMargins>
#include <QtWidgets/QWidget>

struct DesktopFormSectionOptions
{
    QString description;
    bool bordered = false;
    bool dividerTitle = false;
    // A grey 14-pixel title, for a form that stands on a panel of its own.
    bool quietTitle = false;
    QMargins insets{16, 16, 16, 0};
    int headerGap = 16;
    DesktopFormGridOptions grid;
};

// A titled white card whose fields are laid out by a responsive grid.
class DesktopFormSection final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopFormSection)

public:
    using Options = DesktopFormSectionOptions;

    DesktopFormSection(const QString &title, const Options &options = {}, QWidget *parent = nullptr);

    DesktopFormGrid *grid() const { return m_grid; }
    void addChild(QWidget *child);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_bordered;
    DesktopFormGrid *m_grid;
};

// The fixed 24-pixel gap between sections.
class DesktopFormSectionGap final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopFormSectionGap)

public:
    explicit DesktopFormSectionGap(QWidget *parent = nullptr);
};

// A row of controls aligned to the right; inside a grid it always takes the full width.
class DesktopFormActionRow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopFormActionRow)

public:
    explicit DesktopFormActionRow(QWidget *child, QWidget *parent = nullptr);
};

// A tinted box with an icon and a wrapping message: red for an error, green for a success.
class DesktopFormNotice final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopFormNotice)

public:
    DesktopFormNotice(const QString &message, bool isError, QWidget *parent = nullptr);

    bool isError() const { return m_isError; }
    QColor foreground() const;
    QColor background() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_isError;
};
