/*
 * Runs the dialog that logs in to the online service, shows the account and its products, and
 * tells its caller by result and Mode what was chosen. Execute first tries a login without showing
 * the dialog and opens it when that does not settle the matter. Login posts the account request,
 * gathers the replies in a TAccountReading, and hands them to TakeAccount and ShowProducts once
 * they have been read in full. The list rows mirror products_ index by index, so both are rebuilt
 * together in FillProducts. Panels slide over the login frame, and current_ names the one that is
 * open or opening.
 */
#include "online/service/ui/services_dialog.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QTreeWidget>

#include "core/profile/app_profile.h"
#include "core/time/iso8601.h"
#include "core/translate.h"
#include "core/ui/cursor_stack.h"
#include "core/ui/message_box.h"
#include "exchange/xml.h"
#include "online/maps/online_products.h"
#include "online/maps/ui/marrowby_setup_dialog.h"
#include "online/service/https_requests.h"
#include "online/service/map_products.h"
#include "online/service/remembered_login.h"
#include "online/service/ui/login_dialogs.h"
#include "platform/launch.h"

namespace {

// Milliseconds a panel takes to slide in or out.
constexpr int SlideMs = 750;
constexpr int MapsPanelHelp = 7010;
constexpr int OptionsPanelHelp = 7020;

/// Holds the login frame and lets the panels lie over it.
class TStage : public QWidget {
public:
    using QWidget::QWidget;
    // Stays null until the dialog's constructor has made the frame, hence the test in resizeEvent.
    // The stage owns the frame and the panels as their Qt parent, not through these pointers.
    QWidget* Frame = nullptr;
    std::vector<QWidget*> Panels;

protected:
    // The frame and the panels take the full size of the stage. A panel that is not visible is
    // parked just past the right edge, where its next slide begins: when the stage grows from 400
    // to 600 wide, it moves to x = 600. A visible panel keeps its place, so an open one stays at
    // 0.
    void resizeEvent(QResizeEvent*) override {
        if (Frame) Frame->setGeometry(rect());
        for (QWidget* panel : Panels) {
            panel->resize(size());
            if (!panel->isVisible()) panel->move(width(), 0);
        }
    }
};

// The caption is escaped because the label shows rich text. The target "go" is a dummy: a QLabel
// that does not open links itself emits linkActivated, and the handler ignores the address. The
// callback runs inside ReportErrors since Qt does not support exceptions that leave a slot.
QLabel* ClickableLabel(QWidget* parent, const QString& objectName, const QString& caption, std::function<void()> run) {
    auto* label = Make<QLabel>(parent, objectName);
    label->setText(QString("<a href=\"go\">%1</a>").arg(caption.toHtmlEscaped()));
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    QObject::connect(label, &QLabel::linkActivated, label, [run = std::move(run)] { ReportErrors(run); });
    return label;
}

QString ExpiryText(const QString& iso) {
    // The clock reading as written, whatever its zone.
    const auto parsed = TryParseIso8601(iso);
    // Thrown while the replies are still being read, so an unreadable expiry fails the whole login
    // before TakeAccount changes anything.
    if (!parsed) throw EQuenlink(Translate("MARROWBY_02300", "The account's expiry cannot be read: ") + iso);
    return QLocale().toString(ToQDateTime(parsed->Time), QLocale::ShortFormat);
}

}  // namespace

/// A login as its replies told it, before any of it is taken.
struct TAccountReading {
    // Rows feeds the visible list and MapInfos the product links. They are filled side by side,
    // but Rows later gains catalogue rows and is sorted, so an index into one does not fit the
    // other.
    std::vector<TProductRow> Rows;
    std::vector<TMarrowbyMapInfo> MapInfos;
    // Tells TakeAccount to drop the links of the previous login before it adds the new ones.
    bool ReplacesMapInfos = false;
    QString Email;
    QString Storage;
    QString Transfer;
    QString Expiry;
    QString FullName;

    void Read(const TQuenlinkAccount& account);
};

// The lower bit of the mode gives the name direction and the rest the place of the catalogues. In
// mode 1 a catalogue row comes first since 6 > 0, and names run downwards; in mode 2 it comes last
// and names run upwards. Rows of one kind whose names differ just in case compare as equal, which
// keeps this a valid order for a sort.
bool ProductRowLess(const TProductRow& a, const TProductRow& b, int sortMode) {
    // A catalogue row has the image 6, an account's product none.
    const int imageA = a.Catalogue ? 6 : 0;
    const int imageB = b.Catalogue ? 6 : 0;
    const bool imageDown = sortMode < 2;
    if (imageA != imageB) return imageDown ? imageA > imageB : imageA < imageB;
    const int byName = a.Name.compare(b.Name, Qt::CaseInsensitive);
    return sortMode % 2 == 0 ? byName < 0 : byName > 0;
}

TMarrowbyInfoDialog::TMarrowbyInfoDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("MarrowbyInfoDialog");
    setWindowTitle(Translate("MARROWBY_02000", "Manage Quen-Link Services"));
    auto* layout = new QHBoxLayout(this);
    auto* stage = new TStage(this);
    stage->setObjectName("Stage");
    // Its parent is the stage rather than the dialog, as the panels' is, so that a raised panel
    // can cover it.
    frame_ = new TQuenlinkLoginFrame(stage);
    frame_->OnLogin = [this](TQuenlinkLoginFrame&) { Login(); };
    stage->Frame = frame_;
    layout->addWidget(stage, 1);

    menuPanel_ = Make<QWidget>(this, "Panel1");
    auto* menu = new QVBoxLayout(menuPanel_);
    auto* title = Make<QLabel>(menuPanel_, "Label1", Translate("MARROWBY_02210", "Corvane Quen-Link Services"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    // The panel has a fixed width; a long translation goes onto a second line.
    title->setWordWrap(true);
    auto* text =
        Make<QLabel>(menuPanel_, "Label3",
                     Translate("MARROWBY_02220",
                               "Corvane Quen-Link is a web service which lets you subscribe to online maps and "
                               "charts for direct download to Corvane.") +
                         "\n\n" +
                         Translate("MARROWBY_02230",
                                   "You may also save, store and retrieve waypoints, routes and tracks to your "
                                   "Quen-Link web account for use in other supported software or mobile devices."));
    text->setWordWrap(true);
    menu->addWidget(title);
    menu->addWidget(text);
    menu->addWidget(MakeServiceLink(menuPanel_, "SignUpLabel", Translate("MARROWBY_02240", "Sign Up Now!"), "/signup"));
    menu->addWidget(ClickableLabel(menuPanel_, "Label21", Translate("MARROWBY_02250", "Exchange Data with Quen-Link"),
                                   [this] { Exchange(); }));
    auto* manage = ClickableLabel(menuPanel_, "Label2", Translate("MARROWBY_02260", "Manage Quen-Link Maps"),
                                  [this] { ManageMaps(); });
    // The label is made in any case and just hidden when the profile has no online maps.
    manage->setVisible(GetAppProfile().HasOnlineMaps());
    menu->addWidget(manage);
    menu->addWidget(ClickableLabel(menuPanel_, "Label17", Translate("MARROWBY_02270", "Settings"), [this] {
        // The link works as a toggle. HidePanel clears current_ as the slide starts, so a second
        // click during the slide already brings the panel back.
        if (current_ == optionsPanel_) {
            HidePanel();
        } else {
            ShowPanel(optionsPanel_);
        }
    }));
    menu->addStretch(1);
    auto* ok = MakeButton(menuPanel_, "OKButton", Translate("MARROWBY_02310", "&OK"), [this] {
        if (!current_ && Mode == ServicesMode::ManageMaps) Login();
    });
    auto* close = MakeButton(menuPanel_, "CloseButton", Translate("MARROWBY_02320", "&Close"), [this] { reject(); });
    menu->addWidget(ok);
    menu->addWidget(close);
    menuPanel_->setFixedWidth(220);
    layout->addWidget(menuPanel_);

    // The account's values.
    optionsPanel_ = Make<QWidget>(stage, "OptionsPanel");
    optionsPanel_->setAutoFillBackground(true);
    auto* options = new QVBoxLayout(optionsPanel_);
    optionsGreeting_ = Make<QLabel>(optionsPanel_, "Label23");
    options->addWidget(optionsGreeting_);
    // Nothing is logged out here: sliding the panel away uncovers the login frame, and the account
    // taken before stays in force until another login succeeds.
    options->addWidget(ClickableLabel(
        optionsPanel_, "Label24", Translate("MARROWBY_02010", "(Login as a different user)"), [this] { HidePanel(); }));
    auto* account =
        Make<QGroupBox>(optionsPanel_, "GroupBox1", Translate("MARROWBY_02120", "Quen-Link File Transfer Account"));
    auto* values = new QFormLayout(account);
    emailValue_ = Make<QLabel>(account, "Label13");
    storageValue_ = Make<QLabel>(account, "Label14");
    transferValue_ = Make<QLabel>(account, "Label15");
    expiryValue_ = Make<QLabel>(account, "Label16");
    auto* email = new QHBoxLayout;
    email->addWidget(emailValue_);
    email->addSpacing(8);
    email->addWidget(
        ClickableLabel(account, "Label18", Translate("MARROWBY_02200", "Wrong Account?"), [this] { HidePanel(); }));
    email->addStretch(1);
    values->addRow(Translate("MARROWBY_02130", "Email:"), email);
    values->addRow(Translate("MARROWBY_02140", "Storage:"), storageValue_);
    values->addRow(Translate("MARROWBY_02150", "Bandwidth:"), transferValue_);
    values->addRow(Translate("MARROWBY_02160", "Expiry:"), expiryValue_);
    options->addWidget(account);
    auto* settings = Make<QGroupBox>(optionsPanel_, "GroupBox2", Translate("MARROWBY_02170", "Settings"));
    auto* settingsLayout = new QVBoxLayout(settings);
    rememberEmail_ = Make<QCheckBox>(settings, "RememberEMailCheckBox", Translate("MARROWBY_02180", "Remember Email"));
    rememberPassword_ =
        Make<QCheckBox>(settings, "RememberPasswordCheckBox", Translate("MARROWBY_02190", "Remember Password"));
    settingsLayout->addWidget(rememberEmail_);
    settingsLayout->addWidget(rememberPassword_);
    options->addWidget(settings);
    options->addStretch(1);
    auto* optionsHelp = MakeButton(optionsPanel_, "OptionsHelpButton", Translate("MARROWBY_02330", "&Help"),
                                   [] { ShowHelp(OptionsPanelHelp); });
    options->addWidget(optionsHelp, 0, Qt::AlignRight);
    // The boxes are set before their signals are connected, and clicked reports user actions but
    // not setChecked, so loading the stored flags does not write them back.
    const TRememberedLogin remembered = LoadRememberedLogin();
    rememberEmail_->setChecked(remembered.RememberEmail);
    rememberPassword_->setChecked(remembered.RememberPassword);
    // Clearing a box forgets what it kept at once, as the login frame does.
    auto writeFlags = [this] { SetRememberLogin(rememberEmail_->isChecked(), rememberPassword_->isChecked()); };
    connect(rememberEmail_, &QCheckBox::clicked, this, writeFlags);
    connect(rememberPassword_, &QCheckBox::clicked, this, writeFlags);

    // The products of the account.
    mapsPanel_ = Make<QWidget>(stage, "MapsPanel");
    mapsPanel_->setAutoFillBackground(true);
    auto* maps = new QVBoxLayout(mapsPanel_);
    greeting_ = Make<QLabel>(mapsPanel_, "Label4");
    maps->addWidget(greeting_);
    maps->addWidget(ClickableLabel(mapsPanel_, "Label6", Translate("MARROWBY_02010", "(Login as a different user)"),
                                   [this] { HidePanel(); }));
    maps->addWidget(Make<QLabel>(mapsPanel_, "Label10",
                                 Translate("MARROWBY_02020", "Quen-Link charts and maps previously purchased")));
    productList_ = Make<QTreeWidget>(mapsPanel_, "ProductListView");
    productList_->setRootIsDecorated(false);
    productList_->setHeaderLabels({Translate("MARROWBY_02030", "Product"), Translate("MARROWBY_02040", "Expiry")});
    productList_->header()->resizeSection(0, 205);
    productList_->header()->setMinimumSectionSize(80);
    productList_->header()->setSectionsClickable(true);
    productList_->setContextMenuPolicy(Qt::CustomContextMenu);
    // Qt's own sorting stays off and a header click goes to SortBy. If the tree sorted itself, its
    // row numbers would no longer match products_ and a double click would open the wrong product.
    connect(productList_->header(), &QHeaderView::sectionClicked, this, [this](int column) { SortBy(column); });
    connect(productList_, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { ReportErrors([&] { OpenProduct(ProductRowAt(item)); }); });
    connect(productList_, &QTreeWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { ProductMenu(at); });
    maps->addWidget(productList_, 1);
    maps->addWidget(MakeServiceLink(mapsPanel_, "RzURLLabel2",
                                    Translate("MARROWBY_02110", "Get Quen-Link Charts and Maps Now!"), "/our-pricing"));
    auto* mapsHelp =
        MakeButton(mapsPanel_, "MapsHelpButton", Translate("MARROWBY_02330", "&Help"), [] { ShowHelp(MapsPanelHelp); });
    maps->addWidget(mapsHelp, 0, Qt::AlignRight);
    // Handed over once both panels exist. They are then hidden, so the first resize of the stage
    // parks them at its right edge.
    stage->Panels = {optionsPanel_, mapsPanel_};
    optionsPanel_->hide();
    mapsPanel_->hide();
    // Takes the larger value in each direction: a frame hint of 300 x 400 gives a minimum of 360 x
    // 400.
    stage->setMinimumSize(frame_->sizeHint().expandedTo(QSize(360, 320)));
}

TMarrowbyInfoDialog::~TMarrowbyInfoDialog() = default;

namespace {

QString ConnectionFailureText(const QString& detail) {
    return Translate("MARROWBY_00620", "An error occurred while connecting to the Internet.") + "\n\n" +
           Translate("MARROWBY_00622", "Please check your internet connection and firewall settings and try again..") +
           "\n" + detail;
}

}  // namespace

// Returns true when the dialog was accepted, or when an automatic offer ends before the dialog
// opens. An automatic offer that DisplayServicesDialog turns down returns false.
bool TMarrowbyInfoDialog::Execute() {
    afterClose_ = {};
    bool result = false;
    if (Mode == ServicesMode::Exchange || Mode == ServicesMode::MapAboutToOpen || Mode == ServicesMode::ManageMaps) {
        // Login reports success through accept(), which sets the result even while the dialog is
        // hidden. A result left from an earlier run would otherwise pass for a success of this
        // one.
        setResult(Rejected);
        try {
            Login();
        } catch (const ECorvane&) {
            setResult(Rejected);
        }
        // Exchange and MapAboutToOpen are settled by the login alone, without the dialog
        // appearing. ManageMaps still has to show its list.
        if (Mode != ServicesMode::ManageMaps && this->result() == Accepted) return true;
        // Asked for by the user, the dialog says why it does not open; an automatic offer goes quietly.
        if (Offline && !AutoShow) {
            ShowErrorBox(ConnectionFailureText(offlineReason_));
            return false;
        }
    }
    if (AutoShow && !DisplayServicesDialog()) return false;
    // The early returns below hand this value back, so an automatic offer that is skipped or
    // declined counts as true.
    result = AutoShow;
    PushCursor(Qt::ArrowCursor);
    // A scope guard: the deleter runs because the pointer is not null, and takes the cursor off
    // the stack on every way out from here, exceptions included.
    const std::unique_ptr<void, void (*)(void*)> restore(this, [](void*) { PopCursor(); });
    if (AutoShow && !MapSetName.isEmpty()) {
        if (WasShownForProduct(MapSetName) || Offline) return result;
        // The notice of the online map settings, which the user may have asked never to see again.
        const bool look = OfferMaps ? OfferMaps(MapSetName) : ExecuteAvailableDialog(this, MapSetName);
        if (!look) return result;
    }
    if (!Offline) {
        result = exec() == Accepted;
        // Runs after exec has returned, when the dialog is closed. The exchange empties the member
        // before the call, so the action cannot run a second time.
        if (afterClose_) std::exchange(afterClose_, {})();
    }
    return result;
}

void TMarrowbyInfoDialog::Login() {
    // Of this login alone.
    Offline = false;
    offlineReason_.clear();
    const QString email = frame_->GetEmail().trimmed();
    const QString password = frame_->GetPassword().trimmed();
    // Blank fields end the login without an error or a request. Exchange notices this by the
    // result, which is still Rejected.
    if (email.isEmpty() || password.isEmpty()) return;
    const TAppProfile& profile = GetAppProfile();
    TQuenlinkServer server{
        .AppId = profile.GetServiceAppId(), .ApiKey = profile.GetServiceKey(), .Email = email, .Password = password};
    server.SetBaseUrl(GetQuenlinkBaseUrl());
    if (server.BaseUrl.isEmpty()) {
        throw EQuenlink(
            Translate("MARROWBY_02350", "No address of the Quen-Link service is set, so nothing was sent."));
    }
    // The credentials come from the argument and the address from the outer server, so both
    // requests go to the same place. The lines are encoded in place before they are posted.
    auto request = [&](const TQuenlinkServer& pair) {
        QByteArrayList lines = AccountRequest(pair);
        EncodeFormLines(lines);
        return HttpPostForm(server.BaseUrl + "GetAccount.xml", lines, this,
                            Translate("MARROWBY_02360", "Logging in to Quen-Link..."));
    };
    std::vector<THttpResult> replies{request(server)};
    const int secondId = profile.GetSecondServiceAppId();
    const QString secondKey = profile.GetSecondServiceKey();
    // The second application id is tried just when the first request went through and the profile
    // has both an id above 0 and a key. Its products are added to those of the first.
    if (replies.front().Ok() && secondId > 0 && !secondKey.isEmpty()) {
        TQuenlinkServer second = server;
        second.AppId = secondId;
        second.ApiKey = secondKey;
        replies.push_back(request(second));
    }
    for (const THttpResult& reply : replies) {
        // One unreachable reply, even the second, makes the whole login count as offline and
        // leaves account and list as they were. The box appears here if the dialog is visible;
        // before that, Execute decides whether to show the reason.
        if (reply.Failure == HttpFailure::Unreachable) {
            Offline = true;
            offlineReason_ = reply.Message;
            if (isVisible()) ShowErrorBox(ConnectionFailureText(reply.Message));
            return;
        }
        if (reply.Failure == HttpFailure::Cancelled) throw ECancelled();
        reply.Check();
        CheckAccountStatus(ReadStatus(reply.Body));
    }
    Offline = false;
    // A login is read whole before any of it is taken, so that one that fails half way leaves the account, the
    // labels and the product links of the login before it, lists nothing, and its error tells why.
    TAccountReading reading;
    try {
        // A first reply that is no account document empties the list and the four value labels but
        // raises no error. AccountEmail, AccountPassword and the product links keep their former
        // values.
        if (!ReadAccountReplies(replies, reading)) {
            for (QLabel* label : {emailValue_, storageValue_, transferValue_, expiryValue_}) label->clear();
            return ShowProducts({});
        }
        // Catalogues come after the account's rows so that a product already bought is not offered
        // again.
        AddCatalogueProducts(reading.Rows);
    } catch (...) {
        ShowProducts({});
        throw;
    }
    TakeAccount(reading, email, password);
    ShowProducts(std::move(reading.Rows));
    // Acting by mode comes last: when accept() ends the dialog, the account fields, links and list
    // are already in place for the caller.
    switch (Mode) {
        case ServicesMode::Exchange: accept(); break;
        case ServicesMode::ManageMaps: ShowPanel(mapsPanel_); break;
        case ServicesMode::MapAboutToOpen:
            // If no link can be prepared for the requested map, the product list opens instead,
            // and the user can choose there.
            if (PrepareOnlineMapLink(MapSetName)) {
                accept();
            } else {
                ShowPanel(mapsPanel_);
            }
            break;
        default: break;
    }
}

bool TMarrowbyInfoDialog::ReadAccountReplies(const std::vector<THttpResult>& replies, TAccountReading& reading) const {
    for (std::size_t i = 0; i < replies.size(); ++i) {
        const auto accounts = ReadAccountDocument(replies[i].Body);
        // Some other page, such as a portal's: no login, and nothing to list or open.
        if (!accounts && i == 0) return false;
        // A later reply that is no account document is ignored, and what the replies before it
        // gave is kept.
        if (!accounts) break;
        // The first reply replaces the products of an earlier login. Every account of it keeps its products, since
        // each is listed and can be opened.
        if (i == 0 && !accounts->empty()) reading.ReplacesMapInfos = true;
        for (const TQuenlinkAccount& account : *accounts) reading.Read(account);
    }
    return true;
}

// Called once per account, so the values of several accounts merge. Expiry, storage and transfer
// are those of the last account with user data; name and email change just when the new one is not
// empty; products add up.
void TAccountReading::Read(const TQuenlinkAccount& account) {
    if (account.User) {
        const TQuenlinkUser& user = *account.User;
        Expiry = ExpiryText(user.Expiry);
        Storage = FormatBlockSize(user.StorageUsed, user.BlockSize) + " / " +
                  FormatBlockSize(user.StorageAllowed, user.BlockSize);
        Transfer = FormatBlockSize(user.TransferUsed, user.BlockSize) + " / " +
                   FormatBlockSize(user.TransferAllowed, user.BlockSize);
        if (!user.FullName.isEmpty()) FullName = user.FullName;
        if (!user.Email.isEmpty()) Email = user.Email;
    }
    for (const TQuenlinkProduct& product : account.Products) {
        Rows.push_back({.Name = product.Name, .Expiry = product.Expiry, .MapSet = product.MapSet});
        MapInfos.push_back({.Name = product.Name,
                            .Kind = product.Kind,
                            .LinkDocument = product.LinkDocument,
                            .MapSet = product.MapSet});
    }
}

// AccountEmail keeps the address typed for the login, while the label shows the one the service
// reported. The two can differ.
void TMarrowbyInfoDialog::TakeAccount(TAccountReading& reading, const QString& email, const QString& password) {
    AccountEmail = email;
    AccountPassword = password;
    emailValue_->setText(reading.Email);
    storageValue_->setText(reading.Storage);
    transferValue_->setText(reading.Transfer);
    expiryValue_->setText(reading.Expiry);
    // A reply without a full name leaves both greetings as they stand.
    if (!reading.FullName.isEmpty()) {
        greeting_->setText(Translate("MARROWBY_02370", "Welcome ") + reading.FullName);
        optionsGreeting_->setText(greeting_->text());
    }
    // Clearing must precede adding, or the new links would be wiped. Since the infos are moved
    // out, a reading can be taken just once.
    if (reading.ReplacesMapInfos) ClearMarrowbyMapInfos();
    for (TMarrowbyMapInfo& info : reading.MapInfos) AddMarrowbyMapInfo(std::move(info));
}

void TMarrowbyInfoDialog::AddCatalogueProducts(std::vector<TProductRow>& rows) {
    TAppProfile& profile = GetAppProfile();
    profile.ReloadChartList();
    for (const QString& catalogue : profile.ChartList) {
        QString name;
        try {
            // Takes the name of a RncProductCatalog element with a code that is not empty; with
            // several, the last one counts. XML that cannot be read skips that catalogue, even if
            // a name was already found.
            ReadXmlBytes(catalogue.toUtf8(), [&](TXmlReader& xml) {
                if (xml.Is(u"RncProductCatalog") && !xml.Attribute(u"code").isEmpty()) name = xml.Attribute(u"name");
            });
        } catch (const ECorvane&) {
            continue;
        }
        name = name.trimmed();
        // Compares trimmed names without regard to case, so " Lake Charts" matches "lake charts".
        // Catalogue rows added earlier in the loop are compared too, which keeps out repeated
        // catalogues.
        const bool listed = std::ranges::any_of(
            rows, [&](const TProductRow& row) { return row.Name.trimmed().compare(name, Qt::CaseInsensitive) == 0; });
        if (!name.isEmpty() && !listed) rows.push_back({.Name = name, .Catalogue = true});
    }
    profile.ClearChartList();
}

void TMarrowbyInfoDialog::ShowProducts(std::vector<TProductRow> rows) {
    products_ = std::move(rows);
    FillProducts();
}

void TMarrowbyInfoDialog::FillProducts() {
    // The stable sort keeps rows that compare as equal in their former order. The items are then
    // created in the order of products_, which is what lets ProductRowAt and OpenProduct share one
    // index.
    std::ranges::stable_sort(
        products_, [this](const TProductRow& a, const TProductRow& b) { return ProductRowLess(a, b, sortMode_); });
    productList_->clear();
    for (const TProductRow& row : products_) new QTreeWidgetItem(productList_, {row.Name, row.Expiry});
}

// Column 0 switches between modes 0 and 1, any other between 2 and 3. Coming from the other pair
// starts at its first mode: from 3, a click on column 0 gives 0, and the next gives 1.
void TMarrowbyInfoDialog::SortBy(int column) {
    if (column == 0) {
        sortMode_ = sortMode_ == 0 ? 1 : 0;
    } else {
        sortMode_ = sortMode_ == 2 ? 3 : 2;
    }
    FillProducts();
}

// Gives -1 for a null item, as when the click hit empty space; the range checks in OpenProduct and
// ProductMenu turn that away.
int TMarrowbyInfoDialog::ProductRowAt(QTreeWidgetItem* item) const {
    return item ? productList_->indexOfTopLevelItem(item) : -1;
}

void TMarrowbyInfoDialog::OpenProduct(int row) {
    if (row < 0 || row >= static_cast<int>(products_.size())) return;
    const TProductRow& product = products_[row];
    if (product.Catalogue) {
        OpenAddress(QUrl(QuenlinkPage("/my_account")));
    } else if (IsOnlineTopoMapSet(product.MapSet)) {
        // Mode and both names are the answer to the caller, so they are set before accept() ends
        // the dialog. A row that is neither a catalogue nor an online topo map does nothing here.
        Mode = ServicesMode::OpenMap;
        MapSetName = product.MapSet;
        MapEntryName = OnlineMapEntryOfSet(product.MapSet);
        accept();
    }
}

void TMarrowbyInfoDialog::ProductMenu(const QPoint& at) {
    const int row = ProductRowAt(productList_->itemAt(at));
    if (row < 0 || row >= static_cast<int>(products_.size())) return;
    // A copy, because the "View Maps..." action keeps the product and must not depend on a row of
    // a list that may be refilled.
    const TProductRow product = products_[row];
    QMenu menu(this);
    menu.setObjectName("PopupMenu1");
    if (product.Catalogue) {
        QAction* subscribe =
            menu.addAction(Translate("MARROWBY_02380", "&Subscribe"), this, [this, row] { OpenProduct(row); });
        subscribe->setObjectName("SubscribeItem");
        // The account page is known only once the service's home page is set.
        subscribe->setEnabled(!QuenlinkPage("/my_account").isEmpty());
    } else if (IsOnlineTopoMapSet(product.MapSet)) {
        menu.addAction(Translate("MARROWBY_02390", "&Open"), this, [this, row] { OpenProduct(row); });
    } else if (ShowLibraryFolder) {
        menu.addAction(Translate("MARROWBY_02400", "&View Maps..."), this, [this, product] {
            const QString folder = OnlineFolderName() + "\\" + product.MapSet;
            // The folder is shown after the dialog has closed: the action is stored for Execute to
            // run, and reject() then ends exec.
            afterClose_ = [this, folder] { ShowLibraryFolder(folder); };
            reject();
        });
    }
    // No menu appears for an account product that has no action. The position is relative to the
    // viewport, below the header, so it is mapped from there.
    if (!menu.isEmpty()) menu.exec(productList_->viewport()->mapToGlobal(at));
}

void TMarrowbyInfoDialog::ShowPanel(QWidget* panel) {
    if (current_ && current_ != panel) current_->hide();
    // Set before SlideTo, which spares the current panel when it hides one that was on its way
    // out.
    current_ = panel;
    panel->raise();
    panel->show();
    SlideTo(panel, 0, false);
}

void TMarrowbyInfoDialog::HidePanel() {
    if (!current_) return;
    // From here on the panel counts as closed, though it stays visible until the slide ends and
    // hides it.
    QWidget* panel = std::exchange(current_, nullptr);
    SlideTo(panel, panel->parentWidget()->width(), true);
}

void TMarrowbyInfoDialog::SlideTo(QWidget* panel, int left, bool hideAtEnd) {
    // The QPointer becomes null once a finished slide has deleted itself, so this branch does not
    // touch a dead animation.
    if (slide_) {
        // A panel that was sliding away goes at once, rather than stay where the new slide stopped it.
        auto* leaving = qobject_cast<QWidget*>(slide_->targetObject());
        if (leaving && leaving != panel && leaving != current_) leaving->hide();
        // Stopping early does not emit finished, so the hide tied to an interrupted slide does not
        // run. That is why a panel left halfway is hidden just above.
        slide_->stop();
    }
    // Without a start value the animation begins where the panel is now, so reversing a slide
    // halfway does not make the panel jump.
    auto* slide = new QPropertyAnimation(panel, "pos", panel);
    slide_ = slide;
    slide->setDuration(SlideMs);
    slide->setEasingCurve(QEasingCurve::InOutSine);
    slide->setEndValue(QPoint(left, 0));
    if (hideAtEnd) connect(slide, &QPropertyAnimation::finished, panel, &QWidget::hide);
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

// Mode has to be set before Login, which acts by it, and the result is reset so that Accepted can
// come from this login alone. On failure the open panel slides away to uncover the login fields.
void TMarrowbyInfoDialog::Exchange() {
    Mode = ServicesMode::Exchange;
    setResult(Rejected);
    Login();
    if (result() != Accepted) {
        HidePanel();
        ShowInformationBox(
            Translate("MARROWBY_02410", "Please log in with a valid EMail address and Password to exchange data"));
    }
}

void TMarrowbyInfoDialog::ManageMaps() {
    Mode = ServicesMode::ManageMaps;
    if (current_ == optionsPanel_) HidePanel();
    // Login opens the maps panel itself when it succeeds. If that panel is already open, no new
    // request is sent.
    if (current_ != mapsPanel_) Login();
}
