/*
 * Lets the user pick a waypoint's icon and caption look while a preview redraws after each change.
 * The dialog works on its own copy of the look: the icon list, the radio buttons, the color
 * buttons and the font choice write straight into that copy, and the preview paints from the same
 * object by reference. The caller reads the result through Look(). When SetWaypoint adds the Info
 * page, that page edits the waypoint itself, and Apply writes it back on OK.
 */
#include "libraries/waypoints/ui/select_icon_dialog.h"

#include <QApplication>
#include <QFileInfo>
#include <QFontDialog>
#include <QGroupBox>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTabWidget>

#include "core/profile/icon_files.h"
#include "core/profile/program_folders.h"
#include "core/translate.h"
#include "core/ui/color_button.h"
#include "core/ui/help_button.h"
#include "core/ui/message_box.h"
#include "libraries/waypoints/ui/waypoint_info_page.h"
#include "libraries/waypoints/waypoint_icons.h"
#include "libraries/waypoints/waypoint_markers.h"
#include "mapview/objects/map_icon.h"
#include "platform/numbers.h"
#include "platform/paths.h"

namespace {

/// The icon with its name for a caption.
class TPreview : public QFrame {
public:
    // Keeps a reference to the look, so that a later repaint shows the current values. The look
    // must therefore outlive the preview: the dialog passes its own member, not the constructor
    // argument.
    TPreview(const TWaypointLook& look, QWidget* parent) : QFrame(parent), look_(look) {
        setFrameShape(StyledPanel);
        setFixedHeight(fontMetrics().height() * 5);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QFrame::paintEvent(event);
        TCvnObject object;
        // When no file is found for the name, no icon is set and the caption is still drawn.
        if (const auto path = FindIconFile(look_.IconName)) object.SetIconFile(*path);
        SetCaptionLook(object, look_);
        // The icon's name below the icons folder, without its extension.
        const QString& name = look_.IconName;
        // A dot counts as the start of an extension only after the last backslash. "Sub\Flag.bmp"
        // has its dot at 8 and its backslash at 3, so "Sub\Flag" remains; "A.B\Flag" has them at 1
        // and 3 and stays whole. With neither, both searches give -1 and the name also stays
        // whole.
        const qsizetype dot = name.lastIndexOf('.');
        object.SetCaption(dot > name.lastIndexOf('\\') ? name.left(dot) : name);
        QPainter painter(this);
        // Shifts the object so that the middle of its bounds, caption included, falls on the
        // middle of the frame. Bounds centred on (20, 10) in a frame centred on (100, 40) are
        // moved by (80, 30).
        object.DrawScaled(painter, rect().center() - object.Bounds().center(), 1, GetDisplayMode());
    }

private:
    const TWaypointLook& look_;
};

/// Draws the receiver's own icons raised, as buttons, and the generic ones flat.
class TIconButtons : public QStyledItemDelegate {
public:
    // AddIcons stores a bool under this role: true for icons from the receiver's subfolder.
    static constexpr int RaisedRole = Qt::UserRole + 1;
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        if (index.data(RaisedRole).toBool()) {
            QStyleOptionButton button;
            button.rect = option.rect.adjusted(1, 1, -1, -1);
            button.palette = option.palette;
            button.state = QStyle::State_Enabled | QStyle::State_Raised;
            const QWidget* view = option.widget;
            (view ? view->style() : QApplication::style())
                ->drawPrimitive(QStyle::PE_PanelButtonBevel, &button, painter, view);
        }
        // The bevel is painted first, so that the picture lies on top of it.
        QStyledItemDelegate::paint(painter, option, index);
    }
};

// One radio button: its object name, its caption and the number it stands for in the look. The
// buttons appear in array order, which differs from the order of the codes: Right is the fourth
// position shown but has code 1.
struct TChoice {
    const char* Name;
    TText Caption;
    int Code;
};

constexpr TChoice Positions[] = {{"NoCaption", TText{"Caption.None", "None"}, 0},
                                 {"TopCaption", TText{"Caption.Top", "Top"}, 2},
                                 {"LeftCaption", TText{"Caption.Left", "Left"}, 3},
                                 {"RightCaption", TText{"Caption.Right", "Right"}, 1},
                                 {"BottomCaption", TText{"Caption.Bottom", "Bottom"}, 4}};
constexpr TChoice Backgrounds[] = {{"NoBackground", TText{"Caption.None", "None"}, 0},
                                   {"OutlineBackground", TText{"Caption.Outline", "Outline"}, 2},
                                   {"SolidBackground", TText{"Caption.Solid", "Solid"}, 1}};

// Builds one radio button per choice and binds them to `code`, which is captured by reference and
// must live as long as the buttons. The codes are cast to whatever enum the field has, so the
// numbers in the tables must agree with that enum. A value that matches no choice leaves all the
// buttons off.
template <class Code>
QGroupBox* MakeChoices(QWidget* page, const QString& name, const QString& title, std::span<const TChoice> choices,
                       Code& code, QWidget* preview) {
    auto* group = Make<QGroupBox>(page, name, title);
    auto* column = new QVBoxLayout(group);
    for (const TChoice& choice : choices) {
        auto* button = Make<QRadioButton>(group, choice.Name, Translate(choice.Caption));
        button->setChecked(code == static_cast<Code>(choice.Code));
        // Connected after setChecked, so that showing the present value does not write it back. A
        // change of choice toggles two buttons, one off and one on, and just the one going on may
        // store its code.
        QObject::connect(button, &QRadioButton::toggled, preview, [&code, choice, preview](bool on) {
            if (on) code = static_cast<Code>(choice.Code);
            preview->update();
        });
        column->addWidget(button);
    }
    column->addStretch();
    return group;
}

// Binds the button to `color` by reference, under the same lifetime rule as MakeChoices. The
// present color is set before the connection is made, so it does not come back as a change.
TColorButton* MakeColorButton(QWidget* page, const QString& name, QColor& color, QWidget* preview) {
    auto* button = Make<TColorButton>(page, name);
    button->SetColor(color);
    QObject::connect(button, &TColorButton::ColorChanged, preview, [&color, preview](const QColor& chosen) {
        color = chosen;
        preview->update();
    });
    return button;
}

}  // namespace

// The members are built in the order the header declares them: the look must exist before the
// preview refers to it. The pages are made in the body because selecting the starting icon already
// updates the preview.
TSelectIconDlg::TSelectIconDlg(QWidget* parent, const QString& title, const TWaypointLook& look, Purpose purpose)
    : TDialog(parent, "SelectIconDlg", title),
      look_(look),
      pages_(Make<QTabWidget>(this, "Pages")),
      icons_(Make<QListWidget>(this, "IconList")),
      preview_(Make<TPreview>(this, "Preview", look_)) {
    pages_->addTab(MakeIconPage(purpose), Translate("G00892", "Icon"));
    if (purpose == Purpose::Waypoint) pages_->addTab(MakeCaptionPage(), Translate("Caption.Page", "Caption"));
    // The preview has no use on the Info page. `info_` is null until SetWaypoint, so before that
    // the preview stays visible on each page.
    connect(pages_, &QTabWidget::currentChanged, this,
            [this] { preview_->setHidden(pages_->currentWidget() == info_); });
    Body()->addWidget(pages_, 1);
    Body()->addWidget(preview_);
    resize(fontMetrics().averageCharWidth() * 62, fontMetrics().height() * 28);
}

// Keeps a pointer to the waypoint, which must stay alive until the dialog is done. `info_` is
// assigned before the tab becomes current, because the handler of currentChanged compares against
// it to hide the preview.
void TSelectIconDlg::SetWaypoint(TCvnWP& waypoint) {
    waypoint_ = &waypoint;
    info_ = Make<TWaypointInfoPage>(this, "InfoTabSheet", waypoint);
    pages_->insertTab(0, info_, Translate("Waypoint.InfoPage", "Info"));
    pages_->setCurrentIndex(0);
    info_->setFocus();
}

void TSelectIconDlg::SetHelpContext(int helpContext) {
    Buttons()->addButton(MakeButton(this, "HelpButton", Translate("Waypoint.HelpButton", "&Help..."),
                                    [helpContext] { ShowHelp(helpContext); }),
                         QDialogButtonBox::HelpRole);
    ::SetHelpContext(*this, helpContext);
}

QWidget* TSelectIconDlg::MakeIconPage(Purpose purpose) {
    constexpr int Margin = 10;
    icons_->setViewMode(QListView::IconMode);
    icons_->setMovement(QListView::Static);
    icons_->setResizeMode(QListView::Adjust);
    // Starts at zero so that AddIcons can grow it to the largest picture. With pictures of 16 and
    // 32 pixels it ends at 32, and the grid cells set below become 42.
    icons_->setIconSize({0, 0});
    // A view does not own its delegate, so the list is made its parent to have it deleted along
    // with the list.
    icons_->setItemDelegate(new TIconButtons(icons_));
    // Connected first, so that the icon chosen at the start counts as clicked: its receiver number is worked out too.
    connect(icons_, &QListWidget::itemSelectionChanged, this, [this] {
        // Clearing the selection keeps the icon chosen last.
        if (icons_->selectedItems().isEmpty()) return;
        look_.IconName = icons_->selectedItems().first()->toolTip();
        look_.IconNumber = ReceiverIconNumber(look_.IconName, DeviceIconSubfolder.Get());
        preview_->update();
    });
    // The receiver's own icons come before the generic ones. A marker gets the generic ones alone.
    if (const QString subfolder = DeviceIconSubfolder.Get(); purpose == Purpose::Waypoint && !subfolder.isEmpty()) {
        AddIcons(subfolder);
    }
    AddIcons({});
    icons_->setGridSize(icons_->iconSize() + QSize(Margin, Margin));
    return icons_;
}

// Adds the square, readable bitmaps of one folder; a folder that does not exist adds nothing. The
// tooltip doubles as the icon's name in the look, so it must hold the subfolder as well as the
// file name.
void TSelectIconDlg::AddIcons(const QString& subfolder) {
    const auto folder = FindPath(GetIconsFolder() + subfolder);
    if (!folder) return;
    for (const QString& path : FindFiles(*folder, "*.BMP")) {
        if (QFileInfo(path).isHidden()) continue;
        QImage picture = LoadIconDib(path);
        if (picture.isNull() || picture.width() != picture.height()) continue;
        // As the map shows it: dimmed by dusk and night.
        ApplyColorLookupTable(picture);
        auto* item = new QListWidgetItem(icons_);
        item->setIcon(QPixmap::fromImage(picture));
        item->setToolTip(subfolder + FileNameOf(path));
        item->setData(TIconButtons::RaisedRole, !subfolder.isEmpty());
        icons_->setIconSize(icons_->iconSize().expandedTo(picture.size()));
        // Case is ignored when looking for the present icon. Selecting the item runs the selection
        // handler, which reads the tooltip and stores the name as the file spells it, so the
        // tooltip must be set by now. If no file matches, the look keeps the name it came with.
        if (item->toolTip().compare(look_.IconName, Qt::CaseInsensitive) == 0) icons_->setCurrentItem(item);
    }
}

// Hands out references to fields of `look_`, so the controls here change the dialog's copy
// directly and nothing has to be collected on OK.
QWidget* TSelectIconDlg::MakeCaptionPage() {
    auto* page = Make<QWidget>(this, "CaptionTabSheet");
    auto* groups = new QHBoxLayout;
    groups->addWidget(MakeChoices(page, "CaptionRadioGroup", Translate("Caption.Position", "Position"), Positions,
                                  look_.CaptionPosition, preview_));
    groups->addWidget(MakeChoices(page, "TextBGRadioGroup", Translate("Caption.Background", "Background"), Backgrounds,
                                  look_.CaptionStyle, preview_));
    auto* form = new QFormLayout(page);
    form->addRow(groups);
    form->addRow(Translate("Caption.FontColor", "Font Color"),
                 MakeColorButton(page, "FontColorButton", look_.CaptionFont.Color, preview_));
    form->addRow(Translate("Caption.BackgroundColor", "Background Color"),
                 MakeColorButton(page, "BGButton", look_.CaptionColor, preview_));
    form->addRow(MakeButton(page, "FontButton", Translate("Caption.Font", "&Font"), [this] { ChooseFont(); }));
    return page;
}

void TSelectIconDlg::ChooseFont() {
    bool accepted = false;
    const QFont font = QFontDialog::getFont(&accepted, look_.CaptionFont.Font, this);
    // Replaces just the font: the caption's color is a separate field with its own button.
    if (accepted) look_.CaptionFont.Font = font;
    preview_->update();
}

// Without an Info page there is nothing to write, as the look is already up to date. With a blank
// name both answers end in the exception, so WriteTo is not reached; Cancel also rejects the
// dialog first.
void TSelectIconDlg::Apply() {
    if (!info_) return;
    if (!info_->HasName()) {
        const auto answer = ShowMessageBox(Translate("Waypoint.InvalidName", "Invalid Waypoint Name"),
                                           MessageKind::Error, QMessageBox::Retry | QMessageBox::Cancel);
        if (answer == QMessageBox::Cancel) reject();
        throw ECancelled();
    }
    // `waypoint_` is set together with `info_`, so the test at the top covers both.
    info_->WriteTo(*waypoint_);
}
