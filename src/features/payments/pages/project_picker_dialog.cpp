#include "features/payments/pages/project_picker_dialog.h"

#include "core/async/ignoring_failure.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/feedback/desktop_state_view.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/style/desktop_palette.h"

#include <QtGui/QPainter>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QVBoxLayout>

namespace {

// One found project: its name over its client, tapped to choose it.
class ProjectRow final : public QAbstractButton
{
public:
    ProjectRow(const QString &title, const QString &subtitle, QWidget *parent = nullptr)
        : QAbstractButton(parent)
        , m_subtitle(subtitle)
    {
        setText(title);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        setFocusPolicy(Qt::StrongFocus);
    }

    QSize sizeHint() const override { return QSize(240, m_subtitle.isEmpty() ? 40 : 56); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        if (underMouse() || hasFocus()) {
            painter.fillRect(rect(), DesktopPalette::disabledFill);
        }
        const QRect area = rect().adjusted(12, 8, -12, -8);
        QFont titleFont = font();
        titleFont.setPixelSize(14);
        painter.setFont(titleFont);
        painter.setPen(DesktopPalette::primaryText);
        const QFontMetrics titleMetrics(titleFont);
        painter.drawText(QRect(area.left(), area.top(), area.width(), titleMetrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter,
                         titleMetrics.elidedText(text(), Qt::ElideRight, area.width()));
        if (!m_subtitle.isEmpty()) {
            QFont subtitleFont = font();
            subtitleFont.setPixelSize(12);
            painter.setFont(subtitleFont);
            painter.setPen(DesktopPalette::secondaryText);
            const QFontMetrics metrics(subtitleFont);
            painter.drawText(
                QRect(area.left(), area.bottom() - metrics.height() + 1, area.width(), metrics.height()),
                Qt::AlignLeft | Qt::AlignVCenter,
                metrics.elidedText(m_subtitle, Qt::ElideRight, area.width()));
        }
        painter.setPen(DesktopPalette::divider);
        painter.drawLine(rect().bottomLeft(), rect().bottomRight());
    }

private:
    QString m_subtitle;
};

} // namespace

ProjectPickerDialog::ProjectPickerDialog(DesktopProjectPaymentController *controller,
                                         DesktopModalRoute *route, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_route(route)
{
    setObjectName(QStringLiteral("project-picker-dialog"));
    auto *dialog = new DesktopModalDialog(QStringLiteral("选择项目"), DesktopModalPresentation::Form, this);
    dialog->setObjectName(QStringLiteral("project-picker-frame"));
    dialog->setDialogWidth(620);
    dialog->confirmButton()->hide();
    QPointer<DesktopModalRoute> guarded(route);
    dialog->setOnCancel([guarded] {
        if (guarded) {
            guarded->close();
        }
    });
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(dialog);

    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("project-picker-body"));
    // The dialog is 620 by 420 with its title and actions.
    body->setFixedHeight(276);
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto *searchRow = new QHBoxLayout;
    searchRow->setSpacing(8);
    m_keyword = new DesktopTextInput;
    m_keyword->setObjectName(QStringLiteral("project-picker-keyword"));
    m_keyword->setHint(QStringLiteral("按项目名称或客户名称搜索"));
    connect(m_keyword, &DesktopTextInput::submitted, this, [this] { search(); });
    auto *searchButton = new DesktopIconButton(QStringLiteral("search"), QStringLiteral("搜索"));
    searchButton->setObjectName(QStringLiteral("project-picker-search"));
    searchButton->setOnPressed([this] { search(); });
    searchRow->addWidget(m_keyword, 1);
    searchRow->addWidget(searchButton);
    layout->addLayout(searchRow);

    auto *stacked = new QWidget;
    m_stack = new QStackedLayout(stacked);
    m_spinner = new DesktopStateView;
    m_spinner->setObjectName(QStringLiteral("project-picker-loading"));
    m_spinner->setMessage(QStringLiteral("加载中"));
    m_spinner->setLoading(true);
    m_stack->addWidget(m_spinner);
    m_errorLabel = new QLabel;
    m_errorLabel->setObjectName(QStringLiteral("project-picker-error"));
    m_errorLabel->setTextFormat(Qt::PlainText);
    m_errorLabel->setAlignment(Qt::AlignCenter);
    QPalette palette = m_errorLabel->palette();
    palette.setColor(QPalette::WindowText, DesktopPalette::error);
    m_errorLabel->setPalette(palette);
    m_stack->addWidget(m_errorLabel);
    m_list = new QWidget;
    m_list->setObjectName(QStringLiteral("project-picker-list"));
    m_rows = new QVBoxLayout(m_list);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(m_list);
    // The rows stand on the dialog's white, not on the viewport's window colour.
    scroll->viewport()->setAutoFillBackground(false);
    m_list->setAutoFillBackground(false);
    m_stack->addWidget(scroll);
    layout->addWidget(stacked, 1);
    dialog->setContent(body);
    refresh();
    search();
}

void ProjectPickerDialog::search()
{
    ignoringFailure(runSearch());
}

QCoro::Task<void> ProjectPickerDialog::runSearch()
{
    QPointer<ProjectPickerDialog> self(this);
    QPointer<DesktopProjectPaymentController> controller = m_controller;
    m_loading = true;
    refresh();
    std::optional<QList<DesktopProjectPaymentProject>> found;
    if (controller) {
        try {
            found = co_await controller->searchProjects(m_keyword->text().trimmed());
        } catch (...) {
            found.reset();
        }
    }
    if (!self) {
        co_return;
    }
    if (found) {
        m_projects = *found;
        m_error.reset();
    } else {
        m_error = failureText;
    }
    m_loading = false;
    refresh();
}

void ProjectPickerDialog::choose(const DesktopProjectPaymentProject &project)
{
    if (m_route) {
        m_route->closeWith(project);
    }
}

void ProjectPickerDialog::refresh()
{
    if (m_loading) {
        m_stack->setCurrentIndex(0);
        return;
    }
    if (m_error) {
        m_errorLabel->setText(*m_error);
        m_stack->setCurrentIndex(1);
        return;
    }
    // Rows are rebuilt only after a search's reply, never from inside a row's own click.
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (int index = 0; index < m_projects.size(); ++index) {
        const DesktopProjectPaymentProject &project = m_projects.at(index);
        auto *row = new ProjectRow(project.projectName, project.clientName, m_list);
        row->setObjectName(QStringLiteral("project-picker-row-") + QString::number(index));
        connect(row, &QAbstractButton::clicked, this, [this, project] { choose(project); });
        m_rows->addWidget(row);
    }
    m_rows->addStretch(1);
    m_stack->setCurrentIndex(2);
}

QCoro::Task<std::optional<DesktopProjectPaymentProject>>
showProjectPickerDialog(QWidget *context, DesktopProjectPaymentController *controller)
{
    QPointer<DesktopProjectPaymentController> guarded(controller);
    // GCC 12 destroys a capturing lambda written inside a co_await expression twice: name it first.
    const DesktopModalStack::Builder builder = [guarded](DesktopModalRoute *route) {
        return new ProjectPickerDialog(guarded, route);
    };
    QCoro::Task<std::optional<DesktopProjectPaymentProject>> dialog =
        showDesktopModalDialog<DesktopProjectPaymentProject>(context, builder);
    co_return co_await dialog;
}
