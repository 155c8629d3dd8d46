#include "charts/ui/query_form.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTimer>
#include <QTreeWidget>

#include "charts/ui/show_file_form.h"
#include "charts/ui/value_memo.h"
#include "core/profile/app_profile.h"
#include "core/translate.h"
#include "core/ui/button_texts.h"
#include "core/ui/help_button.h"
#include "core/ui/message_box.h"
#include "platform/errors.h"
#include "platform/format.h"
#include "platform/paths.h"

namespace {

constexpr int HelpTopic = 9000;
constexpr int GapToPoint = 100;

/// Along one axis: after the point, or before it when after it would leave the screen; a point nearer the view's edge
/// than half the window's size goes before it only when there is room.
int PlaceBeside(int point, bool nearEdge, int size, int first, int end) {
    const int before = point - GapToPoint - size, after = point + GapToPoint;
    if (nearEdge) return before < first ? after : before;
    return after + size > end ? before : after;
}

QString ChartQueryCaption() {
    return Translate("Enc.Query", "Chart Query");
}

void CollapseRecursively(QTreeWidgetItem& item) {
    item.setExpanded(false);
    for (int child = 0; child < item.childCount(); ++child) CollapseRecursively(*item.child(child));
}

/// The name comes from the chart, and may only be that of a file in the folder of the chart that holds the object.
QString ChartFilePath(const QString& folder, const QString& name) {
    const auto found = name == FileNameOf(name) ? FindPath(folder + name) : std::nullopt;
    const auto path = found ? JoinInside(folder, FileNameOf(*found)) : std::nullopt;
    if (!path) throw EFileError(Format(Translate("Enc.NoChartFile", "The chart's folder holds no file \"%s\"."), name));
    return *path;
}

void ShowChartFile(const QString& folder, const QString& name, bool isText) {
    TShowFileForm viewer(nullptr);
    if (isText) {
        viewer.LoadTextFile(ChartFilePath(folder, name));
    } else {
        viewer.LoadPicture(ChartFilePath(folder, name));
    }
    viewer.Execute();
}

}  // namespace

TS57QueryForm::TS57QueryForm(QWidget* parent)
    : TToolWindow(parent, "S57QueryForm", ChartQueryCaption()),
      location_(Make<QLabel>(this, "LocationInfoLabel")),
      tree_(Make<QTreeWidget>(this, "TreeView")),
      lines_(Make<QListWidget>(this, "AttributeList")),
      value_(Make<TValueMemo>(lines_, "ValueMemo")) {
    tree_->setHeaderHidden(true);
    lines_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* splitter = Make<QSplitter>(this, "Splitter", Qt::Vertical);
    for (QWidget* part : std::initializer_list<QWidget*>{tree_, lines_}) splitter->addWidget(part);
    auto* buttons = Make<QDialogButtonBox>(this, "Buttons", QDialogButtonBox::Help | QDialogButtonBox::Close);
    NameStandardButtons(*buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(location_);
    layout->addWidget(splitter, 1);
    layout->addWidget(buttons);
    resize(400, 480);

    connect(buttons, &QDialogButtonBox::rejected, this, &QWidget::close);
    connect(buttons, &QDialogButtonBox::helpRequested, this, [] { ReportErrors([] { ShowHelp(HelpTopic); }); });
    SetHelpContext(*this, HelpTopic);
    connect(tree_, &QTreeWidget::currentItemChanged, this, &TS57QueryForm::SelectObject);
    connect(lines_, &QListWidget::itemClicked, this,
            [this](const QListWidgetItem* item) { ReportErrors([&] { ShowLine(item->text()); }); });
}

void TS57QueryForm::ShowBeside(const QPoint& point) {
    show();
    const QWidget& view = *parentWidget();
    const QRect room = view.screen()->availableGeometry();
    const QSize size = frameSize();
    const QPoint inView = view.mapFromGlobal(point);
    const int left =
        PlaceBeside(point.x(), inView.x() < size.width() / 2, size.width(), room.left(), room.left() + room.width());
    const int top =
        PlaceBeside(point.y(), inView.y() < size.height() / 2, size.height(), room.top(), room.top() + room.height());
    // Only the top and the bottom of the screen hold the window in.
    move(left, std::max(room.top(), std::min(top, room.top() + room.height() - size.height())));
}

void TS57QueryForm::SetLocationText(const QString& text) {
    location_->setText(text);
}

void TS57QueryForm::showEvent(QShowEvent* event) {
    const QString title = GetAppProfile().GetApplicationTitle();
    if (!title.isEmpty()) setWindowTitle(title + " - " + ChartQueryCaption());
    TToolWindow::showEvent(event);
}

void TS57QueryForm::SetObjects(std::vector<TEncQueryNode> charts) {
    nodes_.clear();
    // Clearing the tree leaves nothing selected, which empties the list.
    tree_->clear();
    charts_ = std::move(charts);
    for (const TEncQueryNode& chart : charts_) AddNode(tree_->invisibleRootItem(), chart);
    ExpandFirstNode();
}

/// Shows the objects of the first chart, with its last node, "Chart Info", closed.
void TS57QueryForm::ExpandFirstNode() {
    QTreeWidgetItem* first = tree_->topLevelItem(0);
    if (!first) return;
    tree_->setUpdatesEnabled(false);
    tree_->expandRecursively(tree_->model()->index(0, 0));
    if (first->childCount() > 0) CollapseRecursively(*first->child(first->childCount() - 1));
    tree_->scrollToItem(first);
    tree_->setUpdatesEnabled(true);
}

void TS57QueryForm::AddNode(QTreeWidgetItem* parent, const TEncQueryNode& node) {
    const bool isChart = parent == tree_->invisibleRootItem();
    auto* item = new QTreeWidgetItem(parent, {isChart ? FileNameOf(node.Caption) : node.Caption});
    nodes_[item] = &node;
    for (const TEncQueryNode& child : node.Children) AddNode(item, child);
}

void TS57QueryForm::SelectObject() {
    lines_->clear();
    value_->hide();
    const TEncQueryNode* node = nodes_.value(tree_->currentItem());
    if (!node || (node->Lines.isEmpty() && !node->Metrics)) return;
    lines_->addItems(node->Lines);
    if (OnObjectSelected) OnObjectSelected(node->Metrics);
}

void TS57QueryForm::ShowLine(const QString& line) {
    constexpr int ListMargin = 8, MemoGap = 4;
    // The name part runs to the blank after the first "=", which the value follows.
    const int equals = line.indexOf('=');
    const QString namePart = equals < 0 ? QString() : line.left(equals + 2);
    const QString name = namePart.left(equals).trimmed();
    const QString value = equals < 0 ? line : line.mid(equals + 2);
    const QFontMetrics metrics = lines_->fontMetrics();
    value_->hide();
    if (metrics.horizontalAdvance(line) > lines_->width() - ListMargin) {
        value_->ShowFrom(metrics.horizontalAdvance(namePart) + MemoGap, value);
    }

    const bool isText = name.startsWith("Textual description", Qt::CaseInsensitive);
    const bool isPicture = name.compare("Pictorial representation", Qt::CaseInsensitive) == 0;
    if (value.isEmpty() || !(isText || isPicture)) return;
    // The folder is taken now: by the next turn another query may have refilled or emptied the tree.
    const auto folder = FolderOfSelectedChart();
    if (!folder) return;
    // This window goes with its map, which another map may replace while the viewer is open: the viewer waits until
    // the list has finished with the click, and belongs to no window of the map.
    QTimer::singleShot(
        0, this, [folder = *folder, value, isText] { ReportErrors([&] { ShowChartFile(folder, value, isText); }); });
}

std::optional<QString> TS57QueryForm::FolderOfSelectedChart() const {
    const QTreeWidgetItem* chart = tree_->currentItem();
    if (!chart) return std::nullopt;
    while (chart->parent()) chart = chart->parent();
    return FolderOf(nodes_.value(chart)->Caption);
}
