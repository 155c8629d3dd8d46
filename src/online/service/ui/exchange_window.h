#pragma once

#include <functional>
#include <memory>

#include "core/ui/dialog.h"
#include "online/service/quenlink_files.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTreeWidget;

/// Shows the text of a status that the service explains on its site, with a link to the page.
bool ShowQuenlinkError(const QString& message, const QString& link, QWidget* parent = nullptr);
/// Runs a request; a status that the service explains is shown and then ends it as a cancellation.
void RunWithServiceNotices(QWidget* parent, const std::function<void()>& request);

/// Asks for the name, description and kind of a new file of the account.
class TQuenlinkNewDialog : public TDialog {
    Q_OBJECT
public:
    explicit TQuenlinkNewDialog(QWidget* parent);

    void SetFileName(const QString& name);
    /// With the extension of the chosen kind once OK was pressed.
    QString GetFileName() const;
    void SetDescription(const QString& description);
    QString GetDescription() const;
    /// Fixes the kind to KMZ.
    void SetGoogleEarthOnly(bool only);
    bool Execute();

protected:
    void Apply() override;

private:
    QLineEdit* name_;
    QPlainTextEdit* description_;
    QComboBox* kind_;
};

/// Picks a file of the exchange account: one to download, a new name to upload to, or one to delete.
class TQuenlinkDialog : public TDialog {
    Q_OBJECT
public:
    explicit TQuenlinkDialog(QWidget* parent);
    ~TQuenlinkDialog() override;

    void SetAccountEmail(const QString& email);
    QString AccountPassword;
    bool ShareOnFacebook = false;

    /// True when the user chose a file and, for a listed file, its download succeeded.
    bool Execute();
    /// Selects the server entry, gives it the account, asks for a login when that is incomplete, lists the files.
    void ServerComboBoxChange();
    bool Login();
    /// Fills the list from the account; true when the service gave its catalogue.
    bool ListFiles();
    /// Whether a new file may go up under `name`: the catalogue, listed first where the list holds none, has no file
    /// of that name whatever its case or kind, or the user agrees to replace it. Throws ECancelled when the
    /// catalogue cannot be listed, whose error the user was told.
    bool MayUploadAs(const QString& name);
    /// Sends a file to the selected server entry. Throws on failure.
    bool UploadFile(const QByteArray& data, const QString& fileName, double modified, const QString& mimeType,
                    const QString& description);
    /// A catalogue reply was read since the last login.
    bool CatalogLoaded() const { return catalogLoaded_; }

    // The results.
    QString FileName;
    QString Description;
    QByteArray Data;
    const TQuenlinkServer* SelectedServer() const { return selected_; }
    const std::vector<TQuenlinkFile>& Files() const { return files_; }

    /// Forgets the account that the logins of this run accepted.
    static void ForgetRunAccount();

protected:
    void Apply() override;

private:
    void ShowAccount(const QString& email);
    void FillList();
    void SelectionChanged();
    void DeleteSelectedFile();
    void NewFile(bool share);
    void UpdateOk();
    int SelectedRow() const;

    std::vector<std::unique_ptr<TQuenlinkServer>> servers_;
    TQuenlinkServer* selected_ = nullptr;
    std::vector<TQuenlinkFile> files_;
    /// The names of all files of the catalogue, of the kinds listed or not.
    QStringList allNames_;
    /// `files_` holds the catalogue as the service last gave it.
    bool listed_ = false;
    bool catalogLoaded_ = false;
    bool firstLogin_ = false;
    QString accountEmail_;
    TQuenlinkFiles requests_;
    QComboBox* serverCombo_;
    QTreeWidget* list_;
    QLineEdit* fileNameEdit_;
    QLabel* accountLabel_;
    QLabel* wrongAccount_;
    QPushButton* refresh_;
    QPushButton* delete_;
};
