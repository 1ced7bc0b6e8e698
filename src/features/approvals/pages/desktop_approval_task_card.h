#pragma once

#include "features/approvals/desktop/desktop_approval_inbox_controller.h"
#include "kit/style/desktop_palette.h"

#include <QtWidgets/QWidget>

#include <functional>

class DesktopApprovalSummaryFields;
class DesktopElidedLabel;
class QGridLayout;
class QVBoxLayout;
class QVariantAnimation;

// The first character of a name as a reader sees it (one grapheme cluster); empty for an empty text.
QString desktopApprovalFirstCharacter(const QString &text);
// The first CJK unified ideograph (U+4E00 to U+9FFF) of a name; empty when it holds none.
QString desktopApprovalFirstIdeograph(const QString &text);
// The tag tone of a whole-flow status code.
DesktopTagTone desktopApprovalFlowStatusTone(const QString &code);
// A plain-text tooltip.
QString desktopApprovalToolTip(const QString &text);

// The white rounded card of the task pages. It places an avatar, a text column and an action group,
// the actions at the right or, when the compact rule says so for the card's width, under the text.
// With the hover lift it rises a pixel under the pointer with a stronger border and shadow.
class DesktopApprovalTaskCardSurface : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopApprovalTaskCardSurface)

public:
    using CompactRule = std::function<bool(const QWidget *card)>;

    explicit DesktopApprovalTaskCardSurface(QWidget *parent = nullptr);
    ~DesktopApprovalTaskCardSurface() override;

    bool isCompact() const { return m_compact; }
    bool isHovered() const { return m_hovered; }
    // Between 0 (resting) and 1 (fully raised).
    qreal lift() const { return m_lift; }
    void setMuted(bool muted);
    bool isMuted() const { return m_muted; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    void setHoverLift(bool enabled);

signals:
    void compactChanged(bool compact);

protected:
    void setParts(QWidget *avatar, QWidget *body, QWidget *actions, CompactRule rule);
    // The summary stacks its facts while the card is compact; the progress facts keep to 260 each
    // unless compact. Either may be absent.
    void fitWhenCompact(DesktopApprovalSummaryFields *summary,
                        const QList<DesktopElidedLabel *> &progress = {});
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void arrange();
    void applyLift(qreal lift);
    void setHovered(bool hovered);

    QGridLayout *m_grid;
    QWidget *m_avatar = nullptr;
    QWidget *m_body = nullptr;
    QWidget *m_actions = nullptr;
    CompactRule m_rule;
    bool m_compact = false;
    bool m_arranged = false;
    bool m_muted = false;
    bool m_selected = false;
    bool m_hoverLift = false;
    bool m_hovered = false;
    qreal m_lift = 0;
    QVariantAnimation *m_liftAnimation = nullptr;
};

// The square avatar of a card: one character on blue, or on grey for a muted card.
class DesktopApprovalTaskAvatar final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopApprovalTaskAvatar)

public:
    DesktopApprovalTaskAvatar(const QString &text, bool muted, QWidget *parent = nullptr);

    const QString &text() const { return m_text; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    bool m_muted;
};

// The title of a card on one line, cut with an ellipsis, the whole title as tooltip; a click runs the
// action while the title is enabled.
class DesktopApprovalCardTitle final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopApprovalCardTitle)

public:
    DesktopApprovalCardTitle(const QString &title, std::function<void()> onClick, bool muted,
                             QWidget *parent = nullptr);

    // The whole title, as given (the label may show it cut).
    QString titleText() const;
    void click();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    DesktopElidedLabel *m_label;
    std::function<void()> m_onClick;
    bool m_muted;
};

// The summary facts of a card: cells of a fixed width that wrap, or one fact a line when compact.
class DesktopApprovalSummaryFields final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopApprovalSummaryFields)

public:
    struct Options
    {
        int cellWidth = 150;
        // Kept free at the right of each line when compact.
        int compactRightGap = 0;
        // The tooltip shows the value as stored (empty stays empty) instead of the shown "-".
        bool toolTipOfStoredValue = false;
        int maximumWidth = QWIDGETSIZE_MAX;
    };
    // Every fact of an own or finished task: stored values as tooltips, at most 822 wide.
    static Options everyFact();

    DesktopApprovalSummaryFields(const QList<DesktopApprovalSummaryField> &fields, const Options &options,
                                 QWidget *parent = nullptr);

    void setCompact(bool compact);
    QList<DesktopElidedLabel *> labels() const { return m_labels; }

    // "label：value", the value "-" when empty.
    static QString shownText(const DesktopApprovalSummaryField &field);

private:
    Options m_options;
    QList<DesktopElidedLabel *> m_labels;
    bool m_compact = false;
    bool m_built = false;
};

// One small grey line of a card, cut with an ellipsis, its text as tooltip.
DesktopElidedLabel *desktopApprovalCardLine(const QString &text, const QString &objectName,
                                            QWidget *parent = nullptr);
// Card lines side by side, wrapping when the card is narrow.
QWidget *desktopApprovalCardFactLine(const QList<DesktopElidedLabel *> &facts,
                                     const QString &objectName = QString());

// A fact of a card's progress line: caption and value, shown only with a value.
struct DesktopApprovalCardFact
{
    QString caption;
    QString value;
    QString objectName;
};
// Adds the facts that have a value to the column as one line and returns their labels; adds nothing
// when none has a value.
QList<DesktopElidedLabel *> desktopApprovalAddCardProgress(QVBoxLayout *column, const QString &objectName,
                                                           const QList<DesktopApprovalCardFact> &facts);
// Adds the summary facts to the column; null, and nothing added, without facts.
DesktopApprovalSummaryFields *
desktopApprovalAddCardSummary(QVBoxLayout *column, const QList<DesktopApprovalSummaryField> &fields,
                              const DesktopApprovalSummaryFields::Options &options,
                              const QString &objectName);
