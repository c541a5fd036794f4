// The pictures of the art that the main window shows at its design size, drawn ahead of time at
// build time by the very drawing the program does (renderArt), so that a start draws no SVG and
// loads no SVG plugin. Kept in the resource ":/baked/art.bin" as premultiplied ARGB pixels.
// Any other size is drawn from the SVG when it is shown, as before.
//
// The file: entries one after another, each a header (BakedArtHeader) and then its name's bytes,
// padded to four, and its pixels, width x height 32-bit words in the machine's byte order.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace varnel {

struct BakedArtHeader {
    std::uint32_t magic = 0x56415254;  // "VART"
    std::uint16_t nameLength = 0;
    std::uint16_t mode = 0;  // Qt::AspectRatioMode
    std::uint16_t width = 0;
    std::uint16_t height = 0;
};

// The picture `name` drawn at `pixels` in `mode`, as it was drawn at build time; nothing when
// it was not drawn ahead. The image shares the resource's bytes.
std::optional<QImage> bakedArt(const QString& name, QSize pixels, Qt::AspectRatioMode mode);

// Every picture drawn ahead, as (name, pixels, mode), for the tests.
struct BakedArtEntry {
    QString name;
    QSize pixels;
    Qt::AspectRatioMode mode = Qt::KeepAspectRatio;
};
QList<BakedArtEntry> bakedArtEntries();

// The length of an entry's name with its padding.
std::size_t bakedArtPadded(std::size_t n);

// Appends one entry of the file to `out`; used by the tool that makes the file.
void appendBakedArt(QByteArray& out, const QString& name, Qt::AspectRatioMode mode,
                    const QImage& image);

}  // namespace varnel
