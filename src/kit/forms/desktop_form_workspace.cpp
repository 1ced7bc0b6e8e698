/*
 * Stacks a form page from the caller's widgets: header, divider, a body that takes the spare
 * height, and the action bar. The body holds a scrolling editor column and, if there is an aside,
 * a second column that stays hidden while the page is narrow. Each resize calls `arrange`, which
 * moves the same aside widget between the end of the editor column and the side pane, and leaves
 * the widgets alone while the mode is unchanged. The constructor ends in the narrow arrangement,
 * so the side pane is first filled by a wide resize.
 */
#include "kit/forms/desktop_form_workspace.h"

#include "kit/forms/desktop_form_action_bar.h"
#include "kit/forms/desktop_form_section.h"
#include "kit/layout/desktop_scroll_content.h"
#include "kit/style/desktop_palette.h"

#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

namespace {

constexpr int wideThreshold = 1000;
constexpr int asideWidth = 320;
constexpr int paneMargin = 24;

// The content follows the pane's width and there is no horizontal bar, so content with a larger
// minimum width is cut off, not scrolled. Auto-fill is off on the area and its viewport to let the
// background behind the pane show through.
QScrollArea *scrollPane(QWidget *parent, const QString &name)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setObjectName(name);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    return scroll;
}

QWidget *line(QWidget *parent, Qt::Orientation orientation)
{
    auto *divider = new QWidget(parent);
    if (orientation == Qt::Horizontal) {
        divider->setFixedHeight(1);
    } else {
        divider->setFixedWidth(1);
    }
    divider->setAutoFillBackground(true);
    QPalette palette = divider->palette();
    palette.setColor(QPalette::Window, DesktopPalette::divider);
    divider->setPalette(palette);
    return divider;
}

} // namespace

// The editor is required, while header, aside and action bar may be null. The initializers depend
// on the order of the members in the class: `m_body` has to exist before the scroll pane inside
// it, and `m_editorColumn` before its layout.
DesktopFormWorkspace::DesktopFormWorkspace(QWidget *header, QWidget *editor, QWidget *aside,
                                           DesktopFormActionBar *actionBar, std::optional<int> maxEditorWidth,
                                           QWidget *parent)
    : QWidget(parent)
    , m_editor(editor)
    , m_aside(aside)
    , m_body(new QWidget(this))
    , m_editorScroll(scrollPane(m_body, QStringLiteral("desktop-form-workspace-editor-pane")))
    , m_editorColumn(new QWidget)
    , m_editorColumnLayout(new QVBoxLayout(m_editorColumn))
{
    setObjectName(QStringLiteral("desktop-form-workspace"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (header) {
        layout->addWidget(header);
    }
    layout->addWidget(line(this, Qt::Horizontal));
    layout->addWidget(m_body, 1);
    if (actionBar) {
        layout->addWidget(actionBar);
    }

    editor->setObjectName(editor->objectName().isEmpty() ? QStringLiteral("desktop-form-workspace-editor")
                                                         : editor->objectName());
    m_editorColumnLayout->setContentsMargins(paneMargin, paneMargin, paneMargin, paneMargin);
    m_editorColumnLayout->setSpacing(0);
    if (maxEditorWidth) {
        // Centred between stretches rather than by alignment: an aligned editor keeps its size hint's
        // width while the column takes the height of a full-width one, so its last rows fall outside.
        editor->setMaximumWidth(*maxEditorWidth);
        auto *frame = new QWidget;
        frame->setObjectName(QStringLiteral("desktop-form-workspace-editor-frame"));
        auto *centred = new QHBoxLayout(frame);
        centred->setContentsMargins(0, 0, 0, 0);
        centred->setSpacing(0);
        centred->addStretch(0);
        // The editor grows first, and the stretches share what its maximum leaves over: with a
        // maximum of 800 in a frame of 1000 pixels each side gets 100, while in a frame of 700 the
        // editor takes it all.
        centred->addWidget(editor, 1);
        centred->addStretch(0);
        m_editorColumnLayout->addWidget(frame, 0, Qt::AlignTop);
    } else {
        m_editorColumnLayout->addWidget(editor, 0, Qt::AlignTop);
    }
    setDesktopScrollContent(m_editorScroll, m_editorColumn);

    auto *bodyLayout = new QHBoxLayout(m_body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(0);
    bodyLayout->addWidget(m_editorScroll, 1);
    if (aside) {
        m_gap = new DesktopFormSectionGap(m_editorColumn);
        m_gap->hide();
        m_asideColumn = new QWidget(m_body);
        m_asideColumn->setObjectName(QStringLiteral("desktop-form-workspace-aside"));
        m_asideColumn->setFixedWidth(asideWidth);
        m_asideColumn->setAutoFillBackground(true);
        QPalette palette = m_asideColumn->palette();
        palette.setColor(QPalette::Window, DesktopPalette::asideBackground);
        m_asideColumn->setPalette(palette);
        auto *asideLayout = new QHBoxLayout(m_asideColumn);
        asideLayout->setContentsMargins(0, 0, 0, 0);
        asideLayout->setSpacing(0);
        asideLayout->addWidget(line(m_asideColumn, Qt::Vertical));
        m_asideScroll = scrollPane(m_asideColumn, QStringLiteral("desktop-form-workspace-aside-pane"));
        asideLayout->addWidget(m_asideScroll);
        bodyLayout->addWidget(m_asideColumn);
        m_asideColumn->hide();
    }
    // This stretch has to stay the last item of the column: `arrange` finds the place for the gap
    // and the aside by counting back from it.
    m_editorColumnLayout->addStretch();
    arrange(false);
}

void DesktopFormWorkspace::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // At 999 pixels the aside is still below the editor, at 1000 it stands beside it.
    arrange(width() >= wideThreshold);
}

void DesktopFormWorkspace::arrange(bool wide)
{
    // `m_arranged` lets the constructor's first call through; `m_wide` already starts as false, so
    // without the flag that call would return here and leave the aside in no layout. Without an
    // aside `m_wide` stays false at any width.
    if (!m_aside || (m_arranged && wide == m_wide)) {
        m_wide = wide && m_aside;
        m_arranged = true;
        return;
    }
    m_arranged = true;
    m_wide = wide;
    // Moving a widget to another parent drops its focus; it is given back after the move.
    QPointer<QWidget> focused = QApplication::focusWidget();
    const bool focusInAside = focused && m_aside->isAncestorOf(focused);
    if (wide) {
        m_editorColumnLayout->removeWidget(m_gap);
        m_editorColumnLayout->removeWidget(m_aside);
        // Removal from the layout does not hide the gap; it would remain visible at its old place
        // in the column.
        m_gap->hide();
        auto *holder = new QWidget;
        auto *holderLayout = new QVBoxLayout(holder);
        holderLayout->setContentsMargins(paneMargin, paneMargin, paneMargin, paneMargin);
        holderLayout->addWidget(m_aside);
        holderLayout->addStretch();
        setDesktopScrollContent(m_asideScroll, holder);
        m_asideColumn->show();
    } else {
        // Taking the holder out passes its ownership to this method. On the first call there is
        // none yet, and deleting the null pointer below has no effect.
        QWidget *holder = m_asideScroll->takeWidget();
        // With the editor and the stretch in the column the count is 2, so the index is 1 and the
        // order becomes editor, gap, aside, stretch.
        const int stretchIndex = m_editorColumnLayout->count() - 1;
        m_editorColumnLayout->insertWidget(stretchIndex, m_gap);
        m_editorColumnLayout->insertWidget(stretchIndex + 1, m_aside);
        m_gap->show();
        // Only now may the holder go: until `insertWidget` gave the aside a new parent it was the
        // holder's child and would have been deleted with it.
        delete holder;
        m_asideColumn->hide();
    }
    // Changing a widget's parent hides it, so it is shown again after either move, and before it
    // can take the focus back.
    m_aside->show();
    if (focusInAside && focused) {
        focused->setFocus();
    }
}

void DesktopFormWorkspace::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), DesktopPalette::pageBackground);
}
