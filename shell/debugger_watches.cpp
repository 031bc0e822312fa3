/*
 * Keeps a two-column list of watch expressions and their present values. The expressions
 * themselves belong to the target's session; the tree only mirrors them, row i standing for watch
 * i. Adding and removing change the session first and then call Refresh, which evaluates every
 * watch again.
 */
#include "shell/debugger_watches.h"

#include "debugger/debug_target.h"

#include <QBoxLayout>
#include <QFontDatabase>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

WatchesPanel::WatchesPanel(DebugTarget& target, QWidget* parent) : QWidget(parent), target(target) {
    list = new QTreeWidget(this);
    list->setObjectName(QStringLiteral("watches"));
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    list->setHeaderLabels({QStringLiteral("Expression"), QStringLiteral("Value")});
    list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    field = new QLineEdit(this);
    field->setObjectName(QStringLiteral("watchExpression"));
    field->setPlaceholderText(QStringLiteral("Watch: HL, (0x5C3A), W(SP), A == 0x10"));
    connect(field, &QLineEdit::returnPressed, this, &WatchesPanel::AddTyped);
    auto* add = new QPushButton(QStringLiteral("Add"), this);
    add->setAutoDefault(false);
    connect(add, &QPushButton::clicked, this, &WatchesPanel::AddTyped);
    auto* remove = new QPushButton(QStringLiteral("Remove"), this);
    remove->setObjectName(QStringLiteral("removeWatch"));
    remove->setAutoDefault(false);
    // With no current item the index is -1 and nothing is removed. Otherwise the row serves
    // directly as the watch's index, so the list must stay unsorted.
    connect(remove, &QPushButton::clicked, this, [this] {
        const int row = list->indexOfTopLevelItem(list->currentItem());
        if (row >= 0 && this->target.Session().watches.Remove(size_t(row))) Refresh();
    });
    problem = new QLabel(this);
    problem->setObjectName(QStringLiteral("watchProblem"));
    auto* entry = new QHBoxLayout;
    entry->addWidget(field, 1);
    entry->addWidget(add);
    entry->addWidget(remove);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(list, 1);
    layout->addLayout(entry);
    layout->addWidget(problem);
}

void WatchesPanel::AddTyped() {
    std::string error;
    DebugSession& session = target.Session();
    // Text that is refused stays in the field to be corrected, with the reason shown below the
    // list. The field and the old message are cleared only on success.
    if (!session.watches.Add(field->text().toStdString(), &session.labels, error)) {
        problem->setText(QString::fromStdString(error));
        return;
    }
    problem->clear();
    field->clear();
    Refresh();
}

void WatchesPanel::Refresh() {
    // Rows are added or deleted at the end only until the counts agree, then all texts are
    // rewritten. Reusing the items avoids rebuilding the list at each refresh; deleting an item
    // also takes it out of the tree.
    const std::vector<Expression>& watches = target.Session().watches.All();
    while (list->topLevelItemCount() > int(watches.size()))
        delete list->topLevelItem(list->topLevelItemCount() - 1);
    while (list->topLevelItemCount() < int(watches.size()))
        list->addTopLevelItem(new QTreeWidgetItem);
    for (size_t i = 0; i < watches.size(); ++i) {
        const Expression& watch = watches[i];
        QTreeWidgetItem* item = list->topLevelItem(int(i));
        item->setText(0, QString::fromUtf8(watch.Text().data(), qsizetype(watch.Text().size())));
        item->setText(1, QString::fromStdString(FormatWatchValue(watch, watch.Evaluate(target))));
    }
}
