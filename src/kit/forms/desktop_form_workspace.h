#pragma once

#include <QtWidgets/QWidget>

#include <optional>

class DesktopFormActionBar;
class QScrollArea;
class QVBoxLayout;

// The frame of a form page: a fixed header, a scrolling editor, an optional aside and the sticky action
// bar. From 1000 pixels up the aside is its own 320-pixel column with its own scroll pane; below it
// follows the editor in one pane. The editor and aside widgets move, they are never rebuilt.
class DesktopFormWorkspace final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopFormWorkspace)

public:
    DesktopFormWorkspace(QWidget *header, QWidget *editor, QWidget *aside, DesktopFormActionBar *actionBar,
                         std::optional<int> maxEditorWidth = std::nullopt, QWidget *parent = nullptr);

    QScrollArea *editorScrollArea() const { return m_editorScroll; }
    QScrollArea *asideScrollArea() const { return m_asideScroll; }
    bool asideBesideEditor() const { return m_wide; }
    QWidget *editor() const { return m_editor; }
    QWidget *aside() const { return m_aside; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void arrange(bool wide);

    QWidget *m_editor;
    QWidget *m_aside;
    QWidget *m_body;
    QScrollArea *m_editorScroll;
    QWidget *m_editorColumn;
    QVBoxLayout *m_editorColumnLayout;
    QWidget *m_gap = nullptr;
    QWidget *m_asideColumn = nullptr;
    QScrollArea *m_asideScroll = nullptr;
    bool m_wide = false;
    bool m_arranged = false;
};
