/*
 * Loads one image that lies in the pack folder and four addresses that do not, and expects only
 * the first to come back valid.
 */
#include <QFile>
#include <QUrl>

#include "maplibrary/install/ui/data_pack_dialogs.h"
#include "support/test_support.h"

namespace {

class OpenPageView : public TPackPageView {
public:
    using TPackPageView::loadResource;
    using TPackPageView::TPackPageView;
};

TEST(PackPage, ShowsOnlyWhatLiesInThePack) {
    WriteHomeFile("pack/page/logo.png", "png");
    WriteHomeFile("secret.png", "secret");
    ASSERT_TRUE(QFile::link(HomePath("secret.png"), HomePath("pack/page/link.png")));
    OpenPageView view(nullptr);
    view.PackFolder = HomePath("pack");
    EXPECT_TRUE(view.loadResource(QTextDocument::ImageResource, QUrl("page/logo.png")).isValid());
    // page/link.png has a harmless path inside the pack, but the link made above leads to
    // secret.png outside it, so comparing path texts alone would not refuse it.
    for (const QString url : {"../secret.png", "page/link.png", "http://example.com/track.png"}) {
        EXPECT_FALSE(view.loadResource(QTextDocument::ImageResource, QUrl(url)).isValid()) << url.toStdString();
    }
    EXPECT_FALSE(
        view.loadResource(QTextDocument::ImageResource, QUrl::fromLocalFile(HomePath("secret.png"))).isValid());
}

}  // namespace
