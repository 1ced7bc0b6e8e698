#pragma once

#include <QCoro/QCoroTask>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class DesktopButton;
class DesktopModalDialog;
class DesktopModalRoute;
class DesktopTextInput;
class QLabel;
class QProgressBar;
class QStackedWidget;
class QVBoxLayout;

// One entry a picker offers: its key, its title with a grey second line and a text at the right (each
// left out when empty), or, in a picker with columns, one cell per column.
struct DesktopPickerEntry
{
    QString key;
    QString title;
    QString detail = {};
    QString trailing = {};
    QStringList cells = {};

    friend bool operator==(const DesktopPickerEntry &, const DesktopPickerEntry &) = default;
};

// A column of a picker whose entries are rows of cells: its header and its share of the width.
struct DesktopPickerColumn
{
    QString title;
    int share = 1;
};

// A quantity typed beside each entry of a multiple-choice picker; its input is open while the entry
// is ticked.
struct DesktopPickerQuantity
{
    QString title = QStringLiteral("数量");
    QString hint = QStringLiteral("请输入数量");
    int width = 144;
    // The texts the input takes (every text without it).
    std::function<bool(const QString &)> accepts = {};
    // What an input tells when it refuses an edit (see DesktopTextInput::setInputFilter).
    std::function<QString(const QString &)> refusal = {};
    // The quantities the entries start with, by key.
    QHash<QString, QString> initial = {};
};

// What the picker closes with: the chosen keys in list order (one for single choice) and, with
// quantities, the trimmed quantity of each.
struct DesktopPickerChoice
{
    QStringList keys;
    QHash<QString, QString> quantities = {};

    friend bool operator==(const DesktopPickerChoice &, const DesktopPickerChoice &) = default;
};

// What a picker dialog shows and how it finds its entries. Single choice closes on the tapped entry;
// multiple choice ticks entries and its confirm button closes with the ticked keys in list order.
struct DesktopPickerSpec
{
    // How a failed search shows: its text above the list it keeps, or only a reload button in place of
    // the list.
    enum class Failure
    {
        note,
        reloadOnly,
    };
    // When the search field asks `search`: on every edit of its text, or on Enter and its button.
    enum class SearchOn
    {
        typing,
        submit,
    };

    // "<objectName>" is the picker; its parts are "<objectName>-frame" (the modal dialog), "-search",
    // "-search-button", "-progress", "-error", "-reload", "-empty", "-only-selected", "-count",
    // "-all", "-row-<key>" (with "-quantity" after it), "-cancel" and "-confirm".
    QString objectName;
    QString title;
    int width = 560;
    int height = 420;
    // True: a click beside the dialog closes it without a choice, as "取消" does.
    bool closesOnOutsideClick = false;
    QString cancelLabel = QStringLiteral("取消");
    // A text button above the entries ("-all") that closes a single-choice picker with the empty key
    // (no particular entry: all of them); none when empty. The search leaves it standing.
    QString allLabel = {};
    // The entries fed at first.
    QList<DesktopPickerEntry> entries = {};
    QString emptyText = QStringLiteral("暂无数据");
    // At most this many entries are listed (all without it).
    int rowLimit = 0;

    // A search by the service: the reply of the search started last replaces the entries, an older one
    // is dropped. Without it, `matches` (when given) filters the fed entries as the text is typed.
    std::function<QCoro::Task<QList<DesktopPickerEntry>>(QString keyword)> search = {};
    std::function<bool(const DesktopPickerEntry &entry, const QString &keyword)> matches = {};
    SearchOn searchOn = SearchOn::typing;
    // A search run by its button shows the button's magnifier alone; true puts a search icon before
    // the text as well.
    bool searchIconBeforeButton = false;
    // A search with the empty text as the picker opens.
    bool searchesOnOpen = false;
    QString searchHint = QStringLiteral("搜索");
    QString searchTooltip = QStringLiteral("搜索");
    // The search field's width; the whole row without it.
    int searchWidth = 0;
    Failure failure = Failure::note;
    QString searchFailure = QStringLiteral("搜索失败，请重试");
    QString reloadLabel = QStringLiteral("重新加载");
    // Whether the caller is still reading for the picker; the picker's own search without it.
    std::function<bool()> isLoading = {};

    bool multiple = false;
    // The keys ticked at first.
    QSet<QString> selected = {};
    QString confirmLabel = QStringLiteral("确定");
    // The confirm button waits for a ticked entry.
    bool confirmNeedsSelection = false;
    // A toggle beside the search that lists only the ticked entries ("仅看已选"); none when empty.
    QString onlySelectedLabel = {};
    // A line under the list with the number of ticked entries in place of "%1"; none when empty.
    QString countText = {};
    // Entries as rows of cells under a header; title and detail lines without columns.
    QList<DesktopPickerColumn> columns = {};
    std::optional<DesktopPickerQuantity> quantity = {};
    // Asked before the picker closes with a multiple choice: a text refuses it and shows as the error.
    std::function<std::optional<QString>(const DesktopPickerChoice &choice)> check = {};
};

// The kit's picker: caller-fed or searched entries, the progress while a search runs (a spinner while
// nothing is listed), the failure, the empty text, single or multiple choice with optional quantities,
// and "取消".
class DesktopPickerDialog final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopPickerDialog)

public:
    DesktopPickerDialog(DesktopPickerSpec spec, DesktopModalRoute *route, QWidget *parent = nullptr);

    const QList<DesktopPickerEntry> &entries() const { return m_entries; }
    // The entries listed now: those the local filter and "仅看已选" leave, at most the row limit.
    QList<DesktopPickerEntry> shownEntries() const;
    const QSet<QString> &selected() const { return m_selected; }
    QString quantity(const QString &key) const { return m_quantities.value(key); }
    bool isSearching() const;
    const std::optional<QString> &error() const { return m_error; }
    bool isFailed() const { return m_failed; }
    bool isOnlySelected() const { return m_onlySelected; }

    // Entry points of the controls (tests drive them as a user would).
    void setKeyword(const QString &keyword);
    // Runs the search with the field's text (Enter, the search button, the reload button).
    void search();
    void tap(const QString &key);
    void setOnlySelected(bool only);
    void setQuantity(const QString &key, const QString &text);
    void confirm();
    void cancel();

private:
    static QCoro::Task<void> runSearch(QPointer<DesktopPickerDialog> self, QString keyword, int ticket);
    void buildHeader(QVBoxLayout *layout);
    void rebuildRows();
    void refreshState();
    QWidget *makeRow(const DesktopPickerEntry &entry);
    DesktopPickerChoice choice() const;

    DesktopPickerSpec m_spec;
    QPointer<DesktopModalRoute> m_route;
    QList<DesktopPickerEntry> m_entries;
    QSet<QString> m_selected;
    QHash<QString, QString> m_quantities;
    QString m_keyword;
    bool m_onlySelected = false;
    bool m_searching = false;
    bool m_failed = false;
    int m_searchTicket = 0;
    std::optional<QString> m_error;
    DesktopModalDialog *m_dialog = nullptr;
    DesktopTextInput *m_search = nullptr;
    DesktopButton *m_onlyChip = nullptr;
    QProgressBar *m_progress = nullptr;
    QLabel *m_errorLabel = nullptr;
    QStackedWidget *m_states = nullptr;
    QWidget *m_spinner = nullptr;
    QLabel *m_emptyLabel = nullptr;
    QWidget *m_failedView = nullptr;
    QWidget *m_listView = nullptr;
    QWidget *m_list = nullptr;
    QVBoxLayout *m_rows = nullptr;
    QLabel *m_count = nullptr;
};

// Shows the picker over the context; completes with the choice, none when it was cancelled or
// dismissed.
QCoro::Task<std::optional<DesktopPickerChoice>> showDesktopPickerDialog(QWidget *context,
                                                                        DesktopPickerSpec spec);
