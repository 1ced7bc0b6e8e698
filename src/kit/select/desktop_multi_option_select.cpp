/*
 * Shows a multiple choice as an input field filled with chips, with a menu of option rows. The
 * view keeps the options and chosen entries it is given and does not change them itself: a picked
 * row, a chip's remove button, the clear action and a search are reported through callbacks, and
 * new state arrives through setOptionStates and setChosenStates. Changes to the chosen entries go
 * through refreshInput, which rebuilds the chips and fits the field's height; changes to the
 * menu's structure go through rebuildMenu.
 */
#include "kit/select/desktop_multi_option_select.h"

#include "kit/filters/desktop_select_filter.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_select_menu.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/layout/desktop_flow_layout.h"
#include "kit/select/desktop_option_list.h"
#include "kit/style/desktop_palette.h"
#include "kit/style/desktop_plain_tool_tip.h"
#include "kit/style/desktop_theme_fonts.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>

#include <cmath>

namespace {
constexpr int chipHeight = 22;
constexpr int chipPadding = 6;
constexpr int removeSize = 16;
} // namespace

DesktopSelectChip::DesktopSelectChip(const QString &label, const QString &toolTip,
                                     std::function<void()> onRemove, QWidget *parent)
    : QWidget(parent)
    , m_label(label)
{
    setObjectName(QStringLiteral("desktop-select-chip"));
    setFont(DesktopThemeFonts::font(12));
    setDesktopPlainToolTip(this, toolTip);
    setAccessibleName(label);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    // Without an action the chip has no button, and the size and paint code then reserve no room
    // for one.
    if (onRemove) {
        m_remove = new DesktopIconButton(QStringLiteral("close"), QStringLiteral("移除") + label, removeSize,
                                         12, this);
        m_remove->setObjectName(QStringLiteral("desktop-select-chip-remove"));
        m_remove->setFocusPolicy(Qt::NoFocus);
        m_remove->setColor(DesktopPalette::secondaryText);
        m_remove->setOnPressed(std::move(onRemove));
    }
}

QSize DesktopSelectChip::sizeHint() const
{
    // The fractional advance, rounded up: a width rounded down elides a short label such as "+2".
    const int text = int(std::ceil(QFontMetricsF(font()).horizontalAdvance(m_label))) + 1;
    // A label 29.3 pixels wide counts as 30 + 1 = 31, so the chip asks for 12 + 31 = 43 pixels, or
    // 61 with the remove button and its gap of 2.
    return QSize(chipPadding * 2 + text + (m_remove ? removeSize + 2 : 0), chipHeight);
}

QSize DesktopSelectChip::minimumSizeHint() const
{
    return QSize(chipPadding * 2 + 12 + (m_remove ? removeSize + 2 : 0), chipHeight);
}

void DesktopSelectChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(DesktopPalette::tagDefaultFill);
    painter.drawRoundedRect(QRectF(rect()), 4, 4);
    const int trailing = m_remove ? removeSize + 2 : 0;
    if (m_remove) {
        // The button is placed from the current width, so it stays at the right edge when the chip
        // is squeezed. At 61 pixels it starts at 61 - 3 - 16 = 42, while the text below gets 61 -
        // 12 - 18 = 31 pixels from 6 to 37.
        m_remove->move(width() - chipPadding / 2 - removeSize, (height() - removeSize) / 2);
    }
    const QRect text(chipPadding, 0, qMax(0, width() - chipPadding * 2 - trailing), height());
    painter.setPen(DesktopPalette::tagDefaultText);
    painter.setFont(font());
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(font()).elidedText(m_label, Qt::ElideRight, text.width()));
}

DesktopMultiOptionSelectView::DesktopMultiOptionSelectView(QWidget *parent)
    : DesktopOptionMenuView(QStringLiteral("desktop-multi-option-select"), parent)
{
    // The chips wrap by the input's width, so its resize events are watched in eventFilter to fit
    // the height again.
    input()->installEventFilter(this);
    rebuildMenu();
    refreshInput();
}

void DesktopMultiOptionSelectView::setOptionStates(const QList<Option> &options)
{
    m_options = options;
    refreshRows();
}

void DesktopMultiOptionSelectView::setChosenStates(const QList<Chosen> &chosen)
{
    m_chosen = chosen;
    refreshInput();
}

void DesktopMultiOptionSelectView::enabledChanged()
{
    refreshInput();
}

void DesktopMultiOptionSelectView::setSearchable(bool searchable)
{
    // A rebuild creates a new search box and loses the typed text, so it is skipped when nothing
    // changes.
    if (m_searchable != searchable) {
        m_searchable = searchable;
        rebuildMenu();
    }
}

void DesktopMultiOptionSelectView::setMaxTags(std::optional<int> maxTags)
{
    m_maxTags = maxTags;
    refreshInput();
}

void DesktopMultiOptionSelectView::setRemoteSearch(bool remote, bool searchEnabled)
{
    // The search button exists only in remote mode, so only a change of that flag needs a new
    // menu. A change of searchEnabled alone updates the button in place and keeps the typed text.
    const bool rebuild = remote != m_remote;
    m_remote = remote;
    m_searchEnabled = searchEnabled;
    if (rebuild) {
        rebuildMenu();
    } else if (m_searchButton) {
        m_searchButton->setActive(m_searchEnabled);
    }
    refreshRows();
}

void DesktopMultiOptionSelectView::setSearchFieldKey(const QString &key)
{
    // Stored even when there is no search box, because rebuildMenu names each new box from it.
    m_searchKey = key;
    if (m_searchBox) {
        m_searchBox->setObjectName(key);
    }
}

void DesktopMultiOptionSelectView::setExtraItems(QList<ExtraItem> items)
{
    // These are factories, not widgets: each rebuildMenu calls them again to get new items.
    m_extraItems = std::move(items);
    rebuildMenu();
}

void DesktopMultiOptionSelectView::setOnToggle(std::function<void(int, bool)> action)
{
    m_onToggle = std::move(action);
}

void DesktopMultiOptionSelectView::setOnRemoveChosen(std::function<void(int)> action)
{
    // No refresh is needed here, since a chip's button reads m_onRemove when it is pressed.
    m_onRemove = std::move(action);
}

void DesktopMultiOptionSelectView::setOnClearAction(std::function<void()> action)
{
    m_onClear = std::move(action);
    // The clear action is offered only while a callback is set, so the input has to be updated.
    refreshInput();
}

void DesktopMultiOptionSelectView::setOnSearchText(std::function<void(const QString &)> action)
{
    m_onSearch = std::move(action);
}

QList<DesktopSelectChip *> DesktopMultiOptionSelectView::chips() const
{
    // The "+N" chip is a direct child too, so it is part of the result when entries are hidden.
    return m_chipBox ? m_chipBox->findChildren<DesktopSelectChip *>(QString(), Qt::FindDirectChildrenOnly)
                     : QList<DesktopSelectChip *>();
}

QString DesktopMultiOptionSelectView::joinedLabels() const
{
    QStringList labels;
    for (const Chosen &chosen : m_chosen) {
        labels.append(chosen.label);
    }
    return labels.join(QStringLiteral("、"));
}

int DesktopMultiOptionSelectView::optionCount() const
{
    return int(m_options.size());
}

QString DesktopMultiOptionSelectView::optionLabel(int index) const
{
    return m_options.at(index).label;
}

DesktopOptionRow DesktopMultiOptionSelectView::optionRow(int index) const
{
    const Option &option = m_options.at(index);
    return DesktopOptionRow{option.label, false, isSelectEnabled() && !option.locked, option.checked};
}

void DesktopMultiOptionSelectView::optionPicked(int index)
{
    const Option &option = m_options.at(index);
    // Reports the opposite of the current state but leaves m_options as it is; the row's checked
    // state changes only when setOptionStates brings a new list.
    if (!option.locked && m_onToggle) {
        m_onToggle(index, !option.checked);
    }
}

void DesktopMultiOptionSelectView::runSearch()
{
    // Both the submitted signal and the search button end here. Outside remote mode submitting
    // does nothing.
    if (m_remote && m_searchEnabled && isSelectEnabled() && m_onSearch && m_searchBox) {
        m_onSearch(m_searchBox->text());
    }
}

void DesktopMultiOptionSelectView::rebuildMenu()
{
    QList<QWidget *> items;
    // Cleared first, so a menu built without a search row or button leaves no pointer to a widget
    // of the previous menu.
    m_searchBox = nullptr;
    m_searchButton = nullptr;
    if (m_searchable) {
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("desktop-multi-option-search-row"));
        row->setFixedWidth(320);
        row->setFocusPolicy(Qt::NoFocus);
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(8, 4, 8, 4);
        rowLayout->setSpacing(6);
        m_searchBox = new DesktopTextInput(1, row);
        m_searchBox->setObjectName(m_searchKey.isEmpty() ? QStringLiteral("desktop-multi-option-search")
                                                         : m_searchKey);
        m_searchBox->setHint(QStringLiteral("输入关键词筛选"));
        m_searchBox->setMarksChanged(false);
        rowLayout->addWidget(m_searchBox, 1);
        followFilter(m_searchBox);
        connect(m_searchBox, &DesktopTextInput::submitted, this, [this] { runSearch(); });
        if (m_remote) {
            m_searchButton =
                new DesktopIconButton(QStringLiteral("search"), QStringLiteral("搜索"), 32, 16, row);
            m_searchButton->setObjectName(QStringLiteral("desktop-multi-option-search-button"));
            m_searchButton->setOnPressed([this] { runSearch(); });
            m_searchButton->setActive(m_searchEnabled);
            rowLayout->addWidget(m_searchButton);
        }
        // The row itself is not an entry: focus goes to its text box.
        row->setFocusProxy(m_searchBox->editor());
        row->setFocusPolicy(Qt::StrongFocus);
        items.append(row);
    }
    DesktopOptionListView *list = createList();
    list->setObjectName(QStringLiteral("desktop-multi-option-list"));
    items.append(list);
    for (const ExtraItem &extra : std::as_const(m_extraItems)) {
        // An empty factory, or one that returns null, adds no item.
        if (QWidget *item = extra ? extra() : nullptr) {
            items.append(item);
        }
    }
    menu()->setItems(items);
    refreshRows();
}

void DesktopMultiOptionSelectView::refreshInput()
{
    const QString joined = joinedLabels();
    input()->setValue(joined);
    bool anyRemovable = false;
    for (const Chosen &chosen : std::as_const(m_chosen)) {
        anyRemovable = anyRemovable || !chosen.locked;
    }
    // One unlocked entry is enough to offer clearing; with only locked entries, or none, the
    // action is taken away.
    if (anyRemovable && m_onClear) {
        input()->setOnClear([this] {
            if (m_onClear) {
                m_onClear();
            }
        });
    } else {
        input()->setOnClear(nullptr);
    }
    rebuildChips();
}

void DesktopMultiOptionSelectView::rebuildChips()
{
    if (m_chosen.isEmpty()) {
        input()->setContent(nullptr);
        m_chipBox = nullptr;
        m_chipFlow = nullptr;
        // The pointers must be null by now, as fitInputHeight then falls back to 32 pixels instead
        // of measuring the old chips.
        fitInputHeight();
        return;
    }
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("desktop-multi-option-tags"));
    box->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    auto *flow = new DesktopFlowLayout(box, 6, 4);
    // With 5 pixels above and below, one row of 22-pixel chips needs 32, the same height as the
    // empty field.
    flow->setContentsMargins(0, 5, 0, 5);
    // With a limit of 2 and five entries, two chips are shown and a "+3" chip follows, whose tool
    // tip lists all five labels. A limit of 0 leaves just "+5".
    const int shown = m_maxTags ? qMin(*m_maxTags, int(m_chosen.size())) : int(m_chosen.size());
    for (int index = 0; index < shown; ++index) {
        const Chosen &chosen = m_chosen.at(index);
        std::function<void()> remove;
        // The enabled state decides here whether a chip gets a button, which is why enabledChanged
        // has to rebuild the chips.
        if (isSelectEnabled() && !chosen.locked) {
            QPointer<DesktopMultiOptionSelectView> guard(this);
            // The index is a position in m_chosen and stays right because setChosenStates rebuilds
            // every chip. The guard turns null if the view is destroyed, so a late press does
            // nothing.
            remove = [guard, index] {
                if (guard && guard->isSelectEnabled() && guard->m_onRemove) {
                    guard->m_onRemove(index);
                }
            };
        }
        flow->addWidget(new DesktopSelectChip(chosen.label, chosen.label, remove, box));
    }
    if (shown < m_chosen.size()) {
        flow->addWidget(new DesktopSelectChip(QStringLiteral("+%1").arg(m_chosen.size() - shown),
                                              joinedLabels(), nullptr, box));
    }
    // Set before setContent, so a resize of the input during that call measures the new chips and
    // not the previous ones.
    m_chipBox = box;
    m_chipFlow = flow;
    input()->setContent(box);
    fitInputHeight();
}

void DesktopMultiOptionSelectView::fitInputHeight()
{
    int height = 32;
    if (m_chipFlow && m_chipBox) {
        // A narrow or not yet laid out input is measured as if it had 60 pixels for chips; one 200
        // wide gives 161.
        const int width = qMax(60, input()->width() - 11 - 28);
        height = qMax(32, m_chipFlow->heightForWidth(width));
    }
    // Setting the height causes another resize event, which comes back here through eventFilter;
    // the comparison ends that loop. The minimum is compared too, because an input can have the
    // right height without being fixed to it.
    if (input()->height() != height || input()->minimumHeight() != height) {
        input()->setFixedHeight(height);
    }
}

bool DesktopMultiOptionSelectView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == input() && event->type() == QEvent::Resize) {
        fitInputHeight();
    }
    // The resize is only observed, not consumed, so the input still handles it itself.
    return QWidget::eventFilter(watched, event);
}
