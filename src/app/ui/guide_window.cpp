#include "app/ui/guide_window.h"

#include <QApplication>
#include <QPointer>
#include <QTextBrowser>

#include "core/translate.h"
#include "core/ui/dialog.h"

namespace {

struct TSection {
    int FirstTopic;
    const char* Anchor;
};

/// Each serves the topics up to the next one's first.
constexpr TSection Sections[] = {
    {0, "start"},       {110, "settings"},  {190, "printing"}, {195, "maps"},    {250, "view"},
    {500, "waypoints"}, {800, "tracks"},    {900, "routes"},   {1000, "maps"},   {1280, "data"},
    {1340, "settings"}, {1345, "receiver"}, {2600, "view"},    {2670, "data"},   {2700, "settings"},
    {2900, "exchange"}, {3100, "ais"},      {3130, "weather"}, {7000, "online"}, {9000, "enc"},
};

TDialog* MakeGuide(QWidget* owner) {
    auto* guide = new TDialog(owner, "Guide", Translate("Guide.Title", "Guide"), QDialogButtonBox::Close);
    guide->setAttribute(Qt::WA_DeleteOnClose);
    guide->setModal(false);
    auto* text = Make<QTextBrowser>(guide, "GuideText");
    text->document()->setDocumentMargin(guide->fontMetrics().height());
    text->setSource(QUrl("qrc:/guide/guide.html"));
    guide->Body()->addWidget(text);
    guide->resize(guide->fontMetrics().averageCharWidth() * 96, guide->fontMetrics().height() * 36);
    return guide;
}

}  // namespace

void ShowGuide(int helpContext) {
    static QPointer<TDialog> guide;
    QWidget* owner = QApplication::activeModalWidget();
    if (guide && guide->parentWidget() != owner && owner) delete guide;
    if (!guide) guide = MakeGuide(owner ? owner : QApplication::activeWindow());
    guide->show();
    guide->raise();
    const auto* next = std::ranges::upper_bound(Sections, std::max(helpContext, 0), {}, &TSection::FirstTopic);
    guide->findChild<QTextBrowser*>()->scrollToAnchor(next[-1].Anchor);
}
