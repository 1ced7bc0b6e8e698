#pragma once

#include <QtCore/QList>
#include <QtWidgets/QWidget>

struct DesktopOptionRow;
class DesktopOptionListView;
class DesktopSelectInput;
class DesktopSelectMenu;
class DesktopTextInput;

// The shared body of the selects that pick from a local list of options in a drop-down menu: the input
// that opens it, the option list with its empty row, and the keyword filter over the labels.
class DesktopOptionMenuView : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopOptionMenuView)

public:
    void setHint(const QString &hint);
    void setSelectEnabled(bool enabled);
    bool isSelectEnabled() const { return m_enabled; }

    DesktopSelectInput *input() const { return m_input; }
    DesktopSelectMenu *menu() const { return m_menu; }
    DesktopOptionListView *listView() const { return m_list; }
    const QString &filterText() const { return m_filterText; }
    // The indexes of the options the menu shows, in order.
    QList<int> shownIndexes() const;

protected:
    DesktopOptionMenuView(const QString &objectName, QWidget *parent);

    virtual int optionCount() const = 0;
    virtual QString optionLabel(int index) const = 0;
    virtual DesktopOptionRow optionRow(int index) const = 0;
    // An enabled option was picked in the list.
    virtual void optionPicked(int index) = 0;
    // The box whose text filters the options, if the menu has one.
    virtual DesktopTextInput *filterInput() const = 0;
    // Off while the owner filters (a remote search): then every option shows and the text is kept.
    virtual bool filtersLocally() const { return true; }
    virtual void enabledChanged() {}

    // A new option list for the menu, reporting picks through optionPicked.
    DesktopOptionListView *createList();
    // Keeps the filter text and the shown rows in step with what is typed into the box.
    void followFilter(DesktopTextInput *box);
    void refreshRows();
    // Opens the menu over every option, a local filter cleared.
    void openList();

private:
    void activate();

    bool m_enabled = true;
    QString m_filterText;
    DesktopSelectInput *m_input;
    DesktopSelectMenu *m_menu;
    DesktopOptionListView *m_list = nullptr;
};
