// What the Pocket PC exchange window's files share: the lists of maps on both sides, and the helpers of the lists.
#pragma once

#include <QIcon>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <vector>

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

/// Brackets the update of device lists, and then shows them as the handheld reads them again, also when an error
/// (a full handheld) ends the run early; an error of the showing is then left unsaid for the one on its way.
class TDeviceUpdate {
public:
    TDeviceUpdate(TCEInfoBase& device, std::vector<DeviceList> lists, std::function<void()> show);
    ~TDeviceUpdate() noexcept(false);
    TDeviceUpdate(const TDeviceUpdate&) = delete;
    TDeviceUpdate& operator=(const TDeviceUpdate&) = delete;

private:
    TCEInfoBase& device_;
    std::vector<DeviceList> lists_;
    std::function<void()> show_;
    int exceptions_ = std::uncaught_exceptions();
};

}  // namespace PocketPcLists
