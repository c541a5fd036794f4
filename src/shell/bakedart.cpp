/*
 * Looks up ready-drawn pictures in a resource compiled into the program. The first lookup walks
 * the records once and builds an index from name, size and mode to the pixels, which later calls
 * share. Images are handed out over the resource's own memory, without a copy.
 */
#include "shell/bakedart.h"

#include <QHash>
#include <QResource>

#include <cstring>

// The resource is built into the static library of the art, whose data the linker keeps only
// when something refers to it; this reference does, and registers it.
static void registerBakedArt() {
    Q_INIT_RESOURCE(bakedart);
}

namespace varnel {

namespace {

// Size and mode are part of the key, so only an exact match is found and nothing is scaled:
// "icon/32x32/1" does not serve a request for 33 by 33.
QString keyOf(const QString& name, QSize pixels, int mode) {
    return QStringLiteral("%1/%2x%3/%4")
        .arg(name)
        .arg(pixels.width())
        .arg(pixels.height())
        .arg(mode);
}

struct Index {
    QHash<QString, const uchar*> pixels;
    QList<BakedArtEntry> entries;
};

const Index& index() {
    static const Index made = [] {
        registerBakedArt();
        Index out;
        const QResource resource(QStringLiteral(":/baked/art.bin"));
        // The index points straight into the data, so compressed bytes would be of no use.
        if (!resource.isValid() || resource.compressionAlgorithm() != QResource::NoCompression) {
            return out;
        }
        const uchar* data = resource.data();
        const auto size = static_cast<std::size_t>(resource.size());
        std::size_t at = 0;
        while (at + sizeof(BakedArtHeader) <= size) {
            BakedArtHeader h;
            // Copied out rather than cast, so the header's alignment in the data does not matter.
            std::memcpy(&h, data + at, sizeof h);
            if (h.magic != BakedArtHeader{}.magic) {
                break;
            }
            const std::size_t nameAt = at + sizeof h;
            const std::size_t pixelsAt = nameAt + bakedArtPadded(h.nameLength);
            const std::size_t end = pixelsAt + std::size_t{4} * h.width * h.height;
            // A record running past the end stops the walk; those indexed before it stay usable.
            if (end > size) {
                break;
            }
            const QString name = QString::fromLatin1(reinterpret_cast<const char*>(data + nameAt),
                                                     static_cast<qsizetype>(h.nameLength));
            const QSize pixels(h.width, h.height);
            // A repeated key replaces the earlier pixels here, while the list below keeps both
            // entries.
            out.pixels.insert(keyOf(name, pixels, h.mode), data + pixelsAt);
            out.entries.append({name, pixels, static_cast<Qt::AspectRatioMode>(h.mode)});
            at = end;
        }
        return out;
    }();
    return made;
}

}  // namespace

std::optional<QImage> bakedArt(const QString& name, QSize pixels, Qt::AspectRatioMode mode) {
    const Index& baked = index();
    const auto found = baked.pixels.constFind(keyOf(name, pixels, int(mode)));
    if (found == baked.pixels.constEnd()) {
        return std::nullopt;
    }
    // This constructor wraps the bytes, and because they are const, QImage copies them before any
    // change.
    return QImage(found.value(), pixels.width(), pixels.height(), pixels.width() * 4,
                  QImage::Format_ARGB32_Premultiplied);
}

QList<BakedArtEntry> bakedArtEntries() {
    return index().entries;
}

}  // namespace varnel
