/*
 * Shows the session's breakpoints as rows of a tree and turns clicks into changes to that set, of
 * which the panel keeps no copy. Adding, editing and removing change the set first, then call
 * Refresh to redraw the rows from it, then emit Changed. The tick box takes a shorter path: the
 * row already shows its new state, so Switched just writes it to the set and emits Changed. Rows
 * carry their breakpoint's id as user data in the first column, and the handlers look breakpoints
 * up by that id, not by row position.
 */
#include "shell/debugger_breakpoints.h"

#include "debugger/debug_target.h"
#include "shell/breakpoint_dialog.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>

namespace {
enum Column { idColumn, whatColumn, hitsColumn, actionColumn };
} // namespace

BreakpointsPanel::BreakpointsPanel(DebugTarget& target, QWidget* parent)
    : QWidget(parent), target(target) {
    list = new QTreeWidget(this);
    list->setObjectName(QStringLiteral("breakpoints"));
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setHeaderLabels({QStringLiteral("#"), QStringLiteral("Breakpoint"),
                           QStringLiteral("Hits"), QStringLiteral("Action")});
    list->header()->setStretchLastSection(false);
    list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    list->header()->setSectionResizeMode(whatColumn, QHeaderView::Stretch);
    // This signal fires for changes made by code as well as by the user, which is why Refresh has
    // to block it.
    connect(list, &QTreeWidget::itemChanged, this, &BreakpointsPanel::Switched);
    connect(list, &QTreeWidget::itemDoubleClicked, this, [this] { EditSelected(); });

    auto button = [this](const QString& caption, const char* name) {
        auto* made = new QPushButton(caption, this);
        made->setObjectName(QString::fromLatin1(name));
        made->setAutoDefault(false);
        return made;
    };
    QPushButton* add = button(QStringLiteral("Add..."), "addBreakpoint");
    edit = button(QStringLiteral("Edit..."), "editBreakpoint");
    remove = button(QStringLiteral("Remove"), "removeBreakpoint");
    removeAll = button(QStringLiteral("Remove All"), "removeAllBreakpoints");
    connect(add, &QPushButton::clicked, this, &BreakpointsPanel::Add);
    connect(edit, &QPushButton::clicked, this, &BreakpointsPanel::EditSelected);
    connect(remove, &QPushButton::clicked, this, [this] {
        if (QTreeWidgetItem* item = list->currentItem()) {
            // The constructor's parameter hides the member of the same name and is not captured,
            // so the member is reached through this.
            this->target.Session().breakpoints.Remove(item->data(idColumn, Qt::UserRole).toInt());
            Refresh();
            emit Changed();
        }
    });
    connect(removeAll, &QPushButton::clicked, this, [this] {
        this->target.Session().breakpoints.Clear();
        Refresh();
        emit Changed();
    });
    auto* buttons = new QVBoxLayout;
    for (QPushButton* each : {add, edit, remove, removeAll})
        buttons->addWidget(each);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(list, 1);
    layout->addLayout(buttons);
}

void BreakpointsPanel::Refresh() {
    // Setting texts and check states below would otherwise call Switched, writing each row back to
    // the set and emitting Changed during a mere redraw.
    const QSignalBlocker blocker(list);
    const std::vector<Breakpoint>& all = target.Session().breakpoints.All();
    // The id is read before rows are deleted or given other breakpoints; 0 stands for no current
    // row.
    const int current =
        list->currentItem() ? list->currentItem()->data(idColumn, Qt::UserRole).toInt() : 0;
    // Rows are reused, with only the difference in number deleted or added at the end. With 5 rows
    // and 3 breakpoints, rows 4 and 3 go and the first three are filled anew.
    while (list->topLevelItemCount() > int(all.size()))
        delete list->topLevelItem(list->topLevelItemCount() - 1);
    while (list->topLevelItemCount() < int(all.size()))
        list->addTopLevelItem(new QTreeWidgetItem);
    for (size_t i = 0; i < all.size(); ++i) {
        const Breakpoint& breakpoint = all[i];
        QTreeWidgetItem* item = list->topLevelItem(int(i));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setData(idColumn, Qt::UserRole, breakpoint.id);
        item->setCheckState(idColumn, breakpoint.enabled ? Qt::Checked : Qt::Unchecked);
        item->setText(idColumn, QString::number(breakpoint.id));
        item->setText(whatColumn, QString::fromStdString(DescribeBreakpoint(breakpoint)));
        // The threshold is shown only when it matters: 2 hits with a hit count of 5 read "2 (acts
        // from 5)", with a hit count of 0 or 1 just "2".
        item->setText(
            hitsColumn,
            breakpoint.hitCount > 1
                ? QStringLiteral("%1 (acts from %2)").arg(breakpoint.hits).arg(breakpoint.hitCount)
                : QString::number(breakpoint.hits));
        item->setText(actionColumn,
                      breakpoint.logOnly ? QStringLiteral("log") : QStringLiteral("stop"));
        // A removal shifts later breakpoints up a row, so the current row is found again by id.
        if (breakpoint.id == current) list->setCurrentItem(item);
    }
    // The buttons depend on the set having entries, not on a row being current, so the handlers
    // for Edit and Remove still check for a null item.
    edit->setEnabled(!all.empty());
    remove->setEnabled(!all.empty());
    removeAll->setEnabled(!all.empty());
}

void BreakpointsPanel::Switched(QTreeWidgetItem* item, int column) {
    if (column != idColumn) return;
    target.Session().breakpoints.SetEnabled(item->data(idColumn, Qt::UserRole).toInt(),
                                            item->checkState(idColumn) == Qt::Checked);
    emit Changed();
}

void BreakpointsPanel::Add() {
    Breakpoint fresh;
    // A new breakpoint starts as a range of one address, the current PC, for the dialog to change.
    fresh.first = fresh.last = target.Register(RegisterId::PC);
    BreakpointDialog dialog(target, fresh, this);
    if (dialog.exec() != QDialog::Accepted) return;
    target.Session().breakpoints.Add(dialog.Result());
    Refresh();
    emit Changed();
}

void BreakpointsPanel::EditSelected() {
    QTreeWidgetItem* item = list->currentItem();
    if (!item) return;
    // The row holds only an id, so the breakpoint is looked up afresh and the edit is dropped if
    // the set no longer has it.
    const Breakpoint* shown =
        target.Session().breakpoints.Find(item->data(idColumn, Qt::UserRole).toInt());
    if (!shown) return;
    BreakpointDialog dialog(target, *shown, this);
    if (dialog.exec() != QDialog::Accepted) return;
    target.Session().breakpoints.Replace(dialog.Result());
    Refresh();
    emit Changed();
}
