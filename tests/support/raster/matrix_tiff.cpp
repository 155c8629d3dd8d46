/*
 * Writes the picture as a plain palette TIFF first, then reopens that file through libtiff and
 * adds the matrix and the GeoTIFF keys to its existing directory.
 */
#include "support/raster/matrix_tiff.h"

#include <tiffio.h>

#include "platform/errors.h"
#include "support/raster/packbits_tiff.h"

void WriteMatrixGeoTiff(const QImage& picture, const std::vector<double>& matrix, const QString& path) {
    WritePackBitsTiff(picture, path);
    static const TIFFFieldInfo Fields[] = {
        {34264, -1, -1, TIFF_DOUBLE, FIELD_CUSTOM, true, true, const_cast<char*>("ModelTransformationTag")},
        {34735, -1, -1, TIFF_SHORT, FIELD_CUSTOM, true, true, const_cast<char*>("GeoKeyDirectoryTag")},
        {34736, -1, -1, TIFF_DOUBLE, FIELD_CUSTOM, true, true, const_cast<char*>("GeoDoubleParamsTag")}};
    // Projected, pixel is area, WGS84, user-defined system and projection, Mercator, metres, and the origin's
    // longitude, false easting and false northing from the double parameters.
    // clang-format off
    const std::vector<std::uint16_t> keys{
        1, 1, 0, 10,
        1024, 0, 1, 1,
        1025, 0, 1, 1,
        2048, 0, 1, 4326,
        3072, 0, 1, 32767,
        3074, 0, 1, 32767,
        3075, 0, 1, 7,
        3076, 0, 1, 9001,
        3080, 34736, 1, 0,
        3082, 34736, 1, 1,
        3083, 34736, 1, 2};
    // clang-format on
    const std::vector<double> params{-80, 0, 0};
    TIFF* tiff = TIFFOpen(QFile::encodeName(path).constData(), "r+");
    if (!tiff) throw ECorvane("Cannot open " + path);
    // libtiff refuses to set a tag it does not know, so the three are registered on this handle
    // before the first TIFFSetField.
    TIFFMergeFieldInfo(tiff, Fields, std::size(Fields));
    // The fields have a variable 16-bit count, which goes before the pointer: 44 for the keys, a
    // header of four numbers and ten keys of four.
    TIFFSetField(tiff, 34264, static_cast<std::uint16_t>(matrix.size()), matrix.data());
    TIFFSetField(tiff, 34735, static_cast<std::uint16_t>(keys.size()), keys.data());
    TIFFSetField(tiff, 34736, static_cast<std::uint16_t>(params.size()), params.data());
    // The larger directory goes to the end of the file and the header is pointed at it; the strips
    // stay where they are.
    TIFFRewriteDirectory(tiff);
    TIFFClose(tiff);
}
