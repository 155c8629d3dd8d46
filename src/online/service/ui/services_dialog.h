#pragma once

#include <QPointer>

#include <functional>

#include "core/ui/dialog.h"
#include "online/service/quenlink_protocol.h"

class QLabel;
class QCheckBox;
class QPropertyAnimation;
class QTreeWidget;
class QTreeWidgetItem;
class TQuenlinkLoginFrame;
struct THttpResult;
struct TAccountReading;

/// What the online services dialog is asked to do, and what the user chose.
enum class ServicesMode : std::uint8_t { None = 0, Exchange = 1, ManageMaps = 2, OpenMap = 3, MapAboutToOpen = 4 };

/// A row of the product list: a product of an account, or one of the edition's catalogues that can be bought.
struct TProductRow {
    QString Name;
    QString Expiry;
    QString MapSet;
    bool Catalogue = false;
};

/// Orders rows as the list's sort mode says: 0 and 1 catalogues first, by name up or down; 2 and 3 catalogues last.
bool ProductRowLess(const TProductRow& a, const TProductRow& b, int sortMode);

/// Logs in to the account that serves both the file exchange and the online maps, shows it, and hands the caller a
/// decision: exchange files, open an online map, or nothing.
class TMarrowbyInfoDialog : public QDialog {
    Q_OBJECT
public:
    explicit TMarrowbyInfoDialog(QWidget* parent);
    ~TMarrowbyInfoDialog() override;

    ServicesMode Mode = ServicesMode::Exchange;
    QString MapSetName;
    QString MapEntryName;
    QString AccountEmail;
    QString AccountPassword;
    bool AutoShow = false;
    bool Offline = false;
    /// Set by the caller when the map library can show a folder: "View Maps..." then offers it.
    std::function<void(const QString& folder)> ShowLibraryFolder;
    /// Asks whether to look at an online map's offer; by default the user is asked in a box.
    std::function<bool(const QString& product)> OfferMaps;

    bool Execute();
    /// Logs in with the frame's account and acts by mode. Throws the service's and the network's errors.
    void Login();

    const std::vector<TProductRow>& Products() const { return products_; }
    int SortMode() const { return sortMode_; }
    void SortBy(int column);
    /// Acts on a row as a double click does.
    void OpenProduct(int row);

private:
    /// Reads the account replies into `reading`, changing nothing; false when the first is no account document.
    bool ReadAccountReplies(const std::vector<THttpResult>& replies, TAccountReading& reading) const;
    /// Takes a login that was read whole: its account, its labels and its products' links.
    void TakeAccount(TAccountReading& reading, const QString& email, const QString& password);
    void AddCatalogueProducts(std::vector<TProductRow>& rows);
    /// Lists `rows` in place of the products listed before.
    void ShowProducts(std::vector<TProductRow> rows);
    void FillProducts();
    void ShowPanel(QWidget* panel);
    void HidePanel();
    void SlideTo(QWidget* panel, int left, bool hideAtEnd);
    void Exchange();
    void ManageMaps();
    void ProductMenu(const QPoint& at);
    int ProductRowAt(QTreeWidgetItem* item) const;

    TQuenlinkLoginFrame* frame_;
    QWidget* menuPanel_;
    QWidget* optionsPanel_;
    QWidget* mapsPanel_;
    QWidget* current_ = nullptr;
    /// The slide under way: a new one stops it, so that a panel is never hidden after it came back.
    QPointer<QPropertyAnimation> slide_;
    QLabel* greeting_;
    QLabel* optionsGreeting_;
    QLabel* emailValue_;
    QLabel* storageValue_;
    QLabel* transferValue_;
    QLabel* expiryValue_;
    QCheckBox* rememberEmail_;
    QCheckBox* rememberPassword_;
    QTreeWidget* productList_;
    std::vector<TProductRow> products_;
    int sortMode_ = 0;
    std::function<void()> afterClose_;
    /// What the network said when the service could not be reached.
    QString offlineReason_;
};
