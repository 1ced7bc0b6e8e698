#pragma once

#include <QtGui/QColor>
#include <QtGui/QGradient>
#include <QtWidgets/QWidget>

#include <optional>

class DesktopIconView;

// One entry of a workflow timeline: a rounded avatar with a status badge in a 64 by 44 column, the
// entry's content beside it, and, unless it is the last entry, a line behind the avatar column that
// reaches into the next entry.
class DesktopWorkflowTimelineItem final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopWorkflowTimelineItem)

public:
    struct Look
    {
        QString statusIcon;
        QColor badgeColor;
        QColor avatarColor;
        std::optional<QLinearGradient> avatarGradient = std::nullopt;
        bool last = false;
    };

    static constexpr int minimumEntryHeight = 92;

    // The item owns the avatar content and the content.
    DesktopWorkflowTimelineItem(QWidget *avatarContent, const Look &look, QWidget *content,
                                QWidget *parent = nullptr);
    ~DesktopWorkflowTimelineItem() override;

    // The usual avatar content: one letter in white bold text of size 16.
    static QWidget *avatarLetter(const QString &letter);

    bool isLast() const { return m_look.last; }
    QWidget *avatar() const;
    QWidget *content() const { return m_content; }
    // The joining line in the item's coordinates (empty for the last entry); it ends below the bottom.
    QRect connectorRect() const;
    QRect avatarRect() const;
    QRect badgeRect() const;

protected:
    bool event(QEvent *event) override;

private:
    class Avatar;
    class Connector;
    void followConnector();

    Look m_look;
    Avatar *m_avatar;
    QWidget *m_content;
    QPointer<Connector> m_connector;
};
