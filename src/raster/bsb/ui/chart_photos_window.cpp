/*
 * Lists the photographs found in a folder and opens the chosen ones in top-level viewer windows.
 * The list form keeps its photographs in a vector whose order is the row order of its list, so a
 * row number leads to a photograph and back. Viewers are looked up by file name in one map shared
 * by the whole program, which lets a second request raise the window already open. Loading,
 * clearing or destroying the list form closes the viewers through that map.
 */
#include "raster/bsb/ui/chart_photos_window.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/translate.h"
#include "core/ui/message_box.h"
#include "raster/bsb/ui/bsb_windows.h"

namespace {

constexpr int HelpContext = 545;

/// The open viewers by file name.
std::map<QString, QPointer<TMaptechPictureForm>>& Viewers() {
    // A QPointer turns null once its window is deleted, so a lookup has to test the pointer as
    // well as the key.
    static std::map<QString, QPointer<TMaptechPictureForm>> viewers;
    return viewers;
}

}  // namespace

TMaptechPictureForm::TMaptechPictureForm(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName("MaptechPictureForm");
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_DeleteOnClose);
    picture_ = Make<QLabel>(this, "Picture");
    auto* scroll = Make<QScrollArea>(this, "ScrollBox");
    scroll->setWidget(picture_);
    scroll->setAlignment(Qt::AlignCenter);
    description_ = Make<QLabel>(this, "DescriptionLabel");
    description_->setWordWrap(true);
    auto* status = Make<QStatusBar>(this, "StatusBar");
    status->addWidget(description_, 1);
    status->setSizeGripEnabled(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll, 1);
    layout->addWidget(status);
    resize(640, 480);
}

void TMaptechPictureForm::LoadPicture(const QString& fileName) {
    // Blanked before the file is read, so that a failed load leaves an empty viewer instead of the
    // previous photograph.
    description_->clear();
    picture_->setPixmap({});
    setWindowTitle({});
    const TChartPhoto photo(fileName);
    const TMaptechPictureInfo& info = photo.Info();
    fileName_ = fileName;
    description_->setText(info.Description);
    // A title "Pier" with the note "north side" reads "Pier (north side)"; an empty note adds no
    // brackets.
    setWindowTitle(info.Note.isEmpty() ? info.Title : info.Title + " (" + info.Note + ")");
    picture_->setPixmap(QPixmap::fromImage(photo.Draw()));
    // The scroll area does not resize its widget, so the label itself must take the size of the
    // pixmap.
    picture_->adjustSize();
}

TMaptechPictureForm* ShowPicture(const QString& fileName) {
    auto& viewers = Viewers();
    if (const auto found = viewers.find(fileName); found != viewers.end() && found->second) {
        found->second->show();
        found->second->raise();
        found->second->activateWindow();
        return found->second;
    }
    // Owned here until the load succeeds: on failure the viewer is deleted and never enters the
    // map. After the release the window deletes itself on closing.
    auto viewer = std::make_unique<TMaptechPictureForm>();
    try {
        viewer->LoadPicture(fileName);
    } catch (const ECorvane&) {
        return nullptr;
    }
    TMaptechPictureForm* shown = viewer.release();
    // The name is captured by value, since the window outlives this call.
    QObject::connect(shown, &QObject::destroyed, [fileName] { Viewers().erase(fileName); });
    viewers[fileName] = shown;
    shown->show();
    return shown;
}

void ClosePictureViewers() {
    // Emptying the shared map first lets the loop walk a local one, which the erase in the
    // destroyed handler cannot disturb.
    auto viewers = std::exchange(Viewers(), {});
    for (auto& [name, viewer] : viewers) {
        if (viewer) viewer->close();
    }
}

TMaptechPicturesForm::TMaptechPicturesForm(QWidget* parent)
    : TToolWindow(parent, "MaptechPicturesForm", Translate("F0606700", "BSB Photos")) {
    setWindowFlag(Qt::WindowStaysOnTopHint);
    list_ = Make<QTreeWidget>(this, "ListView");
    list_->setHeaderLabels({Translate("F0606710", "Feature"), Translate("F0606720", "Path")});
    list_->setRootIsDecorated(false);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->header()->resizeSection(0, 220);
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* showPhoto =
        MakeAction(this, "ShowPhotograph", Translate("F0606740", "Show Photograph"), {}, [this] { ShowSelected(); });
    auto* find = MakeAction(this, "FindLocation", Translate("F0606750", "&Find location on chart"), {}, [this] {
        if (const TMaptechPictureInfo* picture = Focused()) emit FindOnChart(*picture);
    });
    connect(list_, &QWidget::customContextMenuRequested, this, [this, showPhoto, find](const QPoint& point) {
        if (list_->selectedItems().size() != 1) return;
        QMenu menu(this);
        menu.addAction(showPhoto);
        menu.addAction(find);
        menu.exec(list_->viewport()->mapToGlobal(point));
    });
    connect(list_, &QTreeWidget::itemDoubleClicked, this, [this] { ShowSelected(); });

    const TShowOnChartRow bottom =
        MakeShowOnChartRow(*this, Translate("F0606730", "Display photograph locations on chart"), HelpContext);
    showOnChart_ = bottom.Show;
    connect(showOnChart_, &QCheckBox::toggled, this, &TMaptechPicturesForm::ShowOnChartChanged);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_, 1);
    layout->addLayout(bottom.Row);
    resize(460, 320);
}

TMaptechPicturesForm::~TMaptechPicturesForm() {
    // The viewers have no parent, so destroying this form would not take them along.
    ClosePictureViewers();
}

void TMaptechPicturesForm::LoadPictures(const QString& folder) {
    // Pointers handed out by GetPicture end here. If ListPictures throws, the list stays empty.
    Clear();
    pictures_ = ListPictures(folder, OnFilter);
    // Rows follow the vector's order and the list is not sorted; GetPicture, SelectPicture and
    // ShowSelected depend on that.
    for (const TMaptechPictureInfo& picture : pictures_) new QTreeWidgetItem(list_, {picture.Title, picture.FileName});
}

const TMaptechPictureInfo* TMaptechPicturesForm::GetPicture(int index) const {
    return index >= 0 && index < GetPictureCount() ? &pictures_[std::size_t(index)] : nullptr;
}

void TMaptechPicturesForm::SelectPicture(const TMaptechPictureInfo* picture) {
    for (int i = 0; i < GetPictureCount(); ++i) {
        // Compares addresses, so the argument must point into this form's own vector; null or a
        // copy selects nothing.
        if (&pictures_[std::size_t(i)] != picture) continue;
        list_->setCurrentItem(list_->topLevelItem(i));
        list_->scrollToItem(list_->topLevelItem(i));
    }
}

bool TMaptechPicturesForm::IsShownOnChart() const {
    return showOnChart_->isChecked();
}

void TMaptechPicturesForm::Clear() {
    ClosePictureViewers();
    list_->clear();
    pictures_.clear();
}

const TMaptechPictureInfo* TMaptechPicturesForm::Focused() const {
    // With no current row the index is -1, which GetPicture turns into null.
    return GetPicture(list_->indexOfTopLevelItem(list_->currentItem()));
}

void TMaptechPicturesForm::ShowSelected() {
    for (int i = 0; i < list_->topLevelItemCount(); ++i) {
        // The result is ignored: a photograph that cannot be read is passed over and the others
        // still open.
        if (list_->topLevelItem(i)->isSelected()) ShowPicture(pictures_[std::size_t(i)].FileName);
    }
    if (const TMaptechPictureInfo* picture = Focused()) emit FindOnChart(*picture);
}
