/*
 * Rebuilds a tool bar in a given order: it empties the bar, matches names to actions, then adds
 * everything again.
 */
#include "libraries/ui/tool_order.h"

#include <QAction>
#include <QToolBar>

void ArrangeTools(QToolBar& toolBar, const QStringList& order, QWidget* middle) {
    QList<QAction*> rest;
    for (QAction* action : toolBar.actions()) {
        toolBar.removeAction(action);
        if (!action->isSeparator()) {
            rest << action;
        } else if (action->parent() == &toolBar) {
            // Only separators that the bar owns are deleted; others are merely taken off.
            action->deleteLater();
        }
    }
    // All names are matched before anything is added, so "*" leaves out even those named after it:
    // with a, x, b and the order "a", "*", "b", only x remains for "*".
    std::vector<QAction*> named(order.size(), nullptr);
    for (qsizetype index = 0; index < order.size(); ++index) {
        const auto found = std::ranges::find(rest, order[index], &QAction::objectName);
        if (found == rest.end()) continue;
        named[index] = *found;
        rest.erase(found);
    }
    for (qsizetype index = 0; index < order.size(); ++index) {
        if (order[index] == "-") {
            toolBar.addSeparator();
        } else if (order[index] == "*") {
            toolBar.addActions(rest);
        } else if (order[index] == ">") {
            if (!middle) middle = new QWidget(&toolBar);
            middle->setSizePolicy(QSizePolicy::Expanding, middle->sizePolicy().verticalPolicy());
            toolBar.addWidget(middle);
        } else if (named[index]) {
            toolBar.addAction(named[index]);
        }
    }
}
