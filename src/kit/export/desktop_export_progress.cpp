/*
 * Mirrors an export run in a small tool bar widget. Each change signal from the run leads to sync,
 * which reads visibility, text and the button's state afresh, and the button only asks the run to
 * cancel.
 */
#include "kit/export/desktop_export_progress.h"

#include "core/export/desktop_list_export.h"
#include "core/export/desktop_list_export_run.h"
#include "kit/forms/desktop_button.h"
#include "kit/style/desktop_theme_fonts.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

DesktopExportProgress::DesktopExportProgress(DesktopListExportRun *run, QWidget *parent)
    : QWidget(parent)
    , m_run(run)
{
    setObjectName(QStringLiteral("desktop-export-progress"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("desktop-export-progress-text"));
    m_text->setTextFormat(Qt::PlainText);
    m_text->setFont(DesktopThemeFonts::font(13));
    m_cancel = new DesktopButton(DesktopListExport::cancelAction, DesktopButton::Variant::Outlined, this);
    m_cancel->setObjectName(QStringLiteral("desktop-export-cancel"));
    m_cancel->setOnPressed([this] {
        if (m_run) {
            m_run->requestCancel();
        }
    });
    layout->addWidget(m_text);
    layout->addWidget(m_cancel);
    if (m_run) {
        connect(m_run, &ChangeNotifier::changed, this, &DesktopExportProgress::sync);
    }
    sync();
}

void DesktopExportProgress::setVisible(bool visible)
{
    // QWidget::show() goes through this virtual method, so a plain show() without a running export
    // also leaves the widget hidden.
    QWidget::setVisible(visible && m_run && m_run->isRunning());
}

void DesktopExportProgress::sync()
{
    const bool running = m_run && m_run->isRunning();
    setVisible(running);
    m_text->setText(running ? m_run->progressText() : QString());
    // Once a cancel is requested the button goes inactive, while the text stays until the run
    // stops.
    m_cancel->setActive(running && !m_run->isCancelRequested());
}
