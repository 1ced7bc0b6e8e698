#include "kit/dialogs/desktop_picker_dialog.h"

#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/dialogs/desktop_modal_stack.h"
#include "kit/feedback/desktop_loading_spinner.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/style/desktop_palette.h"

#include <QtCore/QPointer>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

#include <exception>

namespace {

// A clickable row of the results.
class PickerRowWidget final : public QWidget
{
public:
    PickerRowWidget(const DesktopPickerRow &row, std::function<void()> chosen)
        : m_chosen(std::move(chosen))
    {
        setObjectName(QStringLiteral("picker-row-") + row.id);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(12, 8, 12, 8);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *title = new QLabel(row.title);
        title->setTextFormat(Qt::PlainText);
        title->setStyleSheet(QStringLiteral("font-size: 14px; color: #303133;"));
        texts->addWidget(title);
        if (!row.detail.isEmpty()) {
            auto *detail = new QLabel(row.detail);
            detail->setTextFormat(Qt::PlainText);
            detail->setStyleSheet(QStringLiteral("font-size: 12px; color: #909399;"));
            texts->addWidget(detail);
        }
        layout->addLayout(texts, 1);
        if (!row.trailing.isEmpty()) {
            auto *trailing = new QLabel(row.trailing);
            trailing->setTextFormat(Qt::PlainText);
            trailing->setStyleSheet(QStringLiteral("font-size: 14px; color: #303133;"));
            layout->addWidget(trailing, 0, Qt::AlignRight | Qt::AlignVCenter);
        }
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_chosen) {
            const std::function<void()> chosen = m_chosen;
            chosen();
        }
    }

private:
    std::function<void()> m_chosen;
};

// The dialog's content: the search row and the results' states.
class PickerContent final : public QWidget
{
public:
    PickerContent(DesktopPickerDialogSpec spec, DesktopModalRoute *route)
        : m_spec(std::move(spec))
        , m_route(route)
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(12);
        m_search = new DesktopTextInput;
        m_search->setObjectName(m_spec.objectName + QStringLiteral("-search"));
        m_search->setFieldKey(m_spec.objectName + QStringLiteral("-search-input"));
        m_search->setHint(m_spec.searchHint);
        m_search->setPrefixIcon(QStringLiteral("search"));
        auto *searchButton = new DesktopIconButton(QStringLiteral("search"), m_spec.searchTooltip);
        searchButton->setObjectName(m_spec.objectName + QStringLiteral("-search-button"));
        searchButton->setOnPressed([this] { load(); });
        m_search->setTrailing(searchButton);
        QObject::connect(m_search, &DesktopTextInput::submitted, this, [this] { load(); });
        layout->addWidget(m_search);

        m_states = new QStackedWidget;
        m_progress = new DesktopLoadingSpinner(QStringLiteral("加载中"), true);
        m_progress->setObjectName(m_spec.objectName + QStringLiteral("-loading"));
        m_empty = new QLabel(m_spec.emptyText);
        m_empty->setObjectName(m_spec.objectName + QStringLiteral("-empty"));
        m_empty->setAlignment(Qt::AlignCenter);
        m_empty->setStyleSheet(QStringLiteral("color: #909399;"));
        auto *failed = new QWidget;
        auto *failedLayout = new QVBoxLayout(failed);
        m_reload = new DesktopButton(m_spec.reloadLabel, DesktopButton::Variant::Outlined);
        m_reload->setObjectName(m_spec.objectName + QStringLiteral("-reload"));
        m_reload->setIconName(QStringLiteral("refresh"));
        m_reload->setOnPressed([this] { load(); });
        failedLayout->addStretch();
        failedLayout->addWidget(m_reload, 0, Qt::AlignCenter);
        failedLayout->addStretch();
        m_failed = failed;
        m_scroll = new QScrollArea;
        m_scroll->setObjectName(m_spec.objectName + QStringLiteral("-results"));
        m_scroll->setWidgetResizable(true);
        m_scroll->setFrameShape(QFrame::NoFrame);
        // The rows stand on the dialog's white, not on the scroll area's grey.
        QPalette white = m_scroll->viewport()->palette();
        white.setColor(QPalette::Window, Qt::white);
        m_scroll->viewport()->setPalette(white);
        m_scroll->viewport()->setAutoFillBackground(true);
        m_states->addWidget(m_progress);
        m_states->addWidget(m_empty);
        m_states->addWidget(m_failed);
        m_states->addWidget(m_scroll);
        layout->addWidget(m_states, 1);
        // The dialog's height less its title and actions.
        setFixedHeight(std::max(200, m_spec.height - 150));
    }

    void load()
    {
        m_failedFlag = false;
        ++m_generation;
        m_waiting = true;
        show();
        run(this, m_search->text(), m_generation);
    }

    bool isFailed() const { return m_failedFlag; }

private:
    static QCoro::Task<void> run(QPointer<PickerContent> self, QString search, quint64 generation)
    {
        QList<DesktopPickerRow> rows;
        bool failed = false;
        const auto read = self->m_spec.load;
        try {
            rows = co_await read(std::move(search));
        } catch (...) {
            failed = true;
        }
        if (!self || generation != self->m_generation) {
            co_return;
        }
        self->m_waiting = false;
        self->m_failedFlag = failed;
        if (!failed) {
            self->m_rows = rows.mid(0, self->m_spec.rowLimit);
        }
        self->show();
    }

    void show()
    {
        const bool loading = m_spec.isLoading ? m_spec.isLoading() : m_waiting;
        if (m_failedFlag) {
            m_states->setCurrentWidget(m_failed);
        } else if (loading && m_rows.isEmpty()) {
            m_states->setCurrentWidget(m_progress);
        } else if (m_rows.isEmpty()) {
            m_states->setCurrentWidget(m_empty);
        } else {
            showRows();
            m_states->setCurrentWidget(m_scroll);
        }
    }

    void showRows()
    {
        auto *list = new QWidget;
        QPalette white = list->palette();
        white.setColor(QPalette::Window, Qt::white);
        list->setPalette(white);
        list->setAutoFillBackground(true);
        auto *layout = new QVBoxLayout(list);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        for (qsizetype i = 0; i < m_rows.size(); ++i) {
            if (i > 0) {
                auto *divider = new QFrame;
                divider->setFixedHeight(1);
                divider->setStyleSheet(QStringLiteral("background: #EBEEF5;"));
                layout->addWidget(divider);
            }
            const QString id = m_rows[i].id;
            QPointer<DesktopModalRoute> route = m_route;
            layout->addWidget(new PickerRowWidget(m_rows[i], [route, id] {
                if (route) {
                    route->closeWith(id);
                }
            }));
        }
        layout->addStretch();
        m_scroll->setWidget(list);
    }

    DesktopPickerDialogSpec m_spec;
    QPointer<DesktopModalRoute> m_route;
    DesktopTextInput *m_search = nullptr;
    QStackedWidget *m_states = nullptr;
    QWidget *m_progress = nullptr;
    QLabel *m_empty = nullptr;
    QWidget *m_failed = nullptr;
    DesktopButton *m_reload = nullptr;
    QScrollArea *m_scroll = nullptr;
    QList<DesktopPickerRow> m_rows;
    quint64 m_generation = 0;
    bool m_waiting = false;
    bool m_failedFlag = false;
};

} // namespace

QCoro::Task<std::optional<QString>> showDesktopPickerDialog(QWidget *context, DesktopPickerDialogSpec spec)
{
    // Named before the co_await: GCC 12 destroys a capturing lambda written inside the expression twice.
    const auto build = [spec](DesktopModalRoute *route) -> QWidget * {
        auto *dialog = new DesktopModalDialog(spec.title, DesktopModalPresentation::Form);
        dialog->setObjectName(spec.objectName);
        dialog->setDialogWidth(spec.width);
        auto *content = new PickerContent(spec, route);
        dialog->setContent(content);
        // Choosing a row closes the picker; only "取消" stands below it.
        dialog->confirmButton()->hide();
        QPointer<DesktopModalRoute> guarded(route);
        dialog->setOnCancel([guarded] {
            if (guarded) {
                guarded->close();
            }
        });
        content->load();
        return dialog;
    };
    auto shown = showDesktopModalDialog<QString>(context, build);
    co_return co_await shown;
}
