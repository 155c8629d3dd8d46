#pragma once

#include <tiffio.h>

#include <memory>
#include <vector>

#include "platform/errors.h"

class TInputFile;

struct TiffError : ECorvane {
    using ECorvane::ECorvane;
};

/// libtiff on the first image of a file. Each handle has its own place in the file, so every thread can have one.
class TTiffHandle {
public:
    /// Throws TiffError.
    explicit TTiffHandle(std::shared_ptr<const TInputFile> file);
    ~TTiffHandle();
    TTiffHandle(const TTiffHandle&) = delete;
    TTiffHandle& operator=(const TTiffHandle&) = delete;

    TIFF* Get() const { return tiff_; }
    /// Tag 317 of the first directory as it stands in the file; 1 (none) when absent.
    std::uint32_t Predictor() const { return predictor_; }
    TiffError ReadError() const;

    /// A tag of one number, with the standard's default; T is its type in libtiff.
    template <class T>
    T Number(std::uint32_t tag, T fallback = 0) const {
        T value = fallback;
        return TIFFGetFieldDefaulted(tiff_, tag, &value) == 1 ? value : fallback;
    }
    QString Text(std::uint32_t tag) const;
    // Tags that libtiff itself does not know. Empty when absent or of another type.
    std::vector<std::uint16_t> Shorts(std::uint32_t tag) const;
    std::vector<double> Doubles(std::uint32_t tag) const;

    /// One row of a file of strips. Cheapest from the top down.
    void ReadRow(std::uint32_t row, std::uint8_t* pixels);

private:
    void CheckHeaderAndDirectory();
    static tmsize_t Read(thandle_t handle, void* buffer, tmsize_t size);
    static toff_t Seek(thandle_t handle, toff_t offset, int origin);

    std::shared_ptr<const TInputFile> file_;
    toff_t position_ = 0;
    std::uint32_t nextRow_ = 0;
    std::uint32_t predictor_ = 1;
    TIFF* tiff_ = nullptr;
};
