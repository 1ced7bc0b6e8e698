/*
 * Lets the user pick one result of a search that the owner carries out. A tap swaps the plain
 * input for a text field and opens the menu, and the text goes to m_onSearch, at first empty and
 * then on each edit. The owner answers through setLoading, setFailed and setResultLabels, which
 * rebuild the rows from the stored state. A pick is reported as an index into the labels, and the
 * owner sets the shown value with setValueLabel.
 */
#include "kit/select/desktop_search_select.h"

#include "kit/filters/desktop_select_filter.h"
#include "kit/forms/desktop_select_menu.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/select/desktop_option_list.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QVBoxLayout>

DesktopSearchSelectView::DesktopSearchSelectView(QWidget *parent)
    : QWidget(parent)
    , m_trigger(new QWidget)
    , m_stack(new QStackedLayout(m_trigger))
    , m_input(new DesktopSelectInput(QStringLiteral("请选择")))
    , m_search(new DesktopTextInput(1))
    , m_menu(new DesktopSelectMenu(this))
    , m_list(new DesktopOptionListView)
{
    setObjectName(QStringLiteral("desktop-search-select"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_menu);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    m_trigger->setObjectName(QStringLiteral("desktop-search-select-trigger"));
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->addWidget(m_input);
    m_stack->addWidget(m_search);
    m_trigger->setFocusPolicy(Qt::StrongFocus);
    m_trigger->setFocusProxy(m_input);
    m_trigger->setFixedHeight(32);
    m_search->setObjectName(QStringLiteral("desktop-search-select-field"));
    m_search->setMarksChanged(false);
    // The filter sees the keys before the line edit does, so the menu can be driven while the
    // focus stays in the text.
    m_search->lineEdit()->installEventFilter(this);
    connect(m_search, &DesktopTextInput::textEdited, this, [this](const QString &text) { search(text); });

    m_menu->setTrigger(m_trigger);
    // The focus belongs in the search field, where activate puts it, so that typing can go on with
    // the menu open.
    m_menu->setFocusFirstItemOnOpen(false);
    // The swap back to the plain input lives here, so the places that close the menu need not do
    // it themselves.
    m_menu->setOnClose([this] {
        m_searching = false;
        m_stack->setCurrentWidget(m_input);
    });
    m_input->setOnTap([this] { activate(); });
    m_list->setObjectName(QStringLiteral("desktop-search-select-results"));
    m_list->setMaxHeight(maxMenuHeight - 10);
    connect(m_list, &DesktopOptionListView::picked, this, [this](int row) { pickRow(row); });
    m_menu->setItems({m_list});
    refreshRows();
}

void DesktopSearchSelectView::setResultLabels(const QStringList &labels)
{
    // Neither the loading nor the failed flag is reset here, and while one of them is set the new
    // labels stay hidden.
    m_labels = labels;
    refreshRows();
}

void DesktopSearchSelectView::setValueLabel(const std::optional<QString> &label)
{
    m_input->setValue(label.value_or(QString()));
}

void DesktopSearchSelectView::setHint(const QString &hint)
{
    m_input->setPlaceholder(hint);
    m_search->setHint(hint);
}

void DesktopSearchSelectView::setSelectEnabled(bool enabled)
{
    m_enabled = enabled;
    m_input->setChoiceEnabled(enabled);
    m_search->setEnabled(enabled);
    m_menu->setMenuEnabled(enabled);
    // The rows carry m_enabled in themselves, so they have to be rebuilt when it changes.
    refreshRows();
}

void DesktopSearchSelectView::setLoading(bool loading)
{
    m_loading = loading;
    refreshRows();
}

void DesktopSearchSelectView::setFailed(bool failed)
{
    m_failed = failed;
    refreshRows();
}

void DesktopSearchSelectView::setOnSearch(std::function<void(const QString &)> action)
{
    m_onSearch = std::move(action);
}

void DesktopSearchSelectView::setOnPickedIndex(std::function<void(int)> action)
{
    m_onPicked = std::move(action);
}

QString DesktopSearchSelectView::searchText() const
{
    return m_search->text();
}

bool DesktopSearchSelectView::canPick() const
{
    // When this holds, the rows are exactly the labels, so a row number can be used as a label
    // index.
    return m_enabled && !m_loading && !m_failed && !m_labels.isEmpty();
}

void DesktopSearchSelectView::activate()
{
    if (m_menu->isOpen()) {
        m_menu->close();
        return;
    }
    m_search->setText(QString());
    m_searching = true;
    m_stack->setCurrentWidget(m_search);
    // Searching before the menu opens lets an owner that calls setLoading at once have the loading
    // row in place instead of the old results.
    search(QString());
    m_menu->open();
    QPointer<DesktopSearchSelectView> guard(this);
    // The focus is set once control is back in the event loop. By then the select may be gone,
    // hidden, disabled or closed again, hence the checks.
    QTimer::singleShot(0, this, [guard] {
        if (guard && guard->isVisible() && guard->m_enabled && guard->m_menu->isOpen()) {
            guard->m_search->lineEdit()->setFocus(Qt::PopupFocusReason);
        }
    });
}

void DesktopSearchSelectView::search(const QString &text)
{
    if (m_onSearch) {
        m_onSearch(text);
    }
}

void DesktopSearchSelectView::pickRow(int row)
{
    // Checked ahead of canPick, which is false after a failure and would swallow the retry.
    if (m_failed) {
        // The only row is the retry entry: search again, the menu stays open.
        if (m_enabled) {
            search(m_search->text());
        }
        return;
    }
    if (!canPick() || row < 0 || row >= m_labels.size()) {
        return;
    }
    // Closing first means that the action runs with the plain input already restored.
    m_menu->close();
    if (m_onPicked) {
        m_onPicked(row);
    }
}

void DesktopSearchSelectView::moveFocusPastInput(bool next)
{
    // Walks the focus chain from the input and ends on coming back to it; the bound of 10000 steps
    // stops a chain that never does.
    QWidget *candidate = m_input;
    for (int guard = 0; guard < 10000; ++guard) {
        candidate = next ? candidate->nextInFocusChain() : candidate->previousInFocusChain();
        if (!candidate || candidate == m_input) {
            return;
        }
        // The select's own children, such as the search field, are passed over, or Tab would stay
        // inside it.
        if (isAncestorOf(candidate) || candidate == this) {
            continue;
        }
        // A widget with a focus proxy is skipped because it would hand the focus to another
        // widget, which might be one of those passed over.
        if (candidate->isVisible() && candidate->isEnabled() && (candidate->focusPolicy() & Qt::TabFocus) &&
            !candidate->focusProxy() && candidate->window() == window()) {
            candidate->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
    }
}

bool DesktopSearchSelectView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_search->lineEdit() && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        switch (key->key()) {
        case Qt::Key_Escape:
            m_menu->close();
            return true;
        case Qt::Key_Down:
            // The first row is a real result only if canPick holds; otherwise the key is consumed
            // without effect.
            if (canPick()) {
                m_list->setFocus(Qt::TabFocusReason);
                m_list->setCurrentIndex(m_list->model()->index(0, 0));
            }
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter takes the first result. After a failure it does nothing, as the retry runs
            // through a pick in the list.
            if (canPick()) {
                pickRow(0);
            }
            return true;
        case Qt::Key_Tab:
        case Qt::Key_Backtab: {
            // Shift+Tab may arrive as Backtab or as Tab with the Shift modifier, and both go
            // backwards.
            const bool next = key->key() == Qt::Key_Tab && !key->modifiers().testFlag(Qt::ShiftModifier);
            m_menu->close();
            QPointer<DesktopSearchSelectView> guard(this);
            // The move waits for the event loop, so that it comes after the work of closing the
            // menu.
            QTimer::singleShot(0, this, [guard, next] {
                if (guard && guard->m_enabled) {
                    guard->moveFocusPastInput(next);
                }
            });
            return true;
        }
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DesktopSearchSelectView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Keeps the result list as wide as the select.
    m_list->setPreferredWidth(width());
}

void DesktopSearchSelectView::refreshRows()
{
    QList<DesktopOptionRow> rows;
    // The order sets the precedence: with three labels held and loading on, the list has a single
    // disabled row, and the labels return when loading ends without a failure.
    if (m_loading) {
        rows.append(DesktopOptionRow{QStringLiteral("正在加载…"), false, false, std::nullopt});
    } else if (m_failed) {
        rows.append(DesktopOptionRow{QStringLiteral("加载失败，点击重试"), false, m_enabled, std::nullopt});
    } else if (m_labels.isEmpty()) {
        rows.append(desktopEmptyOptionRow());
    } else {
        for (const QString &label : std::as_const(m_labels)) {
            rows.append(DesktopOptionRow{label, false, m_enabled, std::nullopt});
        }
    }
    m_list->setRows(std::move(rows));
}
