#pragma once

#include <QDateTime>
#include <QObject>
#include <QStringList>

#include <array>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/types.h"
#include "elevation/data/grid_reader.h"
#include "geodesy/projections/projection.h"

/// The kinds of registered elevation source, as the list file numbers them.
enum class SourceKind : std::uint8_t { None = 0, Sdts = 1, Dted = 2, Dem = 3, Bil = 4 };

/// The chosen DTED cells that share one root folder, as the DTED search groups them.
struct TDtedGroupInfo {
    QString Path;
    double North = -2147483647;
    double East = -2147483647;
    double West = 2147483647;
    double South = 2147483647;
    QChar Level = '0';
    qint64 Size = 0;
};

/// One registered data set: where it is, what it covers and how to read it.
class TElevHeader {
public:
    int Handle = -1;
    /// SDTS: the archive's bare name; DTED: the folder of cells; DEM and BIL: the file.
    QString FileName;
    SourceKind Kind = SourceKind::None;
    /// Metres for SDTS and DEM, arc-seconds for DTED and BIL.
    int Resolution = 0;
    int HorzDatumCode = -1;
    /// UTM zone; -1 for arc-seconds; 0 for DTED and BIL.
    int Zone = 0;
    /// North-west, north-east, south-west, south-east: (x, y) in the reader's coordinates for SDTS and DEM,
    /// (latitude, longitude) for DTED and BIL.
    std::array<TDoublePoint, 4> Corners{};
    TLatLong SouthEast;
    double MinElevation = 0;
    double MaxElevation = 0;
    int VertDatum = -1;
    int Units = 0;
    QString UnitsName;
    QString HorzDatumText;
    QString VertDatumText;
    QString Comment;
    QString QuadName;
    QDateTime LastUsed;

    virtual ~TElevHeader();

    void SetZone(int zone);
    void SetDatumCode(int code);
    void SetCorners(const std::array<TDoublePoint, 4>& corners) { Corners = corners; }
    const TDatum& Datum() const;
    const TProjection* Projection() const { return projection_.get(); }
    TDoublePoint ToSourceXY(const TLatLong& position) const;
    TLatLong SourceXYToLatLong(const TDoublePoint& point) const;

    /// Keeps the handle of a reader that has just opened, with the time; gives true.
    bool TakeHandle(int handle);
    /// After the reader has been closed.
    void ForgetHandle();

    /// Where the data lives: the library copy of an SDTS source, else `FileName`.
    virtual QString DataPath() const { return FileName; }
    bool DataPresent() const;
    virtual qint64 GetSize() const;
    virtual bool Open() = 0;
    virtual void Close() = 0;
    /// Fills the header from a data set. Throws the reader's exception when it is missing.
    virtual bool ReadHeader(const QString& path) = 0;
    virtual bool Contains(const TLatLong& position) const;
    /// In the source's `Units`; below -31999 where it has none.
    virtual double GetElevation(const TLatLong& position) = 0;
    /// The lines of the source's information window; those of a source in projected coordinates unless it says
    /// otherwise.
    virtual QStringList GetInfo() const;
    bool IsOpen() const { return Handle >= 0; }

protected:
    bool OutlineContains(const TLatLong& position) const;
    bool BoxContains(const TLatLong& position) const;

    std::unique_ptr<TProjection> projection_;
};

class TSdtsElevHeader : public TElevHeader {
public:
    TSdtsElevHeader() { Kind = SourceKind::Sdts; }
    ~TSdtsElevHeader() override { Close(); }
    QString DataPath() const override;
    bool Open() override;
    void Close() override;
    /// Reads a transfer, or a library copy (".ced").
    bool ReadHeader(const QString& path) override;
    double GetElevation(const TLatLong& position) override;
};

class TDemElevHeader : public TElevHeader {
public:
    bool IsUTM = false;
    int RowCount = 0;
    int ColumnCount = 0;
    double ResolutionX = 0;
    double ResolutionY = 0;

    TDemElevHeader() { Kind = SourceKind::Dem; }
    ~TDemElevHeader() override { Close(); }
    bool Open() override;
    void Close() override;
    bool ReadHeader(const QString& path) override;
    double GetElevation(const TLatLong& position) override;
};

class TDtedElevHeader : public TElevHeader {
public:
    TDtedElevHeader() { Kind = SourceKind::Dted; }
    ~TDtedElevHeader() override { Close(); }
    bool SetFromDtedInfo(const TDtedGroupInfo& group);
    qint64 GetSize() const override;
    bool Open() override;
    void Close() override;
    bool ReadHeader(const QString&) override { return false; }
    bool Contains(const TLatLong& position) const override { return BoxContains(position); }
    double GetElevation(const TLatLong& position) override;
    QStringList GetInfo() const override;
};

class TBilElevHeader : public TElevHeader {
public:
    TBilElevHeader() { Kind = SourceKind::Bil; }
    ~TBilElevHeader() override { Close(); }
    bool Open() override;
    void Close() override;
    bool ReadHeader(const QString& path) override;
    bool Contains(const TLatLong& position) const override { return BoxContains(position); }
    double GetElevation(const TLatLong& position) override;
    QStringList GetInfo() const override;

private:
    std::unique_ptr<TGridElevation> grid_;
};

std::unique_ptr<TElevHeader> CreateElevHeader(SourceKind kind);
/// ".tar.gz" and "_tar.gz" become ".ced", and so does the ".DDF" of an unpacked transfer's catalogue file.
QString LibraryNameOf(const QString& archiveName);

/// The header of a DEM, DTED or grid file as the library would register it; none when its reader does not take the
/// file, and never for SDTS transfers, which are converted first. Throws ECorvane where the reader says what is wrong.
std::unique_ptr<TElevHeader> ReadSourceHeader(const QString& path, SourceKind kind,
                                              const TDtedGroupInfo* group = nullptr);

/// The process-wide elevation library folder, with a trailing slash.
void SetElevationFolder(const QString& folder);
QString ElevationFolder();

/// The registered sources, stored in "Corvane.ell". Height queries may come from any thread; one at a time gets
/// in and the others get no data at once.
class TElevHeadersList : public QObject {
    Q_OBJECT
public:
    TElevHeadersList();
    ~TElevHeadersList() override;

    std::vector<std::unique_ptr<TElevHeader>>& Sources() { return sources_; }
    void SetListFile(const QString& path) { listFile_ = path; }
    void Clear();

    /// Reads the list file when it exists, adding its sources. A file that could not be read in full keeps what was
    /// read and throws, EBadData or EFileError, with the message that names the file and the sources left out; the
    /// same message waits for `TakeLoadProblem`.
    void LoadFromFile();
    /// Throws EBadData for a damaged list, keeping what was read.
    void LoadFromBytes(const QByteArray& bytes);
    QByteArray SaveToBytes() const;
    /// Before it first replaces a list file that the last load could not read in full, keeps that file aside under a
    /// name that says so, and gives the message that tells where and which sources the list lacks; otherwise gives
    /// nothing. Throws EFileError when it cannot save, or cannot keep the unread file, which then stays as it was.
    QString SaveToFile(const QString& path);
    /// The message of a load that could not read the list file in full, once; empty when there is none to tell.
    QString TakeLoadProblem();

    /// Registers a data set. SDTS transfers are converted in the background into library copies and arrive by
    /// `SourceAdded`. False when the reader did not take the file, or when a transfer's library copy would be that
    /// of a source already there or on its way.
    bool AddSource(const QString& path, SourceKind kind, const TDtedGroupInfo* group = nullptr);
    /// Why the transfer cannot be converted without writing over a file that is not the library's own: its library
    /// copy would be the transfer itself, or a file of the elevation folder that no listed source reads. Empty when
    /// it can; `AddSource` refuses such a transfer.
    QString SdtsCopyRefusal(const QString& path) const;
    /// Removes and frees the source; its library copy is deleted when no other source reads it.
    void RemoveSource(TElevHeader* source);

    /// In the unit asked for; -32000 without an answer or while busy, -32001 where a covering source failed.
    double GetElevation(const TLatLong& position, int unitCode);
    bool TryLock();
    void Unlock();
    bool Converting() const;

    static constexpr int MaxOpenSources = 20;

signals:
    void CopyProgress(int count, int index, const QString& source, const QString& destination);
    void SourceAdded(TElevHeader* header, int count, int done, const QString& source, const QString& destination);
    /// `notice` is what the user is to hear of the save of the list that follows: why it failed, or where an unread
    /// list file went. Mostly empty.
    void CopyDone(const QString& notice);

private:
    /// What a load left out of the list: none when `Reason` is empty.
    struct TUnread {
        QString Reason;
        /// Of the sources that were not read, as far as they could be made out.
        QStringList Names;
        /// More sources, whose names could not be made out; -1 when their number is not known either.
        int Unnamed = 0;
    };
    /// Adds the sources of the bytes, up to the first that cannot be read.
    TUnread ReadSources(const QByteArray& bytes);
    /// The sources that the list lacks, for the messages.
    QString MissingText() const;
    /// Whether an SDTS source of the list reads its heights from this library copy.
    bool UsesDataFile(const QString& path) const;

    struct TSlot {
        TElevHeader* Source = nullptr;
        /// Ordinal of the last query that used it: the lowest is the least recently used.
        std::uint64_t LastAccess = 0;
    };
    struct TCopyJob {
        QString Source;
        QString Destination;
    };

    bool OpenSource(TElevHeader& source);
    TElevHeader* FindOpenAt(const TLatLong& position);
    void ForgetSlot(TElevHeader* source);
    void RunCopies();
    void CopyFileDone(const TCopyJob& job, int count, int done);

    QString listFile_;
    /// The list file holds more than the last load read, and has not been kept aside yet.
    TUnread unread_;
    QString problemToTell_;
    std::vector<std::unique_ptr<TElevHeader>> sources_;
    std::vector<TSlot> openTable_;
    int openCount_ = 0;
    std::uint64_t accessCount_ = 0;
    /// Changes of the list on the interface thread hold it as queries do, so that a query of another thread never
    /// sees half a change; it is recursive because a change may come from within a query or a deletion.
    class TChangeLock;
    std::recursive_mutex queryLock_;
    std::mutex busyLock_;
    int busyCount_ = 0;

    mutable std::mutex copyLock_;
    std::vector<TCopyJob> copies_;
    std::size_t copyCurrent_ = 0;
    std::thread copyThread_;
    bool copyRunning_ = false;
};

/// The shared list: created and loaded on the first acquire, freed at the last release. A list file that could not
/// be read in full leaves what was read, and its message with the list.
TElevHeadersList& AcquireSourceList();
void ReleaseSourceList();
/// The shared list, created without loading when there is none (the query loads it on first use).
TElevHeadersList& SharedSourceList();
/// Whether a list file holds sources, or bytes that could not be read: what a copy must not replace.
bool ListFileHoldsSources(const QString& path);
