#include "charts/ui/query_form.h"

#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTimer>
#include <QTreeWidget>

#include "charts/ui/show_file_form.h"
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

}  // namespace

TS57QueryForm::TS57QueryForm(QWidget* parent)
    : TToolWindow(parent, "S57QueryForm", Translate("Enc.Query", "Chart Query")),
      location_(Make<QLabel>(this, "LocationInfoLabel")),
      tree_(Make<QTreeWidget>(this, "TreeView")),
      lines_(Make<QListWidget>(this, "AttributeList")),
      value_(Make<QPlainTextEdit>(this, "ValueMemo")) {
    tree_->setHeaderHidden(true);
    lines_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    value_->setReadOnly(true);
    auto* splitter = Make<QSplitter>(this, "Splitter", Qt::Vertical);
    for (QWidget* part : std::initializer_list<QWidget*>{tree_, lines_, value_}) splitter->addWidget(part);
    value_->hide();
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

void TS57QueryForm::SetObjects(std::vector<TEncQueryNode> charts) {
    nodes_.clear();
    tree_->clear();
    charts_ = std::move(charts);
    for (const TEncQueryNode& chart : charts_) AddNode(tree_->invisibleRootItem(), chart);
    QTreeWidgetItem* first = tree_->topLevelItem(0);
    if (!first) return SelectObject();
    tree_->expandRecursively(tree_->model()->index(0, 0));
    first->child(first->childCount() - 1)->setExpanded(false);
    tree_->setCurrentItem(first->child(0));
    tree_->scrollToTop();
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
    constexpr int ListMargin = 8;
    const QString name = line.section(" = ", 0, 0);
    const QString value = line.section(" = ", 1);
    value_->setPlainText(value);
    value_->setVisible(lines_->fontMetrics().horizontalAdvance(line) > lines_->viewport()->width() - ListMargin);

    const bool isText = name.startsWith("Textual description", Qt::CaseInsensitive);
    const bool isPicture = name.compare("Pictorial representation", Qt::CaseInsensitive) == 0;
    if (value.isEmpty() || !(isText || isPicture)) return;
    // This window goes with its map, which another map may replace while the viewer is open: the viewer waits until
    // the list has finished with the click, and belongs to no window of the map.
    QTimer::singleShot(0, this, [this, value, isText] { ReportErrors([&] { ShowChartFile(value, isText); }); });
}

void TS57QueryForm::ShowChartFile(const QString& name, bool isText) const {
    TShowFileForm viewer(nullptr);
    if (isText) {
        viewer.LoadTextFile(ChartFilePath(name));
    } else {
        viewer.LoadPicture(ChartFilePath(name));
    }
    viewer.Execute();
}

/// The name comes from the chart, and may only be that of a file beside the selected object's cell.
QString TS57QueryForm::ChartFilePath(const QString& name) const {
    const QTreeWidgetItem* chart = tree_->currentItem();
    while (chart->parent()) chart = chart->parent();
    const QString folder = FolderOf(nodes_.value(chart)->Caption);
    const auto found = name == FileNameOf(name) ? FindPath(folder + name) : std::nullopt;
    const auto path = found ? JoinInside(folder, FileNameOf(*found)) : std::nullopt;
    if (!path) throw EFileError(Format(Translate("Enc.NoChartFile", "The chart's folder holds no file \"%s\"."), name));
    return *path;
}
