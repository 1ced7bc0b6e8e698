#pragma once

#include "kit/select/desktop_option_menu_view.h"

#include <QCoro/QCoroTask>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <functional>
#include <optional>

class DesktopIconButton;

// The texts of a paged option select; each list has its own nouns.
struct DesktopPagedOptionSelectTexts
{
    QString placeholder = QStringLiteral("请选择");
    QString searchHint = QStringLiteral("输入关键词，回车搜索");
    QString searchTooltip = QStringLiteral("搜索");
    QString loading = QStringLiteral("加载中…");
    QString empty = QStringLiteral("暂无数据");
    QString loadMore = QStringLiteral("加载更多");
    // The entry of a failed load is the failure followed by the retry suffix.
    QString failure = QStringLiteral("加载失败，请重试");
    QString retrySuffix = QStringLiteral("，点击重试");
    // The chosen value when its label is not known.
    QString unknownChosen = QStringLiteral("已选项（名称暂不可用）");
};

// How a paged option select searches; the defaults are the search box with its button, searched on
// Enter, whose first search starts with the select.
struct DesktopPagedOptionSelectBehaviour
{
    // Every change of the keyword starts a fresh search (the latest one wins); the box then has no
    // search button.
    bool searchesAsTyped = false;
    // Opening the menu empties the keyword and starts a fresh search; nothing loads before the first
    // opening.
    bool freshOnOpen = false;
    // The failure entry starts a fresh search instead of repeating the kind of load that failed.
    bool retriesFresh = false;
    // While a failure is shown the options already loaded stay hidden.
    bool hidesOptionsOnFailure = false;
    // The width of the search row in the menu.
    int searchRowWidth = 320;
};

// One value out of a list read from the service a page at a time, searched by a keyword: the menu
// holds the keyword box with its search button, then a failed load's retry (which repeats the kind of
// load that failed), the loading entry, the empty entry, the options and "load more" after a full
// page. Only the load started last counts; a reply after the select went is dropped. It keeps the
// chosen id its owner passes and reports picks and clearing (an empty id) without changing it.
class DesktopPagedOptionSelect final : public DesktopOptionMenuView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopPagedOptionSelect)

public:
    // Id and label.
    using Option = QPair<QString, QString>;
    // One page of options for the keyword; throws on failure.
    using Loader = std::function<QCoro::Task<QList<Option>>(QString keyword, int page)>;
    // The label of an id, none when it is not known.
    using LabelOf = std::function<std::optional<QString>(const QString &id)>;

    // The first search starts at once.
    DesktopPagedOptionSelect(Loader loader, int pageSize, LabelOf labelOf,
                             DesktopPagedOptionSelectTexts texts, QWidget *parent = nullptr);
    DesktopPagedOptionSelect(Loader loader, int pageSize, LabelOf labelOf,
                             DesktopPagedOptionSelectTexts texts, DesktopPagedOptionSelectBehaviour behaviour,
                             QWidget *parent = nullptr);
    ~DesktopPagedOptionSelect() override;

    void setValue(const QString &id);
    const QString &value() const { return m_value; }
    void setOnChanged(std::function<void(const QString &id)> action) { m_onChanged = std::move(action); }
    // Shows the chosen value's label again (the owner learnt new names).
    void refreshLabel();

    // A fresh search for the keyword typed, or the next page of the last one (a full page of the last
    // one offers it).
    void search();
    void loadMore();

    const QList<Option> &options() const { return m_options; }
    bool isLoading() const { return m_loading; }
    bool hasMore() const { return m_hasMore; }
    const std::optional<QString> &error() const { return m_error; }
    DesktopTextInput *keywordField() const { return m_keyword; }
    DesktopIconButton *searchButton() const { return m_searchButton; }
    // The labels of the menu's entries as they stand, for tests and tools.
    QStringList entryLabels() const;
    // Runs the entry at `row` as a click would.
    void pickEntry(int row);

protected:
    int optionCount() const override;
    QString optionLabel(int index) const override;
    DesktopOptionRow optionRow(int index) const override;
    void optionPicked(int index) override;
    DesktopTextInput *filterInput() const override { return m_keyword; }
    bool filtersLocally() const override { return false; }

private:
    enum class Entry
    {
        retry,
        loading,
        empty,
        option,
        more,
    };
    struct Row
    {
        Entry entry;
        int option = -1;
    };
    QList<Row> rows() const;
    void load(bool fresh);
    void finish(int request, bool fresh, const QString &keyword, int page,
                std::optional<QList<Option>> options);
    static QCoro::Task<void> run(QPointer<DesktopPagedOptionSelect> self, Loader loader, int request,
                                 bool fresh, QString keyword, int page);

    Loader m_loader;
    int m_pageSize;
    LabelOf m_labelOf;
    DesktopPagedOptionSelectTexts m_texts;
    DesktopPagedOptionSelectBehaviour m_behaviour;
    std::function<void(const QString &)> m_onChanged;
    QString m_value;
    QList<Option> m_options;
    int m_lastPage = 0;
    QString m_lastKeyword;
    int m_request = 0;
    bool m_loading = false;
    bool m_hasMore = true;
    bool m_lastFresh = true;
    std::optional<QString> m_error;
    DesktopTextInput *m_keyword = nullptr;
    DesktopIconButton *m_searchButton = nullptr;
};
