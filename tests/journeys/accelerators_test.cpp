#include <QDialog>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>

#include <map>
#include <set>

#include "app/main_window.h"
#include "app/startup.h"
#include "core/profile/app_profile.h"
#include "core/translate.h"
#include "platform/user_folders.h"
#include "support/test_support.h"

namespace {

/// The letter that Alt or a key in an open menu picks the item by, lower case; none for a text without one.
QString AcceleratorOf(const QString& text) {
    const QKeySequence mnemonic = QKeySequence::mnemonic(text);
    if (mnemonic.isEmpty()) return {};
    return QKeySequence(mnemonic[0].key()).toString().toLower();
}

/// One line for each pair of visible items of one menu that share an accelerator, and the same for each submenu.
void FindClashes(const QString& where, const QList<QAction*>& actions, QStringList& into) {
    std::map<QString, QString> taken;
    for (QAction* action : actions) {
        if (action->isSeparator() || !action->isVisible()) continue;
        const QString text = action->text();
        const QString letter = AcceleratorOf(text);
        if (!letter.isEmpty()) {
            const auto [holder, isNew] = taken.try_emplace(letter, text);
            if (!isNew) into << QString("%1: \"%2\" and \"%3\" share %4").arg(where, holder->second, text, letter);
        }
        if (QMenu* menu = action->menu()) {
            // A filled menu brings its items up to date as it opens.
            emit menu->aboutToShow();
            FindClashes(where + " > " + QString(text).remove('&'), menu->actions(), into);
            emit menu->aboutToHide();
        }
    }
}

/// Ends the windows that some editions open at their first start, as the user would with Escape.
class TStartWindowCloser : public QObject {
public:
    TStartWindowCloser() { qApp->installEventFilter(this); }
    ~TStartWindowCloser() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (!dialog || event->type() != QEvent::Show || event->spontaneous() || !dialog->isModal()) return false;
        // Installed after the script's watcher, this filter is asked first, so its answer comes first.
        QTimer::singleShot(0, dialog, [dialog] {
            if (dialog->isVisible()) dialog->reject();
        });
        return false;
    }
};

struct TCase {
    const char* Switch;
    const char* Edition;
    Language Shown;
};

/// The menus of one edition in one language, as the program builds them.
class EditionMenus : public testing::TestWithParam<TCase> {
protected:
    void SetUp() override {
        PrepareProgram({GetExecutableFolder() + "Corvane45", GetParam().Switch});
        SetLanguage(GetParam().Shown);
        window_ = std::make_unique<TCorvane45Main>();
        window_->Start();
        Settle();
        window_->App().Commands.Refresh();
    }

    void TearDown() override {
        if (window_) window_->close();
        window_.reset();
        Settle();
        SetLanguage(Language::English);
        SetAppProfile(nullptr);
    }

    QMenuBar& Bar() { return *window_->menuBar(); }

private:
    const TStartWindowCloser closer_;
    std::unique_ptr<TCorvane45Main> window_;
};

void AddReachable(const QList<QAction*>& actions, std::set<const QAction*>& into) {
    for (QAction* action : actions) {
        into.insert(action);
        if (QMenu* menu = action->menu()) {
            emit menu->aboutToShow();
            AddReachable(menu->actions(), into);
        }
    }
}

TEST_P(EditionMenus, NoTwoItemsOfOneMenuShareALetter) {
    QStringList clashes;
    FindClashes(GetLanguageCode(), Bar().actions(), clashes);
    EXPECT_THAT(clashes, testing::IsEmpty()) << qPrintable(clashes.join('\n'));
}

/// An edition places its own items by the captions of the menus, which are translated.
TEST_P(EditionMenus, EveryItemThatTheEditionAddsIsInAMenu) {
    std::set<const QAction*> reachable;
    AddReachable(Bar().actions(), reachable);
    for (const QAction* action : Bar().findChildren<QAction*>(Qt::FindDirectChildrenOnly)) {
        if (action->objectName().isEmpty() || action->menu()) continue;
        EXPECT_TRUE(reachable.contains(action)) << qPrintable(action->objectName()) << " is in no menu";
    }
}

/// The text of every named item of the menus, submenus and hidden items included, by the item's name.
std::map<QString, QString> MenuTexts(const QString& languageSwitch) {
    const TStartWindowCloser closer;
    PrepareProgram({GetExecutableFolder() + "Corvane45", languageSwitch});
    std::map<QString, QString> texts;
    {
        TCorvane45Main window;
        window.Start();
        Settle();
        window.App().Commands.Refresh();
        std::set<const QAction*> items;
        AddReachable(window.menuBar()->actions(), items);
        for (const QAction* item : items) {
            if (!item->objectName().isEmpty() && !item->text().isEmpty()) texts[item->objectName()] = item->text();
        }
        window.close();
    }
    Settle();
    SetLanguage(Language::English);
    SetAppProfile(nullptr);
    return texts;
}

TEST(TranslatedMenus, HoldNoItemLeftInEnglish) {
    const std::map<QString, QString> english = MenuTexts("/en");
    // Names, and words that these languages write as English does.
    const QStringList names{"&ENC", "&AIS",    "&GRIB",    "AIS...",        "&Corvane CX4...", "GPS",
                            "&GPS", "&GPS...", "&DGPS...", "&Google Earth", "&VMI...",         "GP&X..."};
    const std::pair<const char*, QStringList> languages[] = {
        {"/de", {"Navigation", "&Navigation", "&Tracks", "&Simulator", "Geocaching..."}},
        {"/fr", {"Navigation", "&Navigation", "&Distance", "D&estination", "Orientation...", "&Guide", "&Routes"}},
    };
    for (const auto& [languageSwitch, sameWords] : languages) {
        QStringList left;
        for (const auto& [name, text] : MenuTexts(languageSwitch)) {
            if (english.at(name) == text && !names.contains(text) && !sameWords.contains(text))
                left << name + ": " + text;
        }
        EXPECT_THAT(left, testing::IsEmpty()) << languageSwitch;
    }
}

/// In the order of `Language`.
constexpr const char* LanguageCodes[] = {"EN", "FR", "DE", "SV", "ES", "HU", "NO", "IT", "PT", "HR", "FI", "EL"};

std::vector<TCase> AllCases() {
    const std::pair<const char*, const char*> editions[] = {{"/AppCorvane", "Corvane"},
                                                            {"/AppUK", "UK"},
                                                            {"/AppBrindmap", "Brindmap"},
                                                            {"/AppSelvarinPelworth", "Pelworth"},
                                                            {"/AppBrontalPlotwise", "Plotwise"}};
    std::vector<TCase> cases;
    for (const auto& [edition, name] : editions) {
        for (int language = 0; language <= static_cast<int>(Language::Greek); ++language) {
            cases.push_back({edition, name, static_cast<Language>(language)});
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(EditionsAndLanguages, EditionMenus, testing::ValuesIn(AllCases()), [](const auto& info) {
    return std::string(info.param.Edition) + "_" + LanguageCodes[static_cast<int>(info.param.Shown)];
});

}  // namespace
