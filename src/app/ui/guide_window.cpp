/*
 * Shows the user's guide in a single window that is used again while it is open, and makes F1 lead
 * to it. A key press passes through the application's event filter to ShowGuide, which finds or
 * makes the window and scrolls it to the section that the topic table gives. The window and the
 * filter are held by static QPointers, which turn null when their object is destroyed, so that
 * either can then be made anew.
 */
#include "app/ui/guide_window.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QTextBrowser>
#include <QTextFrame>

#include "core/translate.h"
#include "core/ui/dialog.h"
#include "core/ui/help_button.h"
#include "core/ui/message_box.h"

namespace {

// The table of these must start at topic 0 and rise by FirstTopic, as it is searched by halves. An
// anchor may serve several ranges.
struct TSection {
    int FirstTopic;
    const char* Anchor;
};

/// Each serves the topics up to the next one's first.
constexpr TSection Sections[] = {
    {0, "start"},       {110, "settings"},  {145, "places"},    {190, "printing"},  {195, "maps"},
    {250, "view"},      {500, "waypoints"}, {545, "places"},    {555, "exchange"},  {800, "tracks"},
    {850, "exchange"},  {900, "routes"},    {1000, "exchange"}, {1100, "maps"},     {1200, "library"},
    {1220, "maps"},     {1280, "data"},     {1340, "settings"}, {1345, "receiver"}, {2630, "places"},
    {2670, "data"},     {2700, "places"},   {2720, "settings"}, {2740, "heights"},  {2790, "vector"},
    {2900, "exchange"}, {3000, "heights"},  {3001, "exchange"}, {3100, "ais"},      {3130, "weather"},
    {3300, "enc"},      {5000, "exchange"}, {6000, "vector"},   {7000, "online"},   {9000, "enc"},
};

constexpr const char* GuideAddress = "qrc:/guide/guide.html";

/// Room below the last section, so that every section can be brought to the top of the window.
class TGuideText : public QTextBrowser {
public:
    using QTextBrowser::QTextBrowser;

protected:
    void resizeEvent(QResizeEvent* event) override {
        QTextFrameFormat format = document()->rootFrame()->frameFormat();
        format.setBottomMargin(viewport()->height());
        document()->rootFrame()->setFrameFormat(format);
        QTextBrowser::resizeEvent(event);
    }
};

TDialog* MakeGuide(QWidget* owner) {
    auto* guide = new TDialog(owner, "Guide", Translate("Guide.Title", "Guide"), QDialogButtonBox::Close);
    // Closing destroys the window, and the next call of ShowGuide makes a new one.
    guide->setAttribute(Qt::WA_DeleteOnClose);
    guide->setModal(false);
    auto* text = Make<TGuideText>(guide, "GuideText");
    text->setOpenExternalLinks(true);
    text->document()->setDocumentMargin(guide->fontMetrics().height());
    text->setSource(QUrl(GuideAddress));
    guide->Body()->addWidget(text);
    guide->resize(guide->fontMetrics().averageCharWidth() * 96, guide->fontMetrics().height() * 36);
    return guide;
}

/// A section that the guide does not hold yet opens the guide at its start.
void ScrollToSection(QTextBrowser& text, const QString& anchor) {
    // Scrolling to an unknown anchor would leave the text where it is, hence the test. The closing
    // quote keeps an anchor from matching a longer name that begins with it.
    const bool known = text.document()->toHtml().contains("name=\"" + anchor + '"');
    text.scrollToAnchor(known ? anchor : "start");
}

/// F1 never reaches a shortcut: it opens the guide wherever it is pressed.
class THelpKey : public QObject {
public:
    using QObject::QObject;

protected:
    // Qt asks with ShortcutOverride before it sends the key press; accepting that keeps a shortcut
    // from taking the key. Only the press opens the guide, and returning true stops it there, so
    // that it opens once.
    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier) return false;
        event->accept();
        if (event->type() == QEvent::KeyPress) ReportErrors([&] { ShowGuide(HelpContextOf(InHand(receiver))); });
        return true;
    }

private:
    /// A key goes to the program's window first, and then to the widget with the focus.
    static const QWidget* InHand(QObject* receiver) {
        if (const auto* widget = qobject_cast<const QWidget*>(receiver)) return widget;
        return QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
    }
};

}  // namespace

QString GuideSectionOf(int helpContext) {
    // Finds the first section that begins after the topic; the one before it serves. Topic 120
    // stops at 145 and gives "settings", and a topic beyond 9000 gives the last entry. Raising
    // negative topics to 0 ensures that there is an entry before.
    const auto* next = std::ranges::upper_bound(Sections, std::max(helpContext, 0), {}, &TSection::FirstTopic);
    return next[-1].Anchor;
}

void ShowGuide(int helpContext) {
    static QPointer<TDialog> guide;
    QWidget* owner = QApplication::activeModalWidget();
    // A modal dialog blocks windows that are not its children, so a guide with another owner is
    // made again under it. With no modal dialog, an open guide is kept whoever owns it.
    if (guide && guide->parentWidget() != owner && owner) delete guide;
    if (!guide) guide = MakeGuide(owner ? owner : QApplication::activeWindow());
    guide->show();
    guide->raise();
    // Comes after showing, since the resize sets the bottom margin that lets the last sections
    // reach the top.
    ScrollToSection(*guide->findChild<QTextBrowser*>(), GuideSectionOf(helpContext));
}

void InstallHelpKey() {
    static QPointer<THelpKey> filter;
    if (filter) return;
    filter = new THelpKey(qApp);
    qApp->installEventFilter(filter);
}
