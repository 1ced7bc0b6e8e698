/*
 * Shows the total, a page size menu, numbered page buttons with arrows and a jump field, and
 * reports what the user asks for through one callback. setState supplies page, size and total, and
 * rebuild then refreshes the texts, menu entries, page buttons and enabled states. User input runs
 * the other way, through requestPage or chooseSize, which check it and call the callback without
 * changing the shown page or size. The owner must answer with setState for the bar to move.
 * isAvailable and isLegalPage are the shared gates for both painting state and requests.
 */
#include "kit/table/desktop_table_pagination.h"

#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_select_menu.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/icons/desktop_icon_engine.h"
#include "kit/layout/desktop_flow_layout.h"
#include "kit/style/desktop_palette.h"
#include "kit/style/desktop_theme_fonts.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <limits>

namespace {

QLabel *plainLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // Plain text format stops Qt from detecting and rendering markup in the text.
    label->setTextFormat(Qt::PlainText);
    label->setFont(DesktopThemeFonts::font(14));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, DesktopPalette::regularText);
    label->setPalette(palette);
    return label;
}

QString sizeText(int size)
{
    return QString::number(size) + QStringLiteral("条/页");
}

} // namespace

// The "10条/页" button that opens the size menu.
class DesktopTablePagination::SizeButton final : public QAbstractButton
{
public:
    explicit SizeButton(DesktopTablePagination *bar)
        : m_bar(bar)
    {
        setObjectName(QStringLiteral("desktop-pagination-size"));
        setFocusPolicy(Qt::StrongFocus);
        setFont(DesktopThemeFonts::font(14));
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
    }

    QSize sizeHint() const override
    {
        // The 12 and 28 match the left and right insets used when painting the text, so a long
        // label widens the button past 128 instead of running under the arrow.
        return QSize(std::max(128, QFontMetrics(font()).horizontalAdvance(text()) + 12 + 28), 32);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool available = isEnabled();
        painter.setPen(QPen(
            available && (underMouse() || hasFocus()) ? DesktopPalette::accent : DesktopPalette::border, 1));
        painter.setBrush(available ? DesktopPalette::white : DesktopPalette::disabledFill);
        // The half pixel inset centres the 1 pixel pen on whole pixels, keeping the border sharp
        // and inside the widget.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        painter.setPen(available ? DesktopPalette::regularText : DesktopPalette::disabledText);
        painter.drawText(rect().adjusted(12, 0, -28, 0), Qt::AlignLeft | Qt::AlignVCenter, text());
        // The 18 pixel icon starts 26 from the right edge, inside the 28 pixels the text leaves
        // free.
        DesktopIconEngine::paintIcon(
            &painter, QRectF(width() - 26, (height() - 18) / 2.0, 18, 18), QStringLiteral("arrow_drop_down"),
            available ? DesktopPalette::secondaryText : DesktopPalette::disabledText);
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        switch (event->key()) {
        // Down only opens the menu, while Return, Enter and Space below toggle it.
        case Qt::Key_Down:
            event->accept();
            m_bar->openSizeMenu();
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            event->accept();
            // Key repeat is swallowed, or holding the key would open and close the menu over and
            // over.
            if (!event->isAutoRepeat()) {
                m_bar->toggleSizeMenu();
            }
            return;
        default:
            QAbstractButton::keyPressEvent(event);
        }
    }

    void keyReleaseEvent(QKeyEvent *event) override
    {
        // Space has already acted on the press, so its release ends here and does not reach the
        // base class, which clicks on release.
        if (event->key() == Qt::Key_Space) {
            event->accept();
            return;
        }
        QAbstractButton::keyReleaseEvent(event);
    }

private:
    DesktopTablePagination *m_bar;
};

// One numbered page: the current one filled in the accent colour and not clickable.
class DesktopTablePagination::PageButton final : public QAbstractButton
{
public:
    // A button's page and current mark are fixed for its lifetime; when either changes,
    // rebuildPages creates new buttons. It starts without a parent and gets one there.
    PageButton(qint64 page, bool current)
        : m_current(current)
    {
        setObjectName(QStringLiteral("desktop-pagination-page-") + QString::number(page));
        setText(QString::number(page));
        setAccessibleName(text());
        setAccessibleDescription(current ? QStringLiteral("selected") : QString());
        setFont(DesktopThemeFonts::font(14, current ? QFont::Bold : QFont::Normal));
        // Short numbers give a 32 pixel square, and longer ones grow with their text: a text 30
        // wide gives a button 42 wide.
        setFixedSize(std::max(32, QFontMetrics(font()).horizontalAdvance(text()) + 12), 32);
        setFocusPolicy(current ? Qt::NoFocus : Qt::StrongFocus);
        setCursor(current ? Qt::ArrowCursor : Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
    }

    bool isCurrent() const { return m_current; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor text = isEnabled() ? DesktopPalette::regularText : DesktopPalette::disabledText;
        if (m_current) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(DesktopPalette::accent);
            painter.drawRoundedRect(QRectF(rect()), 4, 4);
            text = DesktopPalette::white;
        } else if (isEnabled() && (underMouse() || hasFocus())) {
            text = DesktopPalette::accent;
        }
        painter.setPen(text);
        // The local colour named text hides the method, hence the explicit this.
        painter.drawText(rect(), Qt::AlignCenter, this->text());
    }

private:
    bool m_current;
};

DesktopTablePagination::DesktopTablePagination(QWidget *parent)
    : QWidget(parent)
    , m_content(new QWidget(this))
    , m_flow(new DesktopFlowLayout(m_content, 16, 8))
    , m_totalLabel(plainLabel(QString(), m_content))
    , m_sizeMenu(new DesktopSelectMenu(m_content))
    , m_sizeButton(new SizeButton(this))
    , m_pager(new QWidget(m_content))
    , m_pagerLayout(new QHBoxLayout(m_pager))
    , m_previous(
          new DesktopIconButton(QStringLiteral("chevron_left"), QStringLiteral("上一页"), 32, 12, m_pager))
    , m_next(
          new DesktopIconButton(QStringLiteral("chevron_right"), QStringLiteral("下一页"), 32, 12, m_pager))
    , m_jumpGroup(new QWidget(m_content))
    , m_jump(new DesktopTextInput(1, m_jumpGroup))
{
    setObjectName(QStringLiteral("desktop-pagination"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Everything visible sits in m_content, so rebuild can hide the whole bar through one child
    // while this widget itself stays in its parent's layout.
    outer->addWidget(m_content);
    m_flow->setLineAlignment(Qt::AlignRight);
    m_flow->setMinimumItemHeight(32);

    m_totalLabel->setObjectName(QStringLiteral("desktop-pagination-total"));
    m_flow->addWidget(m_totalLabel);

    m_sizeMenu->setObjectName(QStringLiteral("desktop-pagination-size-menu"));
    m_sizeMenu->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The button is handed to the menu as its trigger, and the menu, not the button, is added to
    // the flow.
    m_sizeMenu->setTrigger(m_sizeButton);
    m_sizeMenu->setFocusFirstItemOnOpen(true);
    connect(m_sizeButton, &QAbstractButton::clicked, this, &DesktopTablePagination::toggleSizeMenu);
    m_flow->addWidget(m_sizeMenu);

    m_pagerLayout->setContentsMargins(0, 0, 0, 0);
    m_pagerLayout->setSpacing(8);
    m_previous->setObjectName(QStringLiteral("desktop-pagination-prev"));
    m_next->setObjectName(QStringLiteral("desktop-pagination-next"));
    // The arrows go in first; rebuildPages later inserts the page items between them.
    m_pagerLayout->addWidget(m_previous);
    m_pagerLayout->addWidget(m_next);
    m_flow->addWidget(m_pager);

    auto *jumpLayout = new QHBoxLayout(m_jumpGroup);
    jumpLayout->setContentsMargins(0, 0, 0, 0);
    jumpLayout->setSpacing(8);
    jumpLayout->addWidget(plainLabel(QStringLiteral("前往"), m_jumpGroup));
    m_jump->setFieldKey(QStringLiteral("desktop-pagination-jump"));
    m_jump->setFixedWidth(56);
    m_jump->setTextAlignment(Qt::AlignCenter);
    m_jump->setInputFilter([](const QString &text) {
        // Only ASCII digits pass, which rules out signs and other scripts' digits. An empty text
        // passes too, since all_of is true for an empty range, so the field can be cleared.
        return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    });
    if (QLineEdit *line = m_jump->lineEdit()) {
        // The hint only suggests a digit keyboard to input methods; the filter above does the
        // restricting.
        line->setInputMethodHints(Qt::ImhDigitsOnly);
    }
    connect(m_jump, &DesktopTextInput::submitted, this, &DesktopTablePagination::go);
    jumpLayout->addWidget(m_jump);
    jumpLayout->addWidget(plainLabel(QStringLiteral("页"), m_jumpGroup));
    m_flow->addWidget(m_jumpGroup);
    rebuild();
}

DesktopTablePagination::~DesktopTablePagination() = default;

void DesktopTablePagination::setState(int page, int pageSize, qint64 total)
{
    const bool pageChanged = page != m_page;
    m_page = page;
    // A size of at least 1 keeps the page count division valid. The page is stored as given,
    // without being clamped to the page count.
    m_pageSize = std::max(1, pageSize);
    m_total = std::max<qint64>(0, total);
    rebuild();
    // A refresh that stays on the same page leaves a half-typed number alone. An empty field is
    // filled, which also covers the first call when the page equals the default.
    if (pageChanged || m_jump->text().isEmpty()) {
        m_jump->setText(QString::number(m_page));
    }
}

void DesktopTablePagination::setLoading(bool loading)
{
    m_loading = loading;
    refreshAvailability();
}

void DesktopTablePagination::setControlsEnabled(bool enabled)
{
    m_enabled = enabled;
    refreshAvailability();
}

void DesktopTablePagination::setPageSizes(const QList<int> &sizes)
{
    m_sizes = sizes;
    rebuildSizes();
}

void DesktopTablePagination::setBarPadding(const QMargins &padding)
{
    m_content->setContentsMargins(padding);
}

void DesktopTablePagination::setOnChanged(ChangeCallback onChanged)
{
    m_onChanged = std::move(onChanged);
}

bool DesktopTablePagination::isAvailable() const
{
    // With no records there is nothing to page through, so the controls are off even when enabled
    // and not loading.
    return m_enabled && !m_loading && m_total >= 1;
}

qint64 DesktopTablePagination::pageCount(qint64 total, int pageSize)
{
    const qint64 size = std::max(1, pageSize);
    // An empty table still counts as one page. Otherwise a partial last page counts as well: at
    // size 10, 100 records give 10 pages and 101 give 11.
    if (total <= 0) {
        return 1;
    }
    // total + size − 1 could overflow near the top of the range; this form cannot.
    return std::max<qint64>(1, total / size + (total % size != 0 ? 1 : 0));
}

qint64 DesktopTablePagination::pageCount() const
{
    return pageCount(m_total, m_pageSize);
}

// The current page is not legal, so asking for it again does nothing. The limit to int matters
// because the count is 64 bit while the callback takes an int page.
bool DesktopTablePagination::isLegalPage(qint64 page) const
{
    return isAvailable() && page >= 1 && page <= pageCount() && page != m_page &&
           page <= std::numeric_limits<int>::max();
}

QList<qint64> DesktopTablePagination::pages(qint64 page, qint64 pageCount)
{
    QList<qint64> pages;
    if (pageCount <= 7) {
        for (qint64 n = 1; n <= pageCount; ++n) {
            pages.append(n);
        }
        return pages;
    }
    // The window is three pages around the current one, kept off the first and last page. With 10
    // pages, page 5 gives start 4 and end 6, so 1 … 4 5 6 … 10; page 1 gives 1 2 3 4 … 10; page 10
    // gives 1 … 7 8 9 10. More than 7 pages keeps the upper clamp bound above the lower one.
    const qint64 start = std::clamp<qint64>(page - 1, 2, pageCount - 3);
    const qint64 end = std::min(pageCount - 1, start + 2);
    pages.append(1);
    // A start of 2 follows page 1 directly and needs no gap mark.
    if (start >= 3) {
        pages.append(ellipsis);
    }
    for (qint64 n = start; n <= end; ++n) {
        pages.append(n);
    }
    if (end < pageCount - 1) {
        pages.append(ellipsis);
    }
    pages.append(pageCount);
    return pages;
}

QList<int> DesktopTablePagination::sizes(const QList<int> &offeredSizes, int current)
{
    QList<int> offered;
    for (int size : offeredSizes) {
        if (size > 0 && !offered.contains(size)) {
            offered.append(size);
        }
    }
    // The size in use is added even when not offered, so the menu can mark it: offers of 20, 10,
    // 10 and 0 with 15 in use become 10, 15, 20.
    if (!offered.contains(current)) {
        offered.append(current);
    }
    std::sort(offered.begin(), offered.end());
    return offered;
}

void DesktopTablePagination::rebuild()
{
    const bool shown = m_total > 0;
    m_content->setVisible(shown);
    m_totalLabel->setText(QStringLiteral("共 ") + QString::number(m_total) + QStringLiteral(" 条"));
    m_sizeButton->setText(sizeText(m_pageSize));
    m_sizeButton->setAccessibleName(sizeText(m_pageSize));
    // The button's width hint depends on its text, so the layout has to ask for it again.
    m_sizeButton->updateGeometry();
    rebuildSizes();
    rebuildPages();
    // This comes after rebuildPages because the new page buttons are enabled by default and need
    // their state set.
    refreshAvailability();
    updateGeometry();
}

void DesktopTablePagination::rebuildPages()
{
    for (QWidget *item : std::as_const(m_pageItems)) {
        m_pagerLayout->removeWidget(item);
        item->hide();
        // Deletion is deferred because this can run inside the click of one of these very buttons,
        // when the callback calls setState. Hiding and removing it first takes the old item off
        // the bar at once.
        item->deleteLater();
    }
    m_pageItems.clear();
    // Position 0 holds the previous arrow, so pages go in from 1 and push the next arrow along to
    // the end.
    int position = 1;
    for (qint64 page : pages(m_page, pageCount())) {
        QWidget *item = nullptr;
        if (page == ellipsis) {
            auto *label = plainLabel(QStringLiteral("…"), m_pager);
            label->setObjectName(QStringLiteral("desktop-pagination-ellipsis"));
            label->setAlignment(Qt::AlignCenter);
            label->setFixedSize(40, 32);
            item = label;
        } else {
            auto *button = new PageButton(page, page == m_page);
            button->setParent(m_pager);
            connect(button, &QAbstractButton::clicked, this, [this, page] { requestPage(page); });
            item = button;
        }
        m_pagerLayout->insertWidget(position++, item);
        m_pageItems.append(item);
    }
}

void DesktopTablePagination::rebuildSizes()
{
    const QList<int> sizes = DesktopTablePagination::sizes(m_sizes, m_pageSize);
    // Most state changes leave the menu as it is, so its entries are kept. The size is compared as
    // well as the list, because the selected mark is set on an entry when it is created.
    if (sizes == m_shownSizes && m_pageSize == m_shownSize) {
        return;
    }
    m_shownSizes = sizes;
    m_shownSize = m_pageSize;
    QList<QWidget *> items;
    for (int size : sizes) {
        auto *entry = new DesktopMenuItemButton(sizeText(size), size == m_pageSize);
        entry->setObjectName(QStringLiteral("desktop-pagination-size-") + QString::number(size));
        entry->setOnPressed([this, size] { chooseSize(size); });
        items.append(entry);
    }
    m_sizeMenu->setItems(items);
    refreshAvailability();
}

void DesktopTablePagination::refreshAvailability()
{
    const bool available = isAvailable();
    m_sizeButton->setEnabled(available);
    m_sizeMenu->setMenuEnabled(available);
    m_jump->setEnabled(available);
    // Widening to 64 bits first keeps the sum from overflowing when the page is at the int limit.
    const bool previous = isLegalPage(qint64(m_page) - 1);
    const bool next = isLegalPage(qint64(m_page) + 1);
    // The handler reads m_page when pressed, so it steps from the page then shown. An arrow with
    // no legal target gets an empty function.
    m_previous->setOnPressed(previous ? std::function<void()>([this] { requestPage(qint64(m_page) - 1); })
                                      : std::function<void()>());
    m_next->setOnPressed(next ? std::function<void()>([this] { requestPage(qint64(m_page) + 1); })
                              : std::function<void()>());
    for (QWidget *item : std::as_const(m_pageItems)) {
        // The list also holds ellipsis labels, which the cast skips. PageButton has no Q_OBJECT
        // macro, so qobject_cast would not work here.
        if (auto *button = dynamic_cast<PageButton *>(item)) {
            button->setEnabled(!button->isCurrent() && isLegalPage(button->text().toLongLong()));
        }
    }
}

void DesktopTablePagination::requestPage(qint64 page)
{
    // The check is repeated at the moment of the request, since availability may have changed, and
    // it makes the narrowing to int below lossless.
    if (!isLegalPage(page) || !m_onChanged) {
        return;
    }
    // A copy is called so that the callback can replace itself through setOnChanged while running.
    const ChangeCallback onChanged = m_onChanged;
    onChanged(int(page), m_pageSize);
}

void DesktopTablePagination::go()
{
    bool ok = false;
    // The conversion fails on an empty field and on a number beyond 64 bits. Those, like an
    // illegal or already current page, put the shown page number back in the field.
    const qint64 wanted = m_jump->text().toLongLong(&ok);
    if (ok && isLegalPage(wanted)) {
        requestPage(wanted);
        return;
    }
    m_jump->setText(QString::number(m_page));
}

void DesktopTablePagination::chooseSize(int size)
{
    if (!isAvailable() || size == m_pageSize || !m_onChanged) {
        return;
    }
    const ChangeCallback onChanged = m_onChanged;
    // A new size goes back to page 1, as the old page may no longer exist: page 10 of 95 records
    // at size 10 has no match at size 50, which has 2 pages.
    onChanged(1, size);
}

void DesktopTablePagination::toggleSizeMenu()
{
    // Closing does not depend on availability, whereas opening goes through the check in
    // openSizeMenu.
    if (m_sizeMenu->isOpen()) {
        m_sizeMenu->close();
    } else {
        openSizeMenu();
    }
}

void DesktopTablePagination::openSizeMenu()
{
    // The menu focuses its first (smallest) entry after the frame, if it is still open and available.
    if (isAvailable() && !m_sizeMenu->isOpen()) {
        m_sizeMenu->open();
    }
}
