/*
 * Appends one picture to a baked art file as a header, a padded Latin-1 name and raw premultiplied
 * pixels.
 */
#include "shell/bakedart.h"

namespace varnel {

// Rounds up to a multiple of four: 5 becomes 8, while 4 stays 4.
std::size_t bakedArtPadded(std::size_t n) {
    return (n + 3) / 4 * 4;
}

void appendBakedArt(QByteArray& out, const QString& name, Qt::AspectRatioMode mode,
                    const QImage& image) {
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QByteArray latin = name.toLatin1();
    BakedArtHeader h;
    // Holds the unpadded length; a reader must apply the same padding to find the pixels.
    h.nameLength = static_cast<std::uint16_t>(latin.size());
    h.mode = static_cast<std::uint16_t>(mode);
    h.width = static_cast<std::uint16_t>(pixels.width());
    h.height = static_cast<std::uint16_t>(pixels.height());
    out.append(reinterpret_cast<const char*>(&h), sizeof h);
    out.append(latin);
    out.append(
        QByteArray(static_cast<qsizetype>(bakedArtPadded(static_cast<std::size_t>(latin.size()))) -
                       latin.size(),
                   '\0'));
    // Goes row by row so that exactly width * 4 bytes are stored for each.
    for (int y = 0; y < pixels.height(); ++y) {
        out.append(reinterpret_cast<const char*>(pixels.constScanLine(y)), pixels.width() * 4);
    }
}

}  // namespace varnel
