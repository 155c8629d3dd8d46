// What the Pocket PC exchange window's files share: the lists of maps on both sides, and the helpers of the lists.
#pragma once

#include <QIcon>
#include <QString>
#include <QStringList>

#include "core/ui/icons.h"
#include "handheld/pocketpc/ui/pocketpc_window.h"

class QComboBox;
class QGroupBox;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

struct TPocketPCExchangeForm::TMapLists {
    QGroupBox* MainGroup = nullptr;
    QGroupBox* CardGroup = nullptr;
    QTreeWidget* Main = nullptr;
    QTreeWidget* Card = nullptr;
    QComboBox* Cards = nullptr;
    QPushButton* UploadMain = nullptr;
    QPushButton* DeleteMain = nullptr;
    QPushButton* UploadCard = nullptr;
    QPushButton* DeleteCard = nullptr;
};

namespace PocketPcLists {

/// Points nearer than this are the same place, in metres.
constexpr double SamePlace = 0.1;

bool SameName(const QString& a, const QString& b);
/// A row of a list that keeps the index of its item in the list it shows.
QTreeWidgetItem* Row(QTreeWidget& list, const QStringList& texts, int index, const QIcon& icon = {});

}  // namespace PocketPcLists
