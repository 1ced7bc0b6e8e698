#pragma once

#include <QCoro/QCoroTask>
#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class DesktopModalDialog;
class DesktopModalRoute;
class DesktopTextInput;
class QLabel;
class QProgressBar;
class QVBoxLayout;

// One entry a picker offers: its key, its title and a second line (none when empty).
struct DesktopPickerEntry
{
    QString key;
    QString title;
    QString detail = {};

    friend bool operator==(const DesktopPickerEntry &, const DesktopPickerEntry &) = default;
};

// What a picker dialog shows and how it searches. Single choice closes on the tapped entry; multiple
// choice ticks entries and "确定" closes with the ticked keys in list order.
struct DesktopPickerSpec
{
    // "<objectName>" is the dialog; its parts are "<objectName>-search", "-progress", "-error",
    // "-empty", "-row-<key>", "-cancel" and "-confirm".
    QString objectName;
    QString title;
    int width = 560;
    int height = 420;
    QList<DesktopPickerEntry> entries;
    QString emptyText = QStringLiteral("暂无数据");
    bool multiple = false;
    // The keys ticked at first (multiple choice).
    QSet<QString> selected = {};
    // A search field: each change of its text runs `search` with the trimmed text; the reply of the
    // search started last replaces the list, an older one is dropped; a failure shows `searchFailure`
    // and keeps the list.
    std::function<QCoro::Task<QList<DesktopPickerEntry>>(QString keyword)> search = {};
    QString searchHint = QStringLiteral("搜索");
    QString searchFailure = QStringLiteral("搜索失败，请重试");
};

// The searching picker: a list of caller-fed entries with an optional search, a thin progress bar while a
// search runs, the failure text, the empty text, and "取消".
class DesktopPickerDialog final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopPickerDialog)

public:
    DesktopPickerDialog(DesktopPickerSpec spec, DesktopModalRoute *route, QWidget *parent = nullptr);

    const QList<DesktopPickerEntry> &entries() const { return m_entries; }
    const QSet<QString> &selected() const { return m_selected; }
    bool isSearching() const { return m_searching; }
    const std::optional<QString> &error() const { return m_error; }

    // Entry points of the controls (tests drive them as a user would).
    void setKeyword(const QString &keyword);
    void tap(const QString &key);
    void confirm();
    void cancel();

private:
    static QCoro::Task<void> runSearch(QPointer<DesktopPickerDialog> self, QString keyword, int ticket);
    void rebuildRows();
    void refreshState();

    DesktopPickerSpec m_spec;
    QPointer<DesktopModalRoute> m_route;
    QList<DesktopPickerEntry> m_entries;
    QSet<QString> m_selected;
    bool m_searching = false;
    int m_searchTicket = 0;
    std::optional<QString> m_error;
    DesktopModalDialog *m_dialog = nullptr;
    DesktopTextInput *m_search = nullptr;
    QProgressBar *m_progress = nullptr;
    QLabel *m_errorLabel = nullptr;
    QLabel *m_emptyLabel = nullptr;
    QWidget *m_list = nullptr;
    QVBoxLayout *m_rows = nullptr;
};

// Shows the picker over the context; completes with the chosen keys (one for single choice), none
// when it was cancelled or dismissed.
QCoro::Task<std::optional<QStringList>> showDesktopPickerDialog(QWidget *context, DesktopPickerSpec spec);
