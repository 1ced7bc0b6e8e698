/*
 * Builds a modal picker from a spec and drives it from taps, typing and search replies. The
 * entries, the ticked keys, the search flag and the error live in the dialog; rebuildRows turns
 * entries into row buttons and refreshState decides which of the bar, error, empty text and list
 * are visible, so a change to that state has to be followed by the matching call. Typing goes
 * through setKeyword to runSearch, whose reply returns to those two methods. A tap, confirm or
 * cancel ends at the route, which hands the keys to the coroutine awaiting the dialog.
 */
#include "kit/dialogs/desktop_search_picker_dialog.h"

#include "core/async/ignoring_failure.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/style/desktop_palette.h"
#include "kit/table/desktop_table_check_box.h"

#include <QtGui/QPainter>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace {

// The title and the chrome of the form dialog around its body.
constexpr int searchPickerChromeHeight = 144;

// One entry: a tick box in multiple choice, the title over its second line.
class PickerEntryButton final : public QAbstractButton
{
public:
    // The button is never made checkable in Qt's sense: a click does not flip the tick by itself.
    // The dialog's tap() updates its set of selected keys and then calls setTicked, so the set
    // stays the one source of truth.
    PickerEntryButton(const DesktopPickerEntry &entry, bool checkable, QWidget *parent)
        : QAbstractButton(parent)
        , m_detail(entry.detail)
        , m_checkable(checkable)
    {
        setText(entry.title);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        setFocusPolicy(Qt::StrongFocus);
    }

    void setTicked(bool ticked)
    {
        m_ticked = ticked;
        update();
    }
    bool isTicked() const { return m_ticked; }

    // The height leaves room for two text lines only when there is a detail; paintEvent lays out
    // against the same test.
    QSize sizeHint() const override { return QSize(240, m_detail.isEmpty() ? 40 : 56); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (underMouse() || hasFocus()) {
            painter.fillRect(rect(), DesktopPalette::disabledFill);
        }
        // All content sits inside this inset area. In multiple choice its left edge then moves
        // past the tick box and a 12 pixel gap, so title and detail stay aligned with each other
        // and are elided to the width that remains.
        QRect area = rect().adjusted(12, 8, -12, -8);
        if (m_checkable) {
            const QRect box(area.left(), rect().top(), DesktopTableCheckBox::boxSize, rect().height());
            DesktopTableCheckBox::paintBox(painter, box, m_ticked ? Qt::Checked : Qt::Unchecked, true,
                                           underMouse());
            area.setLeft(area.left() + DesktopTableCheckBox::boxSize + 12);
        }
        QFont titleFont = font();
        titleFont.setPixelSize(14);
        painter.setFont(titleFont);
        painter.setPen(DesktopPalette::primaryText);
        const QFontMetrics titleMetrics(titleFont);
        // A lone title is centred over the whole area; with a detail it gets just its own line
        // height at the top, leaving the bottom for the second line.
        const QRect titleRect =
            m_detail.isEmpty() ? area : QRect(area.left(), area.top(), area.width(), titleMetrics.height());
        painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter,
                         titleMetrics.elidedText(text(), Qt::ElideRight, area.width()));
        if (!m_detail.isEmpty()) {
            QFont detailFont = font();
            detailFont.setPixelSize(12);
            painter.setFont(detailFont);
            painter.setPen(DesktopPalette::secondaryText);
            const QFontMetrics metrics(detailFont);
            // QRect::bottom() is the last row inside the rectangle, hence the + 1. In a 56 pixel
            // row the area spans 8 to 47, so a 16 pixel line starts at 47 - 16 + 1 = 32 and ends
            // exactly at 47.
            painter.drawText(
                QRect(area.left(), area.bottom() - metrics.height() + 1, area.width(), metrics.height()),
                Qt::AlignLeft | Qt::AlignVCenter, metrics.elidedText(m_detail, Qt::ElideRight, area.width()));
        }
        // Drawn last so that the hover and focus fill does not cover the divider.
        painter.setPen(DesktopPalette::divider);
        painter.drawLine(rect().bottomLeft(), rect().bottomRight());
    }

private:
    QString m_detail;
    bool m_checkable;
    bool m_ticked = false;
};

} // namespace

// The spec is moved into m_spec, so everything after that must read m_spec and not the parameter.
// m_entries and m_selected are initialised from it, which works because m_spec is declared before
// them in the class.
DesktopPickerDialog::DesktopPickerDialog(DesktopPickerSpec spec, DesktopModalRoute *route, QWidget *parent)
    : QWidget(parent)
    , m_spec(std::move(spec))
    , m_route(route)
    , m_entries(m_spec.entries)
    , m_selected(m_spec.selected)
{
    setObjectName(m_spec.objectName);
    m_dialog = new DesktopModalDialog(m_spec.title, DesktopModalPresentation::Form, this);
    m_dialog->setObjectName(m_spec.objectName + QStringLiteral("-frame"));
    m_dialog->setDialogWidth(m_spec.width);
    m_dialog->cancelButton()->setObjectName(m_spec.objectName + QStringLiteral("-cancel"));
    m_dialog->confirmButton()->setObjectName(m_spec.objectName + QStringLiteral("-confirm"));
    // Only multiple choice needs a confirm button; in single choice the tap itself closes the
    // dialog.
    if (m_spec.multiple) {
        m_dialog->setConfirmLabel(QStringLiteral("确定"));
        m_dialog->setOnConfirm([this] { confirm(); });
    } else {
        m_dialog->confirmButton()->hide();
    }
    m_dialog->setOnCancel([this] { cancel(); });
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_dialog);

    auto *body = new QWidget;
    body->setObjectName(m_spec.objectName + QStringLiteral("-body"));
    // The spec's height covers the whole dialog, so the chrome is taken off: the default 420
    // leaves 276 for the body. The floor keeps small dialogs usable: 200 would leave 56 and gets
    // 120 instead.
    body->setFixedHeight(std::max(120, m_spec.height - searchPickerChromeHeight));
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    // Without a search function neither the field nor the bar is created, so m_search and
    // m_progress stay null and are checked wherever they are used.
    if (m_spec.search) {
        m_search = new DesktopTextInput;
        m_search->setObjectName(m_spec.objectName + QStringLiteral("-search"));
        m_search->setHint(m_spec.searchHint);
        m_search->setPrefixIcon(QStringLiteral("search"));
        m_search->setMarksChanged(false);
        connect(m_search, &DesktopTextInput::textEdited, this,
                [this](const QString &text) { setKeyword(text); });
        layout->addWidget(m_search);
        m_progress = new QProgressBar;
        m_progress->setObjectName(m_spec.objectName + QStringLiteral("-progress"));
        // An equal minimum and maximum of 0 puts QProgressBar in its busy mode, as a search has no
        // measurable progress.
        m_progress->setRange(0, 0);
        m_progress->setTextVisible(false);
        m_progress->setFixedHeight(2);
        m_progress->hide();
        layout->addWidget(m_progress);
    }
    m_errorLabel = new QLabel;
    m_errorLabel->setObjectName(m_spec.objectName + QStringLiteral("-error"));
    m_errorLabel->setTextFormat(Qt::PlainText);
    QPalette errorPalette = m_errorLabel->palette();
    errorPalette.setColor(QPalette::WindowText, DesktopPalette::error);
    m_errorLabel->setPalette(errorPalette);
    m_errorLabel->hide();
    layout->addWidget(m_errorLabel);
    m_emptyLabel = new QLabel(m_spec.emptyText);
    m_emptyLabel->setObjectName(m_spec.objectName + QStringLiteral("-empty"));
    m_emptyLabel->setTextFormat(Qt::PlainText);
    m_emptyLabel->setAlignment(Qt::AlignCenter);
    QPalette emptyPalette = m_emptyLabel->palette();
    emptyPalette.setColor(QPalette::WindowText, DesktopPalette::secondaryText);
    m_emptyLabel->setPalette(emptyPalette);
    layout->addWidget(m_emptyLabel, 1);

    m_list = new QWidget;
    m_list->setObjectName(m_spec.objectName + QStringLiteral("-list"));
    m_rows = new QVBoxLayout(m_list);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(m_list);
    // The rows stand on the dialog's white, not on the viewport's window colour.
    scroll->viewport()->setAutoFillBackground(false);
    // This has to come after setWidget, which turns autoFillBackground on for the widget it is
    // given.
    m_list->setAutoFillBackground(false);
    layout->addWidget(scroll, 1);
    m_dialog->setContent(body);
    rebuildRows();
    refreshState();
}

// Starts a search for every call, even with the same or an empty keyword. The old entries stay on
// show while it runs, and an earlier error is cleared at once.
void DesktopPickerDialog::setKeyword(const QString &keyword)
{
    if (!m_spec.search) {
        return;
    }
    // The field is written only when its text differs, so a call that comes from typing leaves it
    // alone, while a direct call brings it in line with the keyword.
    if (m_search && m_search->text() != keyword) {
        m_search->setText(keyword);
    }
    m_searching = true;
    m_error.reset();
    refreshState();
    // The untrimmed text stays in the field and only the search gets the trimmed one. Raising the
    // ticket here makes any search still running out of date.
    ignoringFailure(runSearch(this, keyword.trimmed(), ++m_searchTicket));
}

// A static coroutine with a guarded pointer, since the dialog can be closed and destroyed while
// the search is pending. self is used unchecked before the co_await because setKeyword passes the
// live dialog and a QCoro task starts running at once.
QCoro::Task<void> DesktopPickerDialog::runSearch(QPointer<DesktopPickerDialog> self, QString keyword,
                                                 int ticket)
{
    std::optional<QList<DesktopPickerEntry>> found;
    // The call is inside the try as well as the await, so a search that throws before returning
    // its task is treated like one that fails later.
    try {
        QCoro::Task<QList<DesktopPickerEntry>> searching = self->m_spec.search(keyword);
        found = co_await std::move(searching);
    } catch (...) {
        found.reset();
    }
    // Only the search started last counts.
    if (!self || ticket != self->m_searchTicket) {
        co_return;
    }
    if (found) {
        self->m_entries = *found;
        self->rebuildRows();
    } else {
        // The entries are left untouched, so the error appears above the previous list.
        self->m_error = self->m_spec.searchFailure;
    }
    self->m_searching = false;
    self->refreshState();
}

void DesktopPickerDialog::tap(const QString &key)
{
    if (!m_spec.multiple) {
        if (m_route) {
            m_route->closeWith(QStringList{key});
        }
        return;
    }
    // QSet::remove tells whether the key was there, so one call both unticks a ticked key and
    // detects an unticked one, which is then inserted.
    if (!m_selected.remove(key)) {
        m_selected.insert(key);
    }
    // Rows are found by the object name rebuildRows gave them, so the two name patterns must stay
    // the same. A key with no row changes the set only.
    if (auto *row =
            m_list->findChild<PickerEntryButton *>(m_spec.objectName + QStringLiteral("-row-") + key)) {
        row->setTicked(m_selected.contains(key));
    }
}

void DesktopPickerDialog::confirm()
{
    QStringList keys;
    // A QSet has no useful order, so the entries are walked instead: with a, b, c listed and c
    // ticked before a, the result is a, c. With nothing ticked the dialog closes with an empty
    // list, which differs from the missing value of a cancel.
    for (const DesktopPickerEntry &entry : std::as_const(m_entries)) {
        if (m_selected.contains(entry.key)) {
            keys.append(entry.key);
        }
    }
    if (m_route) {
        m_route->closeWith(keys);
    }
}

void DesktopPickerDialog::cancel()
{
    if (m_route) {
        m_route->close();
    }
}

void DesktopPickerDialog::rebuildRows()
{
    // Rows are rebuilt only after a search's reply, never from inside a row's own click.
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const DesktopPickerEntry &entry : std::as_const(m_entries)) {
        auto *row = new PickerEntryButton(entry, m_spec.multiple, m_list);
        row->setObjectName(m_spec.objectName + QStringLiteral("-row-") + entry.key);
        // Ticks are restored from m_selected, so they survive a search that replaces the rows.
        row->setTicked(m_selected.contains(entry.key));
        const QString key = entry.key;
        connect(row, &QAbstractButton::clicked, this, [this, key] { tap(key); });
        m_rows->addWidget(row);
    }
    m_rows->addStretch(1);
}

void DesktopPickerDialog::refreshState()
{
    if (m_progress) {
        m_progress->setVisible(m_searching);
    }
    m_errorLabel->setVisible(m_error.has_value());
    m_errorLabel->setText(m_error.value_or(QString()));
    const bool empty = m_entries.isEmpty();
    m_emptyLabel->setVisible(empty);
    // The list's parent is the scroll area's viewport and the grandparent is the scroll area
    // itself. Hiding the latter gives its room to the empty label; adding a widget in between
    // would break this.
    m_list->parentWidget()->parentWidget()->setVisible(!empty);
}

QCoro::Task<std::optional<QStringList>> showDesktopPickerDialog(QWidget *context, DesktopPickerSpec spec)
{
    // GCC 12 destroys a capturing lambda written inside a co_await expression twice: name it first.
    const DesktopModalStack::Builder builder = [spec = std::move(spec)](DesktopModalRoute *route) {
        // The captured spec is const in this lambda, so each dialog built gets its own copy.
        return new DesktopPickerDialog(spec, route);
    };
    QCoro::Task<std::optional<QStringList>> dialog = showDesktopModalDialog<QStringList>(context, builder);
    co_return co_await dialog;
}
