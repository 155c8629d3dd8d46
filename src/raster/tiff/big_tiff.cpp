#include "raster/tiff/big_tiff.h"

#include "raster/map_files.h"

TRasterLayout TBigTiff::OpenFile(const QString& fileName) {
    tiff_.emplace(fileName, TiffMode::Strict);
    TakeOwnRecord(*this, [&] { return LoadTiffRecord(fileName); });
    // Tall strips are read in one pass from the top, since each thread would have to start at their first row.
    const QSize piece = tiff_->PieceSize();
    return {.Size = tiff_->Size(),
            .Palette = tiff_->Palette(),
            .BlockSize = tiff_->IsTiled() ? piece : QSize(piece.width(), TileSize),
            .Concurrent = tiff_->IsTiled() || piece.height() <= TileSize};
}
